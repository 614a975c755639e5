/*
 * Checks how standing orders are read, booked when due and written back to KONTO.DAT, mostly by
 * comparing whole files byte by byte. RunStandingOrders works on the account opened before it: it
 * loads the slots, books what is due by today's date unless called with true, moves the due dates
 * on and saves. The fixtures put garbage in places the fields do not use, so a save that tidies up
 * foreign bytes shows as a difference. Later tests follow the anchor day, kept in a slot's
 * reserved bytes, which lets an order of the 31st survive shorter months. Hooks are global and are
 * taken back after use.
 */
#include <gtest/gtest.h>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include "account/account_file.h"
#include "account/booking_table.h"
#include "account/debiting.h"
#include "account/standing_orders.h"
#include "cli/check.h"
#include "base/dates.h"
#include "platform/runtime.h"
#include "support/anchor_passes.h"
#include "support/fixtures.h"
#include "support/scenario.h"

namespace {
constexpr size_t DatBytes = size_t{StandingOrderSlots} * StandingOrderRecordSize;

// Each booking brings in 1.00, so an account of n bookings starts with a balance of n marks; the
// expected balances below build on that.
std::vector<uint8_t> AccountBytes(int n) {
    return KonFile(ChainedBookings(n, [](int, BookingRecord& r) { r.EINNAHMEN = Real48::FromCents(100); }));
}

StandingOrderEntry Order(const char* wann, const char* art, int64_t outCents) {
    StandingOrderEntry e;
    e.KÜRZEL = "-MI";
    e.KLARTEXT = "Miete";
    e.AUSGABEN = Real48::FromCents(outCents);
    e.ART = art;
    e.WANN = wann;
    return e;
}

// 30 slots, the given ones first; every slot carries bytes that a plain encoding would not
// give: garbage behind the string lengths and in the reserved part.
std::vector<uint8_t> DatBytesWith(const std::vector<StandingOrderEntry>& orders, size_t extra = 0) {
    std::vector<uint8_t> bytes(DatBytes + extra);
    // The pattern depends on the position alone, so two calls with the same orders give the same
    // bytes and can be compared.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    for (int k = 0; k < StandingOrderSlots; ++k) {
        uint8_t* rec = &bytes[static_cast<size_t>(k) * StandingOrderRecordSize];
        StandingOrderEntry e = k < static_cast<int>(orders.size()) ? orders[k] : StandingOrderEntry{};
        for (int i = 0; i < 245; ++i) e.Reserved[i] = rec[57 + i];
        std::vector<uint8_t> plain(StandingOrderRecordSize);
        // Encoding goes to a separate record first, because writing straight into rec would
        // replace the garbage that the tests need.
        EncodeStandingOrder(e, plain.data());
        // Copy the fields' used bytes only; what lies behind each length stays garbage.
        auto copy = [&](int at, int used) { std::copy(&plain[at], &plain[at + used], rec + at); };
        // For "-MI" this copies the length and three letters, bytes 0 to 3, and leaves 4 and 5 as
        // garbage. The two amounts at 32 and the credit limit at 302 have no unused bytes and are
        // copied whole.
        copy(0, 1 + e.KÜRZEL.Length());
        copy(6, 1 + e.KLARTEXT.Length());
        copy(32, 12);
        copy(44, 1 + e.ART.Length());
        copy(46, 1 + e.WANN.Length());
        copy(302, 6);
    }
    return bytes;
}

// Opens the account with its bookings but writes no KONTO.DAT; a test that needs one writes it
// before RunStandingOrders. The function returns void because ASSERT_TRUE requires it.
void OpenAccount(Scenario& s, int bookings) {
    s.WriteFile("KONTO.KON", AccountBytes(bookings));
    ASSERT_TRUE(OpenAccountFile("KONTO.KON"));
    LoadBookings();
}
}  // namespace

