#include <gtest/gtest.h>
#include "tools/editor/editor_fixture.h"

namespace {
// Closes the editor with J before reading, since edits reach the disk only through the save
// question.
std::string Saved(Scenario& s, const std::string& name = "t.txt") {
    EndEditor(s, 'j');
    return Str(s.ReadFile(name));
}
}  // namespace

TEST(EditorCommands, TypingInsertsPadsAndOverwrites) {
    Scenario s;
    OpenEditor(s, "t.txt", "abcdefghij\r\nzweite");
    // From column 1 this reaches column 40, far behind the ten characters of the line.
    s.Press(K::Right, 39);
    s.Type("x");
    s.WaitIdle();
    EXPECT_EQ(ShownCol(s), 41);
    s.Press(K::Home);
    s.Type("AB");
    s.Press(K::Ins);
    s.WaitIdle();
    // The literal is split because "b" and "e" are hex digits and would otherwise be read as part
    // of the escape.
    EXPECT_EQ(StatusRow(s).substr(25, 13), "\x9A" "berschreiben");
    s.Type("Z");
    s.Press(K::Down);
    s.Press(K::End);
    s.Type("!!");
    s.WaitIdle();
    EXPECT_EQ(s.Attr(3 + 3, 8), 0x0B);
    // "AB" was inserted and pushed the "x" from column 40 to 42, while "Z" replaced the "a". That
    // gives 12 characters, 29 blanks and the "x".
    EXPECT_EQ(Saved(s), "ABZbcdefghij" + std::string(29, ' ') + "x\r\nzweite!!");
}

TEST(EditorCommands, OverwriteModeOutlivesTheEditor) {
    Scenario s;
    OpenEditor(s, "t.txt", "abc");
    s.Press(K::Ins);
    EndEditor(s, 'n');
    // Opens the editor a second time from the menu within the same program run. The insert mode
    // must come from the session before, as Ins is not pressed again.
    s.Pick(4, 4);
    s.Type("t.txt");
    s.Press(K::Enter);
    s.WaitIdle();
    EXPECT_EQ(StatusRow(s).substr(25, 13), "\x9A" "berschreiben");
    s.Type("X");
    EXPECT_EQ(Saved(s), "Xbc");
}

