// --follow-on: NEU started from ALT with its balance and slots, ALT's orders switched off; the
// refusals; and the three files after a kill at every system call of the command.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include "account/account_file.h"
#include "account/booking_table.h"
#include "account/follow_on.h"
#include "account/import_list.h"
#include "account/standing_orders.h"
#include "cli/companion.h"
#include "support/companion_run.h"
#include "support/fixtures.h"
#include "support/syscall_kill.h"

namespace fs = std::filesystem;

namespace {
// Today is 15.04.1995 for the companion and the screens alike; no order of ALT is due yet.
std::vector<uint8_t> AltBookings(int n = 3, double each = 1500) {
    // Every booking has the same date and amount, and the balances are chained, so the last
    // balance is n times each: by default 3 x 1500 = 4500, the figure the tests below look for in
    // NEU. A negative amount gives an overdrawn account.
    return KonFile(ChainedBookings(n, [each](int i, BookingRecord& r) {
        r.DATUM = "010495";
        r.VERWENDUNGSZWECK = "Buchung " + std::to_string(i);
        r.EINNAHMEN = Money(each);
    }));
}

// Only the rent's date can be chosen. The salary stays at 30.04.1995 and -TA is given neither
// interval nor date, so it is a mere shortcut that OrdersOn should not count. With the default
// date the first order falls due after the test's today.
std::vector<uint8_t> AltSlots(const char* wann = "01.05.1995") {
    StandingOrderEntry rent = Order("-MI", "Miete", 0, 650, "M", wann);
    // atoi stops at the first point, so "01.05.1995" gives anchor day 1.
    SetAnchorDay(rent, std::atoi(wann));
    std::vector<uint8_t> dat = DatFile({rent, Order("-GE", "Gehalt", 2800, 0, "M", "30.04.1995"),
                                        Order("-TA", "Tanken", 0, 60)},
                                       Money(-500));
    // The leading 3 is the length of the text that follows it.
    PutTaggedField(dat.data(), CurrencyField, {3, 'E', 'U', 'R'});
    return dat;
}

// Puts the directory into a known state and can be called again in the middle of a test. Files a
// test needs besides ALT.KON and ALT.DAT must be written after this call, since it deletes
// everything else.
void WriteAlt(const Scenario& s, const std::vector<uint8_t>& kon = AltBookings(),
              const std::vector<uint8_t>& dat = AltSlots()) {
    // Removes NEU's files, import lists and notes of an earlier run too; a leftover NEU file would
    // make the next --follow-on refuse.
    for (const auto& entry : fs::directory_iterator(s.Dir())) fs::remove_all(entry.path());
    s.WriteFile("ALT.KON", kon);
    s.WriteFile("ALT.DAT", dat);
}

// ALT's import list: two entries seen, one of them twice, a chosen text, a booking it made.
ImportList AltImports() {
    ImportList list;
    // The number is how often the entry was seen. The second key appears again as the last field
    // of the booking below, which ties that booking to its statement entry; -8950 is the amount in
    // cents.
    list.Seen = {{"19950403 -320 baeckerei karte", 2}, {"19950405 -8950 REF0002", 1}};
    list.ChosenTexts = {{"stadtwerke nord", "Strom"}};
    list.Booked = {{"050495", -8950, "Strom", "Stadtwerke Nord GmbH", "Abschlag", "19950405 -8950 REF0002"}};
    return list;
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A bank's CSV in euro with the given lines "TT.MM.JJJJ;Name;Zweck;Betrag".
std::vector<uint8_t> Csv(const std::vector<std::string>& lines) {
    std::string text = "Buchungstag;Valuta;Name;Verwendungszweck;Betrag;Waehrung\n";
    for (const std::string& l : lines) {
        // The first ten characters are the day, which serves as both booking day and value day.
        // "05.04.1995;Kino;Karten;-12,00" becomes "05.04.1995;05.04.1995;Kino;Karten;-12,00;EUR",
        // matching the six columns of the header.
        std::string day = l.substr(0, 10);
        text += day + ";" + l + ";EUR\n";
    }
    return Bytes(text);
}

// An order counts as on when its slot has a due date. A slot with a shortcut, purpose and amount
// but an empty WANN is off, which is the state the command leaves ALT's slots in. Slots are
// numbered from 1.
int OrdersOn(const std::vector<uint8_t>& dat) {
    int on = 0;
    for (int k = 1; k <= StandingOrderSlots; ++k) on += !DatSlot(dat, k).WANN.Empty();
    return on;
}

// Does what opening a book for entry does: open, load the bookings, then book the orders that are
// due. The order matters, as the later calls work on the account opened first. A failed ASSERT
// leaves only this helper, not the test that called it.
void OpenForDebiting(const char* account) {
    ASSERT_TRUE(OpenAccountFile(account));
    LoadBookings();
    RunStandingOrders(false);
}
}  // namespace

TEST(FollowOn, NeuCarriesBalanceAndSlotsAndAltsOrdersRest) {
    Scenario s;
    WriteAlt(s);
    // Taken before the command, because NEU.DAT is compared with ALT's slots as they were while
    // the orders were still on.
    const std::vector<uint8_t> altKon = s.ReadFile("ALT.KON"), altDat = s.ReadFile("ALT.DAT");
    Result r = Companion({"--follow-on", "alt", "neu"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    // The literal is split after the escape because b is a hex digit and would otherwise be read
    // as part of \x9C. The command prints UTF-8, so the umlaut takes two bytes here.
    EXPECT_EQ(Lines(r.Out).at(0), "NEU.KON angelegt mit \"\xC3\x9C" "bertrag aus ALT\": 4500.00 EUR am 15.04.1995,");

    std::vector<BookingRecord> neu = KonRecords(s.ReadFile("NEU.KON"));
    ASSERT_EQ(neu.size(), 1u);
    EXPECT_EQ(neu[0].NR, 1);
    EXPECT_EQ(neu[0].DATUM, "150495");
    // In the file the same umlaut is the single DOS byte 9A, not the two bytes of the printed
    // line.
    EXPECT_EQ(neu[0].VERWENDUNGSZWECK, "\x9A" "bertrag aus ALT");
    EXPECT_EQ(neu[0].EINNAHMEN, Money(4500));
    EXPECT_EQ(neu[0].KONTOSTAND, Money(4500));
    EXPECT_EQ(s.ReadFile("NEU.DAT"), altDat) << "every slot byte: due dates, anchor days, limit, currency";
    EXPECT_EQ(s.ReadFile("ALT.KON"), altKon);
    std::vector<uint8_t> altAfter = s.ReadFile("ALT.DAT");
    // Switching off clears the due dates only; shortcut and amount of the first slot are checked
    // next, so ALT's shortcuts can still be used for entry.
    EXPECT_EQ(OrdersOn(altAfter), 0);
    EXPECT_EQ(DatSlot(altAfter, 1).KÜRZEL, "-MI") << "the shortcuts stay";
    EXPECT_EQ(DatSlot(altAfter, 1).AUSGABEN, Money(650));
    EXPECT_FALSE(s.FileExists(FollowOnNoteName("ALT.KON")));
    EXPECT_EQ(Companion({"--check", "NEU"}).Code, 0);

    // A month on, opening each for entry: NEU books the orders, ALT books none.
    s.SetDate(1995, 5, 15);
    // By 15.05. both the salary of 30.04. and the rent of 01.05. are due. ALT is opened first and
    // must stay byte for byte the same, which shows that its orders are really off and not merely
    // booked later.
    OpenForDebiting("ALT.KON");
    EXPECT_EQ(s.ReadFile("ALT.KON"), altKon);
    OpenForDebiting("NEU.KON");
    std::vector<BookingRecord> booked = KonRecords(s.ReadFile("NEU.KON"));
    ASSERT_EQ(booked.size(), 3u);
    // Opening booking plus the two orders: 4500 + 2800 - 650 = 6650. A third record is the last
    // one, so neither order was booked twice and -TA was not booked at all.
    EXPECT_EQ(booked[2].KONTOSTAND, Money(4500 + 2800 - 650));
}

// The screens open NEU with the carried balance, ALT's shortcuts and its limit and currency.
TEST(FollowOn, NeuOpensInTheScreens) {
    Scenario s;
    WriteAlt(s);
    ASSERT_EQ(Companion({"--follow-on", "ALT", "NEU"}).Code, 0);
    s.Start({"NEU"});
    s.WaitIdle();
    s.Pick(2, 2);
    s.WaitIdle();
    EXPECT_NE(s.Row(9).find("\x9A" "bertrag aus ALT"), std::string::npos) << s.Dump();
    EXPECT_NE(s.Row(9).find("4500.00"), std::string::npos) << s.Dump();
    s.Type("1504");
    s.Press(K::Enter);
    s.Type("-GE");
    s.Press(K::Enter, 3);                  // purpose, income, expense: the shortcut expands
    s.WaitIdle();
    EXPECT_NE(s.Row(22).find("Gehalt"), std::string::npos) << s.Dump();
    // 4500 carried over plus the 2800 of the salary shortcut. This row shows a decimal comma,
    // while the booking list above shows a point.
    EXPECT_NE(s.Row(22).find("7300,00"), std::string::npos) << s.Dump();
    s.Press(K::Esc);
    s.WaitIdle();
    s.Press(K::Esc);
    s.WaitIdle();
    s.Pick(3, 1);
    s.WaitIdle();
    // Limit and currency come from AltSlots and reach NEU only through the copied slot file.
    EXPECT_EQ(s.Text(52, 7, 13), " -500.00  EUR") << s.Dump();
    EXPECT_EQ(s.Text(3, 10, 10), "-MI__  Mie");
}

// What the statements booked into ALT are in NEU's carried balance: an overlapping statement
// imported into NEU brings only what is new. ALT keeps its own list whole.
TEST(FollowOn, NeuKnowsTheStatementEntriesAltBooked) {
    Scenario s;
    WriteAlt(s);
    s.WriteFile("april.csv", Csv({"03.04.1995;Arbeitgeber AG;Gehalt April;2.500,00", "05.04.1995;Stadtwerke;Strom;-89,50"}));
    Result imported = Companion({"--import", "ALT", "april.csv"});
    ASSERT_EQ(imported.Code, 0) << imported.Err;
    // Both entries must really be booked in ALT, or the overlap tested below would prove nothing.
    ASSERT_NE(imported.Out.find("Gebucht: 2"), std::string::npos) << imported.Out;
    const std::vector<uint8_t> altImp = s.ReadFile("ALT.IMP");
    ImportList alt, neu;
    std::string message;
    ASSERT_TRUE(ReadImportList("ALT.KON", s.ReadFile("ALT.KON"), alt, message)) << message;

    Result r = Companion({"--follow-on", "ALT", "NEU"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_NE(r.Out.find("NEU.IMP kennt die 2 Auszugseintr\xC3\xA4ge, die ALT.KON schon gebucht hat"), std::string::npos)
        << r.Out;
    EXPECT_EQ(s.ReadFile("ALT.IMP"), altImp);
    ASSERT_TRUE(ReadImportList("NEU.KON", s.ReadFile("NEU.KON"), neu, message)) << message;
    // The seen entries go over with their counts, but the bookings made by the import do not:
    // those records are in ALT.KON, and NEU.KON has only its opening booking.
    EXPECT_EQ(neu.Seen, alt.Seen);
    EXPECT_TRUE(neu.Booked.empty()) << "the bookings the import made are ALT's";
    EXPECT_EQ(Companion({"--check", "NEU"}).Code, 0);

    // The first two lines repeat april.csv and only the cinema line is new.
    s.WriteFile("mai.csv", Csv({"03.04.1995;Arbeitgeber AG;Gehalt April;2.500,00", "05.04.1995;Stadtwerke;Strom;-89,50",
                                "10.04.1995;Kino;Karten;-12,00"}));
    Result again = Companion({"--import", "NEU", "mai.csv"});
    ASSERT_EQ(again.Code, 0) << again.Err;
    EXPECT_NE(again.Out.find("Gebucht: 1, schon gesehen: 2"), std::string::npos) << again.Out;
    std::vector<BookingRecord> book = KonRecords(s.ReadFile("NEU.KON"));
    ASSERT_EQ(book.size(), 2u);
    // The opening booking already holds 4500 + 2500 - 89.50 = 6910.50; the one new entry brings it
    // to 6898.50. Booking the overlap again would count salary and electricity twice.
    EXPECT_EQ(book[1].KONTOSTAND, Money(4500 + 2500 - 89.5 - 12));

    // Without anything imported into ALT, NEU gets no list.
    WriteAlt(s);
    ASSERT_EQ(Companion({"--follow-on", "ALT", "NEU"}).Code, 0);
    EXPECT_FALSE(s.FileExists("NEU.IMP"));
}

TEST(FollowOn, TheOpeningBookingCarriesTheLastBalance) {
    struct Case {
        const char* name;
        const char* alt;
        std::vector<uint8_t> kon;
        const char* purpose;
        double income, expense;
    };
    // A balance below zero goes into the expense column as a positive amount: 2 x -40 gives income
    // 0 and expense 80. An empty book still gets an opening booking, of zero. In the last case the
    // fixed words take 13 characters, which leaves 12 of the name: "Haushaltskas". The limit of 8
    // characters tested further down is for NEU's name, not ALT's.
    const Case cases[] = {
        {"in credit", "ALT", AltBookings(2, 10.5), "\x9A" "bertrag aus ALT", 21, 0},
        {"overdrawn", "ALT", AltBookings(2, -40), "\x9A" "bertrag aus ALT", 0, 80},
        {"no booking yet", "ALT", {}, "\x9A" "bertrag aus ALT", 0, 0},
        {"a long name cut to 25", "Haushaltskasse-gemeinsam", AltBookings(1, 5), "\x9A" "bertrag aus Haushaltskas", 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        // Writes the bookings alone, without WriteAlt, so that ALT has no slot file. The command
        // must give NEU empty slots and must not create an ALT.DAT on the way.
        s.WriteFile(std::string(c.alt) + ".KON", c.kon);
        Result r = Companion({"--follow-on", c.alt, "NEU"});
        ASSERT_EQ(r.Code, 0) << r.Err;
        std::vector<BookingRecord> neu = KonRecords(s.ReadFile("NEU.KON"));
        ASSERT_EQ(neu.size(), 1u);
        EXPECT_EQ(neu[0].VERWENDUNGSZWECK, c.purpose);
        EXPECT_EQ(neu[0].EINNAHMEN, Money(c.income));
        EXPECT_EQ(neu[0].AUSGABEN, Money(c.expense));
        EXPECT_EQ(neu[0].KONTOSTAND, Money(c.income - c.expense));
        EXPECT_EQ(s.ReadFile("NEU.DAT"), DatFile({})) << "ALT had no slot file: 30 empty slots";
        EXPECT_FALSE(s.FileExists("ALT.DAT"));
    }
}

// A full book whose due orders no longer fit: they go on in NEU, which books them when opened.
TEST(FollowOn, OrdersThatNoLongerFitInAFullBookAreBookedByNeu) {
    Scenario s;
    // The rent of 01.04. is overdue, and 600 bookings leave no room for it. With room in the book,
    // due orders are a reason to refuse, as the "orders due" case below shows; here refusing would
    // leave the user stuck, since ALT could never book them.
    WriteAlt(s, AltBookings(600, 1), AltSlots("01.04.1995"));
    Result status = Companion({"--status", "ALT"});
    EXPECT_NE(status.Out.find("finoza --follow-on ALT NEU"), std::string::npos) << status.Out;
    Result r = Companion({"--follow-on", "ALT", "NEU"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_NE(r.Out.find("beim ersten Einlesen"), std::string::npos) << r.Out;
    Result booked = Companion({"--book-due", "NEU"});
    ASSERT_EQ(booked.Code, 0) << booked.Err;
    std::vector<BookingRecord> neu = KonRecords(s.ReadFile("NEU.KON"));
    ASSERT_EQ(neu.size(), 2u);
    EXPECT_EQ(neu[1].VERWENDUNGSZWECK, "Miete");
    // The rent takes the 600 carried over to -50. The rent's next date and the salary lie after
    // today, so nothing else is booked.
    EXPECT_EQ(neu[1].KONTOSTAND, Money(600 - 650));
}

TEST(FollowOn, RefusalsSayWhyAndWriteNothing) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int code;
        const char* message;
        // A plain function pointer, so the lambdas in the table cannot capture anything. Null
        // means that ALT as written by WriteAlt is enough for the case.
        void (*prepare)(const Scenario& s);
    };
    // Static so that the lambdas without captures, both in the table and in the fault hook, can
    // reach it. Null means no file operation fails.
    static const char* failOp = nullptr;
    static int failCode = 0;
    // Code 2 is for arguments that are wrong in themselves, code 1 for a refusal caused by the
    // files or the disk. The names differ in case on purpose: neu.kon and Neu.imp block NEU, and
    // alt.kon is the same account as ALT. The order dated 15.04.1995 tests the limit: due today
    // already counts as due.
    const Case cases[] = {
        {"NEU in another case", {"--follow-on", "ALT", "NEU"}, 1, "neu.kon gibt es schon",
         [](const Scenario& s) { s.WriteFile("neu.kon", {}); }},
        {"NEU's slot file left", {"--follow-on", "ALT", "NEU"}, 1, "NEU.DAT gibt es schon",
         [](const Scenario& s) { s.WriteFile("NEU.DAT", DatFile({})); }},
        {"NEU's import list left", {"--follow-on", "ALT", "NEU"}, 1, "Neu.imp gibt es schon",
         [](const Scenario& s) { s.WriteFile("Neu.imp", Bytes(EncodeImportList({}))); }},
        {"damaged import list", {"--follow-on", "ALT", "NEU"}, 1,
         "ALT.IMP ist besch\xC3\xA4" "digt (Zeile 2); ohne sie lie\xC3\x9F" "e sich nicht sagen, was schon gebucht ist, kein Folgekonto",
         [](const Scenario& s) { s.WriteFile("ALT.IMP", Bytes("finoza-importliste\t1\nkaputt\n")); }},
        {"orders due", {"--follow-on", "ALT", "NEU"}, 1, "erst finoza --book-due ALT",
         [](const Scenario& s) { s.WriteFile("ALT.DAT", AltSlots("15.04.1995")); }},
        {"damaged ALT", {"--follow-on", "ALT", "NEU"}, 1, "Pr\xC3\xBC" "fung findet 2 Fehler, kein Folgekonto",
         [](const Scenario& s) {
             std::vector<uint8_t> kon = AltBookings();
             // Sets the balance of the second of three bookings to 0.01. That breaks the chain
             // twice, from the first booking to the second and from the second to the third, hence
             // the 2 errors in the message.
             Real48::FromCents(1).Store(&kon[BookingRecordSize + BookingOffset::KONTOSTAND]);
             s.WriteFile("ALT.KON", kon);
         }},
        {"damaged slot file", {"--follow-on", "ALT", "NEU"}, 1, "Pr\xC3\xBC" "fung findet",
         [](const Scenario& s) {
             std::vector<uint8_t> dat = AltSlots();
             // Changes one byte inside the field and leaves the file's length as it was, so only a
             // check of the content can find it.
             dat[SlotFields[SlotArt].At + 1] = 'X';
             s.WriteFile("ALT.DAT", dat);
         }},
        {"ALT missing", {"--follow-on", "FEHLT", "NEU"}, 1, "FEHLT.kon: Datei nicht gefunden", nullptr},
        {"NEU is ALT", {"--follow-on", "ALT", "alt.kon"}, 2, "anderen Namen", nullptr},
        {"NEU with a directory", {"--follow-on", "ALT", "sub/NEU"}, 2, "ohne Verzeichnis", nullptr},
        {"NEU too long", {"--follow-on", "ALT", "Neunbuchs"}, 2, "h\xC3\xB6" "chstens 8 Zeichen", nullptr},
        {"one name only", {"--follow-on", "ALT"}, 2, "zwei Namen", nullptr},
        {"full disk", {"--follow-on", "ALT", "NEU"}, 1, "voll (101)",
         [](const Scenario&) { failOp = "commit", failCode = 101; }},
        {"read-only directory", {"--follow-on", "ALT", "NEU"}, 1, "Zugriff verweigert (5)",
         [](const Scenario&) { failOp = "replace", failCode = 5; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        WriteAlt(s);
        // The static keeps its value from the case before, so it is cleared before prepare may set
        // it again.
        failOp = nullptr;
        if (c.prepare) c.prepare(s);
        // Taken after prepare, so the files a case adds must also come through the refusal
        // unchanged.
        auto before = Snapshot(s);
        // The hook is in place only while the command runs. It returns the error code for the
        // chosen operation and 0 to let others go ahead.
        SetFileFaultHook([](const char* op, const std::string&) {
            return failOp && std::strcmp(op, failOp) == 0 ? failCode : 0;
        });
        Result r = Companion(c.args);
        SetFileFaultHook(nullptr);
        EXPECT_EQ(r.Code, c.code) << r.Out;
        EXPECT_NE(r.Err.find(c.message), std::string::npos) << r.Err;
        EXPECT_EQ(Snapshot(s), before);
    }
}

// A write that fails after the note is whole: what was written goes again, ALT's orders come
// back on, no note is left.
TEST(FollowOn, AFailureAfterTheNoteIsUndone) {
    Scenario s;
    WriteAlt(s);
    const std::vector<uint8_t> altKon = s.ReadFile("ALT.KON"), altDat = s.ReadFile("ALT.DAT");
    SetFileFaultHook([](const char* op, const std::string& name) {
        // Only a commit whose name contains NEU.KON fails. The note is named after ALT.KON and
        // gets through, so the failure comes when the step is already under way and has to be
        // taken back.
        return std::strcmp(op, "commit") == 0 && name.find("NEU.KON") != std::string::npos ? 101 : 0;
    });
    Result r = Companion({"--follow-on", "ALT", "NEU"});
    SetFileFaultHook(nullptr);
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(s.ReadFile("ALT.KON"), altKon);
    EXPECT_EQ(s.ReadFile("ALT.DAT"), altDat);
    EXPECT_FALSE(s.FileExists("NEU.KON"));
    EXPECT_FALSE(s.FileExists("NEU.DAT"));
    EXPECT_FALSE(s.FileExists(FollowOnNoteName("ALT.KON")));
}

namespace {
// Everything the step may change, in one value that can be compared. The note belongs to it, so a
// state with the right books but a leftover note is not equal to a finished one.
struct Books {
    std::vector<uint8_t> AltKon, AltDat, AltImp, NeuKon, NeuDat, NeuImp;
    bool Note = false;
    bool operator==(const Books&) const = default;
};

Books Now(const Scenario& s) {
    // ALT's three files are read without asking, so they must exist, which WriteAltWithImports
    // sees to. A NEU file that does not exist yet stays an empty vector.
    Books b{s.ReadFile("ALT.KON"), s.ReadFile("ALT.DAT"), s.ReadFile("ALT.IMP"), {}, {}, {},
            s.FileExists(FollowOnNoteName("ALT.KON"))};
    if (s.FileExists("NEU.KON")) b.NeuKon = s.ReadFile("NEU.KON");
    if (s.FileExists("NEU.DAT")) b.NeuDat = s.ReadFile("NEU.DAT");
    if (s.FileExists("NEU.IMP")) b.NeuImp = s.ReadFile("NEU.IMP");
    return b;
}

// ALT with an import list, so the step writes all four files.
void WriteAltWithImports(const Scenario& s) {
    WriteAlt(s);
    s.WriteFile("ALT.IMP", Bytes(EncodeImportList(AltImports())));
}

// Runs with its own streams and a fixed date and checks nothing, because a killed run has no
// result to look at; the tests judge it by the files it leaves.
void RunFollowOn() {
    std::ostringstream out, err;
    RunCompanion({"--follow-on", "ALT", "NEU"}, out, err, PackDate(1995, 4, 15));
}
}  // namespace

// Killed at any system call: no instant has both books with their orders on, and the next
// screen that opens ALT or NEU leaves nothing done or all of it.
TEST(FollowOnKill, AKillAtEachSystemCallLeavesNothingOrAllOfIt) {
    Scenario s;
    WriteAltWithImports(s);
    const Books start = Now(s);
    RunFollowOn();
    const Books all = Now(s);
    // If the command had refused, all would equal start and every comparison below would pass
    // without testing anything.
    ASSERT_FALSE(all.NeuKon.empty());
    ASSERT_FALSE(all.NeuImp.empty());
    int kills = 0;
    KillAtEachSystemCall(KillTest{
        .Dir = s.Dir(), .Setup = [&] { WriteAltWithImports(s); }, .Work = RunFollowOn,
        .AfterWholeRun = [&] { EXPECT_TRUE(Now(s) == all); },
        .AfterKill = [&](const std::string& what) {
            Books killed = Now(s);
            // Checked before anything is reopened, as the kill left the files. The test for an
            // empty NeuDat comes first so that OrdersOn is not given a file that is not there.
            EXPECT_FALSE(OrdersOn(killed.AltDat) > 0 && !killed.NeuDat.empty() && OrdersOn(killed.NeuDat) > 0)
                << what << ": both books with their orders on";
            // Every other kill the next user opens NEU, where it exists already.
            bool neuNext = ++kills % 2 == 0 && s.FileExists("NEU.KON");
            // No order is due on the scenario's date, so opening books nothing of its own and any
            // change to the files comes from finishing or undoing the step.
            OpenForDebiting(neuNext ? "NEU.KON" : "ALT.KON");
            CloseAccountFile();
            Books after = Now(s);
            EXPECT_TRUE(after == start || after == all) << what << ", then " << (neuNext ? "NEU" : "ALT") << " opened";
        }});
}

// A note left by a kill before any file was written: --check says so and writes nothing, the
// same command again completes the step; a note that is not whole is nobody's.
TEST(FollowOn, ALeftNoteIsCompletedByTheSameCommandAgain) {
    Scenario s;
    WriteAlt(s);
    // Builds the note from the plan without carrying the plan out, which gives the state after a
    // kill between the note and the first book.
    FollowOnPlan plan = PlanFollowOn("ALT.KON", s.ReadFile("ALT.KON"), s.ReadFile("ALT.DAT"), "neu", PackDate(1995, 4, 15));
    const std::vector<uint8_t> note = EncodeFollowOnNote(plan);
    s.WriteFile(FollowOnNoteName("ALT.KON"), note);
    auto before = Snapshot(s);
    Result check = Companion({"--check", "ALT"});
    EXPECT_EQ(check.Code, 0);
    EXPECT_NE(check.Out.find("ALT.KON.folge) wird beim n\xC3\xA4" "chsten \xC3\x96" "ffnen abgeschlossen"), std::string::npos)
        << check.Out;
    EXPECT_EQ(Snapshot(s), before);

    Result again = Companion({"--follow-on", "ALT", "NEU"});
    EXPECT_EQ(again.Code, 0) << again.Err;
    EXPECT_NE(again.Out.find("ist jetzt abgeschlossen"), std::string::npos) << again.Out;
    // The files must equal the plan byte for byte, so completing the step carries out what the
    // note says.
    EXPECT_EQ(s.ReadFile("NEU.KON"), plan.NewBookings.Bytes);
    EXPECT_EQ(s.ReadFile("NEU.DAT"), plan.NewSlots.Bytes);
    EXPECT_EQ(OrdersOn(s.ReadFile("ALT.DAT")), 0);
    EXPECT_FALSE(s.FileExists(FollowOnNoteName("ALT.KON")));

    FollowOnPlan read;
    EXPECT_TRUE(DecodeFollowOnNote(note, read));
    // One copy lacks its last byte, the other has a single bit changed in byte 20; both must be
    // refused as not whole.
    std::vector<uint8_t> torn(note.begin(), note.end() - 1), flipped = note;
    flipped[20] ^= 1;
    FollowOnPlan elsewhere = plan;
    // This note is encoded properly, so it is whole. It must be refused for the name alone, since
    // carrying it out would write outside the account's directory.
    elsewhere.NewBookings.Name = "../NEU.KON";
    for (const auto& bad : {torn, flipped, EncodeFollowOnNote(elsewhere)}) EXPECT_FALSE(DecodeFollowOnNote(bad, read));
    WriteAlt(s);
    s.WriteFile(FollowOnNoteName("ALT.KON"), flipped);
    // Opening ALT with the spoilt note beside it must neither create NEU nor switch off ALT's
    // orders.
    OpenForDebiting("ALT.KON");
    EXPECT_FALSE(s.FileExists("NEU.KON"));
    EXPECT_EQ(s.ReadFile("ALT.DAT"), AltSlots());
}
