#include "account/debiting.h"
#include <algorithm>
#include <cstdio>
#include <string>
#include "account/booking_table.h"
#include "base/dates.h"

namespace {
DebitHooks Hooks;

struct DueDate {
    int Day, Month, Year;
};

// A two-digit year is refused rather than guessed: 01.02.95 is the year 95, which would book
// nineteen centuries of catch-up.
bool ReadWann(const std::string& wann, DueDate& due) {
    ParsedDate p = ParseDate(wann);
    if (p.Error != 0 || p.Date == 0) return false;
    std::string_view year = std::string_view(wann).substr(wann.find('.', wann.find('.') + 1) + 1);
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (year.size() != 4 || !std::all_of(year.begin(), year.end(), digit)) return false;
    due = {static_cast<int>(DayOf(p.Date)), static_cast<int>(MonthOf(p.Date)),
           static_cast<int>(YearOf(p.Date))};
    return true;
}

std::string WannText(int day, int month, int year) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", day, month, year);
    return buf;
}

uint32_t DayNumberOf(int day, int month, int year) {
    return DayNumber(PackDate(static_cast<uint32_t>(year), static_cast<uint32_t>(month),
                              static_cast<uint32_t>(day)));
}

void StopAtCapacity() {
    if (Hooks.CapacityStop)
        Hooks.CapacityStop();
    else
        SaveBookings();
}

// Where one slot's bookings go: chained on from the account as it stands so far.
struct Ledger {
    int Count;
    Real48 Balance;
    std::vector<DueBooking>& Out;
    int Slot;
};

// Appends one booking dated on `due`. An expense when AUSGABEN is above 0, else the income as
// it stands, as a shortcut of the same slot would book it, so a negative income lowers the
// balance and a negative expense is not booked. False: the account is full.
bool BookDue(const StandingOrderEntry& entry, DueDate due, Ledger& ledger) {
    if (ledger.Count >= BookingCapacity) return false;
    int n = ++ledger.Count;
    BookingRecord r;
    r.NR = static_cast<int16_t>(n);
    r.DATUM = MakeDatum(due.Day, due.Month, due.Year);
    r.VERWENDUNGSZWECK = entry.KLARTEXT.Text();
    if (entry.AUSGABEN > Real48()) r.AUSGABEN = entry.AUSGABEN;
    else if (!entry.EINNAHMEN.IsZero()) r.EINNAHMEN = entry.EINNAHMEN;
    r.KONTOSTAND = NextBalance(r, ledger.Balance);
    ledger.Balance = r.KONTOSTAND;
    ledger.Out.push_back({ledger.Slot, WannText(due.Day, due.Month, due.Year), r});
    return n < BookingCapacity;
}

// The slot's next WANN with its anchor, or the order ended (past the year 9999).
void Advance(StandingOrderEntry& entry, int day, int month, int year, int anchor) {
    if (year > 9999) {
        entry.WANN = "";
        ClearAnchorDay(entry);
        return;
    }
    entry.WANN = WannText(day, month, year);
    SetAnchorDay(entry, anchor);
}

// Day and month stay; a leap day moves to the 28th in a common year.
bool DebitYearly(StandingOrderEntry& entry, DueDate due, int anchor, Ledger& ledger) {
    entry.WANN = WannText(due.Day, due.Month, due.Year);
    if (!BookDue(entry, due, ledger)) return false;
    int year = due.Year + 1;
    Advance(entry, std::min(due.Day, DaysInMonth(due.Month, year)), due.Month, year, anchor);
    return true;
}

// Books every period up to today. The first date is WANN's own (a quarterly order's 29.02.
// books on the 28th); each later one falls on the anchor day, or on the last day of a shorter
// month, February always counting 28 days here.
bool DebitPeriodic(StandingOrderEntry& entry, DueDate due, int stepMonths, int anchor, uint32_t today,
                   Ledger& ledger) {
    int d = due.Day, m = due.Month, y = due.Year;
    for (;;) {
        int shownDay = stepMonths == 3 && m == 2 && d > 28 ? 28 : d;
        entry.WANN = WannText(shownDay, m, y);
        if (DayNumberOf(shownDay, m, y) > today) {
            SetAnchorDay(entry, anchor);
            return true;
        }
        if (!BookDue(entry, {shownDay, m, y}, ledger)) return false;
        m += stepMonths;
        if (m > 12) {
            m -= 12;
            ++y;
        }
        d = std::min(anchor, MonthLengths[m - 1]);
        if (y > 9999) {
            Advance(entry, d, m, y, anchor);
            return true;
        }
    }
}

// The day the order is kept on: its stored anchor while that belongs to this WANN, else the
// WANN's own day (an older file, or a WANN another program changed).
int AnchorOf(const StandingOrderEntry& entry, DueDate due) { return AnchorDay(entry).value_or(due.Day); }

// False: the account is full.
bool PlanSlot(StandingOrderEntry& entry, uint32_t today, Ledger& ledger) {
    DueDate due{};
    if (entry.WANN.Empty() || !ReadWann(entry.WANN.Text(), due)) return true;
    if (DayNumberOf(due.Day, due.Month, due.Year) > today) return true;
    int anchor = AnchorOf(entry, due);
    const std::string& art = entry.ART.Text();
    if (art == "J") return DebitYearly(entry, due, anchor, ledger);
    if (art == "M") return DebitPeriodic(entry, due, 1, anchor, today, ledger);
    if (art == "V") return DebitPeriodic(entry, due, 3, anchor, today, ledger);
    if (art == "H") return DebitPeriodic(entry, due, 6, anchor, today, ledger);
    return true;
}

void Append(const std::vector<DueBooking>& bookings) {
    std::vector<PlannedBooking> planned;
    planned.reserve(bookings.size());
    for (const DueBooking& b : bookings)
        planned.push_back({b.Record.DATUM, b.Record.VERWENDUNGSZWECK, b.Record.EINNAHMEN, b.Record.AUSGABEN});
    AppendBookings(planned, Hooks.Booked);
}
}  // namespace

void SetDebitHooks(const DebitHooks& hooks) { Hooks = hooks; }

bool DebitReadsWann(const std::string& wann) {
    DueDate due{};
    return ReadWann(wann, due);
}

DebitPass PlanDebitPass(const std::array<StandingOrderEntry, StandingOrderSlots>& slots,
                        int bookingCount, Real48 lastBalance, uint32_t today) {
    DebitPass pass;
    pass.Slots = slots;
    Ledger ledger{bookingCount, lastBalance, pass.Bookings, 0};
    for (int k = 0; k < StandingOrderSlots; ++k) {
        ledger.Slot = k + 1;
        if (!PlanSlot(pass.Slots[static_cast<size_t>(k)], today, ledger)) {
            pass.SlotsRead = k + 1;
            pass.Full = true;
            break;
        }
    }
    return pass;
}

void AppendDebitBookings(const DebitPass& pass) {
    Append(pass.Bookings);
    if (pass.Full) StopAtCapacity();
}

bool DebitStandingOrder(StandingOrderEntry& entry, uint32_t today) {
    std::vector<DueBooking> booked;
    Ledger ledger{BookingCount(), LastBalance(), booked, 1};
    bool open = PlanSlot(entry, today, ledger);
    Append(booked);
    if (!open) StopAtCapacity();
    return open;
}
