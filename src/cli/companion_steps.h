// What the companion's commands share: the request as parsed, the streams, and the steps
// every command takes the same way (reading the account and its slots, the lock, the tables).
#pragma once
#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <vector>
#include "account/debiting.h"
#include "account/standing_orders.h"
#include "base/dates.h"
#include "cli/check.h"
#include "cli/cli_account.h"

namespace companion {

struct Request {
    std::string Command;
    std::vector<std::string> Words;        // KONTO [DATEI]
    std::string Format = "text";
    std::string ExportAs;
    std::string Currency;                  // EUR or DM
    std::optional<std::string> Von, Bis, FormatOption;
    bool Repair = false;
    bool Yes = false, DryRun = false;      // --import
};

struct Io {
    std::ostream& Out;
    std::ostream& Err;
    PackedDate Today;
    bool Terminal = false;                 // standard input and output are a terminal
};

extern const char* const UsageText;
int Usage(const Io& io, const std::string& why);
int Fail(const Io& io, const std::string& cp437Message, int code = 1);

// The account read for a command that does not write; a file the screens could not work on
// (trailing bytes, amounts that are no sums of money) is refused.
bool ReadIntact(const Io& io, const Request& q, CliAccount& a, int& exitCode);
// For a command that books: the account read and locked (which settles a note or an import
// left by a kill), read again under the lock with its slots, and refused when the check finds errors.
// `write` false (a dry run): no lock taken, nothing settled. The caller holds a LockGuard.
bool ReadForBooking(const Io& io, const Request& q, CliAccount& a, bool write, int& exitCode);
// The standing orders into the table; a missing file is 30 empty slots, as for the screens.
bool ReadSlots(const Io& io, const CliAccount& a, bool& exists, int& exitCode);
std::array<StandingOrderEntry, StandingOrderSlots> SlotTable();
// The debiting as opening the account for entry would run it, on the table as loaded.
DebitPass PlanFor(const CliAccount& a, PackedDate until);

std::string Pad(const std::string& utf8, size_t width);   // to `width` characters
std::string Right(const std::string& text, size_t width);
std::string FullDate(PackedDate d);                        // TT.MM.JJJJ
void DueTable(const Io& io, const DebitPass& pass, const std::string& indent);
void DueTsv(const Io& io, const DebitPass& pass);
extern const char* const FullNote;

// For a command that rewrites an account's files, under the lock it takes (the caller holds
// a LockGuard): a save cut off by a kill settled, the account read again, and its
// standing-order file as it lies (30 empty slots when there is none).
struct Rewrite {
    CliAccount Account;
    std::vector<uint8_t> Slots;
    CheckResult Found;                     // what --check finds in both
};
bool ReadForRewrite(const Io& io, const std::string& word, Rewrite& r, int& exitCode);
// The findings refuse the command: "KONTO.KON: die Prüfung findet 2 Fehler, <what>".
int RefuseFindings(const Io& io, const std::string& word, const CliAccount& a, const CheckResult& found,
                   const std::string& what);

// Held for the whole run of a command that writes; another writer is refused at once.
bool Lock(const Io& io, const std::string& file, int& exitCode);
struct LockGuard {
    ~LockGuard();
};

// The commands, by family.
int Status(const Io& io, const Request& q);    // status_commands.cpp
int Due(const Io& io, const Request& q);
int BookDue(const Io& io, const Request& q);   // booking_commands.cpp
int Check(const Io& io, const Request& q);     // maintenance_commands.cpp
int Restore(const Io& io, const Request& q);
int Export(const Io& io, const Request& q);    // export_command.cpp
int SetCurrency(const Io& io, const Request& q);   // currency_commands.cpp
int ConvertEuro(const Io& io, const Request& q);
int FollowOn(const Io& io, const Request& q);  // follow_on_command.cpp
int Import(const Io& io, const Request& q);    // import_command.cpp

}  // namespace companion
