// The one open account file: a name bound to an existing regular file that can be read and
// written, plus the flag that an account is open. Records are read and written by name; a save
// replaces the whole file (booking_table.h), so there is no descriptor to go stale.
#pragma once
#include <functional>
#include <string>
#include "account/booking_record.h"
#include "platform/files.h"

// Closes the previous file, resolves the name case-insensitively and binds it. Fails (and
// leaves no file open) for a missing file, a directory, or one that cannot be read and written.
IoStatus OpenAccountFile(const std::string& name);
// Closes the previous file, creates the named file empty (truncating one that exists) and
// opens it. Failure: run-time error.
void CreateAccountFile(const std::string& name);
void CloseAccountFile();
// At start-up: no file bound, none open, no save-failure handler.
void ResetAccountFile();
// Deletes the bound file, closing it first. Failure: run-time error.
void EraseAccountFile();
bool AccountFileOpen();
const std::string& AccountFileName();      // as bound, after resolving; stays bound after closing

// A failed save of the account or its standing-order file: while a screen has installed a
// handler, it may let the user make room and ask to try again (true). Without one, or when it
// declines, the program ends with the run-time error report; the old file is intact either way.
using SaveFailureHandler = bool (*)(int code, const std::string& file);
void SetSaveFailureHandler(SaveFailureHandler handler);
SaveFailureHandler CurrentSaveFailureHandler();
// Runs `save` until it succeeds or the handler declines, then RuntimeError(code, place, file).
void SaveOrStop(const char* place, const std::string& file, const std::function<IoStatus()>& save);

// The account file a command-line name stands for: ".kon" appended unless it ends so already
// (in any case).
std::string AccountFileFor(const std::string& name);
// The last three characters replaced by "DAT": "pelto.KON" gives "pelto.DAT".
std::string StandingOrderFileName(const std::string& accountName);
// The standing-order file that belongs to the account, as it exists: the name with the
// account's own spelling ("geld.kon" pairs with "geld.dat", then "geld.DAT"), else the one
// that matches without regard to case. When none exists, the name to create ("geld.dat").
std::string StandingOrderPartner(const std::string& accountName);
// Several files match the partner without regard to case and none in the account's spelling:
// none of them may be taken for it.
bool StandingOrdersAmbiguous(const std::string& accountName);
// The only file that matches the partner without regard to case is another account's own
// (geld.kon beside GELD.KON and GELD.DAT): taking it would book that account's standing orders.
bool StandingOrdersOfATwin(const std::string& accountName);

// For the read-only evaluations. I/O errors, a closed file and reading behind the last whole
// record end in a run-time error.
int CountAccountRecords();                 // whole 53-byte records
BookingRecord ReadAccountRecord(int i);    // 1-based
