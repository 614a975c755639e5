// Toolkit windows: a rectangle with border, "M/" title, optional shadow and a saved
// background. While open, the console's output region is the window's interior.
// Windows close in reverse order of opening.
#pragma once
#include <cstdint>
#include <string>

struct DialogWindow {
    int X1 = 1, Y1 = 1, X2 = 80, Y2 = 25;  // corners, 1-based, inclusive
    int Fg = 7, Bg = 0;                    // colours 0-15 (+128 blink) and 0-7
    int Border = 0;                        // 0 none, 1 single, 2 double, 3 single horizontal /
                                           // double vertical, 4 double horizontal / single vertical
    std::string Title{};                   // "M/..." is shown centred without the "M/"
    bool Clear = true;
    bool Shadow = false;
};

constexpr int MaxDialogWindows = 24;       // one more ends the program with a fatal message

void OpenDialogWindow(const DialogWindow& window);
void CloseDialogWindow();                  // the topmost; restores screen, console region,
                                           // cursor (place and shape) and text attribute of before
int OpenDialogWindowCount();
// The topmost window's interior in screen corners (inside the border); the whole screen when
// none is open.
void TopDialogWindowInterior(int& x1, int& y1, int& x2, int& y2);
void ResetDialogWindows();                 // start-up: forget all (no screen changes)
