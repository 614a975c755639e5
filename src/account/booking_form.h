// The booking screen (outer window with the account name and column header, list window of
// the last twelve bookings) and the booking form with its six fields, shared by the entry,
// the browser and the automatic debiting.
#pragma once
#include <cstdint>
#include <string>
#include "account/booking_record.h"
#include "winkit/key_reader.h"

void SetBookingFormColours(bool monochrome);   // 14 on 1, or 7 on 0 on a monochrome display
void OpenBookingScreen();                  // both windows, header, ShowLastBookings
void CloseBookingScreen();                 // list window, then outer window
uint8_t BookingListWindow();               // window numbers of the open booking screen
uint8_t BookingOuterWindow();
// One list line (1..12, screen row 8 + line): cleared to 15 on 1, then the booking.
void DrawBookingLine(int line, const BookingRecord& booking);

// Field numbers: 1 NR, 2 DATUM, 3 VERWENDUNGSZWECK, 4 EINNAHMEN, 5 AUSGABEN, 6 KONTOSTAND.
void OpenBookingForm(const BookingRecord& booking);   // a new form window each call
void CloseBookingForm();
void ShowBookingFields(const BookingRecord& booking, const std::string& fieldList);
// Edits the listed fields in order; 0 finished, 1 abandoned with Esc (or the right button).
int EditBookingFields(BookingRecord& booking, const std::string& fieldList);
// The date field at an absolute screen position: TTMMJJ digit by digit, shown TT.MM.JJ.
// Returns the key that ended it (Enter, Esc, Key::Up, Key::Down, mouse buttons).
KeyPress EditDateField(int col, int row, ShortString<6>& datum);
// A purpose starting with "-" is replaced by the matching shortcut's text and amount.
void ExpandShortcut(BookingRecord& booking);
