// The account's files as one unit: the account NAME.KON, its standing orders NAME.DAT, their
// hidden backups, the note NAME.DAT.neu, the note of a follow-on NAME.KON.folge and the
// import's side file NAME.IMP. Everything that
// lists, saves, backs up, restores, locks or deletes an account's files takes them from here.
//
// Two files cannot be replaced in one step, so a change of both goes through the note: before
// the account changes, NAME.DAT.neu beside it records what the account will hold afterwards
// (its length, a checksum and its last booking), the standing-order file that belongs to it and
// the backup that the standing orders get. Whoever next locks the account settles a note left
// by a killed change: when the account is the one the note expects, the standing-order file
// and its backup are written from the note (roll forward); otherwise the account never changed
// and the note goes. Either way the two files and the two backups each belong to one moment.
// Neither file format changes, and a note of the earlier form (the debiting's alone) settles too.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>
#include "platform/files.h"

struct AccountFiles {
    std::string Account;                   // as it exists (resolved), else as given
    std::string StandingOrders;            // StandingOrderPartner
    std::string AccountBackup, StandingOrderBackup;
    std::string Note;                      // DebitIntentFileName
    std::string FollowOnNote;              // FollowOnNoteName: a follow-on from this account
    std::string Import;                    // the import's side file, NAME.IMP
    std::string ImportBackup;              // its backup, which holds what was booked too
    // Every file of the account, in the order a deletion takes them: the note first (it could
    // hand old standing orders to a new account), whatever could hand standing orders or
    // bookings to a new account of the same name before the account itself. A new side file
    // of the account goes into this list and so into every deletion.
    std::vector<std::string> All() const;
};
AccountFiles AccountFilesOf(const std::string& accountFile);

// The account a backup belongs to, for an account that no longer exists under the name as
// typed: ".KONTO.KON.bak" found without regard to case gives "KONTO.KON". Else the name.
std::string AccountOfBackup(const std::string& accountFile);

// "KONTO.DAT.neu"; for a name too long for that, its start and a hash ("AAA...~hash.neu").
std::string DebitIntentFileName(const std::string& accountName);

// Progress of one pair save, so that a retry after a failure goes on where it stopped.
struct PairSave {
    int Done = 0;                          // steps finished
    std::string FailedFile;                // the file the last failure belongs to
    // The plan, made by the first call.
    bool Planned = false, UseNote = false, AccountChanged = false, AccountBackup = false;
    bool HadStandingOrders = false, StandingOrdersChanged = false;
    bool MakesStandingOrders = false;      // none before, and not just empty slots now
};
// Saves the account and, when `slotBytes` is not empty, its standing-order file as one step
// through the note; the state before stays as the backup pair. With empty `slotBytes` the
// standing-order file stays as it is and only its backup goes with the account's. Bytes equal
// to the file's write nothing, so the backup keeps the state before the last real change.
// Every file is checked to be writable before the first write; a failure names its file.
IoStatus SaveAccountPair(const std::string& accountFile, std::span<const uint8_t> accountBytes,
                         std::span<const uint8_t> slotBytes, PairSave& progress);
// The standing orders changed on their own: the account as it is becomes its backup's half.
IoStatus SaveStandingOrderHalf(const std::string& accountFile, std::span<const uint8_t> slotBytes,
                               PairSave& progress);
// Both, asking the screen's save-failure handler (SaveOrStop) about each failure.
void SaveAccountPairOrStop(const char* place, const std::string& accountFile,
                           std::span<const uint8_t> accountBytes, std::span<const uint8_t> slotBytes);
void SaveStandingOrderHalfOrStop(const char* place, const std::string& accountFile,
                                 std::span<const uint8_t> slotBytes);

// Before the first write of a change: the files it writes (the account when `account`, the
// standing orders when `slots`) and the directory beside them (backups, the note) may be
// written. Else the failure, naming the file.
IoStatus CheckPairWritable(const AccountFiles& f, bool account, bool slots, std::string& failedFile);

// Exchanges the account and its standing orders with their backups as one step through the
// note, so that a second restore undoes it. 2 when there is no backup of either.
IoStatus RestoreAccountPair(const std::string& accountFile, std::string& failedFile);

// Rolls a left-over note forward or discards it, as above, and settles an import cut off by a
// kill (import_list.h). Nothing to do: no file touched. Only under the account's lock
// (account_lock.h takes it and settles).
IoStatus SettleDebitIntent(const std::string& accountName, std::string& failedFile);

// A kill left something that SettleDebitIntent would settle: the note, a follow-on's note
// naming the account, an unsettled import list.
bool ChangeLeftToSettle(const std::string& accountName);

// The read-only view: true, with the standing-order file the note holds, when a note is left
// and the account is the one it expects (settling would roll it forward).
bool PendingStandingOrders(const std::string& accountName, std::vector<uint8_t>& standingOrders);

// Deletes every file of the account (All()), missing ones being normal, and the temporaries
// killed saves of them left. The result is the account's deletion. With `keepAccount` the
// account itself stays (a new account over the name is made in its place).
IoStatus DeleteAccountPair(const std::string& accountFile, bool keepAccount = false);

// The check value the note and the import list tie an account's bytes with (FNV-1a, 64 bits).
uint64_t AccountCheckValue(std::span<const uint8_t> bytes);

// The note's bytes and their reading, for the fuzz target and tests. EncodeDebitIntent makes
// the debiting's note of the earlier form.
std::vector<uint8_t> EncodeDebitIntent(std::span<const uint8_t> accountAfter,
                                       std::span<const uint8_t> standingOrdersAfter);
// True when `intent` is a whole note made for `account` as it is; gives its standing orders.
bool DebitIntentMatches(std::span<const uint8_t> intent, std::span<const uint8_t> account,
                        std::vector<uint8_t>& standingOrders);
