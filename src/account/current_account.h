// Which account the program works on: its name, whether it counts as open, and the saved
// name that a cancelled choice puts back. The name is kept whole (a picked file with its
// full path); screens show it through DisplayName, relative to the start directory.
#pragma once
#include <string>

const std::string& AccountName();
void SetAccountName(const std::string& name);
const std::string& SavedAccountName();
void RememberAccountName();                // the saved name := the name
void RestoreAccountName();                 // the name := the saved name
void SetSavedAccountName(const std::string& name);
const std::string& PickerMask();           // "*.kon"
void SetPickerMask(const std::string& mask);
bool AccountIsOpen();
void SetAccountOpen(bool open);
std::string ShownAccountName();            // DisplayName(AccountName())
void ResetCurrentAccount();                // "DAT", not open, mask "*.kon"

// The one switch of the open account. `Name` is what the menu and titles show, `File` the
// file bound (the name when empty).
struct AccountSwitch {
    std::string Name, File;
    bool Create = false;                   // create the file empty (truncating one that exists)
    bool Lock = false;                     // take the new account's write lock (see below)
};
// Binds the file (opening or creating it), moves the write lock and sets the name and the open
// flag. With Lock, a lock another program holds refuses the switch (false) with name, file and
// open flag as they were (a lock on another account is given up all the same). A file that cannot be opened leaves its name shown, nothing open and
// no lock (false), as the start with a missing account always did. A file that cannot be
// created ends in a run-time error, as a save does.
bool SwitchAccount(const AccountSwitch& to);
