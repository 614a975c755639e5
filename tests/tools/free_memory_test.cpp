/*
 * Checks the free memory display in two parts: the sum that yields the figure, with fixed inputs,
 * and the box on the screen, opened through the menu. The real figure differs from run to run, so
 * the box test checks only its form and the texts around it.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include <limits>
#include <string>
#include "support/scenario.h"
#include "tools/free_memory.h"

TEST(FreeMemoryFigure, AddsHeapAndProcessRoomWithinSixDigits) {
    struct Case { const char* name; uint64_t heap, process; uint32_t figure; };
    constexpr uint64_t Huge = std::numeric_limits<uint64_t>::max();
    // Sums above 999999 are shown as 999999, since the box has six columns for the figure: 999000
    // + 999 still fits, 999000 + 1000 does not.
    const Case cases[] = {
        {"nothing left", 0, 0, 0},
        {"small sum", 1200, 34000, 35200},
        {"exactly six digits", 999000, 999, 999999},
        {"one more", 999000, 1000, 999999},
        {"a machine with gigabytes", 65536, 24ull << 30, 999999},
        {"heap alone too large", 5000000, 0, 999999},
        {"no overflow", Huge, Huge, 999999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FreeMemoryFigure(c.heap, c.process), c.figure);
    }
}

TEST(FreeMemory, BoxShowsTheFigureBetweenItsTextsUntilAKey) {
    Scenario s;
    s.Start();
    s.WaitIdle();
    s.Press(K::Right, 3);
    s.Press(K::Enter);
    s.Press(K::Down, 1);
    s.WaitIdle();
    // Taken with the menu open, so that the comparison at the end also finds remains of the box or
    // its shadow.
    std::string menu = s.Dump();
    s.Press(K::Enter);
    s.WaitIdle();

    EXPECT_EQ(s.Text(30, 13, 23), Cp("╔ » Freier Speicher « ╗"));
    EXPECT_EQ(s.Text(30, 15, 23), Cp("╚═════════════════════╝"));
    EXPECT_EQ(s.Text(30, 14, 9), Cp("║ Frei : "));
    EXPECT_EQ(s.Text(45, 14, 8), Cp(" Bytes ║"));
    // The figure: digits from column 39, blanks after a shorter one up to column 44.
    std::string figure = s.Text(39, 14, 6);
    size_t digits = figure.find_first_not_of("0123456789");
    // With six digits there is no blank to find, and npos would spoil the subtraction below.
    if (digits == std::string::npos) digits = figure.size();
    EXPECT_GE(digits, 1u) << figure;
    EXPECT_EQ(figure.substr(digits), std::string(6 - digits, ' '));
    for (int col = 31; col <= 51; ++col) EXPECT_EQ(s.Attr(col, 14), 0x4F) << col;
    EXPECT_EQ(s.Attr(30, 13), 0x4F);
    EXPECT_EQ(s.Attr(53, 14), 0x08);       // shadow
    EXPECT_EQ(s.Attr(40, 16), 0x08);
    EXPECT_FALSE(s.CursorVisible());

    s.Press(K::MouseDown);                 // moving the mouse is no key
    s.WaitIdle();
    EXPECT_EQ(s.Text(32, 14, 7), "Frei : ");
    s.Type("q");
    s.WaitIdle();
    EXPECT_EQ(s.Dump(), menu);
}
