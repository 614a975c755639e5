#include "account/standing_orders.h"
#include <cassert>
#include <cstring>
#include <string>
#include <vector>
#include "account/account_file.h"
#include "account/booking_table.h"
#include "base/dates.h"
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

void RunStandingOrders(bool LoadOnly) {
    std::string name = StandingOrderPartner(AccountFileName());
    if (!FileExists(name)) {
        ResetStandingOrders();
        FileName = name;
        SaveStandingOrders();
        return;
    }
    FileName = name;
    // Refused before anything is booked, as an account file we may not write is.
    if (IoStatus st = CheckWritable(FileName); !st) Fail(st.code, "RunStandingOrders");
    std::vector<uint8_t> bytes;
    if (IoStatus st = ReadWholeFile(FileName, bytes); !st) Fail(st.code, "RunStandingOrders");
    if (bytes.size() < FileBytes) Fail(100, "RunStandingOrders");
    uint32_t today = LoadOnly ? 0 : DayNumber(TodayPacked());
    int countBefore = BookingCount();
    for (size_t k = 0; k < Table.size(); ++k) {
        std::memcpy(Raw[k].data(), &bytes[k * StandingOrderRecordSize], StandingOrderRecordSize);
        Table[k] = DecodeStandingOrder(Raw[k].data());
        if (!LoadOnly && !DebitStandingOrder(Table[k], today)) return;
    }
    if (BookingCount() != countBefore) SaveBookings();
    SaveStandingOrders();
}

void SaveStandingOrders() {
    if (FileName.empty()) FileName = StandingOrderPartner(AccountFileName());
    for (size_t k = 0; k < Table.size(); ++k) UpdateStandingOrderRecord(Table[k], Raw[k].data());
    SaveOrStop("SaveStandingOrders", FileName, [] {
        std::vector<uint8_t> old;
        if (IoStatus st = ReadWholeFile(FileName, old); !st && st.code != 2) return st;
        std::vector<uint8_t> bytes(FileBytes);
        for (size_t k = 0; k < Raw.size(); ++k)
            std::memcpy(&bytes[k * StandingOrderRecordSize], Raw[k].data(), StandingOrderRecordSize);
        if (old.size() > FileBytes) bytes.insert(bytes.end(), old.begin() + FileBytes, old.end());
        // A new file is as private as its account.
        SaveOptions options;
        options.ModeLike = AccountFileName();
        return ReplaceFile(FileName, bytes, options);
    });
}

void ResetStandingOrders() {
    Table.fill(StandingOrderEntry{});
    for (auto& r : Raw) {
        r.fill(0);
        EncodeStandingOrder(StandingOrderEntry{}, r.data());
    }
    FileName.clear();
}
