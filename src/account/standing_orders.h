// The account's 30 shortcut / standing-order slots and its credit limit: NAME.DAT beside
// NAME.KON, 30 records of 308 bytes. Each record read is kept raw, so a save writes back every
// byte of a field that was not changed (reserved bytes, bytes behind string lengths), and
// records behind the 30th stay in the file.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include "base/real48.h"
#include "base/short_string.h"
#include "platform/files.h"

struct StandingOrderEntry {
    ShortString<5> KÜRZEL;
    ShortString<25> KLARTEXT;
    Real48 EINNAHMEN, AUSGABEN;            // AUSGABEN above 0 makes the slot an expense
    ShortString<1> ART{"M"};               // M monthly, V quarterly, H half-yearly, J yearly
    ShortString<10> WANN;                  // next due date TT.MM.JJJJ, "" = shortcut only
    std::array<uint8_t, 245> Reserved{};   // as read; the tagged settings below live here
    Real48 CreditLimitField;               // read in slot 1 only
};

constexpr int StandingOrderSlots = 30, StandingOrderRecordSize = 308;

StandingOrderEntry& StandingOrder(int k);  // 1..StandingOrderSlots
Real48 CreditLimit();
void SetCreditLimit(Real48 limit);

// Reads the current account's file into the table (creating it with 30 empty slots when it is
// missing) and, unless LoadOnly, books what has fallen due. Writes the account before the
// slots when anything was booked, so advanced due dates never reach the disk without their
// bookings. A capacity stop ends the pass at once; the slot file is then not written.
// A pass cut off by a kill is settled first (account_pair.h).
void RunStandingOrders(bool LoadOnly);
void SaveStandingOrders();
// The pass in its parts, for the command line. Reads the account's file into the table
// without creating or writing anything (2: missing, 100: shorter than 30 records); due dates
// that a killed pass left in its note count.
IoStatus LoadStandingOrderFile(const std::string& accountFile);
// Takes the first `read` slots of a planned pass into the table.
void AdoptDebitedSlots(const std::array<StandingOrderEntry, StandingOrderSlots>& slots, int read);
// The pass's saves once its bookings are in the booking table: the note of what belongs
// together, the account, the slots, and the note removed.
void SaveDebitedBookings();
// What a save of the table would write: the table over the records read, those behind kept.
IoStatus StandingOrderFileBytes(std::vector<uint8_t>& bytes);
// A file of 30 empty slots: what an account without a standing-order file counts as having.
std::vector<uint8_t> EmptyStandingOrderFileBytes();
// The browser's shortcuts and the readers' currency: the account's file into the table, never
// written or created; a missing or short file leaves the slots it lacks empty, a partner file
// that cannot be told apart from another account's is not read.
void LoadStandingOrdersReadOnly();         // the current account
void LoadStandingOrdersReadOnly(const std::string& accountFile);
void ResetStandingOrders();                // start-up: 30 empty slots

// The record's fields in file order: the one list of their offsets, used to encode, decode,
// update and check a record.
struct SlotField {
    const char* Name;                      // cp437, as --check names it
    int At, Size;
    int TextCapacity;                      // a ShortString's N; 0 for amounts and raw bytes
};
enum SlotFieldIndex { SlotKuerzel, SlotKlartext, SlotEinnahmen, SlotAusgaben, SlotArt, SlotWann,
                      SlotReserved, SlotCreditLimit };
inline constexpr std::array<SlotField, 8> SlotFields{{
    {"K\x9aRZEL", 0, 6, 5},
    {"KLARTEXT", 6, 26, 25},
    {"EINNAHMEN", 32, 6, 0},
    {"AUSGABEN", 38, 6, 0},
    {"ART", 44, 2, 1},
    {"WANN", 46, 11, 10},
    {"reserviert", 57, 245, 0},
    {"Kreditlimit", 302, 6, 0},            // read in slot 1 only
}};

