/*
 * Keeps a bound file name and an open flag as shared state, and reads account records by that name
 * on demand. Opening and creating both clear the flag first and set it only at the end, so a
 * failure midway leaves no account open although the new name is already bound. The remaining
 * functions derive the standing-order file's name from the account's spelling, then ask the file
 * system which variant exists.
 */
#include "account/account_file.h"
#include <algorithm>
#include <cctype>
#include <climits>
#include <vector>
#include "platform/runtime.h"

namespace {
std::string BoundName;
bool IsOpen = false;
SaveFailureHandler OnSaveFailure = nullptr;

void RequireOpen(const char* place) {
    if (!IsOpen) RuntimeError(103, place, BoundName);
}
}  // namespace

// Closing leaves BoundName alone, so a caller may pass AccountFileName() itself as the name.
IoStatus OpenAccountFile(const std::string& name) {
    CloseAccountFile();
    BoundName = ResolveName(name);
    if (!FileExists(BoundName)) return {2};
    // A directory, a device or a pipe is no account (opening a pipe would wait for a writer).
    if (!IsRegularFile(BoundName)) return {5};
    // Reading nothing and appending nothing opens the file both ways without changing it.
    std::vector<uint8_t> none;
    if (IoStatus st = ReadFileRange(BoundName, 0, 0, none); !st) return st;
    if (IoStatus st = AppendToFile(BoundName, {}); !st) return st;
    IsOpen = true;
    return {};
}

void CreateAccountFile(const std::string& name) {
    CloseAccountFile();
    BoundName = ResolveName(name);
    if (IoStatus st = CreateEmptyFile(BoundName); !st)
        RuntimeError(st.code, "CreateAccountFile", BoundName);
    IsOpen = true;
}

void CloseAccountFile() { IsOpen = false; }

void ResetAccountFile() {
    BoundName.clear();
    IsOpen = false;
    OnSaveFailure = nullptr;
}

// Works on the bound name, which outlives closing, so an account that is already closed can still
// be erased.
void EraseAccountFile() {
    CloseAccountFile();
    if (IoStatus st = DeleteFile(BoundName); !st) RuntimeError(st.code, "EraseAccountFile", BoundName);
}

bool AccountFileOpen() { return IsOpen; }

void SetSaveFailureHandler(SaveFailureHandler handler) { OnSaveFailure = handler; }
SaveFailureHandler CurrentSaveFailureHandler() { return OnSaveFailure; }

// The number of attempts has no limit, so `save` must be repeatable from its beginning. The
// handler is looked up anew after each failure.
void SaveOrStop(const char* place, const std::string& file, const std::function<IoStatus()>& save) {
    for (;;) {
        IoStatus st = save();
        if (st) return;
        if (!OnSaveFailure || !OnSaveFailure(st.code, file)) RuntimeError(st.code, place, file);
    }
}

const std::string& AccountFileName() { return BoundName; }

std::string AccountFileFor(const std::string& name) {
    // A name of just ".kon" is too short to count as having the extension and becomes ".kon.kon".
    if (name.size() > 4) {
        std::string tail = name.substr(name.size() - 4);
        for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (tail == ".kon") return name;
    }
    return name + ".kon";
}

std::string StandingOrderFileName(const std::string& accountName) {
    // Replaces characters without looking for a dot. A name under three characters gives plain
    // "DAT", so the result is at least three long, which OwnedByTwin relies on.
    return accountName.substr(0, accountName.size() - std::min<size_t>(3, accountName.size())) + "DAT";
}

namespace {
// "DAT" in the case of each letter of the account's extension: kon gives dat, Kon gives Dat.
std::string MirroredPartner(const std::string& accountName) {
    std::string name = StandingOrderFileName(accountName);
    if (accountName.size() < 3) return name;
    for (size_t i = 1; i <= 3; ++i) {
        char c = accountName[accountName.size() - i];
        // Positions count from the end, where both names line up: "GELD.kOn" gives "GELD.dAt".
        if (c >= 'a' && c <= 'z') name[name.size() - i] = static_cast<char>(name[name.size() - i] + 32);
    }
    return name;
}
}  // namespace

std::string StandingOrderPartner(const std::string& accountName) {
    std::string mirrored = MirroredPartner(accountName), plain = StandingOrderFileName(accountName);
    if (FileExistsAsWritten(mirrored)) return mirrored;
    if (FileExistsAsWritten(plain)) return plain;
    return ResolveName(mirrored);
}

bool StandingOrdersAmbiguous(const std::string& accountName) {
    std::string mirrored = MirroredPartner(accountName);
    return !FileExistsAsWritten(mirrored) && !FileExistsAsWritten(StandingOrderFileName(accountName)) &&
           NameIsAmbiguous(mirrored);
}

namespace {
// Another existing account spelled as `partner` is before its extension (GELD.KON or GELD.kon
// for GELD.DAT): the file is that account's own.
bool OwnedByTwin(const std::string& accountName, const std::string& partner) {
    std::string stem = StandingOrderFileName(partner);
    stem.resize(stem.size() - 3);
    // Each bit of `lower` puts one extension letter in lower case, so 5 (bits 0 and 2) tries
    // "GELD.kOn".
    for (int lower = 0; lower < 8; ++lower) {
        std::string twin = stem + "KON";
        for (size_t i = 0; i < 3; ++i)
            if (lower & (1 << i)) twin[stem.size() + i] = static_cast<char>(twin[stem.size() + i] + 32);
        // SameFile keeps the account from counting as its own twin.
        if (FileExistsAsWritten(twin) && !SameFile(twin, accountName)) return true;
    }
    return false;
}
}  // namespace

bool StandingOrdersOfATwin(const std::string& accountName) {
    std::string mirrored = MirroredPartner(accountName);
    if (FileExistsAsWritten(mirrored) || FileExistsAsWritten(StandingOrderFileName(accountName)) ||
        NameIsAmbiguous(mirrored))
        return false;
    std::string found = ResolveName(mirrored);
    // ResolveName can return a name that no file has, and then there is nothing to own.
    return FileExistsAsWritten(found) && OwnedByTwin(accountName, found);
}

int CountAccountRecords() {
    RequireOpen("CountAccountRecords");
    uint64_t bytes = 0;
    if (IoStatus st = FileSize(BoundName, bytes); !st)
        RuntimeError(st.code, "CountAccountRecords", BoundName);
    // A trailing partial record is not counted: 120 bytes give 2. The cap comes before the
    // narrowing to int.
    return static_cast<int>(std::min<uint64_t>(bytes / BookingRecordSize, INT_MAX));
}

BookingRecord ReadAccountRecord(int i) {
    RequireOpen("ReadAccountRecord");
    std::vector<uint8_t> bytes;
    if (i < 1) RuntimeError(100, "ReadAccountRecord", BoundName);
    // Widened before multiplying, so a large index cannot overflow int; record 3 starts at byte
    // 106.
    uint64_t offset = static_cast<uint64_t>(i - 1) * BookingRecordSize;
    if (IoStatus st = ReadFileRange(BoundName, offset, BookingRecordSize, bytes); !st)
        RuntimeError(st.code, "ReadAccountRecord", BoundName);
    // A read at or past the end comes back short, and decoding it would run beyond the buffer.
    if (bytes.size() < BookingRecordSize) RuntimeError(100, "ReadAccountRecord", BoundName);
    return DecodeBooking(bytes.data());
}
