// The loaded account in memory: up to 600 bookings, worked on here and written back whole.
// Saves replace the file atomically; a failed save leaves the old file as it was and ends in a
// run-time error.
#pragma once
#include <cstdint>
#include <span>
#include <vector>
#include "account/booking_record.h"

constexpr int BookingCapacity = 600;

BookingRecord& BookingAt(int nr);          // 1..BookingCapacity
int BookingCount();
void SetBookingCount(int n);               // 0..BookingCapacity
int FileRecordCount();                     // the account's length as last measured
void SetFileRecordCount(int n);

// Reads the open account file. A file of more than 600 records fills the table and both counts
// stop at 600, so nothing that walks 1..FileRecordCount() leaves the table; the records behind
// stay in the file through every save.
void LoadBookings();
// Writes 1..BookingCount() over the start of the file; every byte behind them stays.
void SaveBookings();
// SaveBookings with the standing-order file that goes with it, both saved as one (account_pair.h).
void SaveBookingsWith(std::span<const uint8_t> slotBytes);
// The browser's deletion: writes 1..BookingCount() and cuts the file behind them. Records that
// did not fit into the table when it was loaded are kept behind.
void SaveBookingsTruncated();

Real48 LastBalance();                      // KONTOSTAND of BookingCount(), 0 when empty
// P = KONTOSTAND(k) (0 for k = 0); each later balance is (EINNAHMEN - AUSGABEN) + P. Records of
// the file behind the table are numbered and chained on by the next save.
void RechainFrom(int k);
void RenumberAndRechainAll();              // NR = position, balances from 0

// A booking made outside the form: a due standing order, a line of a bank statement.
struct PlannedBooking {
    ShortString<6> DATUM{"000000"};
    ShortString<25> VERWENDUNGSZWECK;
    Real48 EINNAHMEN, AUSGABEN;
};
// Appends them in order behind BookingCount(), each with NR = its position and its balance
// chained on from LastBalance(), until the table holds BookingCapacity; `booked` runs after
// each one. Returns how many were appended. Nothing is saved.
int AppendBookings(std::span<const PlannedBooking> planned, void (*booked)() = nullptr);
void ResetBookingTable();                  // start-up: empty table, counts 0

// The pure halves of load and save, for the fuzz targets and the benchmark.
void LoadBookingsFrom(std::span<const uint8_t> fileBytes);
// The file's new content: the table over `oldFile`, keeping what a save keeps.
std::vector<uint8_t> SavedFileBytes(std::span<const uint8_t> oldFile, bool truncate);
