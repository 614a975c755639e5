/*
 * Checks that a heap string keeps its length in element 0 and gives its text back unchanged,
 * control bytes included, but cut to 255 characters, the largest length one byte can hold.
 */
#include <gtest/gtest.h>
#include "ui/heap_string.h"

TEST(HeapString, HoldsTheLengthByteAndTheTextCutTo255) {
    struct Case { const char* name; std::string text; size_t length; };
    const Case cases[] = {
        {"empty", "", 0},
        {"umlaut and control bytes", "L\x94schen\x04\x13", 9},
        {"255 fits", std::string(255, 'x'), 255},
        {"300 is cut", std::string(300, 'y'), 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeapString s = NewHeapString(c.text);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s[0], c.length);
        EXPECT_EQ(HeapStringText(s), c.text.substr(0, c.length));
        FreeHeapString(s);
    }
}
