/*
 * Keeps one program-wide lock on an account and ties it to the settling of changes that a kill cut
 * short. Taking the lock runs SettleDebitIntent before the writer goes on, and a failed settling
 * gives the lock up again. A reader uses a second, local lock for the moment instead. The screen
 * guard builds on the shared lock and shows a refusal as a warning box.
 */
#include "account/account_lock.h"
#include "account/account_file.h"
#include "account/account_pair.h"
#include "platform/file_lock.h"
#include "ui/dialogs.h"

// Umlauts stand as CP437 bytes. A hex escape swallows every hex digit after it, so a letter from a
// to f behind one needs a split literal.
const char* const AccountInUseLine1 = "Das Konto wird gerade von einem anderen Programm";
const char* const AccountInUseLine2 = "bearbeitet - bitte sp\x84ter noch einmal versuchen";

namespace {
FileLock Lock;
}  // namespace

IoStatus LockAccount(const std::string& accountFile, std::string& failedFile) {
    failedFile.clear();
    // An account already locked here was settled when its lock was taken, so neither step runs
    // again.
    if (LockHolds(Lock, accountFile)) return {};
    if (IoStatus st = TryLock(accountFile, Lock); !st) return st;
    // Every writer comes through here: a change that a kill cut short is settled before any.
    if (IoStatus st = SettleDebitIntent(accountFile, failedFile); !st) {
        Unlock(Lock);
        return st;
    }
    return {};
}

IoStatus LockAccount(const std::string& accountFile) {
    std::string ignored;
    return LockAccount(accountFile, ignored);
}

IoStatus SettleAccount(const std::string& accountFile, std::string& failedFile) {
    failedFile.clear();
    if (AccountLockHolds(accountFile)) return SettleDebitIntent(accountFile, failedFile);
    // The lock only when there is something to settle: a reader that took it every time
    // would now and then refuse a writer beside it (--book-due, --restore) for nothing.
    if (!ChangeLeftToSettle(accountFile)) return {};
    FileLock moment;
    // Only FileInUseCode ends the call here; after another failure of TryLock the settling still
    // runs.
    if (TryLock(accountFile, moment).code == FileInUseCode) return {};
    IoStatus st = SettleDebitIntent(accountFile, failedFile);
    Unlock(moment);
    return st;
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
    std::string failed;
    IoStatus st = LockAccount(accountFile, failed);
    if (st.code == FileInUseCode) {
        Refuse(AccountInUseLine1, AccountInUseLine2);
        return false;
    }
    // LockAccount has released the lock by now. An error that names no file passes this test, and
    // the screen goes on without a lock.
    if (!failed.empty()) {
        std::string line2 = "- " + DisplayName(failed) + " l\x84\xe1t sich nicht schreiben";
        Refuse("Ein unterbrochenes Speichern bleibt offen", line2.c_str());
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

// Ends the shared lock whatever Granted says, also one that was already held when the guard was
// made.
AccountWriteLock::~AccountWriteLock() { UnlockAccount(); }
