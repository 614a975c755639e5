/*
 * Feeds bursts of terminal input to InputDecoder::Decode and compares the PC key and mouse events
 * that come out, along with the number of inputs it had to drop. The tests are tables whose rows
 * hold a burst, the expected events and the drop count; Check runs one row. A test keeps one
 * decoder for its whole table, so what the decoder remembers carries over from row to row, and the
 * mouse table relies on that and on its row order. The inputs of a burst are decoded together,
 * which is why an Esc can join with the character behind it.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "platform/terminal_input.h"

namespace {
using In = TermInput;

KeyEvent Ch(uint8_t ch) { return {EventKind::Char, ch, 0, 0}; }
KeyEvent Ext(uint8_t scan) { return {EventKind::Extended, scan, 0, 0}; }
// The steps are narrowed to int8_t, so a row can only expect values from -128 to 127 per axis.
KeyEvent Move(int dx, int dy) {
    return {EventKind::MouseMove, 0, static_cast<int8_t>(dx), static_cast<int8_t>(dy)};
}

// Turns events into text so that a failed comparison prints something readable. The code is shown
// as a number: Ch(0x84) ends in ",132,0,0}", and control characters cannot garble the test output.
std::string Show(const std::vector<KeyEvent>& events) {
    std::string s;
    for (const KeyEvent& e : events)
        s += "{" + std::to_string(static_cast<int>(e.Kind)) + "," + std::to_string(e.Code) + "," +
             std::to_string(e.Dx) + "," + std::to_string(e.Dy) + "}";
    return s;
}

// `dropped` is the value Decode must return for the burst; rows in which nothing is lost leave it
// out and get 0.
struct Case {
    const char* name;
    std::vector<In> burst;
    std::vector<KeyEvent> events;
    int dropped = 0;
};

// The decoder comes in by reference so that its state survives to the next row, while the event
// list starts empty.
void Check(InputDecoder& decoder, const Case& c) {
    SCOPED_TRACE(c.name);
    std::vector<KeyEvent> events;
    EXPECT_EQ(decoder.Decode(c.burst, events), c.dropped);
    EXPECT_EQ(Show(events), Show(c.events));
}
}  // namespace

TEST(InputDecoder, MapsCharactersAndNamedKeys) {
    const Case cases[] = {
        {"ascii", {In::Character('a'), In::Character('Z')}, {Ch('a'), Ch('Z')}},
        {"umlauts to cp437",
         {In::Character(U'ä'), In::Character(U'Ö'), In::Character(U'ß')},
         {Ch(0x84), Ch(0x99), Ch(0xE1)}},
        {"guillemets", {In::Character(U'»'), In::Character(U'«')}, {Ch(0xAF), Ch(0xAE)}},
        {"euro sign dropped, rest kept", {In::Character(U'€'), In::Character('x')}, {Ch('x')}, 1},
        {"DEL and ^H are Backspace",
         {In::Character(127), In::Character(8), In::Named(TermKey::Backspace)},
         {Ch(8), Ch(8), Ch(8)}},
        {"Enter, keypad Enter, Ctrl-Enter, Tab",
         {In::Character(13), In::Named(TermKey::Enter), In::Character(10), In::Character(9)},
         {Ch(13), Ch(13), Ch(10), Ch(9)}},
        {"ctrl letters stay keys",
         {In::Character(3), In::Character(19), In::Character(17), In::Character(26)},
         {Ch(3), Ch(19), Ch(17), Ch(26)}},
        {"function keys",
         {In::Named(TermKey::F1), In::Named(TermKey::F10), In::Named(TermKey::F12)},
         {Ext(0x3B), Ext(0x44), Ext(0x86)}},
        {"cursor block",
         {In::Named(TermKey::Home), In::Named(TermKey::Up), In::Named(TermKey::PgUp),
          In::Named(TermKey::Left), In::Named(TermKey::Right), In::Named(TermKey::End),
          In::Named(TermKey::Down), In::Named(TermKey::PgDn), In::Named(TermKey::Ins),
          In::Named(TermKey::Del)},
         {Ext(0x47), Ext(0x48), Ext(0x49), Ext(0x4B), Ext(0x4D), Ext(0x4F), Ext(0x50), Ext(0x51),
          Ext(0x52), Ext(0x53)}},
        {"ctrl cursor keys",
         {In::Named(TermKey::CtrlLeft), In::Named(TermKey::CtrlRight), In::Named(TermKey::CtrlEnd),
          In::Named(TermKey::CtrlPgDn), In::Named(TermKey::CtrlHome), In::Named(TermKey::CtrlPgUp),
          In::Named(TermKey::CtrlUp), In::Named(TermKey::CtrlDown)},
         {Ext(0x73), Ext(0x74), Ext(0x75), Ext(0x76), Ext(0x77), Ext(0x84), Ext(0x8D), Ext(0x91)}},
        {"shift tab", {In::Named(TermKey::ShiftTab)}, {Ext(0x0F)}},
    };
    // Shared by the rows on purpose: a row that left something half decoded behind would spoil the
    // row after it.
    InputDecoder decoder;
    for (const Case& c : cases) Check(decoder, c);
}

TEST(InputDecoder, EscapeAloneOrBeforeALetter) {
    const Case cases[] = {
        {"lone Esc", {In::Character(27)}, {Ch(27)}},
        {"Alt+e", {In::Character(27), In::Character('e')}, {Ext(0x12)}},
        {"Alt+Shift+A", {In::Character(27), In::Character('A')}, {Ext(0x1E)}},
        {"Alt+x then typing",
         {In::Character(27), In::Character('x'), In::Character('y')},
         {Ext(0x2D), Ch('y')}},
        {"Esc Esc", {In::Character(27), In::Character(27)}, {Ch(27), Ch(27)}},
        {"Esc then a digit", {In::Character(27), In::Character('1')}, {Ch(27), Ch('1')}},
        {"Esc then a key", {In::Character(27), In::Named(TermKey::Up)}, {Ch(27), Ext(0x48)}},
        {"Esc then an umlaut", {In::Character(27), In::Character(U'ä')}, {Ch(27), Ch(0x84)}},
        {"letter then Esc", {In::Character('a'), In::Character(27)}, {Ch('a'), Ch(27)}},
    };
    InputDecoder decoder;
    for (const Case& c : cases) Check(decoder, c);
}

// Makes one Character input per code point, so U"\x1b[E" gives three: 27, '[' and 'E'. In such
// literals \x1b takes in as many hex digits as follow, so a letter from a to f cannot stand
// directly behind it.
std::vector<In> Chars(std::u32string_view text) {
    std::vector<In> burst;
    for (char32_t ch : text) burst.push_back(In::Character(ch));
    return burst;
}

// What the terminal library hands on, character by character, for sequences it has no key for.
TEST(InputDecoder, UnknownControlSequencesAreSwallowedWhole) {
    // A sequence is swallowed only if its final character is in the same burst. ESC [ 2 has none,
    // so its three characters come out as keys, and ESC O with nothing behind it is Alt+O. In ESC
    // [ 1 ; 2 P k the P ends the sequence, so k is an ordinary key again.
    const Case cases[] = {
        {"CSI E (keypad 5)", Chars(U"\x1b[E"), {}},
        {"CSI 25~ (F13)", Chars(U"\x1b[25~"), {}},
        {"CSI with parameters and an intermediate", Chars(U"\x1b[1;2 q"), {}},
        {"Shift-F1 then a letter", Chars(U"\x1b[1;2Pk"), {Ch('k')}},
        {"SS3 keypad digit", Chars(U"\x1bOq"), {}},
        {"two in a row, then Esc", Chars(U"\x1b[E\x1b[25~\x1b"), {Ch(27)}},
        {"cut off CSI: Esc and what follows", Chars(U"\x1b[2"), {Ch(27), Ch('['), Ch('2')}},
        {"Alt+O alone", Chars(U"\x1bO"), {Ext(0x18)}},
        {"a named key after a CSI", {In::Character(27), In::Character('['), In::Named(TermKey::Up)},
         {Ch(27), Ch('['), Ext(0x48)}},
    };
    InputDecoder decoder;
    for (const Case& c : cases) Check(decoder, c);
}

// Movement is reported as a direction, not a distance: from column 10 to 12 gives Move(1, 0), and
// from (12,5) to (11,3) gives Move(-1, -1). The wheel becomes one step up or down although the
// pointer stays in its cell.
TEST(InputDecoder, MouseButtonsAndMovementSinceTheLastReport) {
    // One decoder through all rows: the position carries over from burst to burst.
    const Case cases[] = {
        {"first report only sets the position", {In::Pointer(MouseAction::Motion, 10, 5)}, {}},
        {"same cell again", {In::Pointer(MouseAction::Motion, 10, 5)}, {}},
        {"right", {In::Pointer(MouseAction::Motion, 12, 5)}, {Move(1, 0)}},
        {"up and left", {In::Pointer(MouseAction::Motion, 11, 3)}, {Move(-1, -1)}},
        {"left press",
         {In::Pointer(MouseAction::LeftPress, 11, 3)},
         {{EventKind::MouseLeft, 0, 0, 0}}},
        {"release elsewhere moves the reference", {In::Pointer(MouseAction::Other, 11, 9)}, {}},
        {"down from the release", {In::Pointer(MouseAction::Motion, 11, 10)}, {Move(0, 1)}},
        {"right press",
         {In::Pointer(MouseAction::RightPress, 11, 10)},
         {{EventKind::MouseRight, 0, 0, 0}}},
        {"wheel",
         {In::Pointer(MouseAction::WheelUp, 11, 10), In::Pointer(MouseAction::WheelDown, 11, 10)},
         {Move(0, -1), Move(0, 1)}},
        {"mixed with keys",
         {In::Character('a'), In::Pointer(MouseAction::Motion, 11, 9), In::Character('b')},
         {Ch('a'), Move(0, -1), Ch('b')}},
    };
    InputDecoder decoder;
    for (const Case& c : cases) Check(decoder, c);
}
