/*
 * Runs standing orders against a given "today" and checks the bookings left in the global booking
 * table, the date each order moves on to and the hook calls. The fixture empties the table, zeroes
 * two counters and installs hooks that count bookings and stops. Helpers build an order from cent
 * amounts and read booked dates back as text. Case tables cover due dates and amounts; further
 * tests cover the limit of 600 bookings and a pass that is only planned.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "account/booking_table.h"
#include "base/dates.h"
#include "account/debiting.h"

namespace {
// Shared by the hooks and the tests, so SetUp must zero them or counts would leak from one test
// into the next.
int BookedCalls = 0, StopCalls = 0;

class Debiting : public testing::Test {
protected:
    void SetUp() override {
        ResetBookingTable();
        BookedCalls = StopCalls = 0;
        SetDebitHooks({[] { ++BookedCalls; }, [] { ++StopCalls; }});
    }
    void TearDown() override { SetDebitHooks({}); }
};

// EXPECT is used because ASSERT macros do not compile in a function that returns a value; after a
// failed parse the helper still returns a day number.
uint32_t Day(const char* text) {
    ParsedDate p = ParseDate(text);
    EXPECT_EQ(p.Error, 0) << text;
    return DayNumber(p.Date);
}

// The default is 10.00 out and nothing in, so from an empty table the balance falls to -10.00,
// -20.00 and so on; the date test relies on this.
StandingOrderEntry Order(const char* wann, const char* art, int64_t inCents = 0, int64_t outCents = 1000) {
    StandingOrderEntry e;
    e.KLARTEXT = "Dauerauftrag";
    e.WANN = wann;
    e.ART = art;
    e.EINNAHMEN = Real48::FromCents(inCents);
    e.AUSGABEN = Real48::FromCents(outCents);
    return e;
}

std::vector<std::string> BookedDates() {
    std::vector<std::string> dates;
    for (int i = 1; i <= BookingCount(); ++i) dates.push_back(BookingAt(i).DATUM.Text());
    return dates;
}

std::string Cents(Real48 v) { return FormatFixed(v, 1, 2); }
}  // namespace

TEST_F(Debiting, BooksEveryDuePeriodAndMovesTheDueDatePastToday) {
    struct Case {
        const char* name; const char* wann; const char* art; const char* today;
        std::vector<std::string> booked; const char* next;
    };
    // The day of the month comes from the date held when the call starts, and short months only
    // cap it: 31.01 gives 28.02, then 31.03, then 30.04. The 31st is not remembered between calls:
    // a stored 28.02 leads to 28.03. Quarterly and half-yearly orders book 28 February even in
    // leap year 1996, while a monthly leap day is booked on the 29th. A yearly order books once
    // per call, however far behind it is.
    const Case cases[] = {
        {"monthly on the 31st", "31.01.1995", "M", "15.04.1995", {"310195", "280295", "310395"}, "30.04.1995"},
        {"monthly, one period", "31.01.1995", "M", "01.02.1995", {"310195"}, "28.02.1995"},
        {"the 28th stays", "28.02.1995", "M", "01.03.1995", {"280295"}, "28.03.1995"},
        {"monthly on the 30th", "30.01.1995", "M", "15.03.1995", {"300195", "280295"}, "30.03.1995"},
        {"monthly from a leap day", "29.02.1996", "M", "15.03.1996", {"290296"}, "29.03.1996"},
        {"quarterly over February", "30.11.1995", "V", "01.03.1996", {"301195", "280296"}, "30.05.1996"},
        {"quarterly on a leap day", "29.02.1996", "V", "01.03.1996", {"280296"}, "29.05.1996"},
        {"quarterly on the 31st", "31.12.1995", "V", "01.07.1996", {"311295", "310396", "300696"}, "30.09.1996"},
        {"half-yearly on the 31st", "31.08.1995", "H", "01.09.1996", {"310895", "280296", "310896"}, "28.02.1997"},
        {"half-yearly over new year", "15.09.1995", "H", "01.04.1996", {"150995", "150396"}, "15.09.1996"},
        {"yearly", "15.12.1994", "J", "05.01.1995", {"151294"}, "15.12.1995"},
        {"yearly, years behind: once", "15.12.1990", "J", "05.01.1995", {"151290"}, "15.12.1991"},
        {"monthly, thirteen months", "15.12.1994", "M", "20.12.1995",
         {"151294", "150195", "150295", "150395", "150495", "150595", "150695", "150795", "150895",
          "150995", "151095", "151195", "151295"}, "15.01.1996"},
        {"due today, monthly", "15.04.1995", "M", "15.04.1995", {"150495"}, "15.05.1995"},
        {"due today, yearly", "15.04.1995", "J", "15.04.1995", {"150495"}, "15.04.1996"},
        {"due tomorrow", "16.04.1995", "M", "15.04.1995", {}, "16.04.1995"},
        {"no due date", "", "M", "15.04.1995", {}, ""},
        {"unknown period", "15.01.1995", "X", "15.04.1995", {}, "15.01.1995"},
        {"period in lower case", "15.01.1995", "m", "15.04.1995", {}, "15.01.1995"},
        // Forms the editor lets through.
        {"one-digit day and month", "1.2.1995", "M", "15.02.1995", {"010295"}, "01.03.1995"},
        {"two-digit year refused", "01.02.95", "M", "15.02.1995", {}, "01.02.95"},
        {"three-digit year refused", "01.02.995", "M", "15.02.1995", {}, "01.02.995"},
        {"invalid date", "30.02.1995", "M", "15.04.1995", {}, "30.02.1995"},
        {"invalid leap day", "29.02.1997", "J", "15.04.1997", {}, "29.02.1997"},
        {"not a date", "irgendwann", "M", "15.04.1995", {}, "irgendwann"},
        // A yearly leap day would become an invalid date in a common year.
        {"yearly leap day", "29.02.1996", "J", "01.03.1996", {"290296"}, "28.02.1997"},
        {"yearly on a leap day of 2000", "29.02.2000", "J", "29.02.2000", {"290200"}, "28.02.2001"},
        // No date after 9999: the order ends.
        {"monthly in 9999", "31.12.9999", "M", "31.12.9999", {"311299"}, ""},
        {"yearly in 9999", "31.12.9999", "J", "31.12.9999", {"311299"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once per test, not per case; without this reset, numbers and balances would
        // carry on from the case before.
        ResetBookingTable();
        StandingOrderEntry e = Order(c.wann, c.art);
        // True only means that the table did not fill up: a refused date or an unknown period also
        // returns true, with nothing booked and WANN unchanged.
        EXPECT_TRUE(DebitStandingOrder(e, Day(c.today)));
        EXPECT_EQ(BookedDates(), c.booked);
        EXPECT_EQ(e.WANN.Text(), c.next);
        for (int i = 1; i <= BookingCount(); ++i) {
            EXPECT_EQ(BookingAt(i).NR, i);
            EXPECT_EQ(BookingAt(i).VERWENDUNGSZWECK, "Dauerauftrag");
            EXPECT_EQ(Cents(BookingAt(i).KONTOSTAND), Cents(Real48::FromCents(-1000 * i)));
        }
    }
}

TEST_F(Debiting, TheSlotsAmountsDecideWhatIsBooked) {
    struct Case {
        const char* name; int64_t in, out; const char* bookedIn; const char* bookedOut; const char* balance;
    };
    // A positive expense suppresses the income: 100.00 - 50.00 leaves 50.00. Otherwise the income
    // is booked with its sign, so -30.00 gives 70.00. Two zero amounts still make a booking.
    const Case cases[] = {
        {"expense wins over income", 10000, 5000, "0.00", "50.00", "50.00"},
        {"income", 2500, 0, "25.00", "0.00", "125.00"},
        {"nothing: the balance repeats", 0, 0, "0.00", "0.00", "100.00"},
        {"negative income lowers the balance", -3000, 0, "-30.00", "0.00", "70.00"},
        {"negative expense is not booked", 0, -2000, "0.00", "0.00", "100.00"},
        {"negative expense, income booked", 1000, -2000, "10.00", "0.00", "110.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetBookingTable();
        // Makes record 1 the previous booking, whose balance the new record 2 continues.
        SetBookingCount(1);
        BookingAt(1).KONTOSTAND = Real48::FromCents(10000);
        StandingOrderEntry e = Order("15.04.1995", "J", c.in, c.out);
        ASSERT_TRUE(DebitStandingOrder(e, Day("15.04.1995")));
        ASSERT_EQ(BookingCount(), 2);
        const BookingRecord& r = BookingAt(2);
        EXPECT_EQ(r.NR, 2);
        EXPECT_EQ(Cents(r.EINNAHMEN), c.bookedIn);
        EXPECT_EQ(Cents(r.AUSGABEN), c.bookedOut);
        EXPECT_EQ(Cents(r.KONTOSTAND), c.balance);
        Real48 chained = (r.EINNAHMEN - r.AUSGABEN) + BookingAt(1).KONTOSTAND;
        EXPECT_EQ(Cents(r.KONTOSTAND), Cents(chained));
    }
}

TEST_F(Debiting, EachBookingIsShown) {
    StandingOrderEntry e = Order("31.01.1995", "M");
    DebitStandingOrder(e, Day("15.04.1995"));
    EXPECT_EQ(BookedCalls, 3);
    EXPECT_EQ(StopCalls, 0);
}

TEST_F(Debiting, TheSixHundredthBookingStopsThePass) {
    // Two places are left: 15.02 becomes booking 599 and 15.03 booking 600, which ends the call
    // before 15.04 is booked.
    SetBookingCount(598);
    StandingOrderEntry e = Order("15.02.1995", "M");       // three months due
    EXPECT_FALSE(DebitStandingOrder(e, Day("15.04.1995")));
    EXPECT_EQ(BookingCount(), 600);
    EXPECT_EQ(BookingAt(600).DATUM, "150395");
    EXPECT_EQ(BookedCalls, 2);
    EXPECT_EQ(StopCalls, 1);
}

TEST_F(Debiting, AFullTableBooksNothing) {
    // The stop is reported even when the table was full beforehand and nothing could be booked.
    SetBookingCount(600);
    StandingOrderEntry e = Order("15.02.1995", "J");
    EXPECT_FALSE(DebitStandingOrder(e, Day("15.04.1995")));
    EXPECT_EQ(BookingCount(), 600);
    EXPECT_EQ(BookedCalls, 0);
    EXPECT_EQ(StopCalls, 1);
}

TEST_F(Debiting, ADueDateCenturiesAgoFillsTheAccountAndEnds) {
    // The limit ends this loop, not today's date: 600 months from January of year 1 are 50 years.
    StandingOrderEntry e = Order("01.01.0001", "M");
    EXPECT_FALSE(DebitStandingOrder(e, Day("15.04.1995")));
    EXPECT_EQ(BookingCount(), 600);
    EXPECT_EQ(BookingAt(600).DATUM, "011250");             // December of the year 50
    EXPECT_EQ(StopCalls, 1);
}

TEST_F(Debiting, ThePassIsPlannedWithoutTouchingTheTable) {
    std::array<StandingOrderEntry, StandingOrderSlots> slots;
    slots[0] = Order("15.02.1995", "M");                   // three months due
    slots[2] = Order("01.04.1995", "J");
    slots[3] = Order("01.01.1995", "M");                   // behind the stop: never looked at
    // With 596 bookings present, the first slot plans 597 to 599 and the third plans 600, which
    // sets Full. Four times 10.00 takes 1000.00 down to 960.00. The untouched second slot counts
    // as read but books nothing.
    DebitPass pass = PlanDebitPass(slots, 596, Real48::FromCents(100000), Day("15.04.1995"));
    EXPECT_EQ(BookingCount(), 0);
    EXPECT_EQ(BookedCalls, 0);
    ASSERT_EQ(pass.Bookings.size(), 4u);
    EXPECT_TRUE(pass.Full);
    EXPECT_EQ(pass.SlotsRead, 3);
    // Slot counts from 1, so slots[2] is reported as 3. Wann is the date before the order moves
    // on.
    EXPECT_EQ(pass.Bookings[3].Slot, 3);
    EXPECT_EQ(pass.Bookings[3].Wann, "01.04.1995");
    EXPECT_EQ(pass.Bookings[3].Record.NR, 600);
    EXPECT_EQ(Cents(pass.Bookings[3].Record.KONTOSTAND), "960.00");
    EXPECT_EQ(pass.Slots[0].WANN, "15.05.1995");
    EXPECT_EQ(pass.Slots[3].WANN, "01.01.1995");
}
