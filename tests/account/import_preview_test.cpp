/*
 * Drives the preview of a statement import through its screen and checks what it leaves in the
 * rows. The fixture plans four rows from one statement, RunImportPreview lets the keys change them
 * in place, and its return value lands in an atomic. That atomic holds -1 while the screen is
 * open, which tells an open preview from one left with true (1) or false (0). WaitIdle stands
 * between the keys and each look at the screen or the result.
 */
#include "account/import_preview.h"
#include <gtest/gtest.h>
#include <atomic>
#include "import/booking_text.h"
#include "support/fixtures.h"
#include "support/statement_entries.h"
#include "support/scenario.h"

namespace {
// Three new entries, one seen before; slot 5 books the electricity.
struct Fixture {
    std::vector<Statement> Statements{1};
    std::vector<ImportRow> Rows;
    Fixture() {
        Statements[0].Entries = {JanuaryEntry(2, -8950, "R1", "Stadtwerke Nord GmbH", "Abschlag Strom"),
                                 JanuaryEntry(3, 250000, "R2", "Arbeitgeber AG", "Gehalt"),
                                 JanuaryEntry(4, -320, "R3", "Baeckerei", "Karte"), JanuaryEntry(5, -1200, "R4", "Kino", "Karten")};
        ImportList list;
        list.Seen[DuplicateKey(Statements[0].Entries[2])] = 1;
        std::array<StandingOrderEntry, StandingOrderSlots> slots{};
        // Index 4 is slot 5, as slots count from 1. Its 89.50 matches the 8950 cents of the first
        // entry, whose row then carries this slot's text instead of one built from the entry.
        slots[4] = Order("", "Strom Abschlag", 0, 89.50);
        Rows = PlanImport(Statements, {}, list, slots);
    }
};
}  // namespace

TEST(ImportPreview, SpaceTicksReturnRetextsF10BooksWhatFits) {
    Scenario s;
    Fixture f;
    std::atomic<int> result{-1};
    s.Run([&] { result = RunImportPreview(f.Rows, "GELD.KON", 2) ? 1 : 0; });
    s.WaitIdle();
    EXPECT_TRUE(s.AnyRowContains("Kontoauszug einlesen: GELD.KON"));
    // \xFB is the tick in code page 437. Row 3 starts without one because its key is in Seen; the
    // other texts join name and purpose, as in "Arbeitgeber: Gehalt".
    EXPECT_TRUE(s.ShowsRows(4, {" [\xFB] 02.01.27  Strom Abschlag                  -89,50  neu",
                                " [\xFB] 03.01.27  Arbeitgeber: Gehalt            2500,00  neu",
                                " [ ] 04.01.27  Baeckerei: Karte                 -3,20  schon gesehen",
                                " [\xFB] 05.01.27  Kino: Karten                    -12,00  neu"},
                            2));
    EXPECT_TRUE(s.AnyRowContains("3 von 4 angekreuzt, Platz f\x81r 2 Buchungen"));

    s.Press(K::F10);                       // three do not fit into two places
    s.WaitIdle();
    EXPECT_TRUE(s.AnyRowContains("Zu viele angekreuzt: das Konto nimmt noch 2 Buchungen"));
    s.Press(K::Enter);                     // the message goes
    s.WaitIdle();
    EXPECT_EQ(result, -1);

    // The salary unticked; the electricity's text: Down offers the text built from the entry.
    s.Press(K::Down);
    s.Type(" ");
    s.Press(K::Up);
    s.Press(K::Enter);
    s.WaitIdle();
    s.Press(K::Down);
    s.Press(K::Enter);
    s.WaitIdle();
    EXPECT_TRUE(s.AnyRowContains("2 von 4 angekreuzt"));
    EXPECT_TRUE(s.AnyRowContains("02.01.27  Stadtwerke: Abschlag Stro"));
    s.Press(K::F10);
    s.WaitIdle();
    ASSERT_EQ(result, 1);
    // The built text "Stadtwerke: Abschlag Strom" has 26 characters and is cut to 25, so the last
    // letter is gone.
    EXPECT_EQ(f.Rows[0].Text, "Stadtwerke: Abschlag Stro");
    EXPECT_TRUE(f.Rows[0].TextEdited);
    EXPECT_FALSE(f.Rows[1].Ticked);
    EXPECT_FALSE(f.Rows[3].TextEdited);
    // Rows 1 and 4 are left: row 2 was unticked above and row 3 was never ticked.
    EXPECT_EQ(BookingsOf(f.Rows).size(), 2u);
}

TEST(ImportPreview, EscAndAbbrechenLeaveWithoutBooking) {
    struct Case {
        const char* name;
        std::vector<K> keys;
    };
    // Each way out has to return false. With 600 places free, the capacity message cannot get in
    // the way.
    const Case cases[] = {
        {"Esc", {K::Esc}},
        {"the right button", {K::MouseRight}},
        {"Abbrechen in the choice", {K::Tab, K::Right, K::Right, K::Enter}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        Fixture f;
        std::atomic<int> result{-1};
        s.Run([&] { result = RunImportPreview(f.Rows, "GELD.KON", 600) ? 1 : 0; });
        s.WaitIdle();
        for (K k : c.keys) s.Press(k);
        s.WaitIdle();
        EXPECT_EQ(result, 0);
    }
}
