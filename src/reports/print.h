// Printing and export: a range of bookings as a plain list, to the printer through the
// background print, or into NAME.TXT in the current directory.
#pragma once
#include <string>
#include <vector>
#include "account/booking_record.h"

enum class PrintTarget { Printer = 1, File = 2 };

// One list line: number, date, purpose and the three amounts in their columns; an amount
// longer than its column is written whole and shifts the rest.
std::string FormatBookingLine(int i, const BookingRecord& record);
// The account's name without directory and extension, with ".TXT": KONTO.KON gives KONTO.TXT.
std::string ExportFileName(const std::string& accountFile);
// The whole list of records from..to (1-based) as it goes to the target: for the printer cp437
// with CR LF line ends, for the file in the locale's character set with LF line ends.
std::string BookingListText(PrintTarget target, const std::vector<BookingRecord>& records, int from, int to);

void PrintBookings();                      // the dialog, then WriteBookingList
void WriteBookingList(PrintTarget target, int from, int to);
