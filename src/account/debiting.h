// Automatic debiting: books each period of a standing order that has fallen due up to today
// and moves the slot's due date past today. The pass is computed first (PlanDebitPass, no
// table and no file touched), so the command line can show what it would book; the entry
// screen's services come in through hooks when the plan is taken into the booking table.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>
#include "account/booking_record.h"
#include "account/standing_orders.h"

struct DebitHooks {
    void (*Booked)() = nullptr;            // after each booking: the entry screen redraws its list
    void (*CapacityStop)() = nullptr;      // shows the capacity message; must save the table
};
void SetDebitHooks(const DebitHooks& hooks);   // without CapacityStop, the table is saved here

struct DueBooking {
    int Slot = 0;                          // 1..30
    std::string Wann;                      // the due date booked, TT.MM.JJJJ
    BookingRecord Record;                  // NR and KONTOSTAND chained on from the account
};

struct DebitPass {
    std::array<StandingOrderEntry, StandingOrderSlots> Slots;   // with their due dates advanced
    std::vector<DueBooking> Bookings;      // in the order they are appended
    int SlotsRead = StandingOrderSlots;    // fewer when the account filled up (slots behind unread)
    bool Full = false;                     // the 600th booking ended the pass
};

// The whole pass over the slots as read, for an account of `bookingCount` bookings whose last
// balance is `lastBalance`. `today` is DayNumber(TodayPacked()). Only a WANN that ParseDate
// accepts and whose year is written with four digits is booked (day and month may have one
// digit); anything else is left as it is. A yearly order on 29 February moves to 28 February
// in a common year. Past the year 9999 an order ends: WANN becomes empty. A monthly, quarterly
// or half-yearly order keeps its anchor day across passes (WANN's day where it has none); each
// advanced WANN is stored with its anchor, a slot not advanced keeps every byte.
DebitPass PlanDebitPass(const std::array<StandingOrderEntry, StandingOrderSlots>& slots,
                        int bookingCount, Real48 lastBalance, uint32_t today);

// Whether the pass reads this WANN as a due date (else the slot is never booked).
bool DebitReadsWann(const std::string& wann);

// Appends the pass's bookings to the booking table, calling the Booked hook after each and,
// when the pass ended full, the capacity stop (which saves the table). The table must hold the
// account the pass was planned for.
void AppendDebitBookings(const DebitPass& pass);

// One slot on the booking table: books what is due, moves WANN on. False when the account
// became full: the pass ends at once.
bool DebitStandingOrder(StandingOrderEntry& entry, uint32_t today);