TEST(StandingOrders, AMissingFileIsCreatedWithThirtyEmptySlots) {
    Scenario s;
    OpenAccount(s, 0);
    // Creating the file must also reset the table in memory, or this date would end up in the new
    // account.
    StandingOrder(4).WANN = "01.01.1990";                  // left over from another account
    RunStandingOrders(false);
    std::vector<uint8_t> dat = s.ReadFile("KONTO.DAT");
    ASSERT_EQ(dat.size(), DatBytes);
    for (int k = 0; k < StandingOrderSlots; ++k) {
        SCOPED_TRACE(k + 1);
        std::vector<uint8_t> expected(StandingOrderRecordSize, 0);
        // An empty slot is all zeros except for ART, which holds the length 1 and the letter M.
        expected[44] = 1;
        expected[45] = 'M';
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), dat.begin() + k * StandingOrderRecordSize));
        EXPECT_EQ(StandingOrder(k + 1).ART, "M");
        EXPECT_TRUE(StandingOrder(k + 1).WANN.Empty());
    }
    EXPECT_EQ(BookingCount(), 0);
    EXPECT_FALSE(s.FileExists(".KONTO.DAT.tmp"));
}

TEST(StandingOrders, LoadOnlyNeverBooksAndRewritesEveryByte) {
    Scenario s;
    OpenAccount(s, 2);
    // Both orders are overdue on 15.04.1995, so a run that booked would show in the count and in
    // both files. The extra bytes, two records and 11 more, must survive behind the thirty slots.
    std::vector<uint8_t> old = DatBytesWith({Order("01.01.1995", "M", 65000), Order("01.02.1994", "J", 100)},
                                            2 * StandingOrderRecordSize + 11);
    s.WriteFile("KONTO.DAT", old);
    RunStandingOrders(true);
    EXPECT_EQ(BookingCount(), 2);
    EXPECT_EQ(s.ReadFile("KONTO.DAT"), old);
    EXPECT_EQ(s.ReadFile("KONTO.KON"), AccountBytes(2));
    EXPECT_EQ(StandingOrder(1).KLARTEXT, "Miete");
    EXPECT_EQ(StandingOrder(2).WANN, "01.02.1994");
}

TEST(StandingOrders, ASaveWritesOnlyTheChangedFields) {
    Scenario s;
    OpenAccount(s, 0);
    std::vector<uint8_t> old = DatBytesWith({}, 3);
    s.WriteFile("KONTO.DAT", old);
    RunStandingOrders(true);
    // Slot 3 starts at twice the record size. Its KLARTEXT field covers bytes 6 to 31 there, and
    // the credit limit bytes 302 to 307 of slot 1; the whole fields may change, not just the
    // characters used.
    StandingOrder(3).KLARTEXT = "Neu";
    SetCreditLimit(Real48::FromCents(-50000));
    SaveStandingOrders();
    std::vector<uint8_t> now = s.ReadFile("KONTO.DAT");
    ASSERT_EQ(now.size(), old.size());
    for (size_t i = 0; i < now.size(); ++i) {
        bool klartext3 = i >= 2 * StandingOrderRecordSize + 6 && i < 2 * StandingOrderRecordSize + 32;
        bool limit = i >= 302 && i < 308;
        if (!klartext3 && !limit && now[i] != old[i]) FAIL() << "byte " << i << " changed";
    }
    StandingOrderEntry third = DecodeStandingOrder(&now[2 * StandingOrderRecordSize]);
    EXPECT_EQ(third.KLARTEXT, "Neu");
    // "Neu" takes the length byte and three letters, so offset 4 in the field is the first byte
    // behind the text. It held garbage before.
    EXPECT_EQ(now[2 * StandingOrderRecordSize + 6 + 4], 0);    // zeros behind the new text
    EXPECT_EQ(FormatFixed(DecodeStandingOrder(now.data()).CreditLimitField, 1, 2), "-500.00");
    EXPECT_EQ(FormatFixed(CreditLimit(), 1, 2), "-500.00");
}

