// The advisory lock on an account while it is written: by the entry, the browser, the
// standing-order editor and the deletion, and by the command line. A second writer is refused
// at once instead of waiting; readers (the evaluations) take no lock. The lock covers the
// account's standing-order file too, and follows the account through every save.
#pragma once
#include <string>
#include "platform/file_lock.h"

// 0, FileInUseCode when another program (or another lock) holds it, or the open's error.
// Locking the account that is already locked here keeps that lock. A newly taken lock first
// settles a change a kill cut short (account_pair.h); when that fails, the lock is given up
// and `failedFile` names the file it failed on.
IoStatus LockAccount(const std::string& accountFile, std::string& failedFile);
IoStatus LockAccount(const std::string& accountFile);
// For a reader about to load the account: settles a left note under the lock, taken for the
// moment unless held already, and only when something is left. While another program holds
// it, nothing: that writer settles.
IoStatus SettleAccount(const std::string& accountFile, std::string& failedFile);
void UnlockAccount();
bool AccountLocked();
bool AccountLockHolds(const std::string& accountFile);   // held, on this file

// The refusal as the screens show it, for the command line to say the same.
extern const char* const AccountInUseLine1;   // "Das Konto wird gerade von einem anderen Programm"
extern const char* const AccountInUseLine2;   // "bearbeitet - bitte später noch einmal versuchen"

// For a screen about to write an account: takes its lock (or keeps the one taken for it
// already). Refused (false, with no lock) after a warning box when another program holds the
// lock, or when no standing-order file can be told to be the account's (case twins); a file
// system without locks does not stop the screen.
bool LockAccountForScreen(const std::string& accountFile);

// LockAccountForScreen for the open account, given up at the end of the screen.
class AccountWriteLock {
public:
    AccountWriteLock();
    explicit AccountWriteLock(const std::string& accountFile);
    ~AccountWriteLock();
    AccountWriteLock(const AccountWriteLock&) = delete;
    AccountWriteLock& operator=(const AccountWriteLock&) = delete;
    explicit operator bool() const { return Granted; }

private:
    bool Granted = false;
};

