// A follow-on book: NEU started from a full ALT in one step over three or four files. NEU.KON
// gets one booking that carries ALT's last balance, NEU.DAT ALT's 30 slots as they are
// (shortcuts, standing orders with their due dates and anchor days, credit limit, currency),
// and ALT.DAT the same slots with every WANN emptied, so the two books never both book an
// order. When statements were imported into ALT, NEU.IMP gets what ALT's import list has seen
// and the texts chosen for counterparties: the carried balance holds those entries, so an
// overlapping statement brings none of them into NEU again.
//
// These files cannot be replaced in one step, so the step goes through a note beside ALT,
// "ALT.KON.folge", that holds every file the step writes, whole. The note is written first;
// then ALT.DAT, NEU.DAT, NEU.IMP and NEU.KON are written from it, and the note goes. Whoever next works
// on either account settles a note left by a kill by writing the files from it (roll forward):
// after a kill at any instant nothing happened, or all of it, or the next user completes it.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>
#include "account/import_list.h"
#include "base/dates.h"
#include "platform/files.h"

struct FollowOnFile {
    std::string Name;                      // within the directory of both accounts
    std::vector<uint8_t> Bytes;
};

struct FollowOnPlan {
    std::string Directory;                 // "" for the current one, else ending in "/"
    std::string OldAccount, NewAccount;    // ALT.KON as it exists, NEU.KON as it will
    // ALT.DAT with its orders switched off (no name: nothing to switch off), NEU.DAT, NEU.KON,
    // NEU.IMP (no name: ALT's import list holds nothing to carry).
    FollowOnFile OldSlots, NewSlots, NewBookings, NewImport;
};

constexpr const char* FollowOnPrefix = "\x9A" "bertrag aus ";

// The plan from ALT's files as read (`oldSlots` empty when ALT has no standing-order file,
// `oldImports` ALT's import list as it counts for ALT). `newName` is NEU without directory and
// extension; its files are named in capitals.
FollowOnPlan PlanFollowOn(const std::string& oldAccount, std::span<const uint8_t> oldBookings,
                          std::span<const uint8_t> oldSlots, const std::string& newName, PackedDate today,
                          const ImportList& oldImports = {});

// What NEU's import list takes over from ALT's: the entries seen and the chosen texts. The
// bookings an import made stay ALT's; NEU's book holds them only as the carried balance.
ImportList CarriedImportList(const ImportList& oldImports);

std::string FollowOnNoteName(const std::string& oldAccount);   // "ALT.KON.folge" beside it

// The note, then the files, then the note removed. A failure before the note is whole leaves
// nothing; one after it undoes what was written, and what it cannot undo the next user
// completes from the note.
IoStatus StartFollowOn(const FollowOnPlan& plan);
// Completes every note beside the account that names it as ALT or NEU. Nothing to do: no
// file touched.
IoStatus SettleFollowOn(const std::string& accountFile);
// Such a note is left beside the account (SettleFollowOn would have work to do).
bool FollowOnNoteLeft(const std::string& accountFile);
// A note left for exactly this step.
bool FollowOnPending(const std::string& oldAccount, const std::string& newAccount);

std::vector<uint8_t> EncodeFollowOnNote(const FollowOnPlan& plan);
bool DecodeFollowOnNote(std::span<const uint8_t> note, FollowOnPlan& plan);   // false: not whole
