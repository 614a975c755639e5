/*
 * Turns bursts of terminal input into PC key events. Decode walks a burst once: named keys go
 * through ScanCodeFor, pointer reports through DecodeMouse, and characters through tests whose
 * order matters, from control sequence to Alt+letter to plain code. Only the last pointer cell
 * outlives a call, so an ESC is judged by what follows it in the same burst, and a sequence split
 * over two calls is not joined.
 */
#include "platform/terminal_input.h"
#include "platform/cp437.h"

namespace {
KeyEvent Char(uint8_t ch) { return KeyEvent{EventKind::Char, ch, 0, 0}; }
KeyEvent Extended(uint8_t scan) { return KeyEvent{EventKind::Extended, scan, 0, 0}; }
// Gives 1, 0 or -1, so a jump from column 10 to 14 is reported as a step of 1.
int8_t Sign(int v) { return static_cast<int8_t>((v > 0) - (v < 0)); }

bool IsAsciiLetter(char32_t ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }

// The bounds test sits here so that callers may probe past the end of the burst. A key or mouse
// report in between ends a sequence like any unfit character.
bool CharIn(std::span<const TermInput> burst, size_t i, char32_t low, char32_t high) {
    return i < burst.size() && burst[i].Type == TermInput::Kind::Char && burst[i].Char >= low &&
           burst[i].Char <= high;
}

// The index of the final character of a whole CSI or SS3 sequence starting with the ESC at
// burst[i], or 0 when none starts there (or it is cut off).
size_t ControlSequenceEnd(std::span<const TermInput> burst, size_t i) {
    // SS3 takes exactly one character after the O. A bare ESC O gives 0, and Decode then reads it
    // as Alt+O.
    if (CharIn(burst, i + 1, 'O', 'O')) return CharIn(burst, i + 2, 0x40, 0x7E) ? i + 2 : 0;
    if (!CharIn(burst, i + 1, '[', '[')) return 0;
    // For ESC [ 1 ; 5 A, j passes "1;5" and stops on the A at i + 5. A real end is at least i + 2,
    // so 0 is free to mean none.
    size_t j = i + 2;
    while (CharIn(burst, j, 0x30, 0x3F)) ++j;  // parameters
    while (CharIn(burst, j, 0x20, 0x2F)) ++j;  // intermediates
    return CharIn(burst, j, 0x40, 0x7E) ? j : 0;
}
}  // namespace

uint8_t ScanCodeFor(TermKey key) {
    switch (key) {
    case TermKey::Up: return Scan::Up;
    case TermKey::Down: return Scan::Down;
    case TermKey::Left: return Scan::Left;
    case TermKey::Right: return Scan::Right;
    case TermKey::Home: return Scan::Home;
    case TermKey::End: return Scan::End;
    case TermKey::PgUp: return Scan::PgUp;
    case TermKey::PgDn: return Scan::PgDn;
    case TermKey::Ins: return Scan::Ins;
    case TermKey::Del: return Scan::Del;
    case TermKey::F1: return Scan::F1;
    case TermKey::F2: return Scan::F2;
    case TermKey::F3: return Scan::F3;
    case TermKey::F4: return Scan::F4;
    case TermKey::F5: return Scan::F5;
    case TermKey::F6: return Scan::F6;
    case TermKey::F7: return Scan::F7;
    case TermKey::F8: return Scan::F8;
    case TermKey::F9: return Scan::F9;
    case TermKey::F10: return Scan::F10;
    case TermKey::F11: return Scan::F11;
    case TermKey::F12: return Scan::F12;
    case TermKey::CtrlLeft: return Scan::CtrlLeft;
    case TermKey::CtrlRight: return Scan::CtrlRight;
    case TermKey::CtrlUp: return Scan::CtrlUp;
    case TermKey::CtrlDown: return Scan::CtrlDown;
    case TermKey::CtrlHome: return Scan::CtrlHome;
    case TermKey::CtrlEnd: return Scan::CtrlEnd;
    case TermKey::CtrlPgUp: return Scan::CtrlPgUp;
    case TermKey::CtrlPgDn: return Scan::CtrlPgDn;
    case TermKey::ShiftTab: return Scan::ShiftTab;
    case TermKey::Backspace:
    case TermKey::Enter: break;  // characters, not extended keys
    }
    // Decode handles Backspace and Enter before it calls this, so it does not turn them into an
    // extended key 0.
    return 0;
}

