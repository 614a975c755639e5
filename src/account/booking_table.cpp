#include "account/booking_table.h"
#include <algorithm>
#include <array>
#include <cassert>
#include "account/account_file.h"
#include "account/account_lock.h"
#include "account/account_pair.h"
#include "platform/files.h"
#include "platform/runtime.h"

namespace {
std::array<BookingRecord, BookingCapacity> Table;
int Count = 0;
int FileRecords = 0;
// Where the records that did not fit into the table begin in the file, 0 when all fitted.
size_t UnloadedAt = 0;
// The table was re-chained: the next save carries the numbers and balances on behind it.
bool RechainUnloaded = false;

size_t OffsetOf(int index) { return static_cast<size_t>(index) * BookingRecordSize; }

[[noreturn]] void Fail(int code, const char* place) { RuntimeError(code, place, AccountFileName()); }

std::vector<uint8_t> ReadOpenAccount(const char* place) {
    if (!AccountFileOpen()) Fail(103, place);
    std::vector<uint8_t> bytes;
    if (IoStatus st = ReadWholeFile(AccountFileName(), bytes); !st) Fail(st.code, place);
    return bytes;
}

void Save(const char* place, bool truncate, std::span<const uint8_t> slotBytes) {
    if (!AccountFileOpen()) Fail(103, place);
    std::vector<uint8_t> old;
    SaveOrStop(place, AccountFileName(), [&old] { return ReadWholeFile(AccountFileName(), old); });
    SaveAccountPairOrStop(place, AccountFileName(), SavedFileBytes(old, truncate), slotBytes);
    RechainUnloaded = false;
    if (truncate && UnloadedAt != 0) UnloadedAt = OffsetOf(Count);
}
}  // namespace

BookingRecord& BookingAt(int nr) {
    assert(nr >= 1 && nr <= BookingCapacity);
    return Table[static_cast<size_t>(nr - 1)];
}

int BookingCount() { return Count; }

void SetBookingCount(int n) {
    assert(n >= 0 && n <= BookingCapacity);
    Count = n;
}

int FileRecordCount() { return FileRecords; }

void SetFileRecordCount(int n) {
    assert(n >= 0);
    FileRecords = n;
}

void LoadBookingsFrom(std::span<const uint8_t> fileBytes) {
    size_t records = fileBytes.size() / BookingRecordSize;
    UnloadedAt = records > size_t{BookingCapacity} ? OffsetOf(BookingCapacity) : 0;
    RechainUnloaded = false;
    Count = static_cast<int>(std::min<size_t>(records, BookingCapacity));
    for (int i = 0; i < Count; ++i) Table[static_cast<size_t>(i)] = DecodeBooking(&fileBytes[OffsetOf(i)]);
    FileRecords = Count;
}

std::vector<uint8_t> SavedFileBytes(std::span<const uint8_t> oldFile, bool truncate) {
    std::vector<uint8_t> out(OffsetOf(Count));
    for (int i = 0; i < Count; ++i) EncodeBooking(Table[static_cast<size_t>(i)], &out[OffsetOf(i)]);
    // A plain save keeps everything behind the table; a cut keeps only what was never loaded.
    size_t keepFrom = !truncate ? out.size() : UnloadedAt != 0 ? UnloadedAt : oldFile.size();
    if (oldFile.size() > keepFrom)
        out.insert(out.end(), oldFile.begin() + static_cast<ptrdiff_t>(keepFrom), oldFile.end());
    // The bookings behind the table go on from its last one.
    if (UnloadedAt != 0 && RechainUnloaded) RenumberAndRechainRecords(out, static_cast<size_t>(Count), static_cast<size_t>(Count));
    return out;
}

// A debiting pass cut off by a kill is settled first, so no change to the account can part
// its bookings from their due dates.
void LoadBookings() {
    // A note that cannot be settled now (its standing orders read-only) stays: the bookings
    // are read all the same, and a screen that would write is refused at the lock, named.
    std::string failed;
    if (AccountFileOpen()) SettleAccount(AccountFileName(), failed);
    LoadBookingsFrom(ReadOpenAccount("LoadBookings"));
}

void SaveBookings() { Save("SaveBookings", false, {}); }

void SaveBookingsWith(std::span<const uint8_t> slotBytes) { Save("SaveDebitedBookings", false, slotBytes); }

void SaveBookingsTruncated() { Save("SaveBookingsTruncated", true, {}); }

Real48 LastBalance() { return Count == 0 ? Real48() : Table[static_cast<size_t>(Count - 1)].KONTOSTAND; }

void RechainFrom(int k) {
    assert(k >= 0 && k <= Count);
    RechainUnloaded = UnloadedAt != 0;
    Real48 p = k == 0 ? Real48() : BookingAt(k).KONTOSTAND;
    for (int i = k + 1; i <= Count; ++i) {
        BookingRecord& r = BookingAt(i);
        r.KONTOSTAND = NextBalance(r, p);
        p = r.KONTOSTAND;
    }
}

void RenumberAndRechainAll() {
    for (int i = 1; i <= Count; ++i) BookingAt(i).NR = static_cast<int16_t>(i);
    RechainFrom(0);
}

int AppendBookings(std::span<const PlannedBooking> planned, void (*booked)()) {
    int appended = 0;
    for (const PlannedBooking& b : planned) {
        if (Count >= BookingCapacity) break;
        Real48 previous = LastBalance();
        BookingRecord& r = Table[static_cast<size_t>(Count)];
        r.NR = static_cast<int16_t>(Count + 1);
        r.DATUM = b.DATUM;
        r.VERWENDUNGSZWECK = b.VERWENDUNGSZWECK;
        r.EINNAHMEN = b.EINNAHMEN;
        r.AUSGABEN = b.AUSGABEN;
        r.KONTOSTAND = NextBalance(r, previous);
        ++Count;
        ++appended;
        if (booked) booked();
    }
    return appended;
}

void ResetBookingTable() {
    for (BookingRecord& r : Table) ClearBooking(r);
    Count = 0;
    FileRecords = 0;
    UnloadedAt = 0;
    RechainUnloaded = false;
}
