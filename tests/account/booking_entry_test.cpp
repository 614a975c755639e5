/*
 * Tests the booking entry from the typed keys to the records in the account file. Helpers write a
 * starting account, open the entry screen and type bookings; the tests then read screen cells,
 * tones and file bytes. A booking passes through the form and then a bar, where W goes on, Z takes
 * it back and V saves and leaves. Opening the screen can first book due standing orders or put up
 * a warning, which has to be closed with a key before the form takes input. The program's date is
 * set before it starts, because the preset year and the due orders depend on it.
 */
#include <gtest/gtest.h>
#include <cmath>
#include "account/booking_record.h"
#include "account/current_account.h"
#include "platform/runtime.h"
#include "support/fixtures.h"
#include "support/scenario.h"

namespace {
// An account of bookings with these incomes (negative: expenses), balances chained.
std::vector<uint8_t> Kon(const std::vector<double>& amounts, const std::string& purpose = "Alt") {
    // The callback counts bookings from 1, hence the i - 1 into amounts. An amount of 0 counts as
    // income. The amounts 10 and -25 give balances of 10 and -15.
    return KonFile(ChainedBookings(static_cast<int>(amounts.size()), [&](int i, BookingRecord& r) {
        r.DATUM = "020195";
        r.VERWENDUNGSZWECK = purpose;
        double amount = amounts[static_cast<size_t>(i - 1)];
        if (amount >= 0) r.EINNAHMEN = Money(amount);
        else r.AUSGABEN = Money(-amount);
    }));
}

// A list line as the list window holds it: the fields at their columns inside the window.
std::string ListLine(std::string nr, std::string datum, std::string purpose, std::string in,
                     std::string out, std::string balance) {
    std::string line(76, ' ');
    // Columns count from 1 inside the window, whose first column is screen column 3, so the
    // balance at 67 stands at screen column 69. The line stays 76 characters long as long as the
    // texts fit, because replace swaps equal lengths.
    auto put = [&line](int col, const std::string& text) { line.replace(static_cast<size_t>(col - 1), text.size(), text); };
    put(1, nr);
    put(6, datum);
    put(17, purpose);
    put(45, in);
    put(56, out);
    put(67, balance);
    return line;
}

// One booking as typed: the date keys, then purpose, income and expense, each with Return.
void TypeBooking(Scenario& s, const std::string& date, const std::string& purpose,
                 const std::string& income, const std::string& expense) {
    // The date brings its own Return if it needs one: 0104 waits for a year and takes the preset
    // one on Return, whereas six digits would end the field by themselves.
    s.Type(date);
    s.Type(purpose + "\r" + income + "\r" + expense + "\r");
}

// Starts the program on 15.04.1995 with KONTO.KON and picks the entry screen. Without dat no
// standing order file is written, and the screen has to create its own. On return the form or a
// warning may be showing.
void OpenForEntry(Scenario& s, std::vector<uint8_t> kon, std::vector<uint8_t> dat = {}) {
    s.SetDate(1995, 4, 15);
    s.WriteFile("KONTO.KON", kon);
    if (!dat.empty()) s.WriteFile("KONTO.DAT", dat);
    s.Start({"KONTO"});
    s.WaitIdle();
    s.Pick(2, 2);
    s.WaitIdle();
}

// Leaves the program in the form for the first booking of a new account, which exists on disk from
// here on.
void StartNewAccount(Scenario& s, const std::string& name) {
    s.SetDate(1995, 4, 15);
    s.Start();
    s.WaitIdle();
    s.Pick(2, 1);
    s.Type(name + "\r");
    s.WaitIdle();
}
}  // namespace

