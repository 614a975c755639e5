// Automatic debiting: books each period of a standing order that has fallen due up to today
// into the booking table and moves the slot's due date past today. The entry screen's services
// come in through hooks, so this runs without a screen.
#pragma once
#include <cstdint>
#include "account/standing_orders.h"

struct DebitHooks {
    void (*Booked)() = nullptr;            // after each booking: the entry screen redraws its list
    void (*CapacityStop)() = nullptr;      // shows the capacity message; must save the table
};
void SetDebitHooks(const DebitHooks& hooks);   // without CapacityStop, the table is saved here

// `today` is DayNumber(TodayPacked()). Returns false when the account became full: the pass
// ends at once. Only a WANN that ParseDate accepts and whose year is written with four digits
// is booked (day and month may have one digit); anything else is left as it is. A yearly
// order on 29 February moves to 28 February in a common year. Past the year 9999 an order
// ends: WANN becomes empty.
bool DebitStandingOrder(StandingOrderEntry& entry, uint32_t today);