// Settings kept in the reserved bytes (record offsets 57-301). Old files hold anything there,
// so a setting counts only when its field carries the tag, a matching check value and a sane
// value; bytes of a field that is never set are written back as they were read.
// A field: 3 tag bytes (FEh, a letter, a version digit), the value, a CRC-16/CCITT (init
// FFFFh, polynomial 1021h, little-endian) over tag and value. Strings are ShortStrings with
// zeros behind.
//   every slot  57- 73  anchor day  FEh 'A' '1'  day (1 byte), the WANN it belongs to
//                                                 (ShortString[10]), check; sane: day 1-31
//                                                 and the WANN falls on it, or on the last
//                                                 day of a shorter month
//               74- 96  free for further settings of a slot
//   slot 1      97-105  currency    FEh 'W' '1'  ShortString[3] DM or EUR, check
//              106-145  kept for the statement's account: IBAN, or BLZ/Konto
//                       (FEh 'K' '1', ShortString[34], check)
//              146-301  free for further settings of the account
//   slots 2-30  97-301  free for further settings of a slot
struct TaggedField {
    const char* Name;                      // cp437, for --check
    int At, Size;                          // record offsets, tag and check value included
    std::array<uint8_t, 3> Tag;
    bool FirstSlotOnly;                    // a setting of the account, kept in slot 1
    const char* SaneValues;                // cp437, for --check
};
inline constexpr TaggedField AnchorDayField{"Ausf\x81hrungstag", 57, 17, {0xFE, 'A', '1'}, false,
                                            "ein Tag 1 bis 31, auf den sein WANN f\x84llt"};
inline constexpr TaggedField CurrencyField{"W\x84hrung", 97, 9, {0xFE, 'W', '1'}, true, "DM oder EUR"};
inline constexpr TaggedField StatementAccountField{"Konto der Ausz\x81ge", 106, 40, {0xFE, 'K', '1'}, true,
                                                   "eine IBAN oder BLZ/Konto"};
inline constexpr std::array<TaggedField, 3> TaggedFields{AnchorDayField, CurrencyField, StatementAccountField};

// Absent: no tag. Damaged: the tag with a wrong check value, or a tag one byte off whose check
// value fits. Insane: tag and check fit, the value does not.
enum class TaggedState { Absent, Valid, Damaged, Insane };
struct TaggedReading {
    TaggedState State = TaggedState::Absent;
    std::string Value;                     // the value as stored, for messages (Valid, Insane)
};
TaggedReading ReadTaggedField(const StandingOrderEntry& entry, const TaggedField& field);

// The day a person gave the slot's WANN: only when the field is valid and was stored with
// the WANN the slot holds now (another writer may have changed WANN).
std::optional<int> AnchorDay(const StandingOrderEntry& entry);
// 1-31, stored with entry.WANN, which falls on the day or on the last day of a shorter month.
void SetAnchorDay(StandingOrderEntry& entry, int day);
// A WANN that a person typed: its day becomes the anchor; an empty WANN or ART ends it.
void TakeTypedWann(StandingOrderEntry& entry);
// Overwrites the field with zeros when it holds a valid anchor; other bytes stay as read.
void ClearAnchorDay(StandingOrderEntry& entry);

// The account's currency from its slot 1: DM unless a valid field says EUR.
std::string AccountCurrency(const StandingOrderEntry& slot1);
void SetAccountCurrency(StandingOrderEntry& slot1, const std::string& currency);   // DM or EUR
// The account the bank's statements are of (IBAN, or BLZ/Konto), "" until the first import.
std::string StatementAccount(const StandingOrderEntry& slot1);
void SetStatementAccount(StandingOrderEntry& slot1, const std::string& account);   // at most 34
// The currency text every screen, print, export and companion output shows: the account whose
// slots the table holds (LoadStandingOrdersReadOnly for a reader that needs no more).
std::string CurrencyLabel();

StandingOrderEntry DecodeStandingOrder(const uint8_t* in308);
void EncodeStandingOrder(const StandingOrderEntry& entry, uint8_t* out308);  // zeros behind strings
// Writes the entry over a record that was read, keeping the bytes of every unchanged field.
void UpdateStandingOrderRecord(const StandingOrderEntry& entry, uint8_t* record308);
