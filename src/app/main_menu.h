// The main menu as one table: each heading and item in menu order with what the main loop
// needs to run it. The menu definition, the dispatch and the help screens all read it.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>
#include "winkit/menu.h"

using MenuFunction = void (*)();

struct MainMenuEntry {
    const char* Text;                      // a heading begins with "\", as the toolkit takes it
    bool NeedsAccount;                     // refused with NoAccountMessage while none is open
    bool WithCursor;                       // the text cursor is on while it runs
    MenuFunction Run;                      // nullptr: the pick returns to the menu at once
    int Help;                              // index into HelpScreens, -1 none
};

constexpr int KontowahlHeading = 1, QuitHeading = 5;

std::span<const MainMenuEntry> MainMenuEntries();
// The entry a MenuPick names (minor 0: the heading itself), nullptr when there is none.
const MainMenuEntry* FindMainMenuEntry(int major, int minor);
const std::vector<std::string>& MainMenuDefinition();   // the entries' texts and the end mark
MenuSettings MainMenuSettings();