// Inserting into a line of 255 characters works only if the last one is a blank, which is then
// dropped. Otherwise the line stays as it is and the bell sounds once.
TEST(EditorCommands, TheLineHoldsAtMost255Characters) {
    struct Case { const char* name; std::string line; std::string typed; std::string after; int bells; };
    const std::string l254(254, 'a');
    const Case cases[] = {
        {"a blank in column 255 makes room", l254 + " ", "b", "b" + l254, 0},
        {"a full line refuses", l254 + "c", "b", l254 + "c", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        OpenEditor(s, "t.txt", c.line);
        s.Type(c.typed);
        s.WaitIdle();
        EXPECT_EQ(s.Bells(), c.bells);
        EXPECT_EQ(Saved(s), c.after);
    }
}

TEST(EditorCommands, DelAndBackspaceJoinLines) {
    Scenario s;
    OpenEditor(s, "t.txt", "abcdefghij\r\nzwei\r\ndrei\r\n" + std::string(250, 'x') + "\r\nvier56");
    s.Press(K::Right, 14);
    s.Press(K::Del);                                  // beyond the end: joins at column 15
    s.Press(K::Down);
    s.Press(K::Home);
    s.Press(K::Backspace);                            // "drei" onto the end of line 1
    s.WaitIdle();
    EXPECT_EQ(ShownLineNo(s), 1);
    EXPECT_EQ(ShownCol(s), 19);
    s.Press(K::CtrlPgUp);
    s.Press(K::Backspace);                            // line 1, column 1: nothing
    s.Press(K::Down);
    s.Press(K::End);
    s.Press(K::Del);                                  // 250 + 6 > 255: bell
    s.WaitIdle();
    // A single bell for the whole test also shows that Backspace at the very start of the text is
    // silent.
    EXPECT_EQ(s.Bells(), 1);
    EXPECT_EQ(Saved(s), "abcdefghij    zweidrei\r\n" + std::string(250, 'x') + "\r\nvier56");
}

TEST(EditorCommands, DeleteWordLineAndRestore) {
    Scenario s;
    OpenEditor(s, "t.txt", "abc  def\r\nx, y\r\nweg\r\nbleibt\r\nletzte");
    // A word is deleted together with the blanks behind it. The second ^T below starts on a comma
    // and takes the comma and its blank, but not the "y".
    Ctrl(s, 'T');                                     // 'abc  ' goes
    s.Press(K::Down);
    s.Press(K::Right);
    Ctrl(s, 'T');                                     // ', ' goes
    s.WaitIdle();
    EXPECT_EQ(TextRow(s, 2), "xy");
    EXPECT_EQ(ShownCol(s), 2);
    s.Press(K::Down);
    Ctrl(s, 'Y');                                     // "weg"; "bleibt" takes its place
    s.WaitIdle();
    EXPECT_EQ(TextRow(s, 3), "bleibt");
    EXPECT_EQ(ShownLineNo(s), 3);
    s.Press(K::Down);
    s.Type("XX");
    Ctrl(s, 'Q');
    s.Type("l");                                      // ^Q L brings back "letzte"
    s.WaitIdle();
    EXPECT_EQ(TextRow(s, 4), "letzte");
    Ctrl(s, 'Y');                                     // the last line is emptied, not removed
    s.WaitIdle();
    EXPECT_EQ(ShownCol(s), 1);
    // The line break after "bleibt" remains, because the emptied last line still exists.
    EXPECT_EQ(Saved(s), "def\r\nxy\r\nbleibt\r\n");
}

TEST(EditorCommands, TabStopsEnterAndSplit) {
    Scenario s;
    OpenEditor(s, "t.txt", "abcdef");
    const int stops[][2] = {{1, 8}, {8, 16}, {245, 248}, {246, 246}};
    for (auto [from, to] : stops) {
        SCOPED_TRACE(from);
        s.Press(K::Home);
        s.Press(K::Right, from - 1);
        s.Press(K::Tab);
        s.WaitIdle();
        EXPECT_EQ(ShownCol(s), to);
    }
    s.Press(K::Home);
    s.Press(K::Right, 3);
    s.Press(K::Enter);                                // "abc" and "def", cursor on "def"
    s.WaitIdle();
    EXPECT_EQ(ShownLineNo(s), 2);
    EXPECT_EQ(ShownCol(s), 1);
    s.Press(K::Right);
    Ctrl(s, 'N');                                     // splits without moving
    s.WaitIdle();
    EXPECT_EQ(ShownLineNo(s), 2);
    EXPECT_EQ(Saved(s), "abc\nd\nef");              // a file without line ends gets LF
}

// Keys that are already waiting when a line change scrolls the window (a paste, fast
// typing) are typed, not dropped as a held-down movement key would drop them.
TEST(EditorCommands, TypingAheadOverLineChangesLosesNothing) {
    Scenario s;
    s.WriteFile("t.txt", Bytes("abc def\r\nx"));
    // Everything is queued before the editor runs, including the answer to the file name question.
    // Waiting between the keys would defeat the test.
    s.Type("t.txt");
    s.Press(K::Enter);
    std::string typed;
    for (int i = 1; i <= 15; ++i) {                   // Enter scrolls from the 11th row on
        s.Type("Zeile " + std::to_string(i));
        s.Press(K::Enter);
        typed += "Zeile " + std::to_string(i) + "\r\n";
    }
    s.Press(K::Home);
    s.Press(K::Backspace);                            // joins back onto the line above
    s.Type("!");
    RunEditorOnQueuedKeys(s);
    // The last line break, two characters, is taken off because Backspace removed it: "Zeile 15"
    // is followed directly by "!" and the old first line.
    EXPECT_EQ(Saved(s), typed.substr(0, typed.size() - 2) + "!abc def\r\nx");
}

TEST(EditorCommands, ControlCharactersAfterCtrlP) {
    Scenario s;
    OpenEditor(s, "t.txt", "");
    Ctrl(s, 'P');
    s.WaitIdle();
    EXPECT_EQ(StatusRow(s).substr(0, 2), "^P");
    s.Type("g");
    // Carriage return, line feed and ^Z are not accepted as text, as the saved file below holds
    // only two bytes.
    for (char c : {'M', 'J', 'Z'}) {
        Ctrl(s, 'P');
        s.Type(std::string(1, c));
    }
    Ctrl(s, 'P');
    s.Press(K::Esc);                                  // types 1Bh and does not end the editor
    s.WaitIdle();
    EXPECT_EQ(StatusRow(s).substr(0, 3), "   ");
    // A control character is shown as the letter 64 places above it: 07h as "G" and 1Bh as "[".
    EXPECT_EQ(TextRow(s, 1), "G[");
    EXPECT_EQ(s.Attr(4, 8), 0x04);
    EXPECT_EQ(Saved(s), "\x07\x1B");
}

TEST(EditorCommands, WordMovement) {
    Scenario s;
    OpenEditor(s, "t.txt", "eins, zwei\r\n  drei");
    s.Press(K::CtrlRight);
    s.WaitIdle();
    EXPECT_EQ(ShownCol(s), 7);
    s.Press(K::CtrlRight);                            // just after the end
    s.WaitIdle();
    EXPECT_EQ(ShownCol(s), 11);
    s.Press(K::CtrlRight);                            // the first word of the next line
    s.WaitIdle();
    EXPECT_EQ(ShownLineNo(s), 2);
    EXPECT_EQ(ShownCol(s), 3);
    s.Press(K::CtrlLeft);                             // after the end of the previous line
    s.WaitIdle();
    EXPECT_EQ(ShownLineNo(s), 1);
    EXPECT_EQ(ShownCol(s), 11);
    s.Press(K::CtrlLeft);
    // Three presses for two steps: column 7, then column 1, then no move.
    s.Press(K::CtrlLeft);
    s.Press(K::CtrlLeft);                             // at the start of line 1 it stays
    s.WaitIdle();
    EXPECT_EQ(ShownCol(s), 1);
}

TEST(EditorCommands, ExtendedKeysAndTheirWordStarForms) {
    Scenario s;
    OpenEditor(s, "t.txt", Numbered(40));
    s.Press(K::PgDn);
    s.WaitIdle();                                     // a key typed during the redraw is lost
    s.Press(K::Down, 3);
    s.Press(K::CtrlHome);                             // ^Q E: top of the window
    s.WaitIdle();
    EXPECT_EQ(ShownLineNo(s), 11);
    s.Press(K::CtrlEnd);                              // ^Q X: its bottom
    s.WaitIdle();
    EXPECT_EQ(ShownLineNo(s), 21);
    s.Press(K::End);
    s.WaitIdle();
    EXPECT_EQ(ShownCol(s), 4);
    Ctrl(s, 'Q');
    s.WaitIdle();
    EXPECT_EQ(StatusRow(s).substr(0, 2), "^Q");
    // The second key of a ^Q command may be held with Ctrl too; ^Q ^S goes to the start of the
    // line like Home.
    Ctrl(s, 'S');
    s.WaitIdle();
    EXPECT_EQ(StatusRow(s).substr(0, 2), "  ");
    EXPECT_EQ(ShownCol(s), 1);
    s.Press(K::F1);                                   // untranslated: 0, then ';' is typed
    // Alt-X arrives as 0 and "-" in the same way. The zeros leave nothing in the text, so the row
    // gains just the two characters.
    s.Press(K::AltX);
    s.WaitIdle();
    EXPECT_EQ(TextRow(s, 11), ";-L21");
    Ctrl(s, 'K');
    s.Type("s");                                      // ends like ^K D
    s.WaitIdle();
    EXPECT_TRUE(s.AnyRowContains("Speichern (J/N)"));
}

TEST(EditorCommands, AnsweringNKeepsTheFile) {
    Scenario s;
    OpenEditor(s, "t.txt", "alt");
    s.Type("neu ");
    EndEditor(s, 'n');
    EXPECT_EQ(Str(s.ReadFile("t.txt")), "alt");
    // The title is gone too, so N closes the editor and does not return to the text.
    EXPECT_FALSE(s.AnyRowContains("TextEditor"));
}

TEST(EditorCommands, EveryEndingCommandLeadsToTheSaveQuestion) {
    // The second key counts as small letter, capital or control character alike. "\x0B" and "d"
    // are separate literals because "d" is a hex digit and would extend the escape.
    const char* const endings[] = {"\x1B", "\x0B" "d", "\x0B" "X", "\x0B\x13", "\x0B" "q", "\x0B\r",
                                   "\x0B\x1B", "\x11\x1B"};
    for (const char* keys : endings) {
        SCOPED_TRACE(testing::PrintToString(std::string(keys)));
        Scenario s;
        OpenEditor(s, "t.txt", "abc");
        s.Type(keys);
        s.WaitIdle();
        EXPECT_TRUE(s.AnyRowContains("  Speichern (J/N) ==>  J"));
    }
}

// Joining two lines removes the line end between them: the joined line ends as the second did,
// also where that was a piece of a long line that goes on.
TEST(EditorCommands, AJoinedLineEndsAsItsSecondPartDid) {
    const std::string a300(300, 'a');
    struct Case { const char* name; std::string file; std::vector<K> keys; std::string saved; };
    const Case cases[] = {
        {"CR LF, then LF", "ab\r\ncd\nef", {K::Down, K::Backspace}, "abcd\nef"},
        {"a line before a long one", "x\n" + a300, {K::Down, K::Del, K::Up, K::End, K::Del},
         "x" + std::string(299, 'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        OpenEditor(s, "t.txt", c.file);
        for (K k : c.keys) s.Press(k);
        EXPECT_EQ(Saved(s), c.saved);
    }
}
