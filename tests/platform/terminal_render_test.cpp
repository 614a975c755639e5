#include <gtest/gtest.h>
#include <set>
#include "platform/cp437.h"
#include "platform/terminal_render.h"

TEST(TerminalStyle, ColoursAndAttributesPerDisplayKind) {
    // `attr` is a PC attribute byte: foreground in bits 0 to 3, background in bits 4 to 6, blink
    // in bit 7. 0x9F is therefore white (15) on blue (1), blinking.
    struct Case {
        const char* name;
        uint8_t attr;
        ColorMode mode;
        short pair;
        bool bold, blink, reverse, underline;
    };
    // With 16 colours 0x4E gives pair 1 + 4 * 16 + 14 = 79. With 8 colours the bright bit moves
    // into bold, and the rows fit background * 8 + 7 - foreground: brown (6) on red (4) is 33,
    // grey on black is 0.
    const Case cases[] = {
        {"16: yellow on red", 0x4E, ColorMode::Colors16, 1 + 4 * 16 + 14, false, false, false,
         false},
        {"16: black on cyan", 0x30, ColorMode::Colors16, 1 + 3 * 16 + 0, false, false, false,
         false},
        {"16: blinking white on blue", 0x9F, ColorMode::Colors16, 1 + 1 * 16 + 15, false, true,
         false, false},
        {"8: yellow is bold brown", 0x4E, ColorMode::Colors8, 4 * 8 + 1, true, false, false, false},
        {"8: grey on black is pair 0", 0x07, ColorMode::Colors8, 0, false, false, false, false},
        {"8: white on black is bold pair 0", 0x0F, ColorMode::Colors8, 0, true, false, false,
         false},
        {"mono: normal", 0x07, ColorMode::Mono, 0, false, false, false, false},
        {"mono: bright", 0x0F, ColorMode::Mono, 0, true, false, false, false},
        {"mono: reverse", 0x70, ColorMode::Mono, 0, false, false, true, false},
        {"mono: yellow on red", 0x4E, ColorMode::Mono, 0, true, false, true, false},
        {"mono: underline", 0x01, ColorMode::Mono, 0, false, false, false, true},
        {"mono: blinking bright underline", 0x89, ColorMode::Mono, 0, true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In Mono the pair stays 0 and only attributes are left: 0x89 splits into blink, the
        // bright bit and foreground 1, which gives blink, bold and underline.
        CellStyle s = StyleFor(c.attr, c.mode);
        EXPECT_EQ(s.Pair, c.pair);
        EXPECT_EQ(s.Bold, c.bold);
        EXPECT_EQ(s.Blink, c.blink);
        EXPECT_EQ(s.Reverse, c.reverse);
        EXPECT_EQ(s.Underline, c.underline);
    }
}

TEST(TerminalStyle, PairsAreDistinctAndWithinTheCount) {
    for (ColorMode mode : {ColorMode::Colors16, ColorMode::Colors8}) {
        // Bold carries the bright half when there are 8 colours, so only 8 foregrounds need pairs
        // of their own.
        int fgCount = mode == ColorMode::Colors16 ? 16 : 8;
        std::set<short> seen;
        for (int bg = 0; bg < 8; ++bg)
            for (int fg = 0; fg < fgCount; ++fg) {
                short pair = PairNumber(fg, bg, mode);
                EXPECT_GE(pair, 0);
                EXPECT_LT(pair, PairCount(mode));
                seen.insert(pair);
            }
        // The set reaches 16 * 8 = 128 or 8 * 8 = 64 entries only if no two combinations share a
        // number.
        EXPECT_EQ(seen.size(), static_cast<size_t>(fgCount * 8));
    }
}

// The PC has blue in bit 0 and red in bit 2, the terminal the other way round. Blue 1 becomes 4,
// red 4 becomes 1, green 2 stays, and the bright bit is kept: yellow 14 becomes 11.
TEST(TerminalStyle, PcColoursToTerminalColours) {
    // black blue green cyan red magenta brown grey, then the bright ones
    const short expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int c = 0; c < 16; ++c) EXPECT_EQ(TerminalColor(c), expected[c]) << "colour " << c;
}

TEST(TerminalGlyphs, FramesAndUmlautsHaveAsciiStandIns) {
    struct Case {
        uint8_t ch;
        char ascii;
    };
    const Case cases[] = {
        {0xDA, '+'}, {0xBF, '+'}, {0xC0, '+'}, {0xD9, '+'}, {0xC4, '-'}, {0xB3, '|'}, {0xC9, '+'},
        {0xBB, '+'}, {0xC8, '+'}, {0xBC, '+'}, {0xCD, '='}, {0xBA, '|'}, {0xC5, '+'}, {0xB0, '#'},
        {0xDB, '#'}, {0xDF, '#'}, {0x84, 'a'}, {0x94, 'o'}, {0x81, 'u'}, {0x8E, 'A'}, {0x99, 'O'},
        {0x9A, 'U'}, {0xE1, 's'}, {0xAF, '>'}, {0xAE, '<'}, {0x18, '^'}, {0x19, 'v'}, {0x10, '>'},
        {0x00, ' '}, {0xFF, ' '}, {'A', 'A'},  {'~', '~'},  {0x7F, '^'},
    };
    for (const Case& c : cases) EXPECT_EQ(AsciiFallback(c.ch), c.ascii) << "cp437 " << int(c.ch);
    // Covers the codes the table leaves out. A control character would act on the terminal instead
    // of showing, and a byte from 128 up fails one of the two limits whether char is signed or
    // not.
    for (int ch = 0; ch < 256; ++ch) {
        char a = AsciiFallback(static_cast<uint8_t>(ch));
        EXPECT_TRUE(a >= 32 && a < 127) << "cp437 " << ch;
    }
}

TEST(TerminalGlyphs, Cp437ShowsAsThePcGlyphs) {
    struct Case {
        uint8_t ch;
        char32_t u;
    };
    const Case cases[] = {
        {0x01, U'☺'}, {0x03, U'♥'}, {0x0F, U'☼'}, {0x10, U'►'}, {0x18, U'↑'}, {0x1F, U'▼'},
        {0x7F, U'⌂'}, {0x84, U'ä'}, {0x94, U'ö'}, {0x81, U'ü'}, {0xE1, U'ß'}, {0xAF, U'»'},
        {0xC9, U'╔'}, {0xCD, U'═'}, {0xDA, U'┌'}, {0xC4, U'─'}, {0xB3, U'│'}, {0xDB, U'█'},
    };
    // Checked in both directions, so codes below 0x20 count as pictures here, not as control
    // characters.
    for (const Case& c : cases) {
        EXPECT_EQ(Cp437ToUnicode(c.ch), c.u) << "cp437 " << int(c.ch);
        EXPECT_EQ(UnicodeToCp437(c.u), c.ch) << "cp437 " << int(c.ch);
    }
}
