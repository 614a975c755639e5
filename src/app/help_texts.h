// The nineteen help screens: the four headings, then the items; MainMenuEntry::Help indexes them.
#pragma once

struct HelpLine {
    int Row = 0;
    const char* Text = nullptr;
};

struct HelpScreen {
    const char* Title;
    HelpLine Lines[14];                    // unused entries have Row 0
};

constexpr int HelpScreenCount = 19;
extern const HelpScreen HelpScreens[HelpScreenCount];
