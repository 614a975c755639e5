#include "platform/terminal_render.h"

namespace {
// PC colour order is black, blue, green, cyan, red, magenta, brown, grey; terminals number
// them black, red, green, yellow, blue, magenta, cyan, white.
constexpr short PcToTerminal[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr char Controls[] = " ******.#o#*****><|!PS-|^v><L-^v";  // 0-31
constexpr char Upper[] =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--?"
    "?!<>"                                              // 128-175 letters, signs
    "###|++++++|+++++++++-++++++++=+++++++++++++#####"  // 176-223 shades, lines, blocks
    "asGpSsutFOOd8fen=+><()/~o..vn2# ";                 // 224-255 Greek, maths
static_assert(sizeof Controls == 33);
static_assert(sizeof Upper == 129);
}  // namespace

short TerminalColor(int pcColor) {
    return static_cast<short>(PcToTerminal[pcColor & 7] + (pcColor & 8));
}

short PairNumber(int fg, int bg, ColorMode mode) {
    switch (mode) {
    case ColorMode::Colors16: return static_cast<short>(1 + bg * 16 + fg);
    // 64 pairs are all an 8-colour terminal may have, and pair 0 is fixed: grey on black,
    // the most common combination, takes it.
    case ColorMode::Colors8: return static_cast<short>(bg * 8 + (7 - fg));
    case ColorMode::Mono: break;
    }
    return 0;
}

int PairCount(ColorMode mode) {
    switch (mode) {
    case ColorMode::Colors16: return 1 + 16 * 8;
    case ColorMode::Colors8: return 8 * 8;
    case ColorMode::Mono: break;
    }
    return 1;
}

CellStyle StyleFor(uint8_t attr, ColorMode mode) {
    int fg = attr & 0x0F, bg = (attr >> 4) & 7;
    CellStyle style;
    style.Blink = (attr & 0x80) != 0;
    switch (mode) {
    case ColorMode::Colors16: style.Pair = PairNumber(fg, bg, mode); break;
    case ColorMode::Colors8:
        style.Pair = PairNumber(fg & 7, bg, mode);
        style.Bold = fg >= 8;
        break;
    case ColorMode::Mono:
        style.Reverse = bg != 0;
        style.Bold = fg >= 8;
        style.Underline = bg == 0 && (fg & 7) == 1;  // blue on black: the MDA's underline
        break;
    }
    return style;
}

char AsciiFallback(uint8_t ch) {
    if (ch < 32) return Controls[ch];
    if (ch == 127) return '^';
    if (ch < 128) return static_cast<char>(ch);
    return Upper[ch - 128];
}

char AcsLetter(uint8_t ch) {
    // 0xB3-0xDA: every single, double and mixed line as its single-line shape.
    static constexpr char Lines[] = "xuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl";
    static_assert(sizeof Lines == 0xDA - 0xB3 + 2);  // and the NUL
    if (ch >= 0xB3 && ch <= 0xDA) return Lines[ch - 0xB3];
    switch (ch) {
    case 0xB0: return 'h';  // light shade: board of squares
    case 0xB1:
    case 0xB2: return 'a';  // checker board
    case 0xDB: return '0';  // solid block
    case 0x04: return '`';  // diamond
    case 0x18:
    case 0x1E: return '-';  // up arrow
    case 0x19:
    case 0x1F: return '.';  // down arrow
    case 0x1A:
    case 0x10: return '+';  // right arrow
    case 0x1B:
    case 0x11: return ',';  // left arrow
    case 0xF2: return 'z';  // >=
    case 0xF3: return 'y';  // <=
    case 0xE3: return '{';  // pi
    default: return 0;
    }
}
