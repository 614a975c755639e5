/*
 * Holds the account selection as process-wide state; the name, saved name and mask go out as
 * mutable references, so callers overwrite them in place without any check.
 */
#include "account/current_account.h"
#include "platform/files.h"

namespace {
std::string Name = "DAT";
std::string Saved;
std::string Mask = "*.kon";
bool Open = false;
}  // namespace

std::string& AccountName() { return Name; }
std::string& SavedAccountName() { return Saved; }
std::string& PickerMask() { return Mask; }
bool AccountIsOpen() { return Open; }
void SetAccountOpen(bool open) { Open = open; }
std::string ShownAccountName() { return DisplayName(Name); }

void ResetCurrentAccount() {
    Name = "DAT";
    Saved.clear();
    Mask = "*.kon";
    Open = false;
}
