/*
 * Checks the account statistics from the calculation to the screen. The first tests hand bookings
 * straight to ComputeStatistics and dates to StatisticsDate; the later ones start the program on
 * an account, pick entry 5 of menu 3 and compare the rows from column 12 on. Starting values that
 * no booking replaced reach the screen as they are, so the odd rows there follow from the rules
 * tested first. The last test runs four evaluations over a damaged file and compares its bytes
 * afterwards.
 */
#include <gtest/gtest.h>
#include "reports/report_fixture.h"
#include "reports/statistics.h"

// The text at interior column 10 (screen column 12) of a row.
#define EXPECT_SHOWS(s, row, text)                                                               \
    do {                                                                                         \
        std::string expected = (text);                                                           \
        EXPECT_EQ((s).Text(12, row, static_cast<int>(expected.size())), expected) << (s).Dump(); \
    } while (0)

TEST(Statistics, ExtremesKeepTheLastOrTheFirstOfEqualValues) {
    AccountStatistics s = ComputeStatistics(Bookings({{"010195", "erster Hoechststand", 500, 0},
                                                      {"020195", "erste Ausgabe", 0, 200},
                                                      {"030195", "zweite Ausgabe", 0, 200},
                                                      {"040195", "zurueck", 400, 0},
                                                      {"050195", "gleiche Einnahme", 400, 0},
                                                      {"060195", "zweiter Tiefstand", 0, 800}}));
    EXPECT_EQ(s.Count, 6);
    // Balances: 500, 300, 100, 500, 900, 100.
    EXPECT_EQ(s.HighestBalance.Value.Value(), 900);
    EXPECT_EQ(s.HighestBalance.VERWENDUNGSZWECK, "gleiche Einnahme");
    // The third and the sixth booking both reach 100. Only a smaller balance replaces the lowest
    // one, so the third keeps its place.
    EXPECT_EQ(s.LowestBalance.Value.Value(), 100);
    EXPECT_EQ(s.LowestBalance.VERWENDUNGSZWECK, "zweite Ausgabe");      // the first 100
    EXPECT_EQ(s.HighestIncome.Value.Value(), 500);
    EXPECT_EQ(s.HighestExpense.Value.Value(), 800);
    EXPECT_EQ(s.LastBalance.Value(), 100);
    EXPECT_EQ(s.LastDate, "060195");

    // The balances are 100, 50, 100 and 100. An equal balance does replace the highest one, so it
    // passes on to d, although d books nothing.
    AccountStatistics ties = ComputeStatistics(Bookings({{"010195", "a", 100, 0},
                                                         {"020195", "b", 0, 50},
                                                         {"030195", "c", 50, 0},
                                                         {"040195", "d", 0, 0}}));
    EXPECT_EQ(ties.HighestBalance.VERWENDUNGSZWECK, "d");               // 100 three times: the last
    EXPECT_EQ(ties.HighestExpense.VERWENDUNGSZWECK, "b");               // 50 twice: the first
}

TEST(Statistics, StartingValuesShowWhereNoBookingReachesThem) {
    AccountStatistics negative = ComputeStatistics(Bookings({{"010195", "Dispo", 0, 100}, {"020195", "mehr", 0, 50}}));
    // Balances of -100 and -150 do not reach the starting value 0, so it stays, without date or
    // purpose.
    EXPECT_EQ(negative.HighestBalance.Value.Value(), 0);
    EXPECT_EQ(negative.HighestBalance.DATUM, "");
    EXPECT_EQ(negative.HighestBalance.VERWENDUNGSZWECK, "");
    // Without any income the last booking holds the highest income of 0.
    EXPECT_EQ(negative.HighestIncome.Value.Value(), 0);
    EXPECT_EQ(negative.HighestIncome.VERWENDUNGSZWECK, "mehr");

    AccountStatistics empty = ComputeStatistics({});
    // Without bookings the starting values themselves come back: 1e8, to be replaced by a lower
    // balance, and -1e8, to be replaced by a higher expense.
    EXPECT_EQ(empty.LowestBalance.Value.Value(), 1e8);
    EXPECT_EQ(empty.HighestExpense.Value.Value(), -1e8);
}

