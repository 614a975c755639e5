/*
 * Tests the search functions directly on strings first, then searching and replacing through the
 * running editor. Columns count from 1 and 0 means not found. Search types a whole ^Q F or ^Q A
 * dialogue, and ^L repeats the last one with the term and options that are kept between commands
 * and even between editor sessions. A forward search leaves the cursor just after the match, a
 * backward one on its first column.
 */
#include <gtest/gtest.h>
#include "tools/editor/editor_find.h"

TEST(EditorFind, FindFromAndFindLast) {
    struct Case { const char* name; const char* pattern; const char* s; int start; bool ic; int from; int last; };
    // `last` is FindLast with the limit `start`.
    const Case cases[] = {
        {"plain", "ab", "xxabxab", 1, false, 3, 0},
        {"from the start column itself", "ab", "xxabxab", 3, false, 3, 0},
        {"after the first", "ab", "xxabxab", 4, false, 6, 4 - 1},
        {"case matters", "abc", "xABC", 1, false, 0, 0},
        {"ignore case", "abc", "xABC", 1, true, 2, 0},
        {"umlauts keep their case", "\x84" "bc", "\x8E" "BC", 1, true, 0, 0},
        {"last before the limit", "ab", "ab ab ab", 9, false, 0, 7},
        {"last ending at the limit", "ab", "ab ab ab", 8, false, 0, 7},
        {"limit inside the third", "ab", "ab ab ab", 7, false, 7, 4},
        {"empty pattern at start", "", "abc", 2, false, 2, 3},
        {"empty pattern after the end", "", "abc", 4, false, 4, 4},
        {"empty pattern beyond", "", "abc", 5, false, 0, 4},
        {"pattern longer than line", "abcd", "abc", 1, false, 0, 0},
        {"limit 0", "a", "a", 0, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindFrom(c.pattern, c.s, c.start, c.ic), c.from);
        EXPECT_EQ(FindLast(c.pattern, c.s, c.start, c.ic), c.last);
    }
}

