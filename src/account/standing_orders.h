// The account's 30 shortcut / standing-order slots and its credit limit: NAME.DAT beside
// NAME.KON, 30 records of 308 bytes. Each record read is kept raw, so a save writes back every
// byte of a field that was not changed (reserved bytes, bytes behind string lengths), and
// records behind the 30th stay in the file.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include "base/real48.h"
#include "base/short_string.h"
#include "platform/files.h"

struct StandingOrderEntry {
    ShortString<5> KÜRZEL;
    ShortString<25> KLARTEXT;
    Real48 EINNAHMEN, AUSGABEN;            // AUSGABEN above 0 makes the slot an expense
    ShortString<1> ART{"M"};               // M monthly, V quarterly, H half-yearly, J yearly
    ShortString<10> WANN;                  // next due date TT.MM.JJJJ, "" = shortcut only
    std::array<uint8_t, 245> Reserved{};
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
// The browser's shortcuts: the current account's file into the table, never written or
// created; a missing or short file leaves the slots it lacks empty.
void LoadStandingOrdersReadOnly();
void ResetStandingOrders();                // start-up: 30 empty slots

StandingOrderEntry DecodeStandingOrder(const uint8_t* in308);
void EncodeStandingOrder(const StandingOrderEntry& entry, uint8_t* out308);  // zeros behind strings
// Writes the entry over a record that was read, keeping the bytes of every unchanged field.
void UpdateStandingOrderRecord(const StandingOrderEntry& entry, uint8_t* record308);
