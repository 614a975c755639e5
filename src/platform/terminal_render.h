// How a screen cell looks on a terminal: colour pair and attributes for the three display
// kinds, and plain-ASCII stand-ins for glyphs the locale cannot show.
#pragma once
#include <cstdint>

enum class ColorMode : uint8_t {
    Colors16,  // 16 foregrounds directly
    Colors8,   // bright foregrounds as bold
    Mono,      // no colours, or NO_COLOR set
};

struct CellStyle {
    short Pair = 0;  // colour pair; always 0 in Mono
    bool Bold = false, Blink = false, Reverse = false, Underline = false;
};

CellStyle StyleFor(uint8_t attr, ColorMode mode);
short PairNumber(int fg, int bg, ColorMode mode);  // fg 0-15 (0-7 for Colors8), bg 0-7
int PairCount(ColorMode mode);                     // pairs to initialise, pair 0 included
short TerminalColor(int pcColor);                  // PC colour 0-15 to the terminal's number
// One ASCII character that approximates the cp437 glyph: box lines as + - | =, blocks as #,
// accented letters as their base letter.
char AsciiFallback(uint8_t ch);
// The VT100 line-drawing letter (as in terminfo's acsc) for a cp437 line, block or arrow
// glyph, 0 for the rest.
char AcsLetter(uint8_t ch);
