/*
 * Checks the search at two levels: the wildcard matcher called directly, and the whole dialogue
 * played on the scripted screen. A screen test starts the program on its bookings, picks entry 3
 * of menu 3, chooses number, date or purpose and answers the reader that opens. From then on Enter
 * asks for the next hit, so the list is stepped through one booking at a time. WaitIdle comes
 * before a reading, so that the program has worked off the keys first.
 */
#include <gtest/gtest.h>
#include "reports/report_fixture.h"
#include "reports/search.h"

TEST(MatchWildcard, FollowsTheFiveSteps) {
    struct Case { const char* text; const char* pattern; bool match; };
    // In the Stra row the literal is split because a following e would be read as one more digit
    // of the hex escape. The last text ends in b where the pattern wants c: a matcher that retries
    // each * at each position would need an enormous number of attempts to find that out.
    const Case cases[] = {
        {"Miete", "Miete", true},
        {"MIETE", "miete", true},
        {"Miete Mai", "Miete", false},              // anchored at the end
        {"Die Miete", "Miete", false},              // ... and at the start
        {"Die Miete Mai", "*Miete*", true},
        {"Meete", "M?ete", true},
        {"ab", "ab?", true},                        // ? also matches the ended text
        {"abc", "ab?", true},
        {"abcd", "ab?", false},
        {"x", "?", true},
        {"", "?", true},
        {"a", "a*b", false},
        {"ab", "*b", true},
        {"b", "*b", true},
        {"abc", "**", true},                        // runs of *
        {"abc", "a**c", true},
        {"a", "a**", false},                        // the first * tries no position behind the text
        {"", "*", true},
        {"irgendwas", "", true},                    // an empty pattern matches everything
        {"", "", true},
        {"\x84pfel", "\x8E*", false},               // ä and Ä are not folded
        {"\x84pfel", "\x84PFEL", true},             // a-z are
        {"Stra\xE1" "e", "*\xE1*", true},
        {"aaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*a*a*a*ac", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " ~ " + c.pattern);
        EXPECT_EQ(MatchWildcard(c.text, c.pattern), c.match);
    }
}

namespace {
// The hit rows of the list window: screen rows 9..21 (list lines 3..15).
std::string HitRow(const Scenario& s, int line) { return s.Row(line + 6); }

// The running balances are 2500.00, 1650.00, 1604.50, 1544.50, 1594.50 and 744.50. Three purposes
// begin with Miete if case is folded, and their expenses are 850 + 60 + 850 = 1760.
std::vector<BookingRecord> MixedAccount() {
    return Bookings({{"010395", "Gehalt", 2500, 0},
                     {"020395", "Miete", 0, 850},
                     {"020395", "Strom", 0, 45.5},
                     {"020395", "Miete Garage", 0, 60},
                     {"050395", "Geschenk", 50, 0},
                     {"060395", "MIETE April", 0, 850}});
}
}  // namespace

TEST(Evaluations, EachIsRefusedWithoutAnAccount) {
    // Entries 2 to 5 are the chart, the search, the export and the statistics. Start gets no
    // account name here, so each has to answer with the message and one tone of 300.
    for (int item = 2; item <= 5; ++item) {
        SCOPED_TRACE(item);
        Scenario s;
        s.Start();
        s.WaitIdle();
        s.Pick(3, item);
        s.WaitIdle();
        EXPECT_TRUE(s.AnyRowContains("Erst ein Konto w\x84hlen oder Neu anlegen,")) << s.Dump();
        EXPECT_EQ(s.Tones(), std::vector<int>{300});
    }
}