int InputDecoder::Decode(std::span<const TermInput> burst, std::vector<KeyEvent>& events) {
    int dropped = 0;
    for (size_t i = 0; i < burst.size(); ++i) {
        const TermInput& in = burst[i];
        switch (in.Type) {
        case TermInput::Kind::Mouse: DecodeMouse(in, events); break;
        case TermInput::Kind::Key:
            if (in.Key == TermKey::Backspace)
                events.push_back(Char(8));
            else if (in.Key == TermKey::Enter)
                events.push_back(Char(13));
            else
                events.push_back(Extended(ScanCodeFor(in.Key)));
            break;
        case TermInput::Kind::Char: {
            char32_t ch = in.Char;
            // This test has to precede the Alt test, or ESC O P would come out as Alt+O and a
            // stray P.
            if (ch == 27) {
                // A key the terminal library does not know: no Esc plus menu letters.
                if (size_t end = ControlSequenceEnd(burst, i); end != 0) {
                    // The loop's own ++i then steps past the final character. The break leaves the
                    // switch, not the loop, and the sequence is not counted as dropped.
                    i = end;
                    break;
                }
            }
            // With ESC ESC a, the first ESC fails this test and becomes the Esc key, the second
            // makes Alt+a.
            if (ch == 27 && i + 1 < burst.size() && burst[i + 1].Type == TermInput::Kind::Char &&
                IsAsciiLetter(burst[i + 1].Char)) {
                events.push_back(Extended(Scan::AltLetter(static_cast<char>(burst[i + 1].Char))));
                ++i;
            } else if (ch == 127 || ch == 8) {
                events.push_back(Char(8));  // terminals send DEL or ^H for Backspace
            } else if (ch < 32) {
                // The lone Esc key ends here as 27, and a raw carriage return as 13, the same
                // event as TermKey::Enter.
                events.push_back(Char(static_cast<uint8_t>(ch)));
            } else if (int cp = UnicodeToCp437(ch); cp >= 0) {
                events.push_back(Char(static_cast<uint8_t>(cp)));
            } else {
                ++dropped;
            }
            break;
        }
        }
    }
    return dropped;
}

void InputDecoder::DecodeMouse(const TermInput& in, std::vector<KeyEvent>& events) {
    switch (in.Mouse) {
    case MouseAction::LeftPress: events.push_back(KeyEvent{EventKind::MouseLeft, 0, 0, 0}); break;
    case MouseAction::RightPress: events.push_back(KeyEvent{EventKind::MouseRight, 0, 0, 0}); break;
    // The wheel is reported as a pointer movement of one row, up being negative.
    case MouseAction::WheelUp: events.push_back(KeyEvent{EventKind::MouseMove, 0, 0, -1}); break;
    case MouseAction::WheelDown: events.push_back(KeyEvent{EventKind::MouseMove, 0, 0, 1}); break;
    case MouseAction::Motion:
        // While LastCol is -1 there is nothing to compare with, so the first motion only records
        // its cell.
        if (LastCol >= 0 && (in.MouseCol != LastCol || in.MouseRow != LastRow))
            events.push_back(KeyEvent{EventKind::MouseMove, 0, Sign(in.MouseCol - LastCol),
                                      Sign(in.MouseRow - LastRow)});
        break;
    case MouseAction::Other: break;
    }
    // Clicks and wheel reports update the position too, so the next motion is measured from there.
    LastCol = in.MouseCol;
    LastRow = in.MouseRow;
}

void InputDecoder::Reset() { LastCol = LastRow = -1; }
