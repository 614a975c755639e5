// The account's files as one unit: the account NAME.KON, its standing orders NAME.DAT, their
// hidden backups, the note NAME.DAT.neu and the import's side file NAME.IMP. Everything that
// lists, saves, backs up, restores, locks or deletes an account's files takes them from here.
//
// Two files cannot be replaced in one step, so a save of both goes through the note: before
// the account is saved, NAME.DAT.neu beside it records what the account will hold after that
// save (its length, a checksum and its last booking) and the standing-order file that belongs
// to it. Whoever next works on the account settles a note left by a killed save: when the
// account is the one the note expects, the standing-order file is written from the note (roll
// forward); otherwise the account save never happened and the note goes (the old due dates
// belong to the old account). Neither file format changes.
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
    std::string Import;                    // the import's side file, NAME.IMP
    // Every file of the account, in the order a deletion takes them: whatever could hand
    // standing orders or bookings to a new account of the same name goes before the account.
    std::vector<std::string> All() const;
};
AccountFiles AccountFilesOf(const std::string& accountFile);

// "KONTO.DAT.neu"; for a name too long for that, its start and a hash ("AAA...~hash.neu").
std::string DebitIntentFileName(const std::string& accountName);

// Progress of one pair save, so that a retry after a failure goes on where it stopped.
struct PairSave {
    int Done = 0;                          // steps finished
    std::string FailedFile;                // the file the last failure belongs to
};
// Saves the account and, when `slotBytes` is not empty, its standing-order file as one step
// through the note; the state before stays as the backup pair. With empty `slotBytes` the
// standing-order file stays as it is and only its backup goes with the account's.
IoStatus SaveAccountPair(const std::string& accountFile, std::span<const uint8_t> accountBytes,
                         std::span<const uint8_t> slotBytes, PairSave& progress);
// The same, asking the screen's save-failure handler (SaveOrStop) about each failure.
void SaveAccountPairOrStop(const char* place, const std::string& accountFile,
                           std::span<const uint8_t> accountBytes, std::span<const uint8_t> slotBytes);

// Rolls a left-over note forward or discards it, as above, and settles an import cut off by a
// kill (import_list.h). Nothing to do: no file touched.
IoStatus SettleDebitIntent(const std::string& accountName);

// The read-only view: true, with the standing-order file the note holds, when a note is left
// and the account is the one it expects (settling would roll it forward).
bool PendingStandingOrders(const std::string& accountName, std::vector<uint8_t>& standingOrders);

// Deletes the account, its standing orders and its import list, those first, so that a kill in between never
// leaves them behind for a new account of the same name. A missing standing-order file is
// normal; the result is the account's deletion.
IoStatus DeleteAccountPair(const std::string& accountFile);

// The check value the note and the import list tie an account's bytes with (FNV-1a, 64 bits).
uint64_t AccountCheckValue(std::span<const uint8_t> bytes);

// The note's bytes and their reading, for the fuzz target and tests.
std::vector<uint8_t> EncodeDebitIntent(std::span<const uint8_t> accountAfter,
                                       std::span<const uint8_t> standingOrdersAfter);
// True when `intent` is a whole note made for `account` as it is; gives its standing orders.
bool DebitIntentMatches(std::span<const uint8_t> intent, std::span<const uint8_t> account,
                        std::vector<uint8_t>& standingOrders);
