// F1 help on the highlighted menu entry and F2 calculator, caught by the menu key hook.
#pragma once
#include <cstdint>
#include "winkit/key_reader.h"

void MenuKeyHook(KeyPress key, uint8_t major, uint8_t minor);
int HelpScreenFor(int major, int minor);   // index into HelpScreens, -1 when none
void ShowHelpScreen(int index);
