#include "account/standing_orders.h"
#include <cassert>
#include <cstring>
#include <string>
#include <vector>
#include "account/account_file.h"
#include "account/account_lock.h"
#include "account/booking_table.h"
#include "base/dates.h"
#include "account/account_pair.h"
#include "account/debiting.h"
#include "platform/files.h"
#include "platform/runtime.h"

namespace {
// Offsets within a record.
constexpr int KuerzelAt = 0, KlartextAt = 6, EinnahmenAt = 32, AusgabenAt = 38, ArtAt = 44, WannAt = 46,
              ReservedAt = 57, CreditLimitAt = 302;
constexpr size_t FileBytes = size_t{StandingOrderSlots} * StandingOrderRecordSize;

std::array<StandingOrderEntry, StandingOrderSlots> Table;
std::array<std::array<uint8_t, StandingOrderRecordSize>, StandingOrderSlots> Raw{};
std::string FileName;                      // of the last run

template <int N>
void KeepOrWrite(const ShortString<N>& value, uint8_t* at) {
    if (ShortString<N>::Decode(at) != value) value.Encode(at);
}

void KeepOrWrite(Real48 value, uint8_t* at) {
    if (Real48::FromBytes(at).Bytes() != value.Bytes()) value.Store(at);
}

void Fail(int code, const char* place) { RuntimeError(code, place, FileName); }

void ResetRaw() {
    for (auto& r : Raw) {
        r.fill(0);
        EncodeStandingOrder(StandingOrderEntry{}, r.data());
    }
}
}  // namespace

StandingOrderEntry& StandingOrder(int k) {
    assert(k >= 1 && k <= StandingOrderSlots);
    return Table[static_cast<size_t>(k - 1)];
}

Real48 CreditLimit() { return Table[0].CreditLimitField; }
void SetCreditLimit(Real48 limit) { Table[0].CreditLimitField = limit; }

StandingOrderEntry DecodeStandingOrder(const uint8_t* in) {
    StandingOrderEntry e;
    e.KÜRZEL = ShortString<5>::Decode(in + KuerzelAt);
    e.KLARTEXT = ShortString<25>::Decode(in + KlartextAt);
    e.EINNAHMEN = Real48::FromBytes(in + EinnahmenAt);
    e.AUSGABEN = Real48::FromBytes(in + AusgabenAt);
    e.ART = ShortString<1>::Decode(in + ArtAt);
    e.WANN = ShortString<10>::Decode(in + WannAt);
    std::memcpy(e.Reserved.data(), in + ReservedAt, e.Reserved.size());
    e.CreditLimitField = Real48::FromBytes(in + CreditLimitAt);
    return e;
}

void EncodeStandingOrder(const StandingOrderEntry& e, uint8_t* out) {
    e.KÜRZEL.Encode(out + KuerzelAt);
    e.KLARTEXT.Encode(out + KlartextAt);
    e.EINNAHMEN.Store(out + EinnahmenAt);
    e.AUSGABEN.Store(out + AusgabenAt);
    e.ART.Encode(out + ArtAt);
    e.WANN.Encode(out + WannAt);
    std::memcpy(out + ReservedAt, e.Reserved.data(), e.Reserved.size());
    e.CreditLimitField.Store(out + CreditLimitAt);
}

void UpdateStandingOrderRecord(const StandingOrderEntry& e, uint8_t* record) {
    KeepOrWrite(e.KÜRZEL, record + KuerzelAt);
    KeepOrWrite(e.KLARTEXT, record + KlartextAt);
    KeepOrWrite(e.EINNAHMEN, record + EinnahmenAt);
    KeepOrWrite(e.AUSGABEN, record + AusgabenAt);
    KeepOrWrite(e.ART, record + ArtAt);
    KeepOrWrite(e.WANN, record + WannAt);
    std::memcpy(record + ReservedAt, e.Reserved.data(), e.Reserved.size());
    KeepOrWrite(e.CreditLimitField, record + CreditLimitAt);
}

