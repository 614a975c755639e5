#include "account/account_lock.h"
#include "account/account_file.h"
#include "platform/file_lock.h"
#include "ui/dialogs.h"

const char* const AccountInUseLine1 = "Das Konto wird gerade von einem anderen Programm";
const char* const AccountInUseLine2 = "bearbeitet - bitte sp\x84ter noch einmal versuchen";

namespace {
FileLock Lock;
}  // namespace

IoStatus LockAccount(const std::string& accountFile) {
    if (LockHolds(Lock, accountFile)) return {};
    return TryLock(accountFile, Lock);
}

void UnlockAccount() { Unlock(Lock); }

bool AccountLocked() { return Lock.Held(); }

void AccountInUseMessage() {
    CursorOff();
    WarningText text;
    text.Line1 = AccountInUseLine1;
    text.Line2 = AccountInUseLine2;
    text.Fg = 15;
    text.Bg = 4;
    WarningBox(14, 12, 66, 15, 14, 4, true, text, 300);
}

AccountWriteLock::AccountWriteLock() : AccountWriteLock(AccountFileName()) {}

AccountWriteLock::AccountWriteLock(const std::string& accountFile) {
    IoStatus st = LockAccount(accountFile);
    Granted = st.code != FileInUseCode;
    if (!Granted) AccountInUseMessage();
}

AccountWriteLock::~AccountWriteLock() { UnlockAccount(); }
