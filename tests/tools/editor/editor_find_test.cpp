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
    SearchOptionSet o = DecodeOptions("gx3w");
    EXPECT_TRUE(o.Global);
    EXPECT_TRUE(o.WholeWords);
    EXPECT_FALSE(o.IgnoreCase || o.Backwards || o.NoAsk);
    o = DecodeOptions("NUB");
    EXPECT_TRUE(o.NoAsk && o.IgnoreCase && o.Backwards);
    EXPECT_FALSE(o.Global || o.WholeWords);
}
