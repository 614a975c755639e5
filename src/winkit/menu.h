// Menus of the toolkit: the pull-down menu (a bar of headings with drop-down item lists),
// the horizontal choice and the list menu.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "winkit/key_reader.h"

// A definition list: "\Heading", then that heading's items, ..., and "\\" as the end mark.
// The hot letter of an entry is its first capital A-Z.
struct MenuSettings {
    int Col = 1, Row = 1;                  // top-left corner of the bar's frame
    int Frame = 2;                         // 0 none, 1 single, 2 double
    int Gap = 2;                           // blanks between headings (also before the first
                                           // and after the last)
    uint8_t NormalAttr = 0x1F;             // headings and items
    uint8_t HotAttr = 0x1E;                // hot letters (on the normal background)
    uint8_t SelectedAttr = 0x5E;           // the highlighted heading and item
    uint8_t FrameAttr = 0x1F;
    bool EscLeaves = false;                // Esc in the bar ends the menu with (0, 0)
    bool RemoveWhenDone = false;           // restore what lay beneath the bar at the end
};

struct MenuPickResult {
    int Major = 0;                         // heading 1.., 0 after Esc
    int Minor = 0;                         // item 1.., 0 for a heading without items
};

// Called after each key the menu reads, before the menu acts on it (keys it does not know,
// such as F1, it ignores afterwards). The hook may read keys of its own.
using MenuKeyHookFn = void (*)(KeyPress key, uint8_t major, uint8_t minor);
void SetMenuKeyHook(MenuKeyHookFn hook);    // nullptr: none
void ResetMenus();                         // start-up: no key hook

// Runs until an item (or a heading without items) is picked with Return, the left mouse
// button or a hot letter, or until Esc when EscLeaves. Opens with heading `major` (0 = the
// first) highlighted and, when minor > 0, with its drop-down open on that item.
MenuPickResult RunPullDownMenu(const std::vector<std::string>& definition,
                               const MenuSettings& settings, int major, int minor);

// Horizontal choice: items separated by runs of blanks inside `items`; "_" shows as a blank.
// Drawn from (col, row) in the field style's colours, the highlighted item inverted.
// Left/Right (and Home/End) move, the first letter picks, Return or the left button takes;
// returns 1.., or 0 after Esc or the right button.
int HorizontalChoice(int col, int row, const std::string& items, int preselect);
// The item texts as shown (blanks for "_"), and their screen columns when drawn from `col`,
// for callers and tests.
std::vector<std::string> ChoiceItems(const std::string& items);
std::vector<int> ChoiceColumns(int col, const std::string& items);

struct ListMenuSettings {
    std::string Heading;
    std::vector<std::string> Items;        // at most 12, in 3 columns of 4 rows: item n in
                                           // column (n-1)/4, row (n-1)%4
    int TopRow = 12;
    int Margin = 5;                        // blanks left and right of the item columns
    uint8_t NormalAttr = 0x47;
    uint8_t SelectedAttr = 0x3F;
    int Preselect = 1;                     // outside 1..n: the first item
};
// Centred across the screen; arrows move, Return or the left button take; 0 after Esc or
// the right button.
int RunListMenu(const ListMenuSettings& settings);
