/*
 * Drives the text editor with keystrokes and compares its window, cursor and saved file with
 * worked-out values. The usual path is OpenEditor on a prepared file, then keys, then WaitIdle, so
 * that the screen is read only once the keys have been dealt with. The held-key test differs: it
 * queues all its input first and runs the editor without the menu. The memory limit is set by a
 * free function and not through the Scenario, so a test that lowers it has to lift it again.
 */
#include <gtest/gtest.h>
#include "tools/editor/editor_fixture.h"
#include "tools/editor/editor_view.h"

// A control code is shown as the character 64 places above it, in red: 01h as A, 09h as I, 1Bh as
// [. The tab therefore takes one cell and is not expanded.
TEST(EditorView, ShowsTheFileAndTheStatusLineAfterLoading) {
    Scenario s;
    OpenEditor(s, "brief.txt", std::string("Hallo Welt\r\nTab\tda\r\n\x01" "x\x1B"));
    EXPECT_NE(s.Text(3, 6, 75).find("\xAF TextEditor \xAE  mit ESC verlassen"), std::string::npos);
    EXPECT_EQ(s.Attr(3, 6), 0x1E);
    EXPECT_EQ(StatusRow(s).substr(0, 34), "   Zeile 1    Spalte 1   Einf\x81gen ");
    EXPECT_EQ(s.Attr(7, 7), 0x0F);                    // "Zeile"
    EXPECT_EQ(s.Attr(13, 7), 0x07);                   // the number
    EXPECT_EQ(TextRow(s, 1), "Hallo Welt");
    EXPECT_EQ(TextRow(s, 2), "TabIda");
    EXPECT_EQ(s.Attr(4, 8), 0x0B);
    EXPECT_EQ(s.Attr(7, 9), 0x04);                    // the tab as a red I
    EXPECT_EQ(TextRow(s, 3), "Ax[");
    EXPECT_EQ(s.Attr(6, 10), 0x04);
    EXPECT_EQ(s.Attr(76, 11), 0x0B);                  // blank rows in the text colour
    EXPECT_EQ(s.CursorCol(), 4);
    EXPECT_EQ(s.CursorRow(), 8);
    EXPECT_TRUE(s.CursorVisible());
}

// The null pointer keeps OpenEditor from writing the file first. Existence and size are checked
// apart, because saving an empty text must still create a file.
TEST(EditorView, AMissingFileIsANewEmptyTextAndSavesAsZeroBytes) {
    Scenario s;
    OpenEditor(s, "neu.txt", nullptr);
    EXPECT_EQ(ShownLineNo(s), 1);
    EXPECT_EQ(ShownCol(s), 1);
    EXPECT_EQ(TextRow(s, 1), "");
    EndEditor(s, 'j');
    ASSERT_TRUE(s.FileExists("neu.txt"));
    EXPECT_TRUE(s.ReadFile("neu.txt").empty());
}

TEST(EditorView, EscOrAnEmptyNameClosesWithoutAsking) {
    for (bool esc : {true, false}) {
        SCOPED_TRACE(esc ? "Esc" : "empty name");
        Scenario s;
        s.Start();
        s.Pick(4, 4);
        s.WaitIdle();
        EXPECT_TRUE(s.AnyRowContains(" Dateiname ==>   "));
        EXPECT_EQ(s.Attr(6, 7), 0x0F);                // prompt white on black
        s.Press(esc ? K::Esc : K::Enter);
        s.WaitIdle();
        EXPECT_FALSE(s.AnyRowContains("TextEditor"));
        EXPECT_FALSE(s.AnyRowContains("Speichern"));
    }
}

TEST(EditorView, PageDownAndUpAtBothEnds) {
    Scenario s;
    OpenEditor(s, "t.txt", Numbered(100));
    s.Press(K::PgUp);
    s.WaitIdle();
    EXPECT_EQ(ShownLineNo(s), 1);
    s.Press(K::Down, 2);
    s.Press(K::PgDn);
    s.WaitIdle();
    EXPECT_EQ(ShownLineNo(s), 13);
    EXPECT_EQ(TextRow(s, 3), "L13");                  // same row
    EXPECT_EQ(s.CursorRow(), 10);
    s.Press(K::CtrlPgUp);
    s.Press(K::Down, 4);
    s.Press(K::PgUp);
    s.WaitIdle();
    EXPECT_EQ(ShownLineNo(s), 1);
    EXPECT_EQ(s.CursorRow(), 8);
    s.Press(K::PgDn, 9);                              // 91
    s.Press(K::Down, 4);
    s.Press(K::PgDn);
    s.WaitIdle();
    EXPECT_EQ(ShownLineNo(s), 100);
    EXPECT_EQ(TextRow(s, 1), "L100");                 // the last line on the top row
    EXPECT_EQ(TextRow(s, 2), "");
    s.Press(K::PgDn);
    s.WaitIdle();
    EXPECT_EQ(ShownLineNo(s), 100);
}

TEST(EditorView, TheCursorNeverReachesTheTwelfthRow) {
    Scenario s;
    OpenEditor(s, "t.txt", Numbered(30));
    s.Press(K::Down, 11);
    s.WaitIdle();
    EXPECT_EQ(ShownLineNo(s), 12);
    EXPECT_EQ(s.CursorRow(), 7 + 11);
    EXPECT_EQ(TextRow(s, 1), "L2");
    EXPECT_EQ(TextRow(s, 12), "L13");
}