TEST(EditorFind, WholeWords) {
    struct Case { const char* line; int at; bool whole; };
    // A match is whole if neither neighbour is a letter or digit; the ends of the line count as
    // borders. Bytes such as E1h and 81h are letters here, although they lie outside ASCII.
    const Case cases[] = {
        {"abc", 1, false},       {"xab", 2, false},        {"x ab, y", 3, true},
        {"ab", 1, true},         {"\xE1" "ab", 2, false},  {"ab\x81", 1, false},
        {"(ab)", 2, true},       {"9ab", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(IsWholeWord(c.line, c.at, 2), c.whole);
    }
}

TEST(EditorFind, OptionLetters) {
    // Letters may be large or small, and unknown ones such as "x" and "3" are skipped. The second
    // call starts afresh, so G and W are off again.
    SearchOptionSet o = DecodeOptions("gx3w");
    EXPECT_TRUE(o.Global);
    EXPECT_TRUE(o.WholeWords);
    EXPECT_FALSE(o.IgnoreCase || o.Backwards || o.NoAsk);
    o = DecodeOptions("NUB");
    EXPECT_TRUE(o.NoAsk && o.IgnoreCase && o.Backwards);
    EXPECT_FALSE(o.Global || o.WholeWords);
}

#include "tools/editor/editor_fixture.h"
#include "tools/editor/editor_view.h"

namespace {
// ^Q F or ^Q A with the term, the replacement (for ^Q A) and the options, each ended by Enter.
void Search(Scenario& s, char cmd, const std::string& term, const std::string& options,
            const std::string* replacement = nullptr) {
    Ctrl(s, 'Q');
    s.Type(std::string(1, cmd));
    s.Type(term);
    s.Press(K::Enter);
    if (replacement) {
        s.Type(*replacement);
        s.Press(K::Enter);
    }
    s.Type(options);
    s.Press(K::Enter);
    s.WaitIdle();
}
void Find(Scenario& s, const std::string& term, const std::string& options) { Search(s, 'f', term, options); }
void Replace(Scenario& s, const std::string& term, const std::string& by, const std::string& options) {
    Search(s, 'a', term, options, &by);
}
const char* const NotFound = "Suchbegriff nicht gefunden <ESC> ";
}  // namespace

TEST(EditorSearch, FindWithCaseWholeWordsAndBackwards) {
    Scenario s;
    OpenEditor(s, "t.txt", "xABC abc\r\nabc xab ab, y\r\nab ab ab");
    Find(s, "abc", "u");
    EXPECT_EQ(ShownCol(s), 5);                        // just after "ABC"
    // Without U the search goes on from column 5 and takes the small "abc" in columns 6 to 8.
    Find(s, "abc", "");
    EXPECT_EQ(ShownLineNo(s), 1);
    EXPECT_EQ(ShownCol(s), 9);
    Find(s, "ab", "w");
    EXPECT_EQ(ShownLineNo(s), 2);
    EXPECT_EQ(ShownCol(s), 11);                       // "ab," passes, "abc" and "xab" do not
    Find(s, "ABX", "");
    EXPECT_EQ(StatusRow(s).substr(0, 33), NotFound);
    s.Type("x");
    s.Press(K::Enter);                                // only Esc ends the message
    s.WaitIdle();
    EXPECT_EQ(StatusRow(s).substr(0, 33), NotFound);
    s.Press(K::Esc);
    // The end of the last line is column 9, so one step left gives 8 and two to the right give 10,
    // beyond the text.
    s.Press(K::CtrlPgDn);
    s.Press(K::Left);
    s.WaitIdle();
    EXPECT_EQ(ShownCol(s), 8);
    s.Press(K::Right, 2);                             // column 10
    Find(s, "ab", "b");
    EXPECT_EQ(ShownCol(s), 7);
    for (int col : {4, 1}) {
        Ctrl(s, 'L');
        s.WaitIdle();
        EXPECT_EQ(ShownLineNo(s), 3);
        EXPECT_EQ(ShownCol(s), col);
    }
    Ctrl(s, 'L');
    s.WaitIdle();
    EXPECT_EQ(ShownLineNo(s), 2);
    EXPECT_EQ(ShownCol(s), 9);
}

TEST(EditorSearch, TheTermIsKeptAndRecalledWithCtrlR) {
    Scenario s;
    OpenEditor(s, "t.txt", "eins zwei eins");
    Find(s, "eins", "");
    Ctrl(s, 'Q');
    s.Type("f");
    Ctrl(s, 'R');
    s.WaitIdle();
    EXPECT_EQ(StatusRow(s).substr(0, 12), "Suchen: eins");
    s.Press(K::Enter);
    s.Press(K::Enter);                                // empty options
    s.WaitIdle();
    EXPECT_EQ(ShownCol(s), 15);
    Ctrl(s, 'Q');
    s.Type("f");
    // Leaving the term empty also skips the options prompt and goes straight back to the text.
    s.Press(K::Enter);                                // Enter first: no search
    s.WaitIdle();
    EXPECT_EQ(StatusRow(s).substr(0, 8), "   Zeile");
    EXPECT_EQ(ShownCol(s), 15);
    Ctrl(s, 'Q');
    s.Type("f" + std::string(32, 'q'));               // 32 characters end without Enter
    s.WaitIdle();
    EXPECT_EQ(StatusRow(s).substr(0, 9), "Options: ");
    s.Press(K::Enter);
    s.Press(K::Esc);                                  // not found
    s.WaitIdle();
    // A recalled full term still takes one key, so it can be shortened.
    Ctrl(s, 'Q');
    s.Type("f");
    Ctrl(s, 'R');
    s.WaitIdle();
    EXPECT_EQ(StatusRow(s).substr(0, 40), "Suchen: " + std::string(32, 'q'));
    s.Press(K::Backspace);
    s.WaitIdle();
    EXPECT_EQ(StatusRow(s).substr(0, 40), "Suchen: " + std::string(31, 'q') + " ");
    // The length is tested after a key, not on recall, so 31 + 1 characters end the input.
    s.Type("x");                                      // full again: the input ends
    s.WaitIdle();
    EXPECT_EQ(StatusRow(s).substr(0, 9), "Options: ");
}

TEST(EditorSearch, ReplaceAsksJNAndCtrlU) {
    Scenario s;
    OpenEditor(s, "t.txt", "a a a a");
    Replace(s, "a", "bb", "g");
    EXPECT_EQ(StatusRow(s).substr(0, 16), "Ersetzen (J/N)? ");
    // The question is 16 characters long and the text area starts after three screen columns, so
    // text column 1 is screen column 4.
    EXPECT_EQ(s.CursorCol(), 3 + 17);                 // the cursor first at the question
    s.AdvanceSeconds(1);
    s.WaitIdle();
    EXPECT_EQ(s.CursorCol(), 4);                      // then on the occurrence
    EXPECT_EQ(s.CursorRow(), 8);
    s.Type("j");
    s.WaitIdle();
    s.Press(K::Esc);                                  // ignored
    s.Type("N");
    s.WaitIdle();
    s.Type("J");
    s.WaitIdle();
    // J replaced the first and third "a", N passed over the second. The search goes on behind each
    // inserted "bb".
    EXPECT_EQ(TextRow(s, 1), "bb a bb a");
    Ctrl(s, 'U');                                     // stops on the fourth
    s.WaitIdle();
    // In "bb a bb a" the fourth occurrence is at column 9. Stopping keeps the replacements already
    // made.
    EXPECT_EQ(ShownCol(s), 9);
    EXPECT_EQ(StatusRow(s).substr(0, 8), "   Zeile");
    EndEditor(s, 'j');
    EXPECT_EQ(Str(s.ReadFile("t.txt")), "bb a bb a");
}

TEST(EditorSearch, ReplaceEverythingWithoutAsking) {
    struct Case { const char* name; const char* options; int line, col; };
    const Case cases[] = {
        {"GN ends after the last line", "gn", 3, 6},
        {"GNB ends at the start", "GNB", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        OpenEditor(s, "t.txt", "Hund\r\nkein hund\r\nHunde");
        s.Press(K::Down);
        Replace(s, "hund", "Katze", c.options);
        EXPECT_EQ(ShownLineNo(s), c.line);
        EXPECT_EQ(ShownCol(s), c.col);
        EndEditor(s, 'j');
        EXPECT_EQ(Str(s.ReadFile("t.txt")), "Hund\r\nkein Katze\r\nHunde");
    }
}

TEST(EditorSearch, ReplacingCutsAt255AndAKeyStopsTheDrawing) {
    Scenario s;
    s.WriteFile("t.txt", Bytes(std::string(200, 'a') + "\r\n" + Numbered(500) + "\r\nx"));
    s.Type("t.txt");
    s.Press(K::Enter);
    for (std::string keys : {"\x11" "a", "a\r", "aa\r", "gnu\r"}) s.Type(keys);
    // This key only stops the drawing. It is not typed into the text, and the replacing itself
    // runs to the end.
    s.Type(" ");                                      // waiting when the run starts
    RunEditorOnQueuedKeys(s);
    EXPECT_EQ(ShownLineNo(s), 502);
    EXPECT_LT(RowsDrawn(), 200);                      // 200 replacements drawn: 2400 rows
    EndEditor(s, 'j');
    std::string saved = Str(s.ReadFile("t.txt"));
    // 200 times "aa" would make 400 characters; the line is cut to 255, and the lines after it
    // stay as they were.
    EXPECT_EQ(saved.substr(0, 257), std::string(255, 'a') + "\r\n");
    EXPECT_EQ(saved.substr(257), Numbered(500) + "\r\nx");
}

// A replacement cut off at the line's end leaves the cursor just after the line, in the
// last column a cursor can reach.
TEST(EditorSearch, ReplacingAtTheEndOfAFullLineKeepsTheCursorInColumn256) {
    Scenario s;
    OpenEditor(s, "t.txt", std::string(250, 'x') + "abcd\r\nzwei");
    // The first "a" is the command and "abcd" the term. After 32 "q" the Enter confirms empty
    // options, and "j" answers the question.
    s.Type("\x11" "aabcd\r" + std::string(32, 'q') + "\rj");   // the replacement ends without Enter
    s.WaitIdle();
    EXPECT_EQ(ShownLineNo(s), 1);
    // The line would be 250 + 32 characters long but keeps 255, so the cursor goes to 256, not to
    // 283.
    EXPECT_EQ(ShownCol(s), 256);
    s.Press(K::Left);
    s.WaitIdle();
    EXPECT_EQ(ShownCol(s), 255);
    EndEditor(s, 'j');
    EXPECT_EQ(Str(s.ReadFile("t.txt")), std::string(250, 'x') + std::string(5, 'q') + "\r\nzwei");
}

TEST(EditorSearch, RepeatBeforeAnySearchLooksForTheEmptyTerm) {
    Scenario s;
    OpenEditor(s, "t.txt", "abc\r\ndef");
    s.Press(K::Right, 5);                             // two columns beyond the end
    Ctrl(s, 'L');
    s.WaitIdle();
    EXPECT_EQ(ShownLineNo(s), 2);
    EXPECT_EQ(ShownCol(s), 1);
    s.Press(K::Right, 2);
    Ctrl(s, 'L');
    s.WaitIdle();
    // The empty term matches right at the cursor, so the repeat does not move it.
    EXPECT_EQ(ShownCol(s), 3);
    s.Press(K::Right, 2);                             // beyond the end of the last line
    Ctrl(s, 'L');
    s.WaitIdle();
    EXPECT_EQ(StatusRow(s).substr(0, 33), NotFound);
}

TEST(EditorSearch, RepeatingAReplaceOfTheEmptyTermDoesNothing) {
    // The empty term is found again at the same place after every replacement; repeating
    // it would never end.
    Scenario s;
    OpenEditor(s, "t.txt", "x y x");
    Replace(s, "x", "", "g");
    // Both questions are answered with J, which leaves a blank, "y" and a blank.
    s.Type("jj");
    s.WaitIdle();
    Ctrl(s, 'Q');
    s.Type("a");
    s.Press(K::Enter);                                // an empty term; ^L now repeats the replace
    Ctrl(s, 'L');
    s.WaitIdle();
    EXPECT_EQ(StatusRow(s).substr(0, 8), "   Zeile");
    EXPECT_EQ(TextRow(s, 1), " y");
}

TEST(EditorSearch, SearchStateOutlivesTheEditor) {
    Scenario s;
    OpenEditor(s, "t.txt", "eins zwei");
    Find(s, "zwei", "");
    EndEditor(s, 'n');
    s.Pick(4, 4);
    s.Type("t.txt");
    s.Press(K::Enter);
    // The cursor starts at column 1 of the reopened text. ^L knows "zwei" from the closed session
    // and stops just after it: 9 + 1 = 10.
    Ctrl(s, 'L');
    s.WaitIdle();
    EXPECT_EQ(ShownCol(s), 10);
}

TEST(EditorSearch, FindingNothingInAMillionLinesReturns) {
    Scenario s;
    std::string big;
    big.reserve(12'000'000);
    for (int i = 0; i < 1'000'000; ++i) big += "Zeile ohne Treffer\r\n";
    OpenEditor(s, "big.txt", big);
    // The search must pass through all the lines in one go, so its cost and stack use must not
    // grow badly with their number.
    Find(s, "nirgends", "u");
    EXPECT_EQ(StatusRow(s).substr(0, 33), NotFound);
    s.Press(K::Esc);
    s.WaitIdle();
    // A search without a match leaves the cursor where it started.
    EXPECT_EQ(ShownLineNo(s), 1);
}

TEST(EditorSearch, RepeatingAReplaceThatWasGivenNoTermChangesNothing) {
    Scenario s;
    OpenEditor(s, "t.txt", "abc abc");
    // Both matches are replaced without a question, and the text is "x x".
    Replace(s, "abc", "x", "gn");
    Ctrl(s, 'Q');                                     // a replace given no term: the GN options stay
    s.Type("a");
    s.Press(K::Enter);
    s.WaitIdle();
    Ctrl(s, 'L');                                     // an empty term would match everywhere
    s.WaitIdle();
    EndEditor(s, 'j');
    // Under GN a repeat would not ask, so any wrong replacement would show up here.
    EXPECT_EQ(Str(s.ReadFile("t.txt")), "x x");
}
