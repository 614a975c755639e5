/*
 * Compares whole screens of one account under three settings: no currency, DM and EUR. Each screen
 * comes from a fresh program run and is copied as 25 rows of characters and attributes. The two DM
 * screens must be equal, and the expected EUR screen is computed from the DM one, so no layout is
 * written down here.
 */
#include <gtest/gtest.h>
#include <functional>
#include "reports/report_fixture.h"

namespace {
struct Screen {
    std::vector<std::string> Rows;
    std::vector<std::vector<uint8_t>> Attrs;
};

// The account's slot file: no currency setting, or one naming `currency`.
std::vector<uint8_t> SlotsIn(const char* currency) {
    std::vector<uint8_t> dat = DatFile({Order("-MI", "Miete", 0, 850)}, Money(-500));
    if (currency) {
        std::string code = currency;
        std::vector<uint8_t> value(code.begin(), code.end());
        // The length byte goes in front of the letters: "EUR" is stored as 3, E, U, R.
        value.insert(value.begin(), static_cast<uint8_t>(code.size()));
        PutTaggedField(dat.data(), CurrencyField, value);
    }
    return dat;
}

Screen Shown(const char* currency, const std::function<void(Scenario&)>& walk) {
    Scenario s;
    // The date lies in the month of the three bookings, so the month and year preselected for the
    // chart have sums to show.
    s.SetDate(1995, 3, 20);
    s.WriteFile("KONTO.KON", KonFile(Bookings({{"010395", "Gehalt", 2500, 0},
                                               {"020395", "Miete", 0, 850},
                                               {"050395", "Geschenk", 50, 0}})));
    s.WriteFile("KONTO.DAT", SlotsIn(currency));
    s.Start({"KONTO"});
    s.WaitIdle();
    walk(s);
    // A walk may end on a key press; without this wait the copy could catch a half-drawn screen.
    s.WaitIdle();
    Screen shown;
    for (int row = 1; row <= 25; ++row) {
        shown.Rows.push_back(s.Row(row));
        std::vector<uint8_t> attrs;
        for (int col = 1; col <= 80; ++col) attrs.push_back(s.Attr(col, row));
        shown.Attrs.push_back(attrs);
    }
    return shown;
}
}  // namespace

// "EUR" takes the columns of "DM" and the blank after it, in the colour of "DM"; every other
// cell stays as the DM account shows it. A DM account with the setting shows what one without.
TEST(Currency, EveryScreenShowsTheAccountsCurrencyInPlaceOfDm) {
    struct Case {
        const char* name;
        std::function<void(Scenario&)> walk;
        int labels;                        // how many "DM" the screen shows
    };
    auto enter = [](Scenario& s, int times) {
        for (int i = 0; i < times; ++i) {
            s.Press(K::Enter);
            s.WaitIdle();
        }
    };
    const Case cases[] = {
        {"standing-order editor", [](Scenario& s) { s.Pick(3, 1); }, 1},
        {"monthly chart", [&](Scenario& s) { s.Pick(3, 2); s.WaitIdle(); enter(s, 3); }, 2},
        {"search by number", [](Scenario& s) {
             s.Pick(3, 3);
             s.WaitIdle();
             s.Press(K::Enter);
             s.WaitIdle();
             s.Type("2");
             s.Press(K::Enter);
         }, 2},
        {"statistics", [](Scenario& s) { s.Pick(3, 5); }, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen dm = Shown(nullptr, c.walk), taggedDm = Shown("DM", c.walk), eur = Shown("EUR", c.walk);
        EXPECT_EQ(taggedDm.Rows, dm.Rows);
        EXPECT_EQ(taggedDm.Attrs, dm.Attrs);
        int labels = 0;
        for (size_t row = 0; row < 25; ++row) {
            SCOPED_TRACE("row " + std::to_string(row + 1));
            std::string expected = dm.Rows[row];
            std::vector<uint8_t> attrs = dm.Attrs[row];
            // "850.00 DM " becomes "850.00 EUR": three cells replace three, so nothing behind them
            // moves. The former blank takes the colour of the M.
            for (size_t at = expected.find("DM "); at != std::string::npos; at = expected.find("DM ", at + 3)) {
                expected.replace(at, 3, "EUR");
                attrs[at + 2] = attrs[at + 1];
                ++labels;
            }
            EXPECT_EQ(eur.Rows[row], expected);
            EXPECT_EQ(eur.Attrs[row], attrs);
        }
        // Without the count, a walk that ended on a screen without amounts would pass, because
        // nothing would be replaced.
        EXPECT_EQ(labels, c.labels);
    }
}
