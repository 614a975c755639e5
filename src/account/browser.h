// "Aendern": the record browser with correction and deletion of bookings.
#pragma once
#include "base/real48.h"

void BrowseBookings(Real48& calcResult);   // after LoadBookings; takes calcResult on Alt+E/A