TEST(Search, ByNumberShowsThatBookingWithItsSums) {
    Scenario s;
    StartOn(s, MixedAccount());
    s.Pick(3, 3);
    s.WaitIdle();
    // find counts from 0, screen columns from 1; a missing title turns into column 0 and fails the
    // next check. The title's 15 characters leave 32 cells before it and 33 behind it in a row of
    // 80.
    int title = static_cast<int>(s.Row(13).find(Cp(" » KONTO.kon « "))) + 1;
    EXPECT_EQ(title, 33);                  // centred on the screen, over the window's frame
    EXPECT_EQ(s.Attr(title, 13), 0x4E);
    EXPECT_EQ(s.Text(21, 15, 39), "  Nummer    Datum    Verwendungszweck  ");
    // Number is the first of the three choices, so Enter alone takes it; Right leads to the date
    // and End to the purpose.
    s.Press(K::Enter);
    s.WaitIdle();
    EXPECT_EQ(s.Text(20, 19, 43), Cp("┌─────────── » 6 Datensätze « ────────────┐"));
    EXPECT_EQ(s.Text(28, 21, 20), "DatensatzNummer ==> ");
    s.Type("7");
    s.Press(K::Enter);                     // out of range: the toolkit's message
    s.WaitIdle();
    EXPECT_TRUE(s.AnyRowContains(Cp("Fehler: Wert muß zwischen 1 und 6 sein"))) << s.Dump();
    // Enter dismisses the message, and Home goes back to the start of the entry, so that the 2
    // replaces the rejected 7.
    s.Press(K::Enter);
    s.Press(K::Home);
    s.Type("2");
    s.Press(K::Enter);
    s.WaitIdle();
    EXPECT_EQ(s.Text(2, 7, 75), " NR    DATUM        VERWENDUNGSZWECK       EINNAHMEN  AUSGABEN  KONTOSTAND ");
    // NR at 3, DATUM at 8, purpose at 18, the amounts from 45, 56 and 66.
    EXPECT_EQ(s.Text(2, 9, 75), " 2    02.03.95  Miete                       0.00      850.00    1650.00    ");
    EXPECT_EQ(s.Text(45, 9, 5), " 0.00");
    EXPECT_EQ(s.Text(56, 9, 6), "850.00");
    EXPECT_EQ(s.Text(66, 9, 7), "1650.00");
    EXPECT_EQ(s.Attr(3, 9), 0x5F);
    // The sums count the hits shown, not the account: the 2500.00 of booking 1 is not in them.
    EXPECT_EQ(s.Text(3, 23, 35), "Summe der Einnahmen :  0.00 DM     ");
    EXPECT_EQ(s.Text(43, 23, 32), "Summe der Ausgaben : 850.00 DM  ");
    EXPECT_EQ(s.Attr(3, 23), 0x5A);
    EXPECT_EQ(s.Row(25), Cp("           ") + Cp("         Beliebige [ Taste ] betätigen  ESC=Ende         ") + "            ");
    EXPECT_EQ(s.Attr(12, 25), 0x70);
    s.Press(K::Enter);
    s.WaitIdle();
    EXPECT_EQ(s.Text(24, 4, 30), "Kein weiterer Eintrag gefunden");
    EXPECT_EQ(s.Attr(24, 4), 0x75);
    EXPECT_EQ(s.Char(22, 3), 0xC9);
    EXPECT_EQ(s.Tones(), std::vector<int>{400});
    s.Press(K::Enter);
    s.WaitIdle();
    EXPECT_TRUE(s.AnyRowContains("Kontowahl")) << s.Dump();
    EXPECT_FALSE(s.AnyRowContains("VERWENDUNGSZWECK"));
}

TEST(Search, ByPatternListsEveryHitUntilEsc) {
    Scenario s;
    StartOn(s, MixedAccount());
    s.Pick(3, 3);
    s.Press(K::End);
    s.Press(K::Enter);
    s.WaitIdle();
    EXPECT_TRUE(s.AnyRowContains(Cp(" » 6 Datensätze «     Wildcards * und ? erlaubt"))) << s.Dump();
    EXPECT_EQ(s.Text(14, 21, 24), "Verwendungszweck ==>    ");
    s.Type("miete*");
    s.Press(K::Enter);
    s.WaitIdle();
    EXPECT_NE(HitRow(s, 3).find("Miete "), std::string::npos);
    s.Press(K::Enter);
    s.WaitIdle();
    EXPECT_NE(HitRow(s, 4).find("Miete Garage"), std::string::npos);
    s.Press(K::Enter);
    s.WaitIdle();
    EXPECT_NE(HitRow(s, 5).find("MIETE April"), std::string::npos);
    EXPECT_EQ(s.Text(43, 23, 33), "Summe der Ausgaben : 1760.00 DM  ");
    // Esc ends the search before a fourth hit is looked for, so the closing box's tone must be
    // missing too.
    s.Press(K::Esc);                       // at the third hit: no closing box
    s.WaitIdle();
    EXPECT_TRUE(s.AnyRowContains("Kontowahl")) << s.Dump();
    EXPECT_TRUE(s.Tones().empty());
}

TEST(Search, AnAmountLongerThanItsColumnMovesTheNextOne) {
    Scenario s;
    StartOn(s, Bookings({{"011226", "Erbschaft", 200000000, 0}}));
    s.Pick(3, 3);
    s.Press(K::End);
    s.Press(K::Enter);
    s.Press(K::Enter);                     // the empty pattern: every booking
    s.WaitIdle();
    // The income fills columns 45 to 56 and so covers the start of the expense column at 56. The
    // expense moves behind it, its digits now from 59, while the balance still begins at 66.
    EXPECT_EQ(s.Text(45, 9, 33), "200000000.00  0.00   200000000.00") << s.Dump();
    EXPECT_EQ(s.Text(3, 23, 37), "Summe der Einnahmen : 200000000.00 DM");
}

