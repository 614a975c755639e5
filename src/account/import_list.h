// The import's side file NAME.IMP: what bank statements have booked into the account. UTF-8
// text, one record a line, fields separated by tabs:
//   finoza-importliste<TAB>1                                the first line
//   gesehen<TAB>N<TAB>KEY                                   the entry's key, booked N times
//   buchung<TAB>TTMMJJ<TAB>CENTS<TAB>TEXT<TAB>NAME<TAB>ZWECK<TAB>KEY
//                                                           a booking an import made: its date,
//                                                           signed cents and 25 columns as
//                                                           booked, the counterparty and the
//                                                           remittance text in full
//   text<TAB>COUNTERPARTY<TAB>TEXT                          the text chosen for a counterparty
//   offen<TAB>LENGTH<TAB>CHECK                              see below
// Lines starting with # are comments. Editing a booking in the screens changes nothing here,
// so an entry once booked never comes back.
//
// An import cannot replace the account and this file in one step. So before the account is
// saved the file holds the list as it was, an `offen` line naming the account the import will
// leave (its length and FNV-1a check value, hexadecimal) and the list after the import. Whoever
// next works on the account settles it: when the account is the one named, the list after the
// import counts, otherwise the one before. The file is backed up, restored and deleted with the
// account.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>
#include "platform/files.h"

struct ImportedBooking {
    std::string Datum;                     // TTMMJJ as booked
    int64_t Cents = 0;                     // signed: a credit is positive
    std::string Text;                      // cp437, the 25 columns as booked
    std::string Name, Remittance;          // UTF-8, in full
    std::string Key;
    bool operator==(const ImportedBooking&) const = default;
};

struct ImportList {
    std::map<std::string, int> Seen;       // key → how often it was booked
    std::vector<ImportedBooking> Booked;   // oldest first
    std::map<std::string, std::string> ChosenTexts;   // counterparty (UTF-8) → cp437 text
    bool operator==(const ImportList&) const = default;
};

std::string EncodeImportList(const ImportList& list);
// The list before, the account the import leaves, the list after.
std::string EncodePendingImportList(const ImportList& before, std::span<const uint8_t> accountAfter,
                                    const ImportList& after);

struct ImportListReading {
    ImportList List;                       // as it counts for `account`
    bool Pending = false;                  // the file holds an unsettled import
    int BadLine = 0;                       // a line that is none of the above: the file is damaged
};
ImportListReading ParseImportList(std::string_view text, std::span<const uint8_t> account);

// The account's list as it counts now; a missing file is an empty list. False with `message`
// (cp437) for a damaged or unreadable file.
bool ReadImportList(const std::string& accountFile, std::span<const uint8_t> account, ImportList& list,
                    std::string& message);

// Writes a left unsettled import's list as it counts for the account as it is. Nothing to do:
// no file touched.
IoStatus SettleImportList(const std::string& accountFile);
// The list holds an import that is not settled yet (SettleImportList would write it).
bool ImportListPending(const std::string& accountFile);

// --restore with the import list: `swapAccount` exchanges the account (and its standing orders)
// with the backup; the list is written before and after it so that, read against the account
// as it is at any instant, it tells what that account holds. Without an account backup, or
// without any list, only `swapAccount` runs. `message` (cp437) names a damaged list.
IoStatus RestoreWithImportList(const std::string& accountFile, const std::function<IoStatus()>& swapAccount,
                               std::string& message);

// The import's saves, each a step a kill may end after: the list with the import pending, the
// account (with its standing-order file when `slotBytes` is not empty, as SaveAccountPair does),
// the list after. On failure `failedFile` names the file; the account and the list settle to
// the state before or after it.
IoStatus SaveImport(const std::string& accountFile, std::span<const uint8_t> accountAfter,
                    std::span<const uint8_t> slotBytes, const ImportList& before, const ImportList& after,
                    std::string& failedFile);
