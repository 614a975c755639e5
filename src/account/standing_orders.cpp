/*
 * Keeps an account's standing-order slots in memory and moves them to and from fixed-size records
 * in the file beside the account. Table holds the decoded entries and Raw the record bytes behind
 * them; a save lays Table over Raw, so values nobody changed keep their exact bytes. FileName ties
 * both to one account, so a load or a reset has to come before slots of another account are used.
 * Currency, statement account and anchor day sit as tagged, checksummed fields in the reserved
 * part of a record. RunStandingOrders settles an interrupted save first, then loads the slots and,
 * unless told only to load, books what is due.
 */
#include "account/standing_orders.h"
#include <algorithm>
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
constexpr size_t FileBytes = size_t{StandingOrderSlots} * StandingOrderRecordSize;
constexpr const char* DefaultCurrency = "DM";

std::array<StandingOrderEntry, StandingOrderSlots> Table;
// Runs parallel to Table by index. Replacing one without the other would make the next save mix
// two files' records.
std::array<std::array<uint8_t, StandingOrderRecordSize>, StandingOrderSlots> Raw{};
// Empty means no file is chosen yet; SaveStandingOrders then derives the name from the current
// account.
std::string FileName;                      // of the last run

using Reserved = std::array<uint8_t, 245>;

// Each field of the entry with its place in SlotFields.
template <class Entry, class Visit>
void ForEachSlotField(Entry& e, Visit&& visit) {
    // Decoding, encoding and updating all walk this one list, so a field missing here would be
    // missing from all three.
    visit(SlotFields[SlotKuerzel], e.KÜRZEL);
    visit(SlotFields[SlotKlartext], e.KLARTEXT);
    visit(SlotFields[SlotEinnahmen], e.EINNAHMEN);
    visit(SlotFields[SlotAusgaben], e.AUSGABEN);
    visit(SlotFields[SlotArt], e.ART);
    visit(SlotFields[SlotWann], e.WANN);
    visit(SlotFields[SlotReserved], e.Reserved);
    visit(SlotFields[SlotCreditLimit], e.CreditLimitField);
}

// The table and the entry agree on each field's kind and size, and the fields fill the record.
template <int N>
constexpr bool Fits(const SlotField& f, const ShortString<N>*) { return f.TextCapacity == N && f.Size == N + 1; }
// The pointer is never read; its type alone picks the overload, which is why the assertions below
// pass null pointers.
constexpr bool Fits(const SlotField& f, const Real48*) { return f.TextCapacity == 0 && f.Size == 6; }
constexpr bool Fits(const SlotField& f, const Reserved*) { return f.TextCapacity == 0 && f.Size == 245; }
static_assert(Fits(SlotFields[SlotKuerzel], static_cast<decltype(StandingOrderEntry::KÜRZEL)*>(nullptr)) &&
              Fits(SlotFields[SlotKlartext], static_cast<decltype(StandingOrderEntry::KLARTEXT)*>(nullptr)) &&
              Fits(SlotFields[SlotArt], static_cast<decltype(StandingOrderEntry::ART)*>(nullptr)) &&
              Fits(SlotFields[SlotWann], static_cast<decltype(StandingOrderEntry::WANN)*>(nullptr)) &&
              Fits(SlotFields[SlotReserved], static_cast<Reserved*>(nullptr)) &&
              Fits(SlotFields[SlotEinnahmen], static_cast<Real48*>(nullptr)) &&
              Fits(SlotFields[SlotAusgaben], static_cast<Real48*>(nullptr)) &&
              Fits(SlotFields[SlotCreditLimit], static_cast<Real48*>(nullptr)));
constexpr bool FieldsFollowEachOther() {
    int at = 0;
    for (const SlotField& f : SlotFields) {
        // A field starting before the previous one ends is an overlap. A gap would pass here, but
        // the last field must end exactly at the record size.
        if (f.At < at) return false;
        at = f.At + f.Size;
    }
    return at == StandingOrderRecordSize;
}
static_assert(FieldsFollowEachOther());
constexpr bool TaggedFieldsFitApart() {
    const SlotField& r = SlotFields[SlotReserved];
    for (size_t i = 0; i < TaggedFields.size(); ++i) {
        const TaggedField& f = TaggedFields[i];
        // Tagged fields must lie wholly inside the reserved part, or writing one would spoil a
        // regular field. The inner loop then compares each pair once: two ranges overlap when each
        // starts before the other ends.
        if (f.At < r.At || f.At + f.Size > r.At + r.Size) return false;
        for (size_t j = 0; j < i; ++j)
            if (f.At < TaggedFields[j].At + TaggedFields[j].Size && TaggedFields[j].At < f.At + f.Size) return false;
    }
    return true;
}
static_assert(TaggedFieldsFitApart());