// The expense sum ends inside the window, "EUR" included: a long one starts earlier.
TEST(Search, ALongExpenseSumEndsInsideTheWindow) {
    // With DM the sum has 35 characters and runs from column 43 to 77. EUR is one letter longer,
    // so the sum begins at 42 and still ends at 77.
    struct Case { bool euro; int col; const char* sums; };
    const Case cases[] = {{false, 43, "Summe der Ausgaben : 12000000.00 DM"},
                          {true, 42, "Summe der Ausgaben : 12000000.00 EUR"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sums);
        Scenario s;
        if (c.euro) {
            std::vector<uint8_t> dat = DatFile({});
            PutTaggedField(dat.data(), CurrencyField, {3, 'E', 'U', 'R'});
            s.WriteFile("KONTO.DAT", dat);
        }
        StartOn(s, Bookings({{"011226", "Anzahlung", 0, 12000000}}));
        s.Pick(3, 3);
        s.Press(K::End);
        s.Press(K::Enter);
        s.Press(K::Enter);
        s.WaitIdle();
        // Both cases read 36 characters; with DM this includes column 78, which must be blank.
        EXPECT_EQ(s.Text(c.col, 23, 36), std::string(c.sums) + (c.euro ? "" : " ")) << s.Dump();
    }
}

TEST(Search, ByDateScrollsFromTheFourteenthHit) {
    std::vector<Booked> rows;
    std::vector<std::string> names;
    // Booked holds bare pointers, so the names have to outlive the call of Bookings. The vector is
    // filled completely before c_str is taken, because a later push_back could move the strings
    // and leave the pointers dangling.
    for (int i = 1; i <= 22; ++i) names.push_back("Tag " + std::to_string(i));
    rows.push_back({"010395", "davor", 1, 0});
    for (int i = 0; i < 20; ++i) rows.push_back({"150395", names[static_cast<size_t>(i)].c_str(), 0, 1});
    rows.push_back({"160395", "danach", 1, 0});
    Scenario s;
    StartOn(s, Bookings(rows));
    s.Pick(3, 3);
    s.Press(K::Right);
    s.Press(K::Enter);
    s.WaitIdle();
    EXPECT_EQ(s.Text(23, 21, 18), "Datensatzdatum ==>");
    s.Type("1503");
    s.Press(K::Enter);                     // the year comes preset from today: 95
    s.WaitIdle();
    for (int hit = 1; hit <= 13; ++hit) {
        EXPECT_NE(HitRow(s, 2 + hit).find("Tag " + std::to_string(hit) + " "), std::string::npos) << s.Dump();
        s.Press(K::Enter);
        s.WaitIdle();
    }
    // The fourteenth hit takes line 15; the first has scrolled away.
    EXPECT_NE(HitRow(s, 3).find("Tag 2 "), std::string::npos) << s.Dump();
    EXPECT_NE(HitRow(s, 15).find("Tag 14"), std::string::npos);
    // Six more hits scroll six lines further, so the 13 lines end up holding hits 8 to 20.
    for (int hit = 15; hit <= 20; ++hit) {
        s.Press(K::Enter);
        s.WaitIdle();
    }
    EXPECT_NE(HitRow(s, 3).find("Tag 8 "), std::string::npos) << s.Dump();
    EXPECT_NE(HitRow(s, 15).find("Tag 20"), std::string::npos);
    // 20 expenses of 1.00: hits that have scrolled away still count.
    EXPECT_EQ(s.Text(43, 23, 31), "Summe der Ausgaben : 20.00 DM  ");
    s.Press(K::Enter);
    s.WaitIdle();
    EXPECT_TRUE(s.AnyRowContains("Kein weiterer Eintrag gefunden")) << s.Dump();
}

TEST(Search, WithoutHitsSaysSorry) {
    Scenario s;
    StartOn(s, MixedAccount());
    s.Pick(3, 3);
    s.Press(K::End);
    s.Press(K::Enter);
    s.Type("Urlaub*");
    s.Press(K::Enter);
    s.WaitIdle();
    // A search without a single hit has its own text and place, but the same tone as the box that
    // closes a list.
    EXPECT_EQ(s.Text(20, 16, 39), "Sorry, ich habe keinen Eintrag gefunden");
    EXPECT_EQ(s.Attr(20, 16), 0x75);
    EXPECT_EQ(s.Char(18, 15), 0xC9);       // double frame at (18, 15)
    EXPECT_EQ(s.Tones(), std::vector<int>{400});
    s.Press(K::Enter);
    s.WaitIdle();
    EXPECT_TRUE(s.AnyRowContains("Kontowahl")) << s.Dump();
}

TEST(Search, EscAtEveryStepEndsWithoutAList) {
    struct Case { const char* name; std::vector<K> keys; };
    const Case cases[] = {
        {"choice", {K::Esc}},
        {"choice, right button", {K::MouseRight}},
        {"number reader", {K::Enter, K::Esc}},
        {"date field", {K::Right, K::Enter, K::Esc}},
        {"pattern reader", {K::End, K::Enter, K::MouseRight}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        StartOn(s, MixedAccount());
        s.Pick(3, 3);
        for (K key : c.keys) s.Press(key);
        s.WaitIdle();
        EXPECT_TRUE(s.AnyRowContains("Kontowahl")) << s.Dump();
        // The number and pattern readers show the record count in their frame, so this text would
        // betray one left open; the column heading would betray a list.
        EXPECT_FALSE(s.AnyRowContains("Datens\x84tze"));
        EXPECT_FALSE(s.AnyRowContains("VERWENDUNGSZWECK"));
    }
}