TEST(EnterNewAccount, FirstBookingsReachTheFileWithTheirBalances) {
    Scenario s;
    StartNewAccount(s, "pelto");
    EXPECT_EQ(s.Text(1, 6, 3), "\xDA\xC4\xC4") << s.Dump();
    EXPECT_NE(s.Row(6).find(" \xAF pelto.KON \xAE "), std::string::npos);
    EXPECT_EQ(s.Text(2, 7, 76), " NR    DATUM        VERWENDUNGSZWECK        EINNAHMEN   AUSGABEN  KONTOSTAND");
    EXPECT_EQ(s.Attr(2, 7), 0x1E);
    EXPECT_EQ(s.Text(3, 22, 3), "  1");
    EXPECT_EQ(s.Text(8, 22, 8), "__.__.95");
    EXPECT_EQ(s.Text(69, 22, 9), "     0,00");
    EXPECT_EQ(s.Text(23, 25, 35), "Datum in der Form TT.MM.JJ eingeben");

    TypeBooking(s, "0104\r", "Gehalt", "1000", "");
    s.WaitIdle();
    // The balance is brought up to date as soon as the expense is entered, before the bar decides
    // whether the booking stays.
    EXPECT_EQ(s.Text(69, 22, 9), "  1000,00");
    EXPECT_TRUE(s.AnyRowContains(" WEITER "));
    EXPECT_EQ(s.Row(25), std::string(80, ' '));
    s.Type("W");
    s.WaitIdle();
    // The list writes amounts with a point, the form with a comma. The income is 1000 and the
    // expense 0, so the balance is 1000.00.
    EXPECT_EQ(s.Text(3, 9, 76), ListLine("1", "01.04.95", "Gehalt", "1000.00", " 0.00", "1000.00"));
    EXPECT_EQ(s.Attr(2, 9), 0x1F);
    EXPECT_EQ(s.Text(3, 22, 3), "  2");
    EXPECT_EQ(s.Text(69, 22, 9), "  1000,00");

    // The digit 5 cannot begin a two-digit day and becomes 05, 4 becomes month 04, and Return
    // takes the year 95. The balance is 1000 - 650,5 = 349,50.
    TypeBooking(s, "54\r", "Miete", "", "650,5");
    s.WaitIdle();
    EXPECT_EQ(s.Text(69, 22, 9), "   349,50");
    s.Type("V");
    s.WaitIdle();
    EXPECT_FALSE(s.AnyRowContains("VERWENDUNGSZWECK")) << "back at the menu";
    EXPECT_FALSE(s.FileExists("PELTO.DAT")) << "a new account books no standing orders";

    std::vector<BookingRecord> r = KonRecords(s.ReadFile("PELTO.KON"));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].NR, 1);
    EXPECT_EQ(r[0].DATUM.Text(), "010495");
    EXPECT_EQ(r[0].VERWENDUNGSZWECK.Text(), "Gehalt");
    EXPECT_EQ(r[0].KONTOSTAND, Money(1000));
    EXPECT_EQ(r[1].NR, 2);
    EXPECT_EQ(r[1].DATUM.Text(), "050495");
    EXPECT_EQ(r[1].AUSGABEN, Money(650.5));
    EXPECT_EQ(r[1].KONTOSTAND, Money(349.5));
}

TEST(EnterNewAccount, EscInAFormDropsThatBooking) {
    // The value before is the number of bookings completed ahead of the one dropped. With none,
    // the new .KON and even the older .DAT must go; with one, both stay and the account remains
    // open.
    struct Case { const char* name; int before; bool kept; size_t records; };
    const Case cases[] = {
        {"in the first form the account goes", 0, false, 0},
        {"in a later form the earlier ones are saved", 1, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        s.WriteFile("PELTO.DAT", std::vector<uint8_t>(9240, 0));   // left over from before
        StartNewAccount(s, "pelto");
        for (int i = 0; i < c.before; ++i) {
            TypeBooking(s, "0104\r", "Gehalt", "10", "");
            s.Type("W");
        }
        // Two digits of the date are enough to have a booking begun, which Esc then discards.
        s.Type("01");
        s.Press(K::Esc);
        s.WaitIdle();
        EXPECT_FALSE(s.AnyRowContains("VERWENDUNGSZWECK")) << s.Dump();
        EXPECT_EQ(s.FileExists("PELTO.KON"), c.kept);
        EXPECT_EQ(s.FileExists("PELTO.DAT"), c.kept);
        EXPECT_EQ(AccountIsOpen(), c.kept);
        if (c.kept) {
            EXPECT_EQ(KonRecords(s.ReadFile("PELTO.KON")).size(), c.records);
        }
    }
}

TEST(EnterBookings, ZurueckTakesTheBookingBack) {
    Scenario s;
    OpenForEntry(s, Kon({100}));
    EXPECT_EQ(s.Text(3, 22, 3), "  2") << s.Dump();
    TypeBooking(s, "0204\r", "Zins", "50", "");
    s.WaitIdle();
    EXPECT_EQ(s.Text(69, 22, 9), "   150,00");
    s.Type("Z");
    s.WaitIdle();
    EXPECT_EQ(s.Text(3, 22, 3), "  2");
    EXPECT_EQ(s.Text(19, 22, 25), std::string(25, ' '));
    // The 50 are taken off again and the number 2 is free for the next booking. That one gives 100
    // - 30 = 70, and its income of zero shows that nothing of the withdrawn booking is left in the
    // record.
    EXPECT_EQ(s.Text(69, 22, 9), "   100,00");
    TypeBooking(s, "0304\r", "Bank", "", "30");
    s.Type("V");
    s.WaitIdle();
    std::vector<BookingRecord> r = KonRecords(s.ReadFile("KONTO.KON"));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1].VERWENDUNGSZWECK.Text(), "Bank");
    EXPECT_EQ(r[1].EINNAHMEN, Real48());
    EXPECT_EQ(r[1].KONTOSTAND, Money(70));
}