TEST(EditorView, TheViewScrollsOnlyAsFarAsTheCursorNeeds) {
    Scenario s;
    std::string line;
    // Column c holds the digit (c - 1) % 10, so the first characters of a row tell how far the
    // view has moved: 7 stands in column 8.
    for (int i = 0; i < 100; ++i) line += static_cast<char>('0' + i % 10);
    OpenEditor(s, "t.txt", line);
    s.Press(K::Right, 79);
    s.WaitIdle();
    EXPECT_EQ(ShownCol(s), 80);
    EXPECT_EQ(s.Text(4, 8, 3), "789");                // columns 8 to 80
    EXPECT_EQ(s.CursorCol(), 76);
    // From column 80 back to 7 is one column beyond the left edge at 8, so the view moves by just
    // that one.
    s.Press(K::Left, 73);
    s.WaitIdle();
    EXPECT_EQ(ShownCol(s), 7);
    EXPECT_EQ(s.Text(4, 8, 2), "67");                 // columns 7 to 79
    EXPECT_EQ(s.CursorCol(), 4);
}

TEST(EditorView, AHeldDownKeyDoesNotDrawEveryWindow) {
    Scenario s;
    s.WriteFile("t.txt", Bytes(Numbered(300)));
    s.Type("t.txt");
    s.Press(K::Enter);
    s.Press(K::Down, 200);
    RunEditorOnQueuedKeys(s);
    // A key that arrives while a step is drawn is taken as the next step, so the cursor goes
    // fewer lines than keys were pressed, and the window ends drawn for where it stands.
    int line = ShownLineNo(s);
    EXPECT_GT(line, 100);
    EXPECT_LE(line, 201);
    EXPECT_EQ(TextRow(s, 11), "L" + std::to_string(line));
    EXPECT_EQ(TextRow(s, 1), "L" + std::to_string(line - 10));
    EXPECT_LT(RowsDrawn(), 200 * 3);                  // drawing each window: over 2000 rows
}

// Neither Ctrl-W nor Ctrl-Z can scroll here, and a repeat key still set afterwards would show up
// as nonzero.
TEST(EditorView, ScrollKeysAtTheEndsLeaveNoRepeatBehind) {
    Scenario s;
    OpenEditor(s, "t.txt", Numbered(3));
    Ctrl(s, 'W');                                     // line 1 already on top
    s.Press(K::CtrlPgDn);
    Ctrl(s, 'Z');                                     // on the last line
    s.WaitIdle();
    EXPECT_EQ(RepeatKey(), 0);
    EXPECT_EQ(ShownLineNo(s), 3);
    EXPECT_EQ(TextRow(s, 1), "L1");
}

TEST(EditorView, LongTextsCountPast65535) {
    Scenario s;
    OpenEditor(s, "lang.txt", Numbered(100000));
    s.Press(K::CtrlPgDn);
    s.WaitIdle();
    // The number has five cells, so a sixth digit pushes the rest of the status line one column to
    // the right.
    EXPECT_EQ(StatusRow(s).substr(0, 37), "   Zeile 100000Spalte 8   Einf\x81gen   ") << s.Dump();
    EXPECT_EQ(TextRow(s, 11), "L100000");
    // 100000 - 30001 = 69999, still above 65535. The column stays 8 although L69999 has only six
    // characters.
    s.Press(K::Up, 30001);
    s.WaitIdle();
    EXPECT_EQ(StatusRow(s).substr(0, 34), "   Zeile 69999Spalte 8   Einf\x81gen ");
    s.Press(K::Down);
    s.WaitIdle();
    EXPECT_EQ(ShownLineNo(s), 70000);
}

TEST(EditorView, AShortenedLoadSaysSoAndAsksBeforeSaving) {
    Scenario s;
    std::string file = Numbered(5000);
    // The limit must be set before the editor opens, since it is the load that has to run short.
    SetMemoryLimitForTest(20000);
    OpenEditor(s, "gross.txt", file);
    EXPECT_EQ(StatusRow(s).substr(0, 13), "SpeicherVoll!");
    int bells = s.Bells();
    EXPECT_GE(bells, 1);
    s.Press(K::Right);                                // memory is still short: every key rings
    s.WaitIdle();
    EXPECT_EQ(s.Bells(), bells + 1);
    EXPECT_EQ(StatusRow(s).substr(0, 13), "SpeicherVoll!");
    SetMemoryLimitForTest(-1);
    s.Press(K::Esc);
    s.WaitIdle();
    EXPECT_TRUE(s.AnyRowContains("Achtung: Nur der Anfang der Datei ist geladen; Speichern k\x81rzt sie.")) << s.Dump();
    s.Type("j");
    s.WaitIdle();
    EXPECT_TRUE(s.AnyRowContains("Speichern k\x81rzt die Datei")) << s.Dump();
    s.Type("n");                                      // back to the text
    s.WaitIdle();
    EXPECT_TRUE(s.AnyRowContains("TextEditor"));
    // Answering n to the second question must leave the file untouched. Only j to both questions
    // writes the shortened text, which has to be an exact beginning of the original.
    EXPECT_EQ(Str(s.ReadFile("gross.txt")), file);
    EndEditor(s, 'j');
    s.Type("j");
    s.WaitIdle();
    std::string saved = Str(s.ReadFile("gross.txt"));
    EXPECT_LT(saved.size(), file.size());
    EXPECT_EQ(file.substr(0, saved.size()), saved);
}
