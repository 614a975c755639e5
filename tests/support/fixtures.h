// Account (NAME.KON) and standing-order (NAME.DAT) files for tests, built from records and
// read back into them, so every test writes its fixture in the program's own terms.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include "account/booking_record.h"
#include "account/standing_orders.h"

Real48 Money(double value);                // to the cent, as the forms take amounts

// NR(i) = i and KONTOSTAND(i) = KONTOSTAND(i-1) + EINNAHMEN(i) - AUSGABEN(i), as the program
// chains them.
void Chain(std::vector<BookingRecord>& bookings);
// Bookings 1..n, each filled in by fill(i, booking), then chained.
std::vector<BookingRecord> ChainedBookings(int n, const std::function<void(int, BookingRecord&)>& fill);

// The bookings one after another, then `tail`: bytes that make no whole record.
std::vector<uint8_t> KonFile(const std::vector<BookingRecord>& bookings, const std::vector<uint8_t>& tail = {});
std::vector<BookingRecord> KonRecords(const std::vector<uint8_t>& bytes);   // whole records only

StandingOrderEntry Order(const std::string& kürzel, const std::string& klartext, double einnahmen,
                         double ausgaben, const std::string& art = "M", const std::string& wann = "");
// The thirty slots: the given ones first, the rest empty; the second form puts the credit
// limit into slot 1.
std::vector<uint8_t> DatFile(const std::vector<StandingOrderEntry>& slots);
std::vector<uint8_t> DatFile(std::vector<StandingOrderEntry> slots, Real48 creditLimit);
StandingOrderEntry DatSlot(const std::vector<uint8_t>& bytes, int k);      // 1-based

// A tagged setting written into a record as the reserved bytes hold it: tag, value (zeros up
// to the field's end), CRC-16/CCITT over both, computed here independently of the program.
void PutTaggedField(uint8_t* record308, const TaggedField& field, const std::vector<uint8_t>& value);