TEST(EnterBookings, UpGoesBackAFieldAndEscInTheBarLeavesWithTheBooking) {
    Scenario s;
    OpenForEntry(s, Kon({100}));
    s.Type("0204\rZins\r");
    s.Press(K::Up);                        // back to the purpose
    s.Type("Miete\r");
    s.Press(K::Up, 2);                     // back to the date, which now waits with its value
    s.Press(K::Down);
    // The first Return keeps Miete, 20 is the income and the last Return leaves the expense empty,
    // so the balance is 100 + 20 = 120.
    s.Type("\r20\r\r");
    s.WaitIdle();
    s.Press(K::Esc);                       // in the bar: VERLASSEN
    s.WaitIdle();
    std::vector<BookingRecord> r = KonRecords(s.ReadFile("KONTO.KON"));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1].DATUM.Text(), "020495");
    EXPECT_EQ(r[1].VERWENDUNGSZWECK.Text(), "Miete");
    EXPECT_EQ(r[1].KONTOSTAND, Money(120));
}

TEST(EnterBookings, ShortcutsExpandCaseSensitivelyAndInChains) {
    Scenario s;
    // An order gives the shortcut, the purpose that replaces it, an income and an expense. The
    // order of the slots matters: -A turns into -B, which a later slot turns into Bank.
    OpenForEntry(s, Kon({1000}),
                 DatFile({Order("-MIE", "Miete Mai", 0, 650), Order("-A", "-B", 5, 0), Order("-B", "Bank", 7, 0),
                          Order("M-1", "Falsch", 0, 99)}, Money(-500)));
    TypeBooking(s, "0105\r", "-MIE", "", "");
    s.WaitIdle();
    EXPECT_EQ(s.Text(19, 22, 25), "Miete Mai                ");
    EXPECT_EQ(s.Text(58, 22, 8), "  650,00");
    EXPECT_EQ(s.Text(69, 22, 9), "   350,00");
    s.Type("W");
    TypeBooking(s, "0205\r", "-mie", "", "");
    s.Type("W");
    // The chain first sets the income to 5 and then to 7, while the typed expense of 1 remains.
    // With 350 before it, the balance is 350 + 7 - 1 = 356.
    TypeBooking(s, "0305\r", "-A", "", "1");
    s.Type("W");
    TypeBooking(s, "0405\r", "M-1", "", "");
    s.Type("V");
    s.WaitIdle();
    std::vector<BookingRecord> r = KonRecords(s.ReadFile("KONTO.KON"));
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[1].VERWENDUNGSZWECK.Text(), "Miete Mai");
    EXPECT_EQ(r[1].AUSGABEN, Money(650));
    EXPECT_EQ(r[2].VERWENDUNGSZWECK.Text(), "-mie");
    EXPECT_EQ(r[2].KONTOSTAND, Money(350));
    EXPECT_EQ(r[3].VERWENDUNGSZWECK.Text(), "Bank") << "expanded again by the later slot";
    EXPECT_EQ(r[3].EINNAHMEN, Money(7));
    EXPECT_EQ(r[3].AUSGABEN, Money(1)) << "the other amount stays as typed";
    EXPECT_EQ(r[3].KONTOSTAND, Money(356));
    EXPECT_EQ(r[4].VERWENDUNGSZWECK.Text(), "M-1") << "a \"-\" behind the first character is no shortcut";
    EXPECT_EQ(r[4].AUSGABEN, Real48());
}

