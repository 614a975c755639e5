// Which account the program works on: its name, whether it counts as open, and the saved
// name that a cancelled choice puts back. The name is kept whole (a picked file with its
// full path); screens show it through DisplayName, relative to the start directory.
#pragma once
#include <string>

std::string& AccountName();
std::string& SavedAccountName();
std::string& PickerMask();                 // "*.kon"
bool AccountIsOpen();
void SetAccountOpen(bool open);
std::string ShownAccountName();            // DisplayName(AccountName())
void ResetCurrentAccount();                // "DAT", not open, mask "*.kon"
