#include "account/booking_table.h"
#include <algorithm>
#include <array>
#include <cassert>
#include "account/account_file.h"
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

// The bookings behind the table go on from its last one: NR = position, and the balance chain
// continues. Only NR and KONTOSTAND are touched, and only where they change; every other byte
// stays as it was read.
void RenumberAndRechainUnloaded(std::vector<uint8_t>& file) {
    constexpr size_t NrAt = 0, EinnahmenAt = 35, AusgabenAt = 41, KontostandAt = 47;
    Real48 p = Count == 0 ? Real48() : Table[static_cast<size_t>(Count - 1)].KONTOSTAND;
    for (size_t i = static_cast<size_t>(Count); OffsetOf(static_cast<int>(i + 1)) <= file.size(); ++i) {
        uint8_t* r = &file[OffsetOf(static_cast<int>(i))];
        auto nr = static_cast<uint16_t>(i + 1);
        r[NrAt] = static_cast<uint8_t>(nr & 0xFF);
        r[NrAt + 1] = static_cast<uint8_t>(nr >> 8);
        Real48 balance = (Real48::FromBytes(r + EinnahmenAt) - Real48::FromBytes(r + AusgabenAt)) + p;
        if (Real48::FromBytes(r + KontostandAt).Bytes() != balance.Bytes()) balance.Store(r + KontostandAt);
        p = balance;
    }
}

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
    if (UnloadedAt != 0 && RechainUnloaded) RenumberAndRechainUnloaded(out);
    return out;
}

// A debiting pass cut off by a kill is settled first, so no change to the account can part
// its bookings from their due dates.
void LoadBookings() {
    if (AccountFileOpen())
        if (IoStatus st = SettleDebitIntent(AccountFileName()); !st) Fail(st.code, "LoadBookings");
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
        r.KONTOSTAND = (r.EINNAHMEN - r.AUSGABEN) + p;
        p = r.KONTOSTAND;
    }
}

void RenumberAndRechainAll() {
    for (int i = 1; i <= Count; ++i) BookingAt(i).NR = static_cast<int16_t>(i);
    RechainFrom(0);
}

void ResetBookingTable() {
    for (BookingRecord& r : Table) ClearBooking(r);
    Count = 0;
    FileRecords = 0;
    UnloadedAt = 0;
    RechainUnloaded = false;
}
