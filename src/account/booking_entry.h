// Entering bookings: the booking screen and list, the booking form, shortcuts, the capacity
// and credit-limit warnings; for an existing account and for a newly created one.
#pragma once

void InitBookingForm();                    // start-up: colours by display kind
void EnterBookings();                      // after LoadBookings, below 600 records
void EnterNewAccount();                    // after NewAccountName created the file
void ShowLastBookings();
void CapacityWarning(int n, bool save);
void CreditLimitWarning();