TEST(StandingOrders, DueOrdersReachTheAccountFileBeforeTheirDueDatesMove) {
    Scenario s;                                            // today 15.04.1995
    // The account file has a lower-case name on disk but is opened in capitals, and KONTO.DAT is
    // spelled differently again. Both must be found whatever their case.
    s.WriteFile("konto.kon", AccountBytes(2));
    s.WriteFile("KONTO.DAT", DatBytesWith({Order("01.03.1995", "M", 65000), Order("01.05.1995", "M", 100)}));
    ASSERT_TRUE(OpenAccountFile("KONTO.KON"));
    LoadBookings();
    RunStandingOrders(false);
    EXPECT_FALSE(s.FileExists("konto.DAT"));               // the existing file was found

    std::vector<uint8_t> kon = s.ReadFile("konto.kon");
    // Two bookings were there and two are added: the order of 01.03. is due in March and again in
    // April. The one of 01.05. is not due yet.
    ASSERT_EQ(kon.size(), 4u * BookingRecordSize);
    BookingRecord third = DecodeBooking(&kon[2 * BookingRecordSize]);
    BookingRecord fourth = DecodeBooking(&kon[3 * BookingRecordSize]);
    EXPECT_EQ(third.DATUM, "010395");
    EXPECT_EQ(fourth.DATUM, "010495");
    EXPECT_EQ(fourth.NR, 4);
    // Two bookings of 1.00 less twice 650.00 make -1298.00.
    EXPECT_EQ(FormatFixed(fourth.KONTOSTAND, 1, 2), "-1298.00");

    std::vector<uint8_t> dat = s.ReadFile("KONTO.DAT");
    // The date has moved two months, past today, to the first one not booked yet.
    EXPECT_EQ(DecodeStandingOrder(dat.data()).WANN, "01.05.1995");
    EXPECT_EQ(DecodeStandingOrder(&dat[StandingOrderRecordSize]).WANN, "01.05.1995");
}

TEST(StandingOrders, TheEditorNeverBooksOverdueOrders) {
    Scenario s;                                            // today 15.04.1995
    s.WriteFile("KONTO.KON", AccountBytes(2));
    // The amounts are whole cents already, so the form's rounding to two decimals changes nothing
    // and the file can be compared byte for byte.
    std::vector<uint8_t> dat = DatBytesWith({Order("01.01.1995", "M", 65000), Order("01.02.1994", "J", 100)});
    s.WriteFile("KONTO.DAT", dat);
    s.Start({"KONTO"});
    s.WaitIdle();
    s.Pick(3, 1);
    s.WaitIdle();
    s.Press(K::Esc);
    s.WaitIdle();
    EXPECT_EQ(s.ReadFile("KONTO.KON"), AccountBytes(2));
    EXPECT_EQ(s.ReadFile("KONTO.DAT"), dat);
}

TEST(StandingOrders, NothingDueLeavesTheAccountFileAlone) {
    Scenario s;
    OpenAccount(s, 1);
    // Due tomorrow, so one day short of being booked.
    s.WriteFile("KONTO.DAT", DatBytesWith({Order("16.04.1995", "M", 100)}));
    // Set after OpenAccount, which still has to write and read the account. From here on the hook
    // answers error 101 for KONTO.KON, and 0 lets other files through.
    SetFileFaultHook([](const char*, const std::string& name) { return name == "KONTO.KON" ? 101 : 0; });
    RunStandingOrders(false);                              // a save of the account would fail
    SetFileFaultHook(nullptr);
    EXPECT_EQ(BookingCount(), 1);
}

TEST(StandingOrders, TheCapacityStopSavesTheAccountButNotTheDueDates) {
    Scenario s;
    OpenAccount(s, 598);
    // The first order is due on 15.02., 15.03. and 15.04., but 598 bookings leave two places. The
    // run stops at 600 in the middle of this order.
    std::vector<uint8_t> old = DatBytesWith({Order("15.02.1995", "M", 1000), Order("01.01.1995", "M", 500)});
    s.WriteFile("KONTO.DAT", old);
    RunStandingOrders(false);                              // no hooks: the table is saved here
    EXPECT_EQ(BookingCount(), 600);
    EXPECT_EQ(s.ReadFile("KONTO.KON").size(), 600u * BookingRecordSize);
    // WANN still reads 15.02.1995 on disk although two dates have been booked.
    EXPECT_EQ(s.ReadFile("KONTO.DAT"), old);
    // Slots are read and debited one after the other, so the stop during slot 1 leaves slot 2
    // untouched.
    EXPECT_TRUE(StandingOrder(2).WANN.Empty());            // never read
}