namespace {
// The file as read into Raw; pending debited due dates (a note of a killed pass) count.
IoStatus ReadSlots(const std::string& account, const std::string& name,
                   std::array<StandingOrderEntry, StandingOrderSlots>& slots) {
    std::vector<uint8_t> bytes;
    if (!PendingStandingOrders(account, bytes))
        if (IoStatus st = ReadWholeFile(name, bytes); !st) return st;
    if (bytes.size() < FileBytes) return {100};
    for (size_t k = 0; k < Table.size(); ++k) {
        std::memcpy(Raw[k].data(), &bytes[k * StandingOrderRecordSize], StandingOrderRecordSize);
        slots[k] = DecodeStandingOrder(Raw[k].data());
    }
    return {};
}

// What SaveStandingOrders writes: the table over the records read, records behind kept.
IoStatus SlotFileBytes(std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> old;
    if (IoStatus st = ReadWholeFile(FileName, old); !st && st.code != 2) return st;
    bytes.assign(FileBytes, 0);
    for (size_t k = 0; k < Table.size(); ++k) {
        UpdateStandingOrderRecord(Table[k], Raw[k].data());
        std::memcpy(&bytes[k * StandingOrderRecordSize], Raw[k].data(), StandingOrderRecordSize);
    }
    if (old.size() > FileBytes) bytes.insert(bytes.end(), old.begin() + FileBytes, old.end());
    return {};
}
}  // namespace

void RunStandingOrders(bool LoadOnly) {
    std::string failed;
    if (IoStatus st = SettleAccount(AccountFileName(), failed); !st) RuntimeError(st.code, "RunStandingOrders", failed);
    std::string name = StandingOrderPartner(AccountFileName());
    if (!FileExists(name)) {
        ResetStandingOrders();
        FileName = name;
        SaveStandingOrders();
        return;
    }
    FileName = name;
    // Refused before anything is booked, as an account file we may not write is.
    if (IoStatus st = CheckPairWritable(AccountFilesOf(AccountFileName()), true, true, failed); !st)
        RuntimeError(st.code, "RunStandingOrders", failed);
    std::array<StandingOrderEntry, StandingOrderSlots> slots;
    if (IoStatus st = ReadSlots(AccountFileName(), FileName, slots); !st) Fail(st.code, "RunStandingOrders");
    if (LoadOnly) {
        Table = slots;
        SaveStandingOrders();
        return;
    }
    DebitPass pass = PlanDebitPass(slots, BookingCount(), LastBalance(), DayNumber(TodayPacked()));
    AdoptDebitedSlots(pass.Slots, pass.SlotsRead);
    AppendDebitBookings(pass);
    if (pass.Full) return;
    if (pass.Bookings.empty())
        SaveStandingOrders();
    else
        SaveDebitedBookings();
}

IoStatus LoadStandingOrderFile(const std::string& accountFile) {
    FileName = StandingOrderPartner(accountFile);
    ResetRaw();
    Table.fill(StandingOrderEntry{});
    if (!FileExists(FileName)) return {2};
    if (IsDirectory(FileName)) return {5};
    std::array<StandingOrderEntry, StandingOrderSlots> slots;
    if (IoStatus st = ReadSlots(accountFile, FileName, slots); !st) return st;
    Table = slots;
    return {};
}

void AdoptDebitedSlots(const std::array<StandingOrderEntry, StandingOrderSlots>& slots, int read) {
    for (int k = 0; k < read; ++k) Table[static_cast<size_t>(k)] = slots[static_cast<size_t>(k)];
}

void SaveDebitedBookings() {
    std::vector<uint8_t> slots;
    if (IoStatus st = SlotFileBytes(slots); !st) Fail(st.code, "SaveDebitedBookings");
    // Asked to try again like the saves after it: the entry screen is open.
    SaveBookingsWith(slots);
}

void SaveStandingOrders() {
    if (FileName.empty()) FileName = StandingOrderPartner(AccountFileName());
    std::vector<uint8_t> bytes, old;
    SaveOrStop("SaveStandingOrders", FileName, [&bytes] { return SlotFileBytes(bytes); });
    if (!ReadWholeFile(FileName, old) || old != bytes) {
        // Changed on its own: the state before stays one step back, and the account's backup
        // becomes the account as it stands, the other half of that state.
        SaveStandingOrderHalfOrStop("SaveStandingOrders", AccountFileName(), bytes);
        return;
    }
    // The same bytes again keep the backups: they still pair with the account's.
    SaveOrStop("SaveStandingOrders", FileName, [&bytes] {
        return ReplaceFile(FileName, bytes, SaveOptions{.KeepBackup = false, .ModeLike = AccountFileName()});
    });
}

void ResetStandingOrders() {
    Table.fill(StandingOrderEntry{});
    ResetRaw();
    FileName.clear();
}
