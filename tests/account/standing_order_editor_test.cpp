/*
 * Plays the standing order form as a user would, with keys and mouse, and checks the result in
 * three places: on the screen, in the table behind StandingOrder, and in KONTO.DAT. OpenEditor
 * lays down the account files, starts the program and picks the form from the menu; Bar then reads
 * the highlighted entry off the screen colours. A finished entry shows in the table at once, but
 * reaches the file when Esc leaves the form. Tests of saved values therefore press Esc before they
 * read the file.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include "account/booking_record.h"
#include "account/standing_orders.h"
#include "support/fixtures.h"
#include "support/scenario.h"

namespace {
// Size of one slot in KONTO.DAT: byte i of the file belongs to slot i / Rec + 1 and lies at i %
// Rec within it.
constexpr size_t Rec = StandingOrderRecordSize;

StandingOrderEntry Slot(const std::string& kuerzel, const std::string& klartext = "", double aus = 0,
                        const std::string& art = "M", const std::string& wann = "") {
    return Order(kuerzel, klartext, 0, aus, art, wann);
}

// 30 slots with the shortcuts K1..K30, so a row on screen tells which slot it shows.
std::vector<StandingOrderEntry> NumberedSlots() {
    std::vector<StandingOrderEntry> slots;
    for (int k = 1; k <= StandingOrderSlots; ++k) slots.push_back(Slot("K" + std::to_string(k)));
    return slots;
}

// Reads the slot from the disk, not from the program's table, so it shows what has really been
// saved; k counts from 1.
StandingOrderEntry SlotInFile(const Scenario& s, int k) { return DatSlot(s.ReadFile("KONTO.DAT"), k); }

// The files are written before Start so that the program opens this account with these slots. On
// return the form is open and the bar stands on the credit line.
void OpenEditor(Scenario& s, const std::vector<StandingOrderEntry>& slots) {
    s.WriteFile("KONTO.KON", KonFile({BookingRecord{}}));
    s.WriteFile("KONTO.DAT", DatFile(slots));
    s.Start({"KONTO"});
    s.WaitIdle();
    s.Pick(3, 1);
    s.WaitIdle();
}

// The bar's position: 0 on the credit line, else the slot whose row it covers; -1 when there
// is no bar or more than one.
int Bar(const Scenario& s) {
    int found = -1, bars = 0;
    // The credit line's bar spans columns 51 to 60; both ends must have its colour.
    if (s.Attr(51, 7) == 0x4F && s.Attr(60, 7) == 0x4F) {
        found = 0;
        ++bars;
    }
    for (int row = 10; row <= 24; ++row) {
        // A row counts when both of its ends are coloured, so a single coloured field does not
        // pass for a bar.
        if (s.Attr(2, row) != 0x4F || s.Attr(79, row) != 0x4F) continue;
        // The shortcut starts in column 3, so "K1___" gives "1_" here and atoi stops at 1. This
        // needs the names of NumberedSlots: a covered row "-MI" would give 0, the same as the
        // credit line.
        found = std::atoi(s.Text(4, row, 2).c_str());
        ++bars;
    }
    return bars == 1 ? found : -1;
}

// Rows 10 to 24 hold the 15 slots of a page, so slot 16 on the second page is on this row again.
constexpr int Row1 = 10;                   // screen row of the first slot of a page
}  // namespace

TEST(EditStandingOrders, DrawsTheFormWithTheBarOnTheCreditLine) {
    Scenario s;
    std::vector<StandingOrderEntry> slots = NumberedSlots();
    slots[0] = Slot("-MI", "Miete", 650, "J", "01.05.1995");
    OpenEditor(s, slots);
    EXPECT_EQ(s.Char(1, 6), 0xC9);
    EXPECT_EQ(s.Char(80, 25), 0xBC);
    EXPECT_EQ(s.Attr(1, 6), 0x1E);
    EXPECT_NE(s.Row(6).find("\xAF KONTO"), std::string::npos);
    EXPECT_EQ(s.Text(3, 7, 48), "Bitte geben Sie Ihren Konto-Mindestbetrag ein : ");
    EXPECT_EQ(s.Text(52, 7, 12), "    0.00  DM");
    EXPECT_EQ(s.Text(3, 8, 70), "K\x9ARZEL         KLARTEXT           EINNAHMEN    AUSGABEN   ART     WANN");
    EXPECT_EQ(s.Attr(3, 8), 0x1E);
    // Text fields are padded with underscores to their full width: 5 places for the shortcut, 25
    // for KLARTEXT, where "Miete" leaves 20 of them.
    EXPECT_EQ(s.Text(3, Row1, 73),
              "-MI__  Miete____________________      0.00       650.00    J   01.05.1995");
    EXPECT_EQ(s.Text(3, Row1 + 14, 5), "K15__");
    EXPECT_EQ(Bar(s), 0);
    EXPECT_EQ(s.Attr(61, 7), 0x1E);        // " DM" stays outside the bar
}

TEST(EditStandingOrders, BarMovesAndPagesOnlyAcrossFifteenAndSixteen) {
    Scenario s;
    OpenEditor(s, NumberedSlots());
    struct Step { const char* name; K key; int times; int bar; };
    // Each step starts where the one before left the bar, so the order matters and a new step
    // shifts those behind it. For example, 14 times Down from entry 1 ends on 15, and 15 times Up
    // from there ends on the credit line.
    const Step steps[] = {
        {"Up on the credit line stays", K::Up, 1, 0},
        {"PgDn on the credit line does nothing", K::PgDn, 1, 0},
        {"Down goes to entry 1", K::Down, 1, 1},
        {"Up on entry 1 goes to the credit line", K::Up, 1, 0},
        {"the mouse moved down", K::MouseDown, 1, 1},
        {"PgDn on entry 1 does nothing", K::PgDn, 1, 1},
        {"down to entry 15", K::Down, 14, 15},
        {"Down on entry 15 stays", K::Down, 1, 15},
        {"PgUp on entry 15 does nothing", K::PgUp, 1, 15},
        {"PgDn on entry 15 shows page 2", K::PgDn, 1, 16},
        {"Up on entry 16 does nothing", K::Up, 1, 16},
        {"PgDn on page 2 does nothing", K::PgDn, 1, 16},
        {"down to entry 30", K::Down, 14, 30},
        {"Down on entry 30 stays", K::Down, 1, 30},
        {"PgUp on entry 30 does nothing", K::PgUp, 1, 30},
        {"the mouse moved up", K::MouseUp, 14, 16},
        {"PgUp on entry 16 shows page 1", K::PgUp, 1, 15},
        {"up to the credit line", K::Up, 15, 0},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.name);
        s.Press(st.key, st.times);
        s.WaitIdle();
        EXPECT_EQ(Bar(s), st.bar) << s.Dump();
    }
    s.Press(K::MouseLeft);                 // edits the credit limit, like Enter
    // The first key typed replaces the old 0.00, so the field ends up with a lone 7 at its right
    // edge.
    s.Type("7\r");
    s.WaitIdle();
    EXPECT_EQ(s.Text(52, 7, 8), "       7");
    s.Press(K::MouseRight);                // leaves like Esc
    s.WaitIdle();
    EXPECT_FALSE(s.AnyRowContains("Mindestbetrag"));
}

TEST(EditStandingOrders, ArtIsOfferedUntilItIsACapitalPeriodLetter) {
    Scenario s;
    OpenEditor(s, NumberedSlots());
    s.Press(K::Down);
    // The first Enter opens the entry, the other four confirm one field each.
    s.Type("\r\r\r\r\r");                  // into the entry, past KÜRZEL, KLARTEXT and amounts
    s.WaitIdle();
    EXPECT_EQ(s.CursorCol(), 63);          // after the "M" in ART
    s.Type("V");                           // the field is full
    s.WaitIdle();
    EXPECT_EQ(s.Bells(), 1);
    EXPECT_EQ(s.Char(62, Row1), 'M');
    // Backspace makes room in the one-character field before the V; without it the V would be
    // refused with a beep, as above.
    s.Type("\x08V\r");
    s.WaitIdle();
    EXPECT_EQ(s.CursorRow(), Row1);
    EXPECT_EQ(s.CursorCol(), 66);          // now in WANN
    s.Type("\r");
    s.WaitIdle();
    EXPECT_EQ(Bar(s), 1);
    EXPECT_EQ(StandingOrder(1).ART, "V");

    // \x19 (Ctrl+Y) empties the field. The Enter behind the small m does not move on to WANN: the
    // cursor stays in column 63, and no bar shows while the entry is being edited.
    s.Type("\r\r\r\r\r\x19m\r");           // a small letter is offered again
    s.WaitIdle();
    EXPECT_EQ(Bar(s), -1);
    EXPECT_EQ(s.Char(62, Row1), 'm');
    EXPECT_EQ(s.CursorCol(), 63);
    s.Type("\x08M\r\r");
    s.WaitIdle();
    EXPECT_EQ(Bar(s), 1);
    // Still the one beep from the full field: refusing the small letter made no sound.
    EXPECT_EQ(s.Bells(), 1);
    s.Press(K::Esc);
    s.WaitIdle();
    EXPECT_EQ(SlotInFile(s, 1).ART, "M");
}

TEST(EditStandingOrders, WannIsOfferedUntilItIsADate) {
    Scenario s;
    OpenEditor(s, NumberedSlots());
    s.Press(K::Down);
    s.WaitIdle();
    struct Case { const char* wann; bool accepted; };
    // April has 30 days, and 1996 is a leap year while 1995 is not. An empty WANN is accepted as
    // well.
    const Case cases[] = {
        {"31.04.1995", false}, {"29.02.1996", true}, {"29.02.1995", false}, {"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wann);
        s.Type("\r\r\r\r\r\r\x19");        // into WANN, emptied
        s.Type(c.wann);
        s.Type("\r");
        s.WaitIdle();
        if (c.accepted) {
            EXPECT_EQ(Bar(s), 1);
            EXPECT_EQ(StandingOrder(1).WANN, c.wann);
        } else {
            EXPECT_EQ(Bar(s), -1);
            EXPECT_EQ(s.Text(66, Row1, 10), c.wann);
            // Without this the form would stay in WANN, and the Enters of the next case would not
            // start from the bar.
            s.Type("\x19\r");              // an empty WANN gets out
            s.WaitIdle();
            EXPECT_EQ(Bar(s), 1);
        }
    }
    EXPECT_EQ(s.Bells(), 0);               // a refused date has no message and no beep
}

TEST(EditStandingOrders, EscInKlartextKeepsTheTextAndLeavingSaves) {
    Scenario s;
    std::vector<StandingOrderEntry> slots = NumberedSlots();
    slots[0] = Slot("-MI", "Miete", 650, "J", "01.05.1995");
    OpenEditor(s, slots);
    s.Type("\r500\r");                     // the credit limit
    s.WaitIdle();
    EXPECT_FALSE(s.CursorVisible());
    s.Press(K::Down);
    // The second Enter passes KÜRZEL; "Strom" then replaces "Miete", and Esc (\x1B) closes the
    // entry without an Enter on the field.
    s.Type("\r\rStrom\x1B");
    s.WaitIdle();
    // The colour is checked directly, since Bar cannot read a slot number out of "-MI".
    EXPECT_EQ(s.Attr(2, Row1), 0x4F);      // the bar is back on the entry
    EXPECT_FALSE(s.CursorVisible());
    EXPECT_EQ(SlotInFile(s, 1).KLARTEXT, "Miete");   // nothing reaches the file before leaving
    s.Press(K::Esc);
    s.WaitIdle();
    StandingOrderEntry e = SlotInFile(s, 1);
    EXPECT_EQ(e.KÜRZEL, "-MI");
    EXPECT_EQ(e.KLARTEXT, "Strom");
    EXPECT_EQ(e.AUSGABEN.Value(), 650);
    EXPECT_EQ(e.ART, "J");
    EXPECT_EQ(e.WANN, "01.05.1995");
    // The credit limit of the whole account is stored in the record of slot 1.
    EXPECT_EQ(e.CreditLimitField.Value(), 500);
}

TEST(EditStandingOrders, LeavingAtOnceRewritesTheFileWithTwoDecimals) {
    Scenario s;
    std::vector<StandingOrderEntry> slots = NumberedSlots();
    // Values with more than two decimals, each of which must change on saving: 12.345678 to 12.35,
    // 0.125 to 0.13 and -100.456 to -100.46.
    slots[0].EINNAHMEN = Real48::FromDouble(12.345678);
    slots[0].AUSGABEN = Real48::FromDouble(0.125);
    slots[0].CreditLimitField = Real48::FromDouble(-100.456);
    slots[0].Reserved.fill(0xAB);
    std::vector<uint8_t> before = DatFile(slots);
    before.resize(before.size() + Rec, 0x5A);   // a record behind the thirty
    s.WriteFile("KONTO.DAT", before);
    s.WriteFile("KONTO.KON", KonFile({BookingRecord{}}));
    s.Start({"KONTO"});
    s.WaitIdle();
    s.Pick(3, 1);
    s.WaitIdle();
    EXPECT_EQ(s.Text(52, 7, 8), " -100.46");
    s.Press(K::Esc);
    s.WaitIdle();

    // Starting from the old bytes proves that nothing else moves: the reserved 0xAB bytes and the
    // record behind the thirty must come back as they were. Within slot 1, EINNAHMEN is at byte
    // 32, AUSGABEN at 38 and the credit limit at 302.
    std::vector<uint8_t> expected = before;
    Real48::FromDouble(12.35).Store(&expected[32]);
    Real48::FromDouble(0.13).Store(&expected[38]);
    Real48::FromDouble(-100.46).Store(&expected[302]);
    EXPECT_EQ(s.ReadFile("KONTO.DAT"), expected);
}

// The anchor day is what a person typed into WANN. Passing through the fields changes no byte,
// not of a file as this version writes it, nor of one whose reserved bytes hold anything.
TEST(EditStandingOrders, OnlyATypedWannSetsTheAnchor) {
    for (bool garbage : {false, true}) {
        SCOPED_TRACE(garbage ? "random reserved bytes" : "a file of this version");
        Scenario s;
        std::vector<StandingOrderEntry> slots = NumberedSlots();
        slots[0] = Slot("-MI", "Miete", 650, "M", "28.03.1995");   // moved to the 28th, no anchor
        slots[1] = Slot("-GA", "Garage", 50, "M", "28.02.1995");
        slots[2] = Slot("-ZE", "Zeitung", 20, "V", "30.04.1995");
        if (garbage)
            for (size_t k = 0; k < slots.size(); ++k)
                for (size_t i = 0; i < slots[k].Reserved.size(); ++i)
                    slots[k].Reserved[i] = static_cast<uint8_t>((k * 131 + i * 29 + 7) ^ (i >> 3));
        // The anchors are stored in the reserved bytes, so they have to be set after the garbage
        // has been filled in, which would overwrite them.
        SetAnchorDay(slots[1], 31);
        SetAnchorDay(slots[2], 30);
        std::vector<uint8_t> before = DatFile(slots);
        s.WriteFile("KONTO.KON", KonFile({BookingRecord{}}));
        s.WriteFile("KONTO.DAT", before);
        s.Start({"KONTO"});
        s.WaitIdle();
        s.Pick(3, 1);
        s.WaitIdle();
        for (int k = 1; k <= 3; ++k) {
            s.Press(K::Down);
            // One Enter opens the entry and six pass its fields, which puts the bar back on the
            // entry for the next Down.
            s.Type("\r\r\r\r\r\r\r");                 // every field of the entry as it stands
        }
        s.Press(K::Esc);
        s.WaitIdle();
        EXPECT_EQ(s.ReadFile("KONTO.DAT"), before);

        s.Type("\r");                              // the menu is back on Abk\x81rzungen
        s.WaitIdle();
        s.Press(K::Down);
        // The literal is split because a hex escape takes in all hex digits that follow: "\x1931"
        // would be read as one character.
        s.Type("\r\r\r\r\r\r\x19" "31.03.1995\r");    // the day typed once more
        // Goes from entry 1 to 3 and passes over entry 2, whose bytes and anchor 31 must therefore
        // survive the save.
        s.Press(K::Down, 2);
        s.Type("\r\r\r\r\r\r\x19\r");              // WANN emptied
        s.Press(K::Esc);
        s.WaitIdle();
        std::vector<uint8_t> after = s.ReadFile("KONTO.DAT");
        EXPECT_EQ(AnchorDay(DatSlot(after, 1)), 31);
        EXPECT_EQ(AnchorDay(DatSlot(after, 2)), 31);
        EXPECT_EQ(ReadTaggedField(DatSlot(after, 3), AnchorDayField).State, TaggedState::Absent);
        EXPECT_TRUE(DatSlot(after, 3).WANN.Empty());
        for (size_t i = 0; i < after.size(); ++i) {
            size_t slot = i / Rec + 1, at = i % Rec;
            // WANN takes bytes 46 to 56, one for the length and ten for the date. It and the
            // anchor may differ in slots 1 and 3; any other difference fails.
            bool wann = at >= 46 && at < 57, anchor = at >= size_t(AnchorDayField.At) &&
                                                      at < size_t(AnchorDayField.At + AnchorDayField.Size);
            if ((slot == 1 || slot == 3) && (wann || anchor)) continue;
            if (after[i] != before[i]) FAIL() << "slot " << slot << ", byte " << at << " changed";
        }
    }
}
