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

bool AccountLockHolds(const std::string& accountFile) { return Lock.Held() && LockHolds(Lock, accountFile); }

namespace {
void Refuse(const char* line1, const char* line2) {
    CursorOff();
    WarningText text;
    text.Line1 = line1;
    text.Line2 = line2;
    text.Fg = 15;
    text.Bg = 4;
    WarningBox(14, 12, 66, 15, 14, 4, true, text, 300);
}
}  // namespace

bool LockAccountForScreen(const std::string& accountFile) {
    if (LockAccount(accountFile).code == FileInUseCode) {
        Refuse(AccountInUseLine1, AccountInUseLine2);
        return false;
    }
    if (StandingOrdersAmbiguous(ResolveName(accountFile))) {
        UnlockAccount();
        Refuse("Mehrere Abk\x81rzungsdateien passen zu diesem Konto",
               "- nur in Gro\xE1- und Kleinschreibung verschieden");
        return false;
    }
    if (StandingOrdersOfATwin(ResolveName(accountFile))) {
        UnlockAccount();
        Refuse("Die Abk\x81rzungsdatei geh\x94rt einem anderen Konto",
               "- nur in Gro\xE1- und Kleinschreibung verschieden");
        return false;
    }
    return true;
}

AccountWriteLock::AccountWriteLock() : AccountWriteLock(AccountFileName()) {}

AccountWriteLock::AccountWriteLock(const std::string& accountFile)
    : Granted(LockAccountForScreen(accountFile)) {}

AccountWriteLock::~AccountWriteLock() { UnlockAccount(); }
