// The dialog steps every screen shares: beep, cursor on/off, the confirmation line, the
// field style, the WEITER / ZURÜCK / VERLASSEN bar and the warning box.
#pragma once
#include <cstdint>
#include <string>

void Beep(int hz);                         // tone for 400 ms, then silence
void CursorOff();
void CursorOn();
// "Mit einer [Taste] bestätigen" across the row in 0 on 7; waits for a key or a mouse
// button (the clock stands still meanwhile) and restores the row.
void KeyConfirmLine(int row);
void SetFieldStyle();

// ChoicePick: one of these. Set it before ChoiceBar to choose the item highlighted first;
// every caller takes None (Esc) as VERLASSEN.
namespace Choice {
constexpr uint8_t None = 0, WEITER = 1, ZURÜCK = 2, VERLASSEN = 3;
}
uint8_t ChoicePick();
void SetChoicePick(uint8_t pick);
void ChoiceBar();

struct WarningText {
    int Col = 3;                           // inside the box, on lines 1 and 2
    std::string Line1, Line2;
    int Fg = 15, Bg = 1;                   // colours of the two lines
};
// A double-bordered box titled " » ACHTUNG « ", two lines, a beep, the confirmation line on
// row 25, then the box closes.
void WarningBox(int x1, int y1, int x2, int y2, int fg, int bg, bool shadow,
                const WarningText& text, int beepHz);

extern const char* const AchtungTitle;     // "M/ » ACHTUNG « "