TEST(EnterBookings, WarnsTenLeftAt590AndSavesAndEndsAt600) {
    Scenario s;
    // With 589 bookings in the file the next one typed is number 590, which leaves room for ten.
    OpenForEntry(s, Kon(std::vector<double>(589, 1.0)));
    TypeBooking(s, "0104\r", "x", "1", "");
    s.WaitIdle();
    EXPECT_EQ(s.Text(17, 13, 40), Cp("Sie können noch 10 Datensätze eintragen,")) << s.Dump();
    EXPECT_EQ(s.Text(17, 14, 39), Cp("dann müssen Sie ein neues Konto anlegen"));
    EXPECT_EQ(s.Text(14, 12, 1), "\xC9");                  // double frame, black on red
    EXPECT_EQ(s.Attr(14, 12), 0x40);
    EXPECT_EQ(s.Attr(66, 15), 0x40);
    EXPECT_EQ(s.Attr(17, 13), 0x4F);
    EXPECT_TRUE(s.AnyRowContains(Cp("Mit einer [Taste] bestätigen")));
    ASSERT_FALSE(s.Tones().empty());
    EXPECT_EQ(s.Tones().back(), 1000);
    s.Type(" ");
    s.WaitIdle();
    EXPECT_TRUE(s.AnyRowContains(" WEITER "));
    // Ten rounds enter bookings 591 to 600. Each begins with W because the bar of the booking
    // before is still waiting; after the last one the capacity message takes the place of the bar.
    for (int i = 590; i < 600; ++i) {
        s.Type("W");
        TypeBooking(s, "0104\r", "x", "1", "");
    }
    s.WaitIdle();
    EXPECT_TRUE(s.AnyRowContains(Cp("Sie haben die Kapazität erreicht,"))) << s.Dump();
    EXPECT_TRUE(s.AnyRowContains("bitte neues Konto anlegen"));
    EXPECT_EQ(s.Tones().back(), 500);
    s.Type(" ");
    s.WaitIdle();
    EXPECT_FALSE(s.AnyRowContains("VERWENDUNGSZWECK")) << "the entry ends without the bar";
    std::vector<BookingRecord> r = KonRecords(s.ReadFile("KONTO.KON"));
    ASSERT_EQ(r.size(), 600u);
    // 600 bookings with an income of 1 each add up to 600, so none was lost or counted twice on
    // the way.
    EXPECT_EQ(r[599].KONTOSTAND, Money(600));

    s.Pick(2, 2);                          // a full account does not open for entry
    s.WaitIdle();
    EXPECT_TRUE(s.AnyRowContains(Cp("Sie haben die Kapazität erreicht,")));
    EXPECT_FALSE(s.AnyRowContains("VERWENDUNGSZWECK"));
}

TEST(EnterBookings, ABookingAbandonedInItsFormIsNeverCounted) {
    // The form opens for booking 590 or 600, the two numbers at which a completed booking would
    // bring up a message.
    struct Case { const char* name; size_t before; };
    const Case cases[] = {{"as booking 590: no ten-left warning", 589}, {"as booking 600: nothing full", 599}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        OpenForEntry(s, Kon(std::vector<double>(c.before, 1.0)));
        // The income 1 is typed without its Return, so the booking is still incomplete when Esc
        // comes.
        s.Type("0104\rx\r1");
        s.Press(K::Esc);
        s.WaitIdle();
        EXPECT_FALSE(s.AnyRowContains("VERWENDUNGSZWECK")) << s.Dump();
        EXPECT_TRUE(s.Tones().empty());
        EXPECT_EQ(KonRecords(s.ReadFile("KONTO.KON")).size(), c.before);
    }
}

TEST(EnterBookings, TheDebitingFillingTheAccountEndsTheEntry) {
    Scenario s;
    // The order is monthly and has been due since 15.02.1995. Its bookings for February and March
    // become numbers 599 and 600, which fills the account while the screen is still opening.
    std::vector<uint8_t> dat = DatFile({Order("", "Miete", 0, 5, "M", "15.02.1995")}, Money(-10000));
    OpenForEntry(s, Kon(std::vector<double>(598, 1.0)), dat);
    EXPECT_TRUE(s.AnyRowContains(Cp("Sie haben die Kapazität erreicht,"))) << s.Dump();
    // A single tone of 500 means that the capacity message came alone, without the ten-left
    // warning.
    EXPECT_EQ(s.Tones(), std::vector<int>{500});
    s.Type(" ");
    s.WaitIdle();
    EXPECT_FALSE(s.AnyRowContains("VERWENDUNGSZWECK")) << "no form for booking 601";
    std::vector<BookingRecord> r = KonRecords(s.ReadFile("KONTO.KON"));
    ASSERT_EQ(r.size(), 600u);
    EXPECT_EQ(r[599].DATUM.Text(), "150395");
    EXPECT_EQ(s.ReadFile("KONTO.DAT"), dat) << "the due date stays as it was";
}

