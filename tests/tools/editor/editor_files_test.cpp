/*
 * Checks what reaches the disk when the editor saves, and what is left when it cannot. Fail is
 * installed as file fault hook and reads FaultOp and FaultCode, so a test sets both before a save
 * and removes the hook before the next one. After a failed save the editor must return to the text
 * with the old file intact.
 */
#include <gtest/gtest.h>
#include <filesystem>
#include "platform/files.h"
#include "tools/editor/editor_fixture.h"

namespace {
int FaultCode = 0;
const char* FaultOp = "";
// Compares the text of the step name, not the pointer, and lets other steps pass with 0.
int Fail(const char* op, const std::string&) { return std::string(op) == FaultOp ? FaultCode : 0; }
}  // namespace

TEST(EditorFiles, AFailedSaveKeepsTheOldFileAndTheText) {
    struct Case { const char* name; const char* op; int code; const char* reason; };
    // The two steps fail at different points of a save, and each code must appear as its own
    // message.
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
        EXPECT_EQ(ShownCol(s), 8);
        EXPECT_EQ(TextRow(s, 11), "L16 neu");
        EXPECT_FALSE(s.AnyRowContains("Speichern"));
        // Without the fault the same text must now be saved, which shows that the failure lost
        // nothing.
        SetFileFaultHook(nullptr);
        EndEditor(s, 'j');
        EXPECT_EQ(Str(s.ReadFile("t.txt")).substr(0, 40), Numbered(16).substr(0, 40));
        EXPECT_NE(Str(s.ReadFile("t.txt")).find("L16 neu\r\nL17"), std::string::npos);
    }
}

TEST(EditorFiles, SavingKeepsThePermissionsAndBinaryBytes) {
    Scenario s;
    // The length is given because the string contains zero bytes and would end at the first one.
    const std::string binary("\x00\x01\xFF\n\x7F" "abc\r\n\x00", 11);
    s.WriteFile("b.bin", Bytes(binary));
    // A save that puts a new file in the old one's place would lose this mode unless it is carried
    // over.
    std::filesystem::permissions(s.Path("b.bin"), std::filesystem::perms(0640));
    OpenEditor(s, "b.bin", nullptr);
    // The lone line feed is shown as "J" and does not end the line; only CR LF does.
    EXPECT_EQ(TextRow(s, 1), std::string("@A\xFFJ\x7F" "abc"));
    EndEditor(s, 'j');
    EXPECT_EQ(Str(s.ReadFile("b.bin")), binary);
    EXPECT_EQ(std::filesystem::status(s.Path("b.bin")).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0640));
}

TEST(EditorFiles, ADirectoryIsNoText) {
    Scenario s;
    std::filesystem::create_directory(s.Path("ordner"));
    s.Start();
    s.Pick(4, 4);
    s.Type("ordner");
    s.Press(K::Enter);
    s.WaitIdle();
    EXPECT_TRUE(s.AnyRowContains("Die Datei kann nicht gelesen werden:"));
    s.Press(K::Enter);
    s.WaitIdle();
    EXPECT_FALSE(s.AnyRowContains("TextEditor"));
    EXPECT_TRUE(std::filesystem::is_directory(s.Path("ordner")));
}

TEST(EditorFiles, ANewFileInAMissingDirectoryCannotBeSavedButKeepsTheText) {
    Scenario s;
    // Opening succeeds with an empty text, since a file that does not exist counts as new. The
    // missing directory is noticed only on saving.
    OpenEditor(s, "fehlt/neu.txt", nullptr);
    s.Type("Text");
    EndEditor(s, 'j');
    EXPECT_TRUE(s.AnyRowContains("Nicht gespeichert: Verzeichnis nicht gefunden")) << s.Dump();
    s.Press(K::Enter);
    s.WaitIdle();
    EXPECT_EQ(TextRow(s, 1), "Text");
    // With N the editor can still be left, although saving is impossible.
    EndEditor(s, 'n');
    EXPECT_FALSE(s.AnyRowContains("TextEditor"));
}
