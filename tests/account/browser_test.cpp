/*
 * Drives the booking browser through simulated keys, mouse moves and typed text, and checks what
 * it shows and what it writes. A test stores an account built by Account, opens the browser, sends
 * input, waits until the program is idle and then reads screen cells or the saved file. Expected
 * screens follow from the layout: the list fills rows 9 to 20, a red bar marks the current
 * booking, and a form sits on row 22. Saved files are judged by ExpectChained, which recomputes
 * numbers and balances. Waiting before reading matters, because input is handled apart from the
 * test's own flow.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include <optional>
#include "account/booking_record.h"
#include "account/standing_orders.h"
#include "support/fixtures.h"
#include "support/scenario.h"

namespace {
constexpr size_t Rec = BookingRecordSize;

// Bookings 1..n with income 100*i and expense 30*i, balances chained as the program chains.
std::vector<BookingRecord> Account(int n, const std::string& purpose = "Buchung ") {
    // Booking i adds 70 * i, so the balance after booking n is 35 * n * (n + 1): 210 after the
    // second and 3850 after the tenth. The tests below take their expected balances from this.
    return ChainedBookings(n, [&](int i, BookingRecord& b) {
        b.DATUM = "010395";
        b.VERWENDUNGSZWECK = purpose + std::to_string(i);
        b.EINNAHMEN = Real48::FromDouble(100.0 * i);
        b.AUSGABEN = Real48::FromDouble(30.0 * i);
    });
}

// NR(i) = i and KONTOSTAND(i) = KONTOSTAND(i-1) + EINNAHMEN(i) - AUSGABEN(i), bit for bit.
void ExpectChained(const std::vector<BookingRecord>& bookings) {
    // Real48 rounds, so the order of the operations counts: income minus expense first, then the
    // previous balance added. Another order could differ in the last bit and fail the byte
    // comparison.
    Real48 p;
    for (size_t i = 0; i < bookings.size(); ++i) {
        SCOPED_TRACE("booking " + std::to_string(i + 1));
        const BookingRecord& b = bookings[i];
        EXPECT_EQ(b.NR, static_cast<int>(i + 1));
        EXPECT_EQ(b.KONTOSTAND.Bytes(), ((b.EINNAHMEN - b.AUSGABEN) + p).Bytes());
        p = b.KONTOSTAND;
    }
}

void OpenBrowser(Scenario& s, const std::vector<BookingRecord>& bookings) {
    s.WriteFile("KONTO.KON", KonFile(bookings));
    s.Start({"KONTO"});
    s.WaitIdle();
    s.Pick(2, 3);
    s.WaitIdle();
}

// atoi gives 0 for a blank row, so an empty list line never looks like a booking number.
int NrAt(const Scenario& s, int row) { return std::atoi(s.Text(3, row, 4).c_str()); }

// The list row under the red bar, 0 when there is none or more than one.
int BarRow(const Scenario& s) {
    int found = 0, bars = 0;
    for (int row = 9; row <= 20; ++row) {
        // Both ends of the row must be red, so a field that merely has the same colour in one
        // place does not count as the bar.
        if (s.Attr(2, row) == 0x4F && s.Attr(79, row) == 0x4F) {
            found = row;
            ++bars;
        }
    }
    return bars == 1 ? found : 0;
}

// One movement and the state expected after it: the booking under the bar, the bar's screen row
// and the booking on the first list line.
struct Step {
    const char* name;
    K key;
    int times;
    int barNr, barRow, topNr;
};

// The steps build on each other: each starts where the one before left the bar, so changing one
// shifts what the later ones must expect.
void Walk(Scenario& s, const std::vector<Step>& steps, int count) {
    for (const Step& st : steps) {
        SCOPED_TRACE(st.name);
        s.Press(st.key, st.times);
        s.WaitIdle();
        int row = BarRow(s);
        EXPECT_EQ(row, st.barRow) << s.Dump();
        EXPECT_EQ(NrAt(s, row), st.barNr);
        EXPECT_EQ(NrAt(s, 9), st.topNr);
        // The last visible booking is eleven below the top one, or the last of the account. With
        // 30 bookings and 19 on top it is 30, on row 9 + 30 - 19 = 20; with 5 bookings it is 5, on
        // row 13.
        int bottom = std::min(count, st.topNr + 11);
        EXPECT_EQ(NrAt(s, 9 + bottom - st.topNr), bottom);
    }
}

// Form field 6 (the balance) on screen row 22.
std::string FormBalance(const Scenario& s) { return s.Text(69, 22, 9); }
}  // namespace

TEST(BrowseBookings, FiveBookingsMoveWithinTheList) {
    Scenario s;
    OpenBrowser(s, Account(5));
    EXPECT_NE(s.Row(6).find("\xAF KONTO"), std::string::npos);
    EXPECT_EQ(BarRow(s), 13);
    EXPECT_EQ(s.Attr(3, 13), 0x4F);
    EXPECT_EQ(s.Text(3, 22, 3), "  5");    // the form shows the last booking
    Walk(s,
         {
             {"Up four times reaches booking 1", K::Up, 4, 1, 9, 1},
             {"a fifth Up does nothing", K::Up, 1, 1, 9, 1},
             {"Home does nothing", K::Home, 1, 1, 9, 1},
             {"End does nothing", K::End, 1, 1, 9, 1},
             {"the mouse moved down", K::MouseDown, 1, 2, 10, 1},
             {"PgDn stops at the last booking", K::PgDn, 1, 5, 13, 1},
             {"Down on the last booking does nothing", K::Down, 1, 5, 13, 1},
             {"the mouse moved up", K::MouseUp, 1, 4, 12, 1},
         },
         5);
    EXPECT_EQ(s.Text(3, 22, 3), "  5");    // not updated while the bar moves
    // The bar is on booking 4 while the form still shows 5, so this proves that the correction
    // follows the bar and not the form.
    s.Press(K::MouseLeft);                 // corrects booking 4, like Return
    s.WaitIdle();
    EXPECT_EQ(s.Text(3, 22, 3), "  4");
    EXPECT_TRUE(s.AnyRowContains("Datum in der Form TT.MM.JJ eingeben"));
    s.Press(K::MouseRight);                // abandons the form
    s.WaitIdle();
    EXPECT_EQ(s.Text(3, 22, 3), "  5");
    EXPECT_EQ(BarRow(s), 12);
    s.Press(K::MouseRight);
    s.WaitIdle();
    EXPECT_FALSE(s.AnyRowContains("KONTOSTAND"));
}

TEST(BrowseBookings, ThirtyBookingsScrollAndJump) {
    Scenario s;
    OpenBrowser(s, Account(30));
    EXPECT_EQ(BarRow(s), 20);
    EXPECT_EQ(NrAt(s, 9), 19);
    // Twelve lines show bookings 19 to 30 at first. Home and End go by the bar's booking, not by
    // what is visible: at booking 7 Home is ignored although 1 to 6 are hidden, and at 24 End is
    // ignored because 24 is already one of the last twelve.
    Walk(s,
         {
             {"End among the last twelve is ignored", K::End, 1, 30, 20, 19},
             {"Up eleven times reaches line 1", K::Up, 11, 19, 9, 19},
             {"the twelfth Up scrolls", K::Up, 1, 18, 9, 18},
             {"PgUp moves eleven bookings", K::PgUp, 1, 7, 9, 7},
             {"Home among the first twelve is ignored", K::Home, 1, 7, 9, 7},
             {"End shows the last twelve", K::End, 1, 30, 20, 19},
             {"Home shows the first twelve", K::Home, 1, 1, 9, 1},
             {"Down eleven times reaches line 12", K::Down, 11, 12, 20, 1},
             {"the twelfth Down scrolls", K::Down, 1, 13, 20, 2},
             {"PgDn moves eleven bookings", K::PgDn, 1, 24, 20, 13},
             {"End with six bookings below is ignored", K::End, 1, 24, 20, 13},
             {"the mouse moved up", K::MouseUp, 1, 23, 19, 13},
         },
         30);
}

TEST(BrowseBookings, CorrectionRechainsTheFollowingBookingsAndSavesAll) {
    Scenario s;
    const std::vector<BookingRecord> before = Account(10);
    OpenBrowser(s, before);
    // Seven steps up from booking 10 lead to booking 3, on row 11.
    s.Press(K::Up, 7);
    s.Press(K::Enter);
    s.WaitIdle();
    EXPECT_EQ(FormBalance(s), "   210,00");   // the balance before booking 3
    s.Type("\r\r350\r\r");                  // date and purpose kept, income 300 -> 350
    s.WaitIdle();
    EXPECT_TRUE(s.AnyRowContains(" WEITER "));
    s.Type("\r");
    s.WaitIdle();

    std::vector<BookingRecord> after = KonRecords(s.ReadFile("KONTO.KON"));
    ASSERT_EQ(after.size(), 10u);
    ExpectChained(after);
    EXPECT_EQ(after[2].EINNAHMEN.Value(), 350);
    // Bookings 1 and 2 keep their balances and the others rise by 50. The tolerance is enough
    // here, since ExpectChained has already compared the bits.
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_NEAR(after[i].KONTOSTAND.Value(), before[i].KONTOSTAND.Value() + (i >= 2 ? 50 : 0), 1e-6);
    }
    EXPECT_EQ(BarRow(s), 11);              // booking 3 is marked again
    EXPECT_EQ(FormBalance(s), "  3850,00");  // the form opened at the start, as it was
    // Booking 3 now ends at 210 + 350 - 90 = 470, and booking 10 on row 18 at 3850 + 50 = 3900.
    // The form still shows the old 3850, as it is not refreshed by the save.
    EXPECT_EQ(s.Text(69, 11, 6), "470.00");
    EXPECT_EQ(s.Text(69, 18, 7), "3900.00");
}

TEST(BrowseBookings, DeletionRenumbersRechainsAndShortensTheFile) {
    Scenario s;
    const std::vector<BookingRecord> before = Account(10);
    OpenBrowser(s, before);
    // Six steps up from booking 10 lead to booking 4, on row 12.
    s.Press(K::Up, 6);
    s.Press(K::Del);
    s.WaitIdle();
    EXPECT_TRUE(s.AnyRowContains(Cp(" » Datensatz löschen « ")));
    EXPECT_EQ(s.Text(20, 14, 31), Cp("  Wirklich löschen (J/N) ==>   "));
    EXPECT_EQ(s.Char(51, 14), 'N');
    s.Type("J");
    s.WaitIdle();
    EXPECT_EQ(s.Pauses(), std::vector<int>{1000});

    std::vector<BookingRecord> after = KonRecords(s.ReadFile("KONTO.KON"));
    EXPECT_EQ(s.ReadFile("KONTO.KON").size(), 9 * Rec);
    ASSERT_EQ(after.size(), 9u);
    ExpectChained(after);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i + 1);
        // The first three purposes stay in place; from there on each record holds the one that
        // used to follow it.
        EXPECT_EQ(after[i].VERWENDUNGSZWECK, before[i < 3 ? i : i + 1].VERWENDUNGSZWECK);
    }
    // The bar stays on the fourth line, now holding the old fifth booking; nine lines remain.
    EXPECT_EQ(BarRow(s), 12);
    EXPECT_EQ(s.Text(19, 12, 9), "Buchung 5");
    EXPECT_EQ(NrAt(s, 17), 9);
    EXPECT_EQ(s.Text(2, 18, 78), std::string(78, ' '));

    s.Press(K::Down, 5);                   // the last booking: the bar goes to the new last one
    s.Press(K::Del);
    s.Type("j");
    s.WaitIdle();
    after = KonRecords(s.ReadFile("KONTO.KON"));
    ASSERT_EQ(after.size(), 8u);
    ExpectChained(after);
    EXPECT_EQ(BarRow(s), 16);
    EXPECT_EQ(NrAt(s, 16), 8);
    EXPECT_EQ(s.Text(3, 22, 3), "  8");    // the form shows the new last booking
}

TEST(BrowseBookings, DeletionAnsweredOtherwiseChangesNothing) {
    Scenario s;
    const std::vector<uint8_t> file = KonFile(Account(10));
    OpenBrowser(s, Account(10));
    struct Case { const char* name; std::optional<K> key; const char* text; };
    // Esc is a key and not a character, so it goes through Press and its text is empty; the other
    // answers are typed. The cases share one browser, so each one relies on the question before it
    // being closed again.
    const Case cases[] = {{"N", {}, "N"}, {"Return on the preset", {}, "\r"}, {"Esc", K::Esc, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.Press(K::Del);
        if (c.key) s.Press(*c.key);
        s.Type(c.text);
        s.WaitIdle();
        EXPECT_FALSE(s.AnyRowContains("Wirklich"));
        EXPECT_EQ(s.ReadFile("KONTO.KON"), file);
        EXPECT_EQ(BarRow(s), 18);
    }
    // The pause of 1000 belongs to a deletion that is carried out, so a refused one must not leave
    // a pause behind.
    EXPECT_TRUE(s.Pauses().empty());
}

TEST(BrowseBookings, DelOnTheOnlyBookingDoesNothing) {
    Scenario s;
    OpenBrowser(s, Account(1));
    EXPECT_EQ(BarRow(s), 9);
    s.Press(K::Del);
    s.WaitIdle();
    EXPECT_FALSE(s.AnyRowContains("Wirklich"));
    EXPECT_EQ(s.ReadFile("KONTO.KON").size(), Rec);
}

// Taking over the calculator's value changes the booking in memory without saving it, so leaving
// with Esc must find the file byte for byte as it was.
TEST(BrowseBookings, TakingOverTheCalculatorAndLeavingKeepsTheFile) {
    Scenario s;
    const std::vector<uint8_t> file = KonFile(Account(10));
    OpenBrowser(s, Account(10));
    s.Press(K::F2);
    s.Type("75");
    s.Press(K::Esc);
    s.Press(K::AltE);
    s.Press(K::AltA);
    s.WaitIdle();
    EXPECT_EQ(BarRow(s), 18);
    s.Press(K::Esc);
    s.WaitIdle();
    EXPECT_FALSE(s.AnyRowContains("KONTOSTAND"));
    EXPECT_EQ(s.ReadFile("KONTO.KON"), file);
}

// A value changed without a new balance (taken over, or typed into a form left with Esc)
// reaches the file with the next save, and the whole chain is valid there.
class BrowserUnchainedChange : public ::testing::TestWithParam<const char*> {};

// Booking 5 gets a new income of 75 in place of 500 while its balance stays old. The save is then
// triggered from booking 8, so chaining from 8 onwards would leave 5 to 7 wrong: the recomputation
// has to reach back to the changed booking.
TEST_P(BrowserUnchainedChange, IsRechainedByTheNextSave) {
    Scenario s;
    OpenBrowser(s, Account(10));
    s.Press(K::Up, 5);                     // booking 5
    if (std::string(GetParam()) == "calculator") {
        s.Press(K::F2);
        s.Type("75");
        s.Press(K::Esc);
        s.Press(K::AltE);
    } else {
        // The first Return opens the form, the next two keep date and purpose, and the 75 is
        // finished with the last one.
        s.Type("\r\r\r75\r");              // income 75, then the form left in the expense
        s.Press(K::Esc);
    }
    s.Press(K::Down, 3);                   // booking 8, corrected and saved unchanged
    // One Return opens the form and four keep its fields, which leads to the choice where V leaves
    // the browser.
    s.Type("\r\r\r\r\r");
    s.Type("V");                           // VERLASSEN
    s.WaitIdle();
    EXPECT_FALSE(s.AnyRowContains("KONTOSTAND"));

    std::vector<BookingRecord> after = KonRecords(s.ReadFile("KONTO.KON"));
    ASSERT_EQ(after.size(), 10u);
    EXPECT_EQ(after[4].EINNAHMEN.Value(), 75);
    ExpectChained(after);
}

INSTANTIATE_TEST_SUITE_P(Browser, BrowserUnchainedChange, ::testing::Values("calculator", "abandoned"));

// Account A has a shortcut file and KONTO has none, with the same "-MI" in booking 2 of both. In A
// the save turns it into "Miete" with an expense of 650. After the switch to KONTO nothing of A's
// shortcuts may remain in force: text and expense of 60 stay, and no KONTO.DAT is created.
TEST(BrowseBookings, ExpandsShortcutsOfTheOpenAccountOnly) {
    Scenario s;
    std::vector<BookingRecord> a = Account(3), konto = Account(3);
    a[1].VERWENDUNGSZWECK = "-MI";
    konto[1].VERWENDUNGSZWECK = "-MI";
    s.WriteFile("A.KON", KonFile(a));
    s.WriteFile("KONTO.KON", KonFile(konto));
    const std::vector<uint8_t> dat = DatFile({{}, {}, Order("-MI", "Miete", 0, 650)});
    s.WriteFile("A.DAT", dat);
    s.Start({"A"});
    s.WaitIdle();

    auto correctBookingTwo = [&s] {
        s.Pick(2, 3);
        // The browser opens on booking 3, the last, so one step up reaches booking 2.
        s.Press(K::Up);
        s.Type("\r\r\r\r\r\r");            // every field kept, WEITER
        s.Press(K::Esc);
        s.WaitIdle();
    };
    correctBookingTwo();
    std::vector<BookingRecord> afterA = KonRecords(s.ReadFile("A.KON"));
    EXPECT_EQ(afterA[1].VERWENDUNGSZWECK, "Miete");
    EXPECT_EQ(afterA[1].AUSGABEN.Value(), 650);
    ExpectChained(afterA);
    EXPECT_EQ(s.ReadFile("A.DAT"), dat);

    s.Pick(1, 0);                          // Kontowahl: KONTO.KON
    s.WaitIdle();
    s.Type("K\r");
    s.WaitIdle();
    correctBookingTwo();
    std::vector<BookingRecord> afterKonto = KonRecords(s.ReadFile("KONTO.KON"));
    EXPECT_EQ(afterKonto[1].VERWENDUNGSZWECK, "-MI");
    EXPECT_EQ(afterKonto[1].AUSGABEN.Value(), 60);
    EXPECT_FALSE(s.FileExists("KONTO.DAT"));
}

TEST(BrowseBookings, AShortShortcutFileIsReadAsFarAsItGoes) {
    Scenario s;
    std::vector<BookingRecord> konto = Account(2);
    konto[1].VERWENDUNGSZWECK = "-MI";
    std::vector<uint8_t> dat = DatFile({{}, Order("-MI", "Miete", 0, 650)});
    // The shortcut sits in the second slot, which is still complete. The 100 bytes of a third one
    // must neither stop the reading nor be padded or dropped, as the file is compared unchanged at
    // the end.
    dat.resize(2 * StandingOrderRecordSize + 100);   // two slots and a piece
    s.WriteFile("KONTO.DAT", dat);
    OpenBrowser(s, konto);
    s.Type("\r\r\r\r\r\r");                // booking 2 corrected unchanged, WEITER
    s.WaitIdle();
    std::vector<BookingRecord> after = KonRecords(s.ReadFile("KONTO.KON"));
    EXPECT_EQ(after[1].VERWENDUNGSZWECK, "Miete");
    ExpectChained(after);
    EXPECT_EQ(s.ReadFile("KONTO.DAT"), dat);
}

TEST(BrowseBookings, AnEmptyAccountHasNothingToCorrectOrDelete) {
    Scenario s;
    OpenBrowser(s, {});
    EXPECT_TRUE(s.AnyRowContains("KONTOSTAND"));
    // Without bookings there is no bar, so the keys that act on the marked booking have nothing to
    // work on and must be ignored until Esc leaves.
    EXPECT_EQ(BarRow(s), 0);
    s.Press(K::Enter);
    s.Press(K::Del);
    s.Press(K::Up);
    s.Press(K::AltE);
    s.WaitIdle();
    EXPECT_FALSE(s.AnyRowContains("Wirklich"));
    EXPECT_FALSE(s.AnyRowContains(" WEITER "));
    s.Press(K::Esc);
    s.WaitIdle();
    EXPECT_FALSE(s.AnyRowContains("KONTOSTAND"));
    EXPECT_TRUE(s.ReadFile("KONTO.KON").empty());
}

// ╚ ╟ ╙ Æ ₧ à å share the codes of Up, Home, Del, Alt+E, Alt+A and the mouse buttons.
TEST(BrowseBookings, TypedCharactersWithTheCodesOfKeysDoNothing) {
    Scenario s;
    OpenBrowser(s, Account(5));
    const std::vector<uint8_t> before = s.ReadFile("KONTO.KON");
    // Type sends characters and Press sends keys. If the browser went by the code alone, this text
    // would move the bar, ask for a deletion or leave the list, so the bar's row, the open list
    // and the missing question are checked.
    s.Type("\xC8\xC7\xD3\x92\x9E\x85\x86");
    s.WaitIdle();
    EXPECT_EQ(BarRow(s), 13) << s.Dump();
    EXPECT_TRUE(s.AnyRowContains("KONTOSTAND"));
    EXPECT_FALSE(s.AnyRowContains("Wirklich"));
    s.Press(K::Esc);
    s.WaitIdle();
    EXPECT_EQ(s.ReadFile("KONTO.KON"), before);
}
