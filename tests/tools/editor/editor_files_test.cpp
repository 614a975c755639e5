/*
 * Checks what loading and saving do to a file's bytes, and what the user is told when either goes
 * wrong. Texts go in as exact bytes, are edited with keystrokes or left alone, and are compared
 * again after the save question. Some failures are real, such as a directory, a pipe or a missing
 * path; others are injected through a hook that takes its orders from two variables. The hook and
 * the C locale outlive a test, so the tests that change them set them back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <clocale>
#include <filesystem>
#include "platform/files.h"
#include "tools/editor/editor_fixture.h"

namespace {
// The hook receives no case data, so the test hands it the error code and the step to break
// through these two variables. Both are set before the save that is meant to fail.
int FaultCode = 0;
const char* FaultOp = "";
// Going through std::string compares the characters; comparing the two pointers would not be
// reliable.
int Fail(const char* op, const std::string&) { return std::string(op) == FaultOp ? FaultCode : 0; }
}  // namespace

TEST(EditorFiles, AFailedSaveKeepsTheOldFileAndTheText) {
    struct Case { const char* name; const char* op; int code; const char* reason; };
    // The codes differ so that each must bring up its own reason in the message.
    const Case cases[] = {
        {"full disk", "commit", 101, "Datentr\x84ger voll"},
        {"read-only place", "replace", 150, "Datentr\x84ger schreibgesch\x81tzt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        OpenEditor(s, "t.txt", Numbered(40));
        for (int i = 0; i < 15; ++i) {                // keys typed while it scrolls are lost
            s.Press(K::Down);
            s.WaitIdle();
        }
        s.Press(K::End);
        s.Type(" neu");
        FaultCode = c.code;
        FaultOp = c.op;
        SetFileFaultHook(Fail);
        EndEditor(s, 'j');
        EXPECT_TRUE(s.AnyRowContains(std::string("Nicht gespeichert: ") + c.reason)) << s.Dump();
        EXPECT_TRUE(s.AnyRowContains("ACHTUNG"));
        s.Press(K::Enter);                            // the confirmation line
        s.WaitIdle();
        EXPECT_EQ(Str(s.ReadFile("t.txt")), Numbered(40));
        EXPECT_EQ(ShownLineNo(s), 16);                // back in the text, cursor as it was
        // One past the seven characters of "L16 neu".
        EXPECT_EQ(ShownCol(s), 8);
        // The window shows 11 text rows, and moving down line by line keeps the cursor's line on
        // the last of them.
        EXPECT_EQ(TextRow(s, 11), "L16 neu");
        EXPECT_FALSE(s.AnyRowContains("Speichern"));
        // Saving again from the same editor must now succeed, which shows that the failed attempt
        // left the text usable.
        SetFileFaultHook(nullptr);
        EndEditor(s, 'j');
        // L1 to L9 take four bytes each with CR LF, so 40 bytes cover them and "L10\r", all ahead
        // of the edited line.
        EXPECT_EQ(Str(s.ReadFile("t.txt")).substr(0, 40), Numbered(16).substr(0, 40));
        EXPECT_NE(Str(s.ReadFile("t.txt")).find("L16 neu\r\nL17"), std::string::npos);
    }
}

TEST(EditorFiles, SavingKeepsThePermissionsAndBinaryBytes) {
    Scenario s;
    // The length is needed because the first byte is a NUL, where a plain C string would end. The
    // literal is split after \x7F because "abc" would otherwise be read as further hex digits.
    const std::string binary("\x00\x01\xFF\n\x7F" "abc\r\n\x00", 11);
    s.WriteFile("b.bin", Bytes(binary));
    std::filesystem::permissions(s.Path("b.bin"), std::filesystem::perms(0640));
    OpenEditor(s, "b.bin", nullptr);
    EXPECT_EQ(TextRow(s, 1), std::string("@A\xFF"));
    EXPECT_EQ(TextRow(s, 2), std::string("\x7F" "abc"));
    EXPECT_EQ(TextRow(s, 3), std::string("@"));
    EndEditor(s, 'j');
    EXPECT_EQ(Str(s.ReadFile("b.bin")), binary);
    EXPECT_EQ(std::filesystem::status(s.Path("b.bin")).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0640));
}

// A Linux text file shows its lines; characters cp437 lacks stand in as a red '¿' and come
// back on saving.
TEST(EditorFiles, ALinuxTextFileShowsItsLinesAndComesBackUnchanged) {
    Scenario s;
    const std::string file = "Gr\xC3\xBC\xC3\x9F" "e\n5 \xE2\x82\xAC\n\nEnde\n";
    OpenEditor(s, "linux.txt", file);
    EXPECT_EQ(TextRow(s, 1), "Gr\x81\xE1" "e");
    EXPECT_EQ(TextRow(s, 2), "5 \xA8");
    // A real '¿' has the same code, so the colour is checked too.
    EXPECT_EQ(s.Attr(6, 9), 0x04);
    EXPECT_EQ(TextRow(s, 3), "");
    EXPECT_EQ(TextRow(s, 4), "Ende");
    s.Press(K::CtrlPgDn);
    s.WaitIdle();
    // Four LFs make five lines, the last one empty.
    EXPECT_EQ(ShownLineNo(s), 5);
    EndEditor(s, 'j');
    EXPECT_EQ(Str(s.ReadFile("linux.txt")), file);
}

TEST(EditorFiles, TypedUmlautsLandInTheFilesOwnEncoding) {
    // The UTF-8 locale is in force for the cp437 case too, so there the file's own encoding must
    // prevail. The new file has no contents to go by and is expected in UTF-8 with LF.
    ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    struct Case { const char* name; const char* file; std::string before, after; };
    const Case cases[] = {
        {"UTF-8 and LF", "t.txt", "Gr\xC3\xBC\xC3\x9F" "e\n", "\xC3\xB6Gr\xC3\xBC\xC3\x9F" "e\n\xC3\x84"},
        {"cp437 and CR LF", "t.txt", "Gr\x81\xE1" "e\r\n", "\x94Gr\x81\xE1" "e\r\n\x8E"},
        {"a new file", "neu.txt", "", "\xC3\xB6\n\xC3\x84"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        OpenEditor(s, c.file, c.before.empty() ? nullptr : &c.before);
        s.Type("\x94");                              // ö
        if (c.before.empty()) {
            s.Press(K::Enter);
        } else {
            s.Press(K::Down);
            s.Press(K::Home);
        }
        s.Type("\x8E");                              // Ä
        EndEditor(s, 'j');
        EXPECT_EQ(Str(s.ReadFile(c.file)), c.after);
    }
    setlocale(LC_CTYPE, "C");
}

// Before the save question the editor says what the file would lose.
TEST(EditorFiles, WhatSavingWouldLoseIsToldBeforeTheQuestion) {
    struct Case { const char* name; std::string file; std::string read; const char* told; std::string saved; };
    // In the Ctrl-Z case the 1Ah itself is dropped along with what follows it. In the last case
    // the text is cp437, which has no euro sign, so the character read from euro.txt is saved as
    // "?" in front of the 84h.
    const Case cases[] = {
        {"nothing", "ab\r\ncd", "", nullptr, "ab\r\ncd"},
        {"text after a Ctrl-Z", "ab\r\ncd\x1A" "PK\x03\x04", "", "Die Bytes hinter dem Strg-Z (1Ah) gehen verloren.",
         "ab\r\ncd"},
        {"a euro sign in a cp437 text", "\x84\r\n", "euro.txt",
         "Zeichen, die die Datei nicht fassen kann, werden zu \"?\".", "?\x84\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        s.WriteFile("euro.txt", Bytes("\xE2\x82\xAC"));
        OpenEditor(s, "t.txt", c.file);
        if (!c.read.empty()) {
            Ctrl(s, 'K');
            // The "r" completes the Ctrl-K command, and the rest is the name typed at its prompt.
            s.Type("r" + c.read);
            s.Press(K::Enter);
        }
        s.Press(K::Esc);
        s.WaitIdle();
        EXPECT_TRUE(s.AnyRowContains("Speichern (J/N)"));
        if (c.told) EXPECT_TRUE(s.AnyRowContains(std::string("Achtung: ") + c.told)) << s.Dump();
        else EXPECT_FALSE(s.AnyRowContains("Achtung: ")) << s.Dump();
        s.Type("j");
        s.WaitIdle();
        EXPECT_EQ(Str(s.ReadFile("t.txt")), c.saved);
        EXPECT_FALSE(s.AnyRowContains("Achtung: "));
    }
}

TEST(EditorFiles, ADirectoryOrAPipeIsNoText) {
    for (bool pipe : {false, true}) {
        SCOPED_TRACE(pipe ? "pipe" : "directory");
        Scenario s;
        // Opening a FIFO for reading normally blocks until a writer appears, so an editor that
        // simply opened it would hang here.
        if (pipe) ASSERT_EQ(mkfifo(s.Path("ordner").c_str(), 0600), 0);
        else std::filesystem::create_directory(s.Path("ordner"));
        s.Start();
        s.Pick(4, 4);
        s.Type("ordner");
        s.Press(K::Enter);
        s.WaitIdle();
        EXPECT_TRUE(s.AnyRowContains("Die Datei kann nicht gelesen werden:"));
        s.Press(K::Enter);
        s.WaitIdle();
        EXPECT_FALSE(s.AnyRowContains("TextEditor"));
        EXPECT_EQ(std::filesystem::is_directory(s.Path("ordner")), !pipe);
    }
}

TEST(EditorFiles, ANewFileInAMissingDirectoryCannotBeSavedButKeepsTheText) {
    Scenario s;
    // The missing directory does not stop the editor from opening; it comes to light when the text
    // is saved.
    OpenEditor(s, "fehlt/neu.txt", nullptr);
    s.Type("Text");
    EndEditor(s, 'j');
    EXPECT_TRUE(s.AnyRowContains("Nicht gespeichert: Verzeichnis nicht gefunden")) << s.Dump();
    s.Press(K::Enter);
    s.WaitIdle();
    EXPECT_EQ(TextRow(s, 1), "Text");
    // Answering 'n' still leads out of a text that cannot be saved.
    EndEditor(s, 'n');
    EXPECT_FALSE(s.AnyRowContains("TextEditor"));
}
