/*
 * Drives EditDateField with scripted keystrokes and compares bells, screen text and stored date
 * afterwards. In the first test the callback given to Scenario::Run opens one field per row of
 * DateCases while the test body walks the same rows and types their keys, so both loops must stay
 * in step: a row's field has to end before the next row is typed. Finished fields travel back
 * through a vector guarded by a mutex. The second test looks at the empty field and at where the
 * cursor stands.
 */
#include <gtest/gtest.h>
#include <mutex>
#include "account/booking_form.h"
#include "support/scenario.h"
#include "winkit/key_reader.h"

namespace {
struct DateCase {
    const char* name;
    const char* start;                     // the stored date the field begins with
    const char* keys;                      // typed; '<' Backspace, '^' Home, '>' Down, '!' Up
    int bells;                             // refused keys
    const char* shown;                     // the field afterwards
    const char* result;                    // the stored date, or nullptr while the field waits
};

// A start of "000000" opens as "__.__.95", the year coming from the date the test sets. A refused
// key rings once and leaves the digits before it: "3002" takes 3, 0 and 0, then refuses 2, as 30
// February cannot be, and stays at "30.0_.95". In "290291" the 9 replaces only the first year
// digit and the final 1 is refused, so the preset 5 still shows behind it.
const DateCase DateCases[] = {
    {"29 February of a common year refused at the last digit", "000000", "290291", 1, "29.02.95", nullptr},
    {"29 February of a leap year", "000000", "290292", 0, "29.02.92", "290292"},
    {"the year 00 is a leap year", "000000", "290200", 0, "29.02.00", "290200"},
    {"30 February refused at the second month digit", "000000", "3002", 1, "30.0_.95", nullptr},
    {"31 with month 04 refused at its second digit", "000000", "3104", 1, "31.0_.95", nullptr},
    {"31 with a one-digit month 4", "000000", "314", 1, "31.__.95", nullptr},
    {"month 00 refused", "000000", "1500", 1, "15.0_.95", nullptr},
    {"month 00 refused after the day 31", "000000", "3100", 1, "31.0_.95", nullptr},
    {"month 00 refused after a one-digit day", "000000", "700", 1, "07.0_.95", nullptr},
    {"month 13 refused", "000000", "1513", 1, "15.1_.95", nullptr},
    {"day 00 and 32 refused", "000000", "00<32", 2, "3_.__.95", nullptr},
    {"first day digit 4-9 and month digit 2-9 get a leading 0", "000000", "57\r", 0, "05.07.95", "050795"},
    {"1 or 2 followed by a point", "000000", "2.1.\r", 0, "02.01.95", "020195"},
    {"a point after 3 is refused", "000000", "3.", 1, "3_.__.95", nullptr},
    {"Return keeps the preset year", "000000", "1212\r", 0, "12.12.95", "121295"},
    {"Return on the second year digit keeps it", "000000", "12129\r", 0, "12.12.95", "121295"},
    {"Return before the year is refused", "000000", "121\r", 1, "12.1_.95", nullptr},
    {"the preset year must fit 29 February", "000000", "2902\r", 1, "29.02.95", nullptr},
    {"letters refused", "000000", "a1x2", 2, "12.__.95", nullptr},
    {"Backspace steps back one digit", "000000", "13<5.\r", 2, "15.__.95", nullptr},
    {"Backspace then a new digit", "000000", "12<5\r", 1, "15.__.95", nullptr},
    {"an existing date is kept by Return", "310195", "\r", 0, "31.01.95", "310195"},
    {"an existing date is kept by Down", "310195", ">", 0, "31.01.95", "310195"},
    {"Backspace edits from the last digit", "310195", "<6", 0, "31.01.96", "310196"},
    {"Left twice, then the year anew", "310195", "<<87", 0, "31.01.87", "310187"},
    {"Home enters day and month anew", "310195", "^0202\r", 0, "02.02.95", "020295"},
    {"Up leaves the field unchanged", "310195", "<<!", 0, "31.01.95", "310195"},
    {"a typed character 200 is not the Up key", "310195", "\xC8", 1, "31.01.95", nullptr},
};

// The result is an index into `named` in the test below, so both orders must agree; -1 means that
// the character is typed as it is.
int KeyFor(char c) {
    switch (c) {
    case '<': return 0;
    case '^': return 1;
    case '>': return 2;
    case '!': return 3;
    default: return -1;
    }
}
}  // namespace

TEST(DateField, TakesDigitByDigitAndRefusesWhatCannotBeADate) {
    Scenario s;
    s.SetDate(1995, 4, 15);
    std::mutex m;
    struct Ended { KeyPress key; std::string datum, shown; };
    std::vector<Ended> ended;
    // Hands out a copy made under the lock, since the callback may append while the test compares.
    auto endedSoFar = [&] {
        std::lock_guard<std::mutex> lock(m);
        return ended;
    };
    s.Run([&] {
        for (const DateCase& c : DateCases) {
            ShortString<6> datum(c.start);
            KeyPress key = EditDateField(8, 22, datum);
            std::lock_guard<std::mutex> lock(m);
            // The screen is read here, before the loop opens the next field over the same cells;
            // by the time the test body looks, this row's text may be gone.
            ended.push_back({key, datum.Text(), s.Text(8, 22, 8)});
        }
    });
    const K named[] = {K::Backspace, K::Home, K::Down, K::Up};
    for (const DateCase& c : DateCases) {
        SCOPED_TRACE(c.name);
        // Counts and bells are cumulative over all rows, so the baselines may be taken only once
        // the previous row has settled.
        s.WaitIdle();
        size_t before = endedSoFar().size();
        int bells = s.Bells();
        for (const char* k = c.keys; *k; ++k) {
            if (int n = KeyFor(*k); n >= 0) s.Press(named[n]);
            else s.Type(std::string(1, *k));
        }
        s.WaitIdle();
        EXPECT_EQ(s.Bells() - bells, c.bells);
        EXPECT_EQ(s.Attr(8, 22), 0x70);
        if (c.result == nullptr) {
            EXPECT_EQ(s.Text(8, 22, 8), c.shown);
            EXPECT_EQ(endedSoFar().size(), before) << "the field still waits";
            // A field that still waits would swallow the next row's keys. Esc ends it, and also
            // shows that the half-typed digits never reach the stored date.
            s.Press(K::Esc);
            s.WaitIdle();
            auto now = endedSoFar();
            ASSERT_EQ(now.size(), before + 1);
            EXPECT_EQ(now.back().key, Key::Esc);
            EXPECT_EQ(now.back().datum, c.start) << "Esc leaves the date as it was";
        } else {
            auto now = endedSoFar();
            ASSERT_EQ(now.size(), before + 1);
            EXPECT_EQ(now.back().datum, c.result);
            EXPECT_EQ(now.back().shown, c.shown);
        }
    }
}

TEST(DateField, TheCursorStandsOnTheNextDigit) {
    Scenario s;
    s.SetDate(2003, 1, 1);
    s.Run([] {
        ShortString<6> datum("000000");
        EditDateField(8, 22, datum);
    });
    s.WaitIdle();
    EXPECT_EQ(s.Text(8, 22, 8), "__.__.03");
    EXPECT_EQ(s.CursorCol(), 8);
    EXPECT_TRUE(s.CursorVisible());
    s.Type("121");
    s.WaitIdle();
    // The field starts in column 8, so "12" fills 8 and 9, the point stands in 10, the month's 1
    // in 11, and the next digit goes to 12.
    EXPECT_EQ(s.CursorCol(), 12);
    EXPECT_EQ(s.CursorRow(), 22);
}