TEST(StandingOrders, TheCapacityStopGoesThroughTheHook) {
    Scenario s;
    OpenAccount(s, 599);
    // A single yearly order due today takes the last place. The stop comes as soon as the table is
    // full, even though no order was left out.
    s.WriteFile("KONTO.DAT", DatBytesWith({Order("15.04.1995", "J", 1000)}));
    // Being static, the counter can be used by a lambda without captures. It is set to 0
    // separately because a static is initialised once, not on each run of the test.
    static int stops;
    stops = 0;
    SetDebitHooks({nullptr, [] { ++stops; }});
    RunStandingOrders(false);
    SetDebitHooks({});
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(BookingCount(), 600);
    EXPECT_EQ(s.ReadFile("KONTO.KON").size(), 599u * BookingRecordSize);  // the hook saves, not we
}

// What a setting in the reserved bytes counts for, over a slot 1 whose reserved bytes are an
// older program's garbage, and what --check makes of it.
TEST(StandingOrders, TaggedSettingsCountOnlyWithTagCheckValueAndASaneValue) {
    // An anchor value is 12 bytes: the day, then the WANN it belongs to as a length byte and ten
    // characters.
    auto anchor = [](int day, const char* wann) {
        std::vector<uint8_t> v{static_cast<uint8_t>(day)}, w(11);
        ShortString<10>(wann).Encode(w.data());
        v.insert(v.end(), w.begin(), w.end());
        return v;
    };
    // A currency value is 4 bytes: the length and three letters.
    auto currency = [](const char* code) {
        std::vector<uint8_t> v(4);
        ShortString<3>(code).Encode(v.data());
        return v;
    };
    // One way of filling the reserved bytes of slot 1 and what must come of it: the state of each
    // setting, the values in force, and the finding, if any.
    struct Case {
        const char* name;
        std::function<void(uint8_t* rec)> write;
        TaggedState anchorState, currencyState;
        std::optional<int> anchorDay;
        const char* currencyText;
        const char* finding;               // cp437, nullptr: none
    };
    // An anchor written for 28.02.1995 is valid, but does not count while the slot's WANN is
    // 31.01.1995, and this is no finding. Day 30 for 31.01.1995 is insane, since January has a
    // 31st. Whatever is not valid leaves the currency at DM. "besch\x84" and "digt" are separate
    // literals because the d would otherwise be read as part of the hex escape.
    const Case cases[] = {
        {"old bytes", [](uint8_t*) {}, TaggedState::Absent, TaggedState::Absent, std::nullopt, "DM", nullptr},
        {"present", [&](uint8_t* rec) {
             PutTaggedField(rec, AnchorDayField, anchor(31, "31.01.1995"));
             PutTaggedField(rec, CurrencyField, currency("EUR"));
         }, TaggedState::Valid, TaggedState::Valid, 31, "EUR", nullptr},
        {"anchor of another WANN", [&](uint8_t* rec) { PutTaggedField(rec, AnchorDayField, anchor(31, "28.02.1995")); },
         TaggedState::Valid, TaggedState::Absent, std::nullopt, "DM", nullptr},
        {"damaged tag", [&](uint8_t* rec) {
             PutTaggedField(rec, AnchorDayField, anchor(31, "31.01.1995"));
             rec[AnchorDayField.At + 1] = 'B';
         }, TaggedState::Damaged, TaggedState::Absent, std::nullopt, "DM",
         "Dauerauftrag 1: Ausf\x81hrungstag ist besch\x84" "digt"},
        {"damaged value", [&](uint8_t* rec) {
             PutTaggedField(rec, CurrencyField, currency("EUR"));
             rec[CurrencyField.At + 4] = 'X';
         }, TaggedState::Absent, TaggedState::Damaged, std::nullopt, "DM", "Dauerauftrag 1: W\x84hrung ist besch\x84" "digt"},
        {"day 32", [&](uint8_t* rec) { PutTaggedField(rec, AnchorDayField, anchor(32, "31.01.1995")); },
         TaggedState::Insane, TaggedState::Absent, std::nullopt, "DM",
         "Dauerauftrag 1: Ausf\x81hrungstag \"32 zu 31.01.1995\" ist ung\x81ltig"},
        {"day its WANN does not fall on", [&](uint8_t* rec) { PutTaggedField(rec, AnchorDayField, anchor(30, "31.01.1995")); },
         TaggedState::Insane, TaggedState::Absent, std::nullopt, "DM",
         "Dauerauftrag 1: Ausf\x81hrungstag \"30 zu 31.01.1995\" ist ung\x81ltig"},
        {"unknown currency", [&](uint8_t* rec) { PutTaggedField(rec, CurrencyField, currency("USD")); },
         TaggedState::Absent, TaggedState::Insane, std::nullopt, "DM", "Dauerauftrag 1: W\x84hrung \"USD\" ist ung\x81ltig"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> dat = DatBytesWith({Order("31.01.1995", "M", 65000)});
        c.write(dat.data());
        StandingOrderEntry e = DecodeStandingOrder(dat.data());
        EXPECT_EQ(ReadTaggedField(e, AnchorDayField).State, c.anchorState);
        EXPECT_EQ(ReadTaggedField(e, CurrencyField).State, c.currencyState);
        EXPECT_EQ(AnchorDay(e), c.anchorDay);
        EXPECT_EQ(AccountCurrency(e), c.currencyText);
        CheckResult r;
        CheckStandingOrderBytes(dat, r);
        if (!c.finding) {
            EXPECT_TRUE(r.Findings.empty()) << r.Findings.front();
            continue;
        }
        ASSERT_EQ(r.Findings.size(), 1u);
        // rfind from position 0 matches at the start alone, so a finding may say more behind the
        // expected text.
        EXPECT_EQ(r.Findings[0].rfind(c.finding, 0), 0u) << r.Findings[0];
    }
}

TEST(StandingOrders, SettingsAreWrittenAsDocumentedAndTouchNoOtherByte) {
    Scenario s;
    OpenAccount(s, 0);
    std::vector<uint8_t> old = DatBytesWith({Order("31.01.1995", "M", 65000), Order("15.01.1995", "M", 100)});
    s.WriteFile("KONTO.DAT", old);
    RunStandingOrders(true);
    EXPECT_EQ(CurrencyLabel(), "DM");
    SetAccountCurrency(StandingOrder(1), "EUR");
    SetAnchorDay(StandingOrder(1), 31);
    ClearAnchorDay(StandingOrder(2));                     // holds none: its bytes stay
    EXPECT_EQ(CurrencyLabel(), "EUR");
    SaveStandingOrders();

    std::vector<uint8_t> expected = old;
    PutTaggedField(expected.data(), CurrencyField, {3, 'E', 'U', 'R'});
    // The day 31, the length 10 and the date: SetAnchorDay stores the slot's WANN along with the
    // day.
    PutTaggedField(expected.data(), AnchorDayField, {31, 10, '3', '1', '.', '0', '1', '.', '1', '9', '9', '5'});
    EXPECT_EQ(s.ReadFile("KONTO.DAT"), expected);

    // This clears the anchor in memory and is not saved, so loading the file again brings back the
    // 31.
    ClearAnchorDay(StandingOrder(1));
    EXPECT_EQ(AnchorDay(StandingOrder(1)), std::nullopt);
    EXPECT_EQ(ReadTaggedField(StandingOrder(1), AnchorDayField).State, TaggedState::Absent);
    LoadStandingOrdersReadOnly();
    EXPECT_EQ(CurrencyLabel(), "EUR");
    EXPECT_EQ(AnchorDay(StandingOrder(1)), 31);
}

namespace {
// One opening of the account for entry on `today` (TT.MM.JJJJ): the slot file read, debited
// and saved as the screens do it. The dates booked, TT.MM.JJJJ.
std::vector<std::string> PassOn(Scenario& s, const char* today) {
    PackedDate d = ParseDate(today).Date;
    // The date is set before anything is opened, as it decides which orders are due.
    s.SetDate(static_cast<int>(YearOf(d)), static_cast<int>(MonthOf(d)), static_cast<int>(DayOf(d)));
    // EXPECT_TRUE, because the ASSERT macros cannot be used in a function that returns a value.
    EXPECT_TRUE(OpenAccountFile("KONTO.KON"));
    LoadBookings();
    int before = BookingCount();
    RunStandingOrders(false);
    std::vector<std::string> booked;
    // Bookings count from 1, so the new ones start right behind the old count.
    for (int i = before + 1; i <= BookingCount(); ++i) {
        const std::string& datum = BookingAt(i).DATUM.Text();
        // DATUM holds TTMMJJ. Years below 50 become 20xx and the others 19xx: "010395" gives
        // 01.03.1995.
        booked.push_back(datum.substr(0, 2) + "." + datum.substr(2, 2) + "." +
                         (datum.substr(4, 2) < "50" ? "20" : "19") + datum.substr(4, 2));
    }
    return booked;
}
}  // namespace

TEST(StandingOrders, AnOrderKeepsItsDayAcrossPasses) {
    for (const AnchorCase& c : AnchorCases) {
        SCOPED_TRACE(c.Name);
        Scenario s;
        s.WriteFile("KONTO.KON", AccountBytes(0));
        s.WriteFile("KONTO.DAT", DatBytesWith({Order(c.Wann, c.Art, 65000)}));
        // The passes of a case share one account: each starts from the due date and anchor that
        // the one before saved, so their order matters.
        for (const AnchorPass& p : c.Passes) {
            SCOPED_TRACE(p.Today);
            EXPECT_EQ(PassOn(s, p.Today), p.Booked);
        }
        EXPECT_EQ(DatSlot(s.ReadFile("KONTO.DAT"), 1).WANN, c.Next);
    }
}

// Another writer (an older version, a hand edit) moved WANN: the order goes on from there, and
// the anchor follows the new day instead of pulling the order back to the old one.
TEST(StandingOrders, AWannChangedBehindTheAnchorsBackBooksOnTheChangedDate) {
    struct Case {
        const char* name; const char* wann; const char* today; std::vector<std::string> booked; const char* next;
    };
    // The first pass books 31.01. and leaves an anchor of 31. If that still counted, the second
    // case would go on to 30.04. instead of 28.04.
    const Case cases[] = {
        {"edited by hand", "15.03.1995", "01.05.1995", {"15.03.1995", "15.04.1995"}, "15.05.1995"},
        {"moved on by an older version", "28.03.1995", "01.04.1995", {"28.03.1995"}, "28.04.1995"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        s.WriteFile("KONTO.KON", AccountBytes(0));
        s.WriteFile("KONTO.DAT", DatBytesWith({Order("31.01.1995", "M", 65000)}));
        ASSERT_EQ(PassOn(s, "15.02.1995"), std::vector<std::string>{"31.01.1995"});
        std::vector<uint8_t> dat = s.ReadFile("KONTO.DAT");
        ASSERT_EQ(AnchorDay(DatSlot(dat, 1)), 31);
        // Overwrites the length and the ten characters of WANN and nothing else, so the anchor in
        // the file still belongs to the old date.
        ShortString<10>(c.wann).Encode(&dat[SlotFields[SlotWann].At]);
        s.WriteFile("KONTO.DAT", dat);
        EXPECT_EQ(PassOn(s, c.today), c.booked);
        StandingOrderEntry slot = DatSlot(s.ReadFile("KONTO.DAT"), 1);
        EXPECT_EQ(slot.WANN, c.next);
        // stoi stops at the first dot, so "15.05.1995" gives the day 15.
        EXPECT_EQ(AnchorDay(slot), std::stoi(c.next));
    }
}

// A pass writes the due date and the anchor of each slot it moves on; every other byte of the
// file, of those slots too, stays as it was: in a file of this version and in one whose
// reserved bytes an older program filled.
TEST(StandingOrders, APassChangesOnlyTheSlotsItMovesOn) {
    // Slots 1 and 4 are due on 15.04.1995; slot 2 is due a day later and slot 3 has no date. The
    // two that stay put show whether a pass writes more than it should.
    const std::vector<StandingOrderEntry> orders = {Order("31.03.1995", "M", 65000), Order("16.04.1995", "M", 100),
                                                    Order("", "M", 0), Order("01.01.1995", "J", 4800)};
    for (bool garbage : {false, true}) {
        SCOPED_TRACE(garbage ? "random reserved bytes" : "a file of this version");
        Scenario s;
        s.WriteFile("KONTO.KON", AccountBytes(0));
        std::vector<uint8_t> old = garbage ? DatBytesWith(orders, StandingOrderRecordSize + 5) : DatFile(orders);
        s.WriteFile("KONTO.DAT", old);
        // The bookings come in the order of the slots, not of their dates, so 31.03. stands before
        // 01.01.
        ASSERT_EQ(PassOn(s, "15.04.1995"), (std::vector<std::string>{"31.03.1995", "01.01.1995"}));
        std::vector<uint8_t> now = s.ReadFile("KONTO.DAT");
        ASSERT_EQ(now.size(), old.size());
        auto within = [](size_t at, const auto& field) {
            return at >= size_t(field.At) && at < size_t(field.At + field.Size);
        };
        for (size_t i = 0; i < now.size(); ++i) {
            size_t slot = i / StandingOrderRecordSize + 1, at = i % StandingOrderRecordSize;
            bool moved = slot == 1 || slot == 4;
            // Bytes behind the thirty slots count as slot 31 and up here, so they are held to the
            // same rule as the slots that did not move.
            if (!(moved && (within(at, SlotFields[SlotWann]) || within(at, AnchorDayField))) && now[i] != old[i])
                FAIL() << "slot " << slot << ", byte " << at << " changed";
        }
        // April has no 31st, so the due date falls on the 30th and the anchor keeps the 31 for
        // longer months.
        EXPECT_EQ(DatSlot(now, 1).WANN, "30.04.1995");
        EXPECT_EQ(AnchorDay(DatSlot(now, 1)), 31);
        EXPECT_EQ(DatSlot(now, 4).WANN, "01.01.1996");
    }
}

using StandingOrdersDeathTest = testing::Test;

// GoogleTest runs suites whose names end in DeathTest before the others.
TEST(StandingOrdersDeathTest, AShortOrUnwritableFileEndsTheProgram) {
    Scenario s;
    OpenAccount(s, 0);
    // One byte less than thirty full slots is already an error, not a file to be filled up.
    s.WriteFile("KONTO.DAT", std::vector<uint8_t>(DatBytes - 1, 0));
    // Without a hook the program really exits, and EXPECT_EXIT needs that to see the exit code.
    SetExitHook(nullptr);
    EXPECT_EXIT(RunStandingOrders(true), testing::ExitedWithCode(100), "Runtime error 100 at RunStandingOrders\n.*KONTO.DAT");
    // A complete file again, so that the next error does not come from its length.
    s.WriteFile("KONTO.DAT", DatBytesWith({}));
    // The statement runs in a child process, so the fault hook set there does not reach this one.
    // The run is load-only and still fails in SaveStandingOrders, because it writes the slots back
    // as well.
    EXPECT_EXIT(
        {
            SetFileFaultHook([](const char*, const std::string&) { return 101; });
            RunStandingOrders(true);
        },
        testing::ExitedWithCode(101), "at SaveStandingOrders\n.*KONTO.DAT");
}
