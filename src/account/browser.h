// "Aendern": the record browser with correction and deletion of bookings.
#pragma once
#include "base/real48.h"

void BrowseBookings(Real48& calcResult);   // after LoadBookings; takes calcResult on Alt+E/A
// What F2 starts on calcResult: the calculator, which lies beside the account book, so the
// main program installs it. nullptr (the start): F2 does nothing.
using BrowserCalculatorHook = void (*)(Real48& calcResult);
void SetBrowserCalculatorHook(BrowserCalculatorHook hook);