TEST(Statistics, DatesGetTheirCentury) {
    struct Case { const char* datum; int year; const char* shown; };
    // The current year decides the century: seen from 2027 the year 46, 19 years ahead, is 2046,
    // but seen from 2026 the year 47, 21 years ahead, is 1947. Input of another form is cut into
    // pairs as it stands, with 19 before whatever is left for the year.
    const Case cases[] = {
        {"010100", 1995, "01.01.2000"},
        {"241290", 1995, "24.12.1990"},
        {"010126", 2026, "01.01.2026"},
        {"010100", 2026, "01.01.2000"},
        {"150695", 2026, "15.06.1995"},
        {"150127", 2026, "15.01.2027"},
        {"311246", 2027, "31.12.2046"},
        {"010147", 2026, "01.01.1947"},
        {"", 2026, "..19"},                // an extreme that no booking set
        {"0101", 2026, "01.01.19"},
        {"ab12xy", 2026, "ab.12.19xy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.datum);
        EXPECT_EQ(StatisticsDate(c.datum, c.year), c.shown);
    }
}

TEST(Statistics, ScreenRowsInTheirColours) {
    Scenario s;
    // The year has to be set because it decides that 26 is shown as 2026.
    s.SetDate(2026, 12, 23);
    StartOn(s, Bookings({{"010126", "Gehalt", 2500, 0}, {"020126", "Miete", 0, 850}, {"311226", "Silvester", 0, 3000}}));
    s.Pick(3, 5);
    s.WaitIdle();
    EXPECT_TRUE(s.AnyRowContains(Cp(" » INFO und STATISTIK « ")));
    EXPECT_EQ(s.Char(2, 7), 0xC9);
    // Interior column c is screen column c + 2, row r screen row r + 7.
    EXPECT_SHOWS(s, 9, "Name der Datei      :         KONTO.kon");
    // A record takes 53 bytes, so three make 159. An account holds 600 bookings, which leaves 597
    // free.
    EXPECT_SHOWS(s, 10, Cp("Größe der Datei     :         159    Bytes"));
    EXPECT_SHOWS(s, 11, Cp("Anzahl der Einträge :         3      Buchungen"));
    EXPECT_SHOWS(s, 12, Cp("Noch freie Einträge :         597    Buchungen"));
    // The balances are 2500, 1650 and -1350, so the last booking also supplies the lowest balance.
    EXPECT_SHOWS(s, 14, "Letzter Kontostand  :     -1350.00   DM   am  31.12.2026");
    EXPECT_SHOWS(s, 15, Cp("Höchster Kontostand :     2500.00    DM   am  01.01.2026"));
    EXPECT_SHOWS(s, 16, "Grund               :     Gehalt");
    EXPECT_SHOWS(s, 17, "Tiefster Kontostand :     -1350.00   DM   am  31.12.2026");
    EXPECT_SHOWS(s, 19, Cp("Höchste Einnahme    :     2500.00    DM   am  01.01.2026"));
    EXPECT_SHOWS(s, 21, Cp("Höchste Ausgabe     :     3000.00    DM   am  31.12.2026"));
    EXPECT_SHOWS(s, 22, "Grund               :     Silvester");
    EXPECT_EQ(s.Attr(12, 14), 0x5F);       // label
    // Amounts of this length begin in column 38, the currency in 49, "am" in 54 and the date in
    // 58; the counts above begin in 42.
    EXPECT_EQ(s.Attr(38, 14), 0x5E);       // amount in yellow
    EXPECT_EQ(s.Attr(49, 14), 0x5E);       // and its DM
    EXPECT_EQ(s.Attr(54, 14), 0x5F);       // "am" and the date in white
    EXPECT_EQ(s.Attr(58, 14), 0x5F);
    EXPECT_EQ(s.Attr(42, 11), 0x5F);
    s.Press(K::Enter);
    s.WaitIdle();
    EXPECT_FALSE(s.AnyRowContains("STATISTIK"));
}

// The currency is the open account's, read from its slot file when the screen opens.
TEST(Statistics, AmountsInTheAccountsCurrency) {
    Scenario s;
    std::vector<uint8_t> dat = DatFile({});
    PutTaggedField(dat.data(), CurrencyField, {3, 'E', 'U', 'R'});
    s.WriteFile("KONTO.DAT", dat);
    StartOn(s, Bookings({{"010195", "Gehalt", 2500, 0}}));
    s.Pick(3, 5);
    s.WaitIdle();
    // EUR takes columns 49 to 51, one more than DM; the gap behind it shrinks, so that "am" stays
    // in 54.
    EXPECT_SHOWS(s, 14, "Letzter Kontostand  :     2500.00    EUR  am  01.01.1995");
}

TEST(Statistics, AFullAccount) {
    Scenario s;
    StartOn(s, NumberedBookings(600));
    s.Pick(3, 5);
    s.WaitIdle();
    EXPECT_SHOWS(s, 11, Cp("Anzahl der Einträge :         600    Buchungen"));
    EXPECT_SHOWS(s, 12, Cp("Noch freie Einträge :         0      Buchungen"));
    // 600 records of 53 bytes.
    EXPECT_SHOWS(s, 10, Cp("Größe der Datei     :         31800  Bytes"));
}

TEST(Statistics, AnAllNegativeAccount) {
    Scenario s;
    StartOn(s, Bookings({{"010195", "Dispo", 0, 100}, {"020195", "mehr", 0, 50}}));
    s.Pick(3, 5);
    s.WaitIdle();
    // The starting value 0 is shown because no balance reached it; its empty date becomes "..19",
    // and its empty purpose must leave the row blank.
    EXPECT_SHOWS(s, 15, Cp("Höchster Kontostand :       0.00     DM   am  ..19"));
    EXPECT_SHOWS(s, 16, "Grund               :                   ");
}

// The starting values of an empty account and a deep overdraft take more than the amount's
// columns: "DM", "am" and the date move behind them instead of writing over their digits.
TEST(Statistics, AnAmountLongerThanItsColumnsMovesTheRestOfItsRow) {
    Scenario s;
    s.SetDate(2026, 12, 23);
    StartOn(s, {});
    s.Pick(3, 5);
    s.WaitIdle();
    EXPECT_SHOWS(s, 14, "Letzter Kontostand  :       0.00     DM   am  ..19 ");
    // 100000000.00 takes columns 38 to 49, where the currency normally begins. DM therefore moves
    // to 51 and "am" to 56, two columns on; the minus sign in row 21 makes it three.
    EXPECT_SHOWS(s, 17, "Tiefster Kontostand :     100000000.00 DM   am  ..19 ");
    EXPECT_SHOWS(s, 21, Cp("Höchste Ausgabe     :     -100000000.00 DM   am  ..19 "));
    EXPECT_EQ(s.Attr(51, 17), 0x5E);       // the moved DM still yellow
    EXPECT_EQ(s.Attr(56, 17), 0x5F);

    Scenario deep;
    deep.SetDate(2026, 12, 23);
    StartOn(deep, Bookings({{"011226", "Buergschaft", 0, 12345678.9}}));
    deep.Pick(3, 5);
    deep.WaitIdle();
    EXPECT_SHOWS(deep, 14, "Letzter Kontostand  :     -12345678.90 DM   am  01.12.2026 ");
}

TEST(Evaluations, ADamagedAccountIsShownAsItLiesAndStaysUnchanged) {
    // The first two bytes give the record the number 2, low byte first. The amounts are six bytes
    // long with the sign in the top bit of the last one, so 0x7F makes the income positive while
    // the other amounts stay negative.
    std::vector<uint8_t> bad(BookingRecordSize, 0xFF);   // length bytes 255, amounts of exponent 255
    bad[0] = 2;
    bad[1] = 0;
    bad[35 + 5] = 0x7F;                    // a positive income near 10^38
    bad.insert(bad.end(), 20, 0xAB);       // and a piece of a record
    std::vector<uint8_t> file = KonFile(Bookings({{"010195", "gut", 100, 0}}), bad);
    struct Case { const char* name; int item; std::vector<K> keys; const char* shows; };
    // The keys lead each evaluation to a point where it has opened its own screen. The statistics
    // count 2, the good booking and the whole damaged record, but not the 20 bytes behind them.
    const Case cases[] = {
        {"chart", 2, {K::Right, K::Enter, K::Enter}, "Grafische"},
        {"search", 3, {K::End, K::Enter, K::Enter}, "VERWENDUNGSZWECK"},
        {"export", 4, {K::Right, K::Enter, K::End, K::Enter}, "Abk\x81rzungen"},
        {"statistics", 5, {}, "Anzahl der Eintr\x84ge :         2 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        s.WriteFile("KONTO.KON", file);
        s.Start({"KONTO"});
        s.WaitIdle();
        s.Pick(3, c.item);
        for (K key : c.keys) s.Press(key);
        s.WaitIdle();
        EXPECT_FALSE(s.Ended()) << s.LastFatal();
        EXPECT_TRUE(s.AnyRowContains(c.shows)) << s.Dump();
        // An evaluation must not write the account back, not even to drop the incomplete record at
        // its end.
        EXPECT_EQ(s.ReadFile("KONTO.KON"), file);
    }
}