TEST(EnterBookings, CreditLimitWarningWithANewStandingOrderFile) {
    struct Case { const char* name; std::vector<double> amounts; bool warns; };
    // With the newly created standing order file the warning comes at a balance of 0 or less: 0
    // warns, 0,01 does not, and 10 - 25 = -15 does.
    const Case cases[] = {
        {"empty account, balance 0", {}, true},
        {"balance 0,01", {0.01}, false},
        {"below the limit", {10, -25}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        OpenForEntry(s, Kon(c.amounts));
        EXPECT_EQ(s.AnyRowContains("Sie haben Ihr gesetztes KREDITLIMIT"), c.warns) << s.Dump();
        // The account had no .DAT before; opening the entry screen has written one in its full
        // size, whether or not the warning came.
        EXPECT_EQ(s.ReadFile("KONTO.DAT").size(), 9240u);
        if (c.warns) {
            EXPECT_EQ(s.Text(22, 13, 35), "Sie haben Ihr gesetztes KREDITLIMIT");
            EXPECT_EQ(s.Text(22, 14, 27), Cp("erreicht oder überschritten"));
            EXPECT_EQ(s.Text(20, 12, 1), "\xC9");              // double frame, yellow on red
            EXPECT_EQ(s.Attr(20, 12), 0x4E);
            EXPECT_EQ(s.Attr(60, 15), 0x4E);
            EXPECT_EQ(s.Attr(22, 13), 0x4F);
            EXPECT_EQ(s.Tones(), std::vector<int>{300});
            s.Type(" ");
            s.WaitIdle();
        }
        // Once the warning is gone the form offers the next number: 1 for the empty account, 2
        // after one booking and 3 after two.
        EXPECT_EQ(s.Text(3, 22, 3), "  " + std::to_string(c.amounts.size() + 1));
        EXPECT_FALSE(s.AnyRowContains("KREDITLIMIT"));
    }
}

TEST(EnterBookings, DueStandingOrdersAreBookedWhenTheScreenOpens) {
    Scenario s;
    // Today is 15.04.1995, so January, February and March are due: 1000 - 3 * 500 = -500. That is
    // far above the -10000 given to DatFile, so no credit warning appears.
    OpenForEntry(s, Kon({1000}), DatFile({Order("-MI", "Miete", 0, 500, "M", "31.01.1995")}, Money(-10000)));
    EXPECT_EQ(s.Text(3, 10, 30), "2    31.01.95   Miete         ") << s.Dump();
    // The order is tied to the end of the month: after 28.02. it returns to 31.03. rather than
    // staying on the 28th. The next date, 30.04., lies after today and is kept in the .DAT.
    EXPECT_EQ(s.Text(3, 11, 15), "3    28.02.95  ");
    EXPECT_EQ(s.Text(3, 12, 15), "4    31.03.95  ");
    EXPECT_EQ(s.Text(69, 12, 7), "-500.00");
    EXPECT_FALSE(s.AnyRowContains("KREDITLIMIT"));
    EXPECT_EQ(s.Text(3, 22, 3), "  5");
    EXPECT_EQ(s.Text(69, 22, 9), "  -500,00");
    EXPECT_EQ(DatSlot(s.ReadFile("KONTO.DAT"), 1).WANN, "30.04.1995");
    s.Press(K::Esc);                       // the debited bookings are kept like typed ones
    s.WaitIdle();
    std::vector<BookingRecord> r = KonRecords(s.ReadFile("KONTO.KON"));
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[3].DATUM.Text(), "310395");
    EXPECT_EQ(r[3].KONTOSTAND, Money(-500));
}

