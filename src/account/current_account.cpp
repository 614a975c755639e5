/*
 * Holds the current account's name, a saved copy, the picker mask and the open flag as file-wide
 * state; the setters change only these, while SwitchAccount also binds the file and moves the
 * write lock.
 */
#include "account/current_account.h"
#include "account/account_file.h"
#include "account/account_lock.h"
#include "platform/files.h"

namespace {
std::string Name = "DAT";
std::string Saved;
std::string Mask = "*.kon";
bool Open = false;
}  // namespace

const std::string& AccountName() { return Name; }
void SetAccountName(const std::string& name) { Name = name; }
const std::string& SavedAccountName() { return Saved; }
void RememberAccountName() { Saved = Name; }
void RestoreAccountName() { Name = Saved; }
void SetSavedAccountName(const std::string& name) { Saved = name; }
const std::string& PickerMask() { return Mask; }
void SetPickerMask(const std::string& mask) { Mask = mask; }
bool AccountIsOpen() { return Open; }
void SetAccountOpen(bool open) { Open = open; }
std::string ShownAccountName() { return DisplayName(Name); }

void ResetCurrentAccount() {
    Name = "DAT";
    Saved.clear();
    Mask = "*.kon";
    Open = false;
}

bool SwitchAccount(const AccountSwitch& to) {
    const std::string& file = to.File.empty() ? to.Name : to.File;
    // The lock moves with the account: one on another account is given up.
    if (to.Lock) {
        // Tried before any state here changes, so a refusal keeps name and open flag; a failure
        // with any other code goes on to the create or open below.
        if (LockAccount(file).code == FileInUseCode) return false;
    } else if (!AccountLockHolds(file)) {
        UnlockAccount();
    }
    // Stays false until the file is bound, so a failed open leaves the new name with nothing open.
    Open = false;
    Name = to.Name;
    if (to.Create) {
        CreateAccountFile(file);
    } else if (!OpenAccountFile(file)) {
        if (to.Lock) UnlockAccount();
        return false;
    }
    if (to.Lock) LockAccount(AccountFileName());   // the created file, in its spelling
    Open = true;
    return true;
}