template <int N>
void Read(ShortString<N>& v, const uint8_t* at) { v = ShortString<N>::Decode(at); }
void Read(Real48& v, const uint8_t* at) { v = Real48::FromBytes(at); }
void Read(Reserved& v, const uint8_t* at) { std::memcpy(v.data(), at, v.size()); }

template <int N>
void Write(const ShortString<N>& v, uint8_t* at) { v.Encode(at); }
void Write(Real48 v, uint8_t* at) { v.Store(at); }
void Write(const Reserved& v, uint8_t* at) { std::memcpy(at, v.data(), v.size()); }

// An unchanged value keeps its bytes: those behind a string's length, an amount's exact form.
template <int N>
void KeepOrWrite(const ShortString<N>& value, uint8_t* at) {
    // Compares decoded values, so two characters in a five-character field leave the three bytes
    // behind them as they were read.
    if (ShortString<N>::Decode(at) != value) value.Encode(at);
}
void KeepOrWrite(Real48 value, uint8_t* at) {
    if (Real48::FromBytes(at).Bytes() != value.Bytes()) value.Store(at);
}
void KeepOrWrite(const Reserved& value, uint8_t* at) { Write(value, at); }

// --- Tagged fields -------------------------------------------------------------------

uint16_t Crc16(const uint8_t* bytes, size_t size) {
    // CRC-16 with polynomial 0x1021, start value 0xFFFF, highest bit first. These choices are part
    // of the file format: changing one would turn the tagged fields already stored into damaged
    // ones.
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < size; ++i) {
        crc = static_cast<uint16_t>(crc ^ (bytes[i] << 8));
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

// The field's bytes within the entry's reserved part.
const uint8_t* FieldBytes(const StandingOrderEntry& e, const TaggedField& f) {
    // TaggedField counts from the start of the record, Reserved from its own start, hence the
    // subtraction.
    return e.Reserved.data() + (f.At - SlotFields[SlotReserved].At);
}
uint8_t* FieldBytes(StandingOrderEntry& e, const TaggedField& f) {
    return e.Reserved.data() + (f.At - SlotFields[SlotReserved].At);
}

// The value's bytes lie between the tag and the check value.
constexpr size_t TagBytes = 3, CheckBytes = 2;
size_t ValueBytes(const TaggedField& f) { return static_cast<size_t>(f.Size) - TagBytes - CheckBytes; }

uint16_t StoredCheck(const uint8_t* field, const TaggedField& f) {
    const uint8_t* at = field + static_cast<size_t>(f.Size) - CheckBytes;
    // Low byte first, the order in which WriteTagged stores it.
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

uint16_t CheckWithTag(const uint8_t* field, const TaggedField& f) {
    // Takes the tag the field should have, not the one in the record. So the check still fits when
    // just a tag byte is spoilt, which ReadTaggedField uses to tell damage from absence.
    std::vector<uint8_t> bytes(f.Tag.begin(), f.Tag.end());
    bytes.insert(bytes.end(), field + TagBytes, field + TagBytes + ValueBytes(f));
    return Crc16(bytes.data(), bytes.size());
}

void WriteTagged(StandingOrderEntry& e, const TaggedField& f, const std::vector<uint8_t>& value) {
    uint8_t* field = FieldBytes(e, f);
    std::memcpy(field, f.Tag.data(), TagBytes);
    // Zeroes the value area first, so no remains of a longer earlier value stay behind the new one
    // and enter the check.
    std::memset(field + TagBytes, 0, ValueBytes(f));
    std::memcpy(field + TagBytes, value.data(), std::min(value.size(), ValueBytes(f)));
    // Reads the value back from the record, so it has to come after the copy above.
    uint16_t check = CheckWithTag(field, f);
    field[f.Size - 2] = static_cast<uint8_t>(check & 0xFF);
    field[f.Size - 1] = static_cast<uint8_t>(check >> 8);
}

template <int N>
std::vector<uint8_t> Encoded(const ShortString<N>& text) {
    std::vector<uint8_t> bytes(N + 1);
    text.Encode(bytes.data());
    return bytes;
}

// A length byte beyond the capacity is no ShortString this program wrote.
template <int N>
bool ReadsAs(const uint8_t* at, ShortString<N>& text) {
    // Tested before decoding, because the length byte comes from the file and may hold any value
    // up to 255.
    if (at[0] > N) return false;
    text = ShortString<N>::Decode(at);
    return true;
}

bool SaneCurrency(const std::string& code) { return code == DefaultCurrency || code == "EUR"; }

// An IBAN, or BLZ/Konto: capital letters, digits and one slash at most.
bool SaneStatementAccount(const std::string& account) {
    if (account.empty()) return false;
    int slashes = 0;
    for (char c : account) {
        if (c == '/') ++slashes;
        else if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    // A slash must have something on both sides: A/1 passes, while /1, A/ and A/1/2 do not.
    return slashes <= 1 && account.front() != '/' && account.back() != '/';
}

// An anchor fits the WANN stored with it when that WANN falls on the day, or on the last day
// of a month too short for it (February's 28th, or its 29th in a leap year).
bool AnchorFitsWann(int day, const ShortString<10>& wann) {
    ParsedDate p = ParseDate(wann.Text());
    if (p.Error != 0 || p.Date == 0) return false;
    int d = static_cast<int>(DayOf(p.Date)), m = static_cast<int>(MonthOf(p.Date));
    // Anchor 31 fits 30 April, as 30 is that month's last day, but not 29 April. February's 29th
    // is named separately because the month table has one length per month.
    return d == day || (d < day && (d == MonthLengths[m - 1] || (m == 2 && d == 29)));
}

// The value read when tag and check fit; `sane` says whether it may count.
std::string ValueText(const uint8_t* value, const TaggedField& f, bool& sane) {
    if (f.Tag == AnchorDayField.Tag) {
        ShortString<10> wann;
        // The value is the day in one byte followed by the WANN as a length byte and ten
        // characters. The order of the tests matters: AnchorFitsWann needs the WANN that ReadsAs
        // has just filled in.
        sane = value[0] >= 1 && value[0] <= 31 && ReadsAs(value + 1, wann) && AnchorFitsWann(value[0], wann);
        return std::to_string(value[0]) + " zu " + ShortString<10>::Decode(value + 1).Text();
    }
    if (f.Tag == StatementAccountField.Tag) {
        ShortString<34> account;
        sane = ReadsAs(value, account) && SaneStatementAccount(account.Text());
        return ShortString<34>::Decode(value).Text();
    }
    // A tag not handled above is read as a currency, so a new kind of tagged field needs its own
    // branch before this point. The text is returned even when sane is false, so a caller can
    // still show what was found.
    ShortString<3> code;
    if (!ReadsAs(value, code)) {
        sane = false;
        return ShortString<3>::Decode(value).Text();
    }
    sane = SaneCurrency(code.Text());
    return code.Text();
}
}  // namespace

TaggedReading ReadTaggedField(const StandingOrderEntry& e, const TaggedField& f) {
    const uint8_t* field = FieldBytes(e, f);
    int tagDiffers = 0;
    for (size_t i = 0; i < TagBytes; ++i) tagDiffers += field[i] != f.Tag[i];
    bool checkFits = StoredCheck(field, f) == CheckWithTag(field, f);
    // One wrong tag byte with a fitting check is a spoilt field. With more wrong bytes, or one and
    // no fitting check, the bytes count as no field of this kind and the default reading is
    // returned.
    if (tagDiffers == 1 && checkFits) return {TaggedState::Damaged, {}};
    if (tagDiffers != 0) return {};
    if (!checkFits) return {TaggedState::Damaged, {}};
    bool sane = false;
    std::string value = ValueText(field + TagBytes, f, sane);
    return {sane ? TaggedState::Valid : TaggedState::Insane, value};
}

std::optional<int> AnchorDay(const StandingOrderEntry& e) {
    if (ReadTaggedField(e, AnchorDayField).State != TaggedState::Valid) return std::nullopt;
    const uint8_t* value = FieldBytes(e, AnchorDayField) + TagBytes;
    // The field carries the WANN it was made for. If the entry's WANN has since changed without
    // the anchor, the anchor is stale and does not count.
    if (ShortString<10>::Decode(value + 1) != e.WANN) return std::nullopt;
    return value[0];
}

void SetAnchorDay(StandingOrderEntry& e, int day) {
    // The caller must see to this, since the assertion is gone in builds with NDEBUG. An anchor
    // that did not fit would be written and then read back as Insane.
    assert(day >= 1 && day <= 31 && AnchorFitsWann(day, e.WANN));
    std::vector<uint8_t> value{static_cast<uint8_t>(day)};
    std::vector<uint8_t> wann = Encoded(e.WANN);
    value.insert(value.end(), wann.begin(), wann.end());
    WriteTagged(e, AnchorDayField, value);
}

// The typed day itself becomes the anchor: after typing 30 April the anchor is 30, even if it was
// 31 before. Without a usable date or an ART there is nothing to anchor.
void TakeTypedWann(StandingOrderEntry& e) {
    ParsedDate p = ParseDate(e.WANN.Text());
    if (e.WANN.Empty() || e.ART.Empty() || p.Error != 0)
        ClearAnchorDay(e);
    else
        SetAnchorDay(e, static_cast<int>(DayOf(p.Date)));
}

void ClearAnchorDay(StandingOrderEntry& e) {
    // Only a valid anchor is wiped; bytes that do not read as one stay as they are.
    if (ReadTaggedField(e, AnchorDayField).State != TaggedState::Valid) return;
    std::memset(FieldBytes(e, AnchorDayField), 0, AnchorDayField.Size);
}

std::string AccountCurrency(const StandingOrderEntry& slot1) {
    TaggedReading r = ReadTaggedField(slot1, CurrencyField);
    // A damaged or implausible field counts like a missing one and gives the default, so callers
    // that must tell them apart have to use ReadTaggedField.
    return r.State == TaggedState::Valid ? r.Value : DefaultCurrency;
}

void SetAccountCurrency(StandingOrderEntry& slot1, const std::string& currency) {
    assert(SaneCurrency(currency));
    WriteTagged(slot1, CurrencyField, Encoded(ShortString<3>(currency)));
}

std::string CurrencyLabel() { return AccountCurrency(Table[0]); }

std::string StatementAccount(const StandingOrderEntry& slot1) {
    TaggedReading r = ReadTaggedField(slot1, StatementAccountField);
    // Empty can only mean that no valid account is stored, because SaneStatementAccount refuses an
    // empty one.
    return r.State == TaggedState::Valid ? r.Value : "";
}

void SetStatementAccount(StandingOrderEntry& slot1, const std::string& account) {
    // Beyond 34 characters the text would not fit the ShortString it is stored as.
    assert(SaneStatementAccount(account) && account.size() <= 34);
    WriteTagged(slot1, StatementAccountField, Encoded(ShortString<34>(account)));
}

namespace {
// Reports FileName, which must therefore be set before the first call. Callers have no return
// after it and count on it not coming back.
void Fail(int code, const char* place) { RuntimeError(code, place, FileName); }

void ResetRaw() {
    for (auto& r : Raw) {
        r.fill(0);
        // Gives Raw the form of an empty slot, so that UpdateStandingOrderRecord has a proper
        // record to compare with even when no file was read.
        EncodeStandingOrder(StandingOrderEntry{}, r.data());
    }
}
}  // namespace

StandingOrderEntry& StandingOrder(int k) {
    assert(k >= 1 && k <= StandingOrderSlots);
    // Slots count from 1, the array from 0. The reference points into Table, so a change through
    // it reaches the file with the next save, and a later load replaces what it shows.
    return Table[static_cast<size_t>(k - 1)];
}

// The limit belongs to the whole account but is kept in the first slot's record.
Real48 CreditLimit() { return Table[0].CreditLimitField; }
void SetCreditLimit(Real48 limit) { Table[0].CreditLimitField = limit; }

StandingOrderEntry DecodeStandingOrder(const uint8_t* in) {
    StandingOrderEntry e;
    ForEachSlotField(e, [in](const SlotField& f, auto& value) { Read(value, in + f.At); });
    return e;
}

void EncodeStandingOrder(const StandingOrderEntry& e, uint8_t* out) {
    ForEachSlotField(e, [out](const SlotField& f, const auto& value) { Write(value, out + f.At); });
}

void UpdateStandingOrderRecord(const StandingOrderEntry& e, uint8_t* record) {
    // Unlike EncodeStandingOrder this reads the old bytes first, so record must already hold a
    // decodable record.
    ForEachSlotField(e, [record](const SlotField& f, const auto& value) { KeepOrWrite(value, record + f.At); });
}

namespace {
// The file as read into Raw; pending debited due dates (a note of a killed pass) count.
IoStatus ReadSlots(const std::string& account, const std::string& name,
                   std::array<StandingOrderEntry, StandingOrderSlots>& slots) {
    std::vector<uint8_t> bytes;
    // When a note is pending its bytes stand in for the file, which is then not read at all.
    if (!PendingStandingOrders(account, bytes))
        if (IoStatus st = ReadWholeFile(name, bytes); !st) return st;
    // Checked before the loop, so a short file leaves Raw untouched. A longer one is accepted, and
    // its surplus is kept by SlotFileBytes.
    if (bytes.size() < FileBytes) return {100};
    for (size_t k = 0; k < Table.size(); ++k) {
        // Changes Raw although the entries go to slots: on success the caller must bring Table
        // into line before the next save.
        std::memcpy(Raw[k].data(), &bytes[k * StandingOrderRecordSize], StandingOrderRecordSize);
        slots[k] = DecodeStandingOrder(Raw[k].data());
    }
    return {};
}

// What SaveStandingOrders writes: the table over the records read, records behind kept.
IoStatus SlotFileBytes(std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> old;
    // Code 2, a missing file, is no failure here: there are then simply no further records to
    // keep. Other errors must stop, or the records behind the slots would be dropped.
    if (IoStatus st = ReadWholeFile(FileName, old); !st && st.code != 2) return st;
    bytes.assign(FileBytes, 0);
    for (size_t k = 0; k < Table.size(); ++k) {
        // Raw is brought up to date too. A second call with the same Table therefore yields the
        // same slot bytes, which allows a failed save to be repeated.
        UpdateStandingOrderRecord(Table[k], Raw[k].data());
        std::memcpy(&bytes[k * StandingOrderRecordSize], Raw[k].data(), StandingOrderRecordSize);
    }
    if (old.size() > FileBytes) bytes.insert(bytes.end(), old.begin() + FileBytes, old.end());
    return {};
}
}  // namespace

void RunStandingOrders(bool LoadOnly) {
    std::string failed;
    // Comes before any reading, so the slots and the account read below belong to the same state.
    if (IoStatus st = SettleAccount(AccountFileName(), failed); !st) RuntimeError(st.code, "RunStandingOrders", failed);
    std::string name = StandingOrderPartner(AccountFileName());
    if (!FileExists(name)) {
        ResetStandingOrders();
        // Set after the reset, which clears it.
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
        // Also carries slot contents that ReadSlots took from a pending note into the file itself.
        SaveStandingOrders();
        return;
    }
    // Plans on a copy of the slots; Table changes with the next step.
    DebitPass pass = PlanDebitPass(slots, BookingCount(), LastBalance(), DayNumber(TodayPacked()));
    // Has to precede saving, because the file's bytes are built from Table and would otherwise
    // still carry the old due dates.
    AdoptDebitedSlots(pass.Slots, pass.SlotsRead);
    AppendDebitBookings(pass);
    if (pass.Full) return;
    // With new bookings the slots must go out together with the account: saved separately, a stop
    // in between could leave a debit booked but still due, or the reverse.
    if (pass.Bookings.empty())
        SaveStandingOrders();
    else
        SaveDebitedBookings();
}

IoStatus LoadStandingOrderFile(const std::string& accountFile) {
    FileName = StandingOrderPartner(accountFile);
    // Clears first, so a failed load leaves empty slots and not those of the account before.
    // FileName already names the new file by then. Errors go back to the caller instead of ending
    // the program.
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
    // Slots from read onwards keep what Table held.
    for (int k = 0; k < read; ++k) Table[static_cast<size_t>(k)] = slots[static_cast<size_t>(k)];
}

IoStatus StandingOrderFileBytes(std::vector<uint8_t>& bytes) { return SlotFileBytes(bytes); }

std::vector<uint8_t> EmptyStandingOrderFileBytes() {
    std::vector<uint8_t> bytes(FileBytes, 0);
    // Each record is an encoded empty entry, built like those of ResetRaw, so a new file decodes
    // to empty slots.
    for (size_t k = 0; k < size_t{StandingOrderSlots}; ++k)
        EncodeStandingOrder(StandingOrderEntry{}, &bytes[k * StandingOrderRecordSize]);
    return bytes;
}

void SaveDebitedBookings() {
    std::vector<uint8_t> slots;
    // The slot bytes are complete before anything is written, so a failure here leaves both files
    // as they were.
    if (IoStatus st = SlotFileBytes(slots); !st) Fail(st.code, "SaveDebitedBookings");
    // Asked to try again like the saves after it: the entry screen is open.
    SaveBookingsWith(slots);
}

void SaveStandingOrders() {
    if (FileName.empty()) FileName = StandingOrderPartner(AccountFileName());
    std::vector<uint8_t> bytes, old;
    // The step can be repeated after a failure, as SlotFileBytes fills bytes from the start each
    // time.
    SaveOrStop("SaveStandingOrders", FileName, [&bytes] { return SlotFileBytes(bytes); });
    // A file that cannot be read, such as one not created yet, counts as changed.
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
    // Table, Raw and FileName go together: keeping the name would let the next save write empty
    // slots over the previous account's file.
    Table.fill(StandingOrderEntry{});
    ResetRaw();
    FileName.clear();
}