TEST(BookingList, ShowsTheLastTwelveBookings) {
    Scenario s;
    std::vector<double> amounts(20, 2.5);
    OpenForEntry(s, Kon(amounts, "Lohn"));
    // The list has twelve rows, 9 to 20, so of 20 bookings number 9 is the first one shown. Its
    // balance is 9 * 2.50 = 22.50, and that of the last is 50.00.
    EXPECT_EQ(s.Text(3, 9, 76), ListLine("9", "02.01.95", "Lohn", " 2.50", " 0.00", "22.50")) << s.Dump();
    EXPECT_EQ(s.Text(3, 20, 3), "20 ");
    EXPECT_EQ(s.Text(69, 20, 6), "50.00 ");
    EXPECT_EQ(s.Attr(79, 20), 0x1F);
    EXPECT_EQ(s.Text(3, 22, 3), " 21");
}

TEST(BookingForm, ColoursFollowTheDisplayKind) {
    struct Case { const char* name; bool mono; uint8_t window, help; };
    const Case cases[] = {{"colour", false, 0x1E, 0x4A}, {"monochrome", true, 0x07, 0x70}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        // The display kind is set before the program starts, since the screens are painted from
        // then on.
        s.SetMonochrome(c.mono);
        StartNewAccount(s, "pelto");
        EXPECT_EQ(s.Attr(2, 21), c.window);
        EXPECT_EQ(s.Attr(79, 23), c.window);
        // The input fields keep 0x70 on both displays; just the window and the help line change.
        EXPECT_EQ(s.Attr(8, 22), 0x70);
        EXPECT_EQ(s.Attr(3, 22), 0x70);
        EXPECT_EQ(s.Attr(30, 25), c.help);
        EXPECT_EQ(s.Attr(1, 25), 0x07);
    }
}

TEST(BookingForm, TheClockStandsStillWhileABookingIsTyped) {
    Scenario s;
    StartNewAccount(s, "pelto");
    std::string before = s.Text(67, 1, 10);
    s.AdvanceSeconds(3);
    s.Type("0104\r");
    // The time moves on once in the untouched date field and once in the purpose field, so the
    // clock has to stand still across a change of field.
    s.AdvanceSeconds(3);
    s.WaitIdle();
    EXPECT_EQ(s.Text(67, 1, 10), before);
    s.Type("x\r\r\r");                     // the bar: the clock runs again
    s.WaitIdle();
    s.AdvanceSeconds(2);
    s.WaitIdle();
    EXPECT_NE(s.Text(67, 1, 10), before);
}

// A hang-up or SIGTERM ends the program through its termination actions while it waits for a
// key; they must keep what Esc in the form would keep.
TEST(EntryTermination, SavesTheCompletedBookingsAsEscWould) {
    // The number of records includes the one OpenForEntry wrote. In the first case that one and
    // the completed A make 2, and the half-typed B is dropped. A new account without a completed
    // booking must leave no file at all.
    struct Case { const char* name; bool newAccount; std::string keys; bool exists; size_t records; };
    const Case cases[] = {
        {"second booking being typed", false, "0104\rA\r1\r\rW0204\rB", true, 2},
        {"booking waiting at the bar", false, "0104\rA\r1\r\r", true, 2},
        {"nothing typed yet", false, "", true, 1},
        {"new account, first booking typed", true, "0104\rA", false, 0},
        {"new account, second booking typed", true, "0104\rA\r1\r\rW02", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        if (c.newAccount) StartNewAccount(s, "pelto");
        else OpenForEntry(s, Kon({100}));
        s.Type(c.keys);
        s.WaitIdle();
        RunTerminationActions();           // the worker is blocked on the keyboard
        std::string file = c.newAccount ? "PELTO.KON" : "KONTO.KON";
        EXPECT_EQ(s.FileExists(file), c.exists);
        if (c.exists) {
            EXPECT_EQ(KonRecords(s.ReadFile(file)).size(), c.records);
        }
        if (c.newAccount) {
            EXPECT_FALSE(s.FileExists("PELTO.DAT"));
        }
    }
}

TEST(EntryTermination, TheActionEndsWithTheEntry) {
    Scenario s;
    OpenForEntry(s, Kon({100}));
    TypeBooking(s, "0104\r", "A", "1", "");
    s.Type("V");
    s.WaitIdle();
    // The file now differs from what the entry saved. A termination action still registered would
    // write the old bookings back over it, and the comparison would fail.
    s.WriteFile("KONTO.KON", Kon({5}));    // changed behind the program's back
    RunTerminationActions();
    EXPECT_EQ(s.ReadFile("KONTO.KON"), Kon({5}));
}
