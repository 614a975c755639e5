/*
 * Runs the command-line commands on account files and compares exit code, both outputs and the
 * bytes left on disk. An account is a pair: the KON file with the chained bookings, and the DAT
 * file with the standing orders, the credit limit and the currency; several tests exist to show
 * that the two halves stay one state. The usual path is to write the pair with Kon and Dat, take a
 * Snapshot, call Companion and compare again, which shows that a refusal wrote nothing. File hooks
 * and the locale belong to the whole process, so they are put back before other commands run.
 */
#include "cli/companion.h"
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include "account/account_lock.h"
#include "account/booking_record.h"
#include "account/account_pair.h"
#include "account/standing_orders.h"
#include "cli/cli_account.h"
#include "base/dates.h"
#include "platform/files.h"
#include "support/anchor_passes.h"
#include "support/fixtures.h"
#include "support/companion_run.h"
#include "support/scenario.h"
#include "support/syscall_kill.h"

namespace fs = std::filesystem;

namespace {
// Borrows its texts: they have to live until Kon has copied them into the records. Amounts are
// cents without a sign, one field per side.
struct Booking {
    const char* Datum;
    const char* Zweck;
    int64_t InCents, OutCents;
};

// The bookings chained from 0, numbered from 1.
std::vector<uint8_t> Kon(const std::vector<Booking>& bookings) {
    std::vector<BookingRecord> records(bookings.size());
    for (size_t i = 0; i < bookings.size(); ++i) {
        records[i].DATUM = bookings[i].Datum;
        records[i].VERWENDUNGSZWECK = bookings[i].Zweck;
        records[i].EINNAHMEN = Real48::FromCents(bookings[i].InCents);
        records[i].AUSGABEN = Real48::FromCents(bookings[i].OutCents);
    }
    // Has to run before the records become bytes, as number and balance are set only here. Salary
    // gives 5000.00 and then 5000.00 - 18.00 = 4982.00, the balance that many expectations start
    // from.
    Chain(records);
    return KonFile(records);
}

// An expense with its next due date and the letter of its period. As the expected dates show, M
// steps by one month, V by three and H by six.
StandingOrderEntry Due(const char* text, const char* wann, const char* art, double expense) {
    return Order("", text, 0, expense, art, wann);
}

// The default credit limit lies so far below zero that no debiting reaches it; cases about the
// limit pass their own.
std::vector<uint8_t> Dat(const std::vector<StandingOrderEntry>& orders, double creditLimit = -1000000) {
    return DatFile(orders, Money(creditLimit));
}

// Today 15.04.1995: several periods of each kind overdue.
const std::vector<StandingOrderEntry> Overdue = {
    Due("Miete", "31.12.1994", "M", 650), Due("Versicherung", "30.11.1994", "V", 120),
    Due("Zeitung", "31.08.1994", "H", 90), Due("Beitrag", "01.03.1995", "J", 48)};
const std::vector<Booking> Salary = {{"010195", "Gehalt", 500000, 0}, {"050195", "Kino", 0, 1800}};

// Opening the account appends nothing to it to learn that it may be written; that is no write.
int Writes = 0;
// Returning 0 lets the operation go ahead; another value would make it fail with that code.
int CountWrites(const char* op, const std::string&) {
    if (std::strcmp(op, "append") != 0) ++Writes;
    return 0;
}

// hledger, else ledger, else "".
std::string JournalTool() {
    for (const char* tool : {"hledger", "ledger"})
        if (system((std::string(tool) + " --version >/dev/null 2>&1").c_str()) == 0) return tool;
    return "";
}

// What a command prints, its errors included; `status` as pclose gives it.
std::string Output(const std::string& command, int& status) {
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    // When no pipe can be opened, status becomes -1 and the text stays empty, so a caller that
    // expects 0 fails.
    if (!pipe) return status = -1, "";
    std::string output;
    char buf[256];
    while (fgets(buf, sizeof buf, pipe)) output += buf;
    // Waits for the command to end, which is when its exit status exists; the output has been read
    // to its end before.
    status = pclose(pipe);
    return output;
}
}  // namespace

TEST(Companion, DueAndStatusShowWhatOpeningTheAccountForEntryBooks) {
    Scenario s;                                            // today 15.04.1995
    s.WriteFile("KONTO.KON", Kon(Salary));
    s.WriteFile("KONTO.DAT", Dat(Overdue));
    // Two identical pairs in two directories: one goes through the screens, the other through the
    // command.
    fs::create_directory(s.Path("kopie"));
    s.WriteFile("kopie/KONTO.KON", Kon(Salary));
    s.WriteFile("kopie/KONTO.DAT", Dat(Overdue));

    Result due = Companion({"--due", "kopie/KONTO", "--format=tsv"});
    Result status = Companion({"--status", "kopie/KONTO", "--format=tsv"});
    ASSERT_EQ(due.Code, 0) << due.Err;
    // The whole output of --due must appear among the lines of --status, as both are to show one
    // plan.
    EXPECT_EQ(Lines(status.Out, "faellig\t"), Lines(due.Out));
    // Ordered by slot, not by date, with the balance running through: 4982.00 - 650.00 = 4332.00
    // and so on. An order on the 31st falls on 28.02. and returns to 31.03., so the short month
    // does not move its day.
    const std::vector<std::string> expected = {
        "faellig\t1\t31.12.1994\tMiete\t0.00\t650.00\t4332.00",
        "faellig\t1\t31.01.1995\tMiete\t0.00\t650.00\t3682.00",
        "faellig\t1\t28.02.1995\tMiete\t0.00\t650.00\t3032.00",
        "faellig\t1\t31.03.1995\tMiete\t0.00\t650.00\t2382.00",
        "faellig\t2\t30.11.1994\tVersicherung\t0.00\t120.00\t2262.00",
        "faellig\t2\t28.02.1995\tVersicherung\t0.00\t120.00\t2142.00",
        "faellig\t3\t31.08.1994\tZeitung\t0.00\t90.00\t2052.00",
        "faellig\t3\t28.02.1995\tZeitung\t0.00\t90.00\t1962.00",
        "faellig\t4\t01.03.1995\tBeitrag\t0.00\t48.00\t1914.00",
    };
    EXPECT_EQ(Lines(due.Out), expected);
    // The two pairs are still the four files in the directory: neither report left a note, a
    // backup or a temporary file.
    EXPECT_EQ(Snapshot(s).size(), 4u) << "nothing written";

    // The screens on the one copy, the companion on the other: the same bytes.
    s.Start({"KONTO"});
    s.WaitIdle();
    // Opens the booking entry, which books what is due before its form appears.
    s.Pick(2, 2);
    s.WaitIdle();
    s.Press(K::Esc);                                       // leaves the first empty form
    s.WaitIdle();
    Result booked = Companion({"--book-due", "kopie/KONTO"});
    ASSERT_EQ(booked.Code, 0) << booked.Err;
    EXPECT_EQ(s.ReadFile("kopie/KONTO.KON"), s.ReadFile("KONTO.KON"));
    EXPECT_EQ(s.ReadFile("kopie/KONTO.DAT"), s.ReadFile("KONTO.DAT"));
    // Guards against both sides having booked nothing: 2 bookings plus the 9 expected ones.
    EXPECT_EQ(s.ReadFile("KONTO.KON").size(), (2u + expected.size()) * BookingRecordSize);
}

TEST(Companion, StatusForPeople) {
    Scenario s;
    s.WriteFile("KONTO.KON", Kon(Salary));
    // Due on the very day: an order dated today already counts, so 4982.00 - 650.00 = 4332.00 is
    // listed.
    s.WriteFile("KONTO.DAT", Dat({Due("Miete", "15.04.1995", "M", 650)}, -500));
    Result r = Companion({"--status", "konto"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(r.Out,
              "Konto:        KONTO.KON\n"
              "Buchungen:    2 von 600, 598 frei\n"
              "Kontostand:   4982.00 DM am 05.01.1995\n"
              "Kreditlimit:  -500.00 DM\n"
              "F\xC3\xA4llig bis heute (15.04.1995):\n"
              "  Datum       Verwendungszweck            Einnahmen    Ausgaben  Kontostand\n"
              "  15.04.1995  Miete                            0.00      650.00     4332.00\n");
    // Due tomorrow, the other side of that boundary.
    s.WriteFile("KONTO.DAT", Dat({Due("Miete", "16.04.1995", "M", 650)}));
    EXPECT_EQ(Lines(Companion({"--status", "konto"}).Out).back(), "Heute ist nichts f\xC3\xA4llig.");
    std::setlocale(LC_ALL, "C");                           // ASCII: the umlaut as a stand-in
    EXPECT_EQ(Lines(Companion({"--status", "konto"}).Out).back(), "Heute ist nichts faellig.");
    std::setlocale(LC_ALL, "C.UTF-8");
}

TEST(Companion, BookDueTwiceBooksNothingTheSecondTime) {
    Scenario s;
    s.WriteFile("KONTO.KON", Kon(Salary));
    s.WriteFile("KONTO.DAT", Dat(Overdue));
    Result first = Companion({"--book-due", "KONTO"});
    ASSERT_EQ(first.Code, 0) << first.Err;
    // The prefix of two blanks picks the table out of the output.
    EXPECT_EQ(Lines(first.Out, "  ").size(), 10u);          // the header and nine bookings
    EXPECT_FALSE(s.FileExists("KONTO.DAT.neu"));
    auto before = Snapshot(s);
    Writes = 0;
    // Counts attempts to write. A save of identical bytes would not show in the file contents, but
    // it would replace the backup with the booked state.
    SetFileFaultHook(CountWrites);
    Result second = Companion({"--book-due", "KONTO"});
    // Taken off before the checks, so that later file work runs unobserved.
    SetFileFaultHook(nullptr);
    EXPECT_EQ(second.Code, 0);
    EXPECT_EQ(second.Out, "Nichts f\xC3\xA4llig.\n");
    EXPECT_EQ(Writes, 0);
    EXPECT_EQ(Snapshot(s), before);
}

TEST(Companion, BookDueRefusesWhatTheEntryWouldStopAt) {
    struct Case {
        const char* name;
        std::vector<uint8_t> kon, dat;
        const char* message;
    };
    // One place short of the 600 bookings an account holds, with nine due.
    std::vector<Booking> full(599, Booking{"010195", "x", 100, 0});
    // With a limit of 3000 the first three periods would still fit (4332, 3682, 3032) and the
    // fourth, 2382, would not. Nothing may be booked then: the pass is done whole or not at all.
    // The damaged account has 9 as the number of its first booking.
    const Case cases[] = {
        {"credit limit reached", Kon(Salary), Dat(Overdue, 3000), "Kreditlimit"},
        {"would fill the account", Kon(full), Dat(Overdue), "voll"},
        {"damaged account", [] { auto k = Kon(Salary); k[0] = 9; return k; }(), Dat(Overdue), "Pr\xC3\xBC" "fung"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        s.WriteFile("KONTO.KON", c.kon);
        s.WriteFile("KONTO.DAT", c.dat);
        auto before = Snapshot(s);
        Result r = Companion({"--book-due", "KONTO"});
        EXPECT_EQ(r.Code, 1);
        EXPECT_NE(r.Err.find(c.message), std::string::npos) << r.Err;
        EXPECT_EQ(Snapshot(s), before);
    }
}

// Another process holds the account's lock (as an open entry screen does).
TEST(Companion, ASecondWriterIsToldTheAccountIsInUse) {
    Scenario s;
    s.WriteFile("KONTO.KON", Kon(Salary));
    s.WriteFile("KONTO.DAT", Dat(Overdue));
    // Two pipes keep the processes in step: through held the child says that it has the lock,
    // through done the parent lets it go.
    int held[2], done[2];
    ASSERT_EQ(pipe(held), 0);
    ASSERT_EQ(pipe(done), 0);
    // The lock has to belong to another process, or the commands run here would not meet a foreign
    // holder.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char byte = LockAccount("KONTO.KON") ? 'y' : 'n';
        // The read blocks, so the child keeps the lock until the parent writes. It leaves with
        // _exit, which runs neither the test framework nor destructors in the copy of this
        // process.
        if (write(held[1], &byte, 1) != 1 || read(done[0], &byte, 1) != 1) _exit(1);
        _exit(0);
    }
    char byte = 0;
    // Waits until the lock is really taken; without this the first command could be quicker than
    // the child.
    ASSERT_EQ(read(held[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y');
    auto before = Snapshot(s);
    Result r = Companion({"--book-due", "KONTO"});
    Result repair = Companion({"--check", "KONTO", "--repair"});
    Result currency = Companion({"--currency", "EUR", "KONTO"});
    Result convert = Companion({"--convert-euro", "KONTO"});
    Result followOn = Companion({"--follow-on", "KONTO", "NEU"});
    // The child is released and collected before the results are checked, so that a failed check
    // cannot leave it waiting with the lock.
    ASSERT_EQ(write(done[1], &byte, 1), 1);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(r.Code, 1);
    EXPECT_NE(r.Err.find("anderen Programm"), std::string::npos) << r.Err;
    EXPECT_EQ(repair.Code, 1);
    for (const Result& refused : {currency, convert, followOn}) {
        EXPECT_EQ(refused.Code, 1);
        EXPECT_NE(refused.Err.find("anderen Programm"), std::string::npos) << refused.Err;
    }
    EXPECT_EQ(Snapshot(s), before);
    // The child never unlocked: the lock ended with its process, which is also what frees an
    // account after a crash.
    EXPECT_EQ(Companion({"--book-due", "KONTO"}).Code, 0) << "free again";
}

TEST(Companion, CheckReportsEachKindOfDamage) {
    struct Case {
        const char* name;
        // Gets a sound pair of files and changes it in one place, so that the finding can have one
        // cause only.
        void (*damage)(std::vector<uint8_t>& kon, std::vector<uint8_t>& dat);
        const char* finding;
    };
    // Offsets within a booking record: NR at 0, the length of DATUM at 2 and its characters from
    // 3, the length of VERWENDUNGSZWECK at 9, AUSGABEN at 41 and KONTOSTAND at 47, six bytes per
    // amount. Adding BookingRecordSize reaches the second record; the findings count records from
    // 1.
    const Case cases[] = {
        {"trailing bytes", [](auto& kon, auto&) { kon.resize(kon.size() + 20, 0); }, "20 Bytes hinter"},
        {"wrong NR", [](auto& kon, auto&) { kon[BookingRecordSize] = 7; }, "Datensatz 2: NR ist 7 statt 2"},
        {"broken chain", [](auto& kon, auto&) { Real48::FromCents(100).Store(&kon[BookingRecordSize + 47]); },
         "Datensatz 2: KONTOSTAND 1.00 statt 4982.00"},
        {"NaN amount", [](auto& kon, auto&) { std::memset(&kon[BookingRecordSize + 41], 0xFF, 6); },
         "Datensatz 2: AUSGABEN ist kein brauchbarer Betrag"},
        {"bad date", [](auto& kon, auto&) { std::memcpy(&kon[3], "31029", 5); }, "Datensatz 1: DATUM \"310295\""},
        {"bad WANN", [](auto&, auto& dat) { std::memcpy(&dat[StandingOrderRecordSize + 47], "31", 2); },
         "Dauerauftrag 2: WANN \"31.11.1994\""},
        {"WANN of two digits", [](auto&, auto& dat) { StandingOrderEntry e = Due("x", "01.01.95", "M", 0.01);
             EncodeStandingOrder(e, &dat[2 * StandingOrderRecordSize]); }, "Dauerauftrag 3: WANN \"01.01.95\""},
        {"unknown period", [](auto&, auto& dat) { dat[45] = 'X'; }, "Dauerauftrag 1: ART \"X\""},
        {"short slot file", [](auto&, auto& dat) { dat.resize(300); }, "300 Bytes statt 9240"},
        {"DATUM too long", [](auto& kon, auto&) { kon[BookingRecordSize + 2] = 255; },
         "Datensatz 2: DATUM mit L\xC3\xA4nge 255 (h\xC3\xB6" "chstens 6)"},
        {"purpose too long", [](auto& kon, auto&) { kon[9] = 26; },
         "Datensatz 1: VERWENDUNGSZWECK mit L\xC3\xA4nge 26 (h\xC3\xB6" "chstens 25)"},
    };
    Scenario s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, as the damage is done in place.
        std::vector<uint8_t> kon = Kon(Salary), dat = Dat(Overdue);
        c.damage(kon, dat);
        s.WriteFile("KONTO.KON", kon);
        s.WriteFile("KONTO.DAT", dat);
        Result r = Companion({"--check", "KONTO"});
        EXPECT_EQ(r.Code, 1);
        EXPECT_NE(r.Out.find(c.finding), std::string::npos) << r.Out;
        // Without --repair the check only reads, even where it finds something it could mend.
        EXPECT_EQ(s.ReadFile("KONTO.KON"), kon);
    }
    // The same pair without damage: no findings, and exit code 0 in place of 1.
    s.WriteFile("KONTO.KON", Kon(Salary));
    s.WriteFile("KONTO.DAT", Dat(Overdue));
    Result clean = Companion({"--check", "KONTO"});
    EXPECT_EQ(clean.Code, 0);
    EXPECT_EQ(clean.Out, "KONTO.KON: 2 Datens\xC3\xA4tze\nKeine Befunde.\n");
}

// The form takes 29.02.00 in any century, so what the screens stored is a date for the
// commands too, even where the year expands to 1900.
TEST(Companion, StoredDatesFollowTheFormsRuleAndExpandTheirYear) {
    int d = 0, m = 0, y = 0;
    // For 1960 the window reaches from 1881 to 1980, so 00 becomes 1900, which had no 29 February.
    // The date is accepted all the same, because the digits are judged before the century is
    // known.
    ASSERT_TRUE(BookingDate("290200", 1960, d, m, y));
    EXPECT_EQ(y * 10000 + m * 100 + d, 19000229) << "the form's rule, whatever century is meant";
    ASSERT_TRUE(BookingDate("290200", 2026, d, m, y));
    EXPECT_EQ(y, 2000);
    ASSERT_TRUE(BookingDate("311227", 2026, d, m, y));
    EXPECT_EQ(y, 2027);
    // The year 01 is no leap year in any century, so this one is refused.
    EXPECT_FALSE(BookingDate("290201", 2026, d, m, y));
    EXPECT_FALSE(BookingDate("000000", 2026, d, m, y));
}

// Only NR and KONTOSTAND change; the bad date stays, and so does every other byte.
TEST(Companion, RepairRechainsAndRenumbersOnlyAndRestoreSwapsBack) {
    Scenario s;
    std::vector<uint8_t> good = Kon({{"010195", "Gehalt", 500000, 0}, {"050195", "Kino", 0, 1800},
                                     {"060195", "Brot", 0, 350}, {"070195", "Bahn", 0, 1200}});
    // The sound account serves as the source of the values that the repair has to compute.
    std::vector<uint8_t> broken = good;
    broken[2 * BookingRecordSize] = 9;                                       // NR of record 3
    Real48::FromCents(12345).Store(&broken[2 * BookingRecordSize + 47]);     // balance of record 3
    std::memcpy(&broken[3 * BookingRecordSize + 3], "99", 2);                // date of record 4
    // "Kino" fills four characters, so this byte is not part of the text. A repair that rebuilt
    // the whole record from its fields could lose it.
    broken[BookingRecordSize + 9 + 10] = 0xAB;                               // behind a purpose's length
    broken.push_back(0x42);                                                  // a trailing byte
    s.WriteFile("KONTO.KON", broken);
    Result r = Companion({"--check", "KONTO", "--repair"});
    EXPECT_EQ(r.Code, 1) << "the date and the trailing byte remain";
    std::vector<uint8_t> repaired = s.ReadFile("KONTO.KON");
    // Starts from the broken bytes and takes over just the number of record 3 and the balances of
    // records 3 and 4, so any other change by the repair fails the comparison.
    std::vector<uint8_t> expected = broken;
    std::copy(&good[2 * BookingRecordSize], &good[2 * BookingRecordSize + 2], &expected[2 * BookingRecordSize]);
    // A balance is the last six bytes of its record: 3 * 53 - 6 = 153 is where that of record 3
    // begins.
    for (size_t at : {3 * BookingRecordSize - 6, 4 * BookingRecordSize - 6})
        std::copy(&good[at], &good[at + 6], &expected[at]);
    EXPECT_EQ(repaired, expected);
    EXPECT_NE(r.Out.find("Bleibt:\nKONTO.KON: 1 Bytes hinter dem letzten ganzen Datensatz\nDatensatz 4: DATUM \"990195\""), std::string::npos) << r.Out;

    // The remaining findings cannot be repaired, so there is nothing to save. A save here would
    // push the broken file out of the backup, and the restore below would not bring it back.
    Result again = Companion({"--check", "KONTO", "--repair"});
    EXPECT_NE(again.Out.find("nichts geschrieben"), std::string::npos);
    EXPECT_EQ(s.ReadFile("KONTO.KON"), repaired);

    EXPECT_EQ(Companion({"--restore", "KONTO"}).Code, 0);
    EXPECT_EQ(s.ReadFile("KONTO.KON"), broken);
    // A restore exchanges file and backup, so the second one leads forward again.
    EXPECT_EQ(Companion({"--restore", "KONTO"}).Code, 0);
    EXPECT_EQ(s.ReadFile("KONTO.KON"), repaired);
}

// The currency of slot 1 reaches every output; a damaged one is reported and left as it is.
TEST(Companion, TheAccountsCurrencyComesFromItsSlotFile) {
    Scenario s;
    s.WriteFile("KONTO.KON", Kon(Salary));
    std::vector<uint8_t> dat = Dat({Due("Miete", "16.04.1995", "M", 650)}, 4500);
    // The value is stored with its length in front: 3, then the letters. PutTaggedField writes
    // into the bytes of slot 1, with which the file begins.
    PutTaggedField(dat.data(), CurrencyField, {3, 'E', 'U', 'R'});
    s.WriteFile("KONTO.DAT", dat);
    Result status = Companion({"--status", "konto"});
    EXPECT_NE(status.Out.find("Kontostand:   4982.00 EUR am 05.01.1995\nKreditlimit:  4500.00 EUR\n"),
              std::string::npos) << status.Out;
    EXPECT_EQ(Lines(Companion({"--status", "konto", "--format=tsv"}).Out, "waehrung\t"),
              std::vector<std::string>{"waehrung\tEUR"});
    // For an export the bounds are booking numbers, here up to number 1; for --due, --bis takes a
    // date.
    Result journal = Companion({"--export", "journal", "KONTO", "--bis", "1"});
    EXPECT_NE(journal.Out.find("Aktiva:Konto:KONTO  5000.00 EUR\n    Einnahmen  -5000.00 EUR\n"), std::string::npos)
        << journal.Out;
    // One day later the order is due: 4982.00 - 650.00 = 4332.00 falls below the limit of 4500.00,
    // and both amounts must carry the account's currency.
    Result refused = Companion({"--book-due", "KONTO"}, PackDate(1995, 4, 16));
    EXPECT_NE(refused.Err.find("(4332.00 EUR) erreicht das Kreditlimit (4500.00 EUR)"), std::string::npos)
        << refused.Err;

    dat[CurrencyField.At + 5] = 'X';                     // "EXR": its check value no longer fits
    s.WriteFile("KONTO.DAT", dat);
    Result check = Companion({"--check", "KONTO", "--repair"});
    EXPECT_EQ(check.Code, 1);
    EXPECT_NE(check.Out.find("Dauerauftrag 1: W\xC3\xA4hrung ist besch\xC3\xA4" "digt"), std::string::npos) << check.Out;
    // Repair leaves the slot file alone: which currency was meant cannot be computed from the
    // rest.
    EXPECT_EQ(s.ReadFile("KONTO.DAT"), dat);
    // While the setting is damaged, the amounts are shown in DM.
    EXPECT_NE(Companion({"--status", "konto"}).Out.find("4982.00 DM am"), std::string::npos);
    EXPECT_EQ(Lines(Companion({"--status", "konto", "--format=tsv"}).Out, "waehrung\t"),
              std::vector<std::string>{"waehrung\tDM"});

    PutTaggedField(dat.data(), CurrencyField, {3, 'U', 'S', 'D'});   // whole, but no currency of ours
    s.WriteFile("KONTO.DAT", dat);
    Result unknown = Companion({"--check", "KONTO", "--repair"});
    EXPECT_EQ(unknown.Code, 1);
    EXPECT_NE(unknown.Out.find("Dauerauftrag 1: W\xC3\xA4hrung \"USD\" ist ung\xC3\xBCltig (DM oder EUR)"), std::string::npos)
        << unknown.Out;
    EXPECT_EQ(s.ReadFile("KONTO.DAT"), dat);
    // Refused although such an account is shown in DM: converting amounts that were euro already
    // would spoil them.
    EXPECT_EQ(Companion({"--convert-euro", "KONTO"}).Code, 1) << "a currency that cannot be told is not converted";
}

TEST(Companion, RestoreWithoutABackupSaysSo) {
    Scenario s;
    s.WriteFile("KONTO.KON", Kon(Salary));
    Result r = Companion({"--restore", "KONTO"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_NE(r.Err.find("keine Sicherung"), std::string::npos) << r.Err;
    // The failed restore must not have moved or emptied the account.
    EXPECT_EQ(s.ReadFile("KONTO.KON"), Kon(Salary));
}

// 24.12.90 is stored as 241290; the purpose needs quoting, the umlaut becomes UTF-8.
TEST(Companion, CsvOfTheExampleBookingByteForByte) {
    Scenario s;
    // The converted string is a temporary that lives to the end of this statement, which is enough
    // because Kon copies it.
    s.WriteFile("KONTO.KON", Kon({{"241290", Cp("Geschenk; \"Spiel\" für Tom").c_str(), 0, 65050}}));
    Result r = Companion({"--export", "csv", "KONTO"}, PackDate(2026, 12, 23));
    ASSERT_EQ(r.Code, 0) << r.Err;
    // Begins with the UTF-8 byte order mark. The purpose holds a semicolon and quotes, so it is
    // quoted and its inner quotes are doubled; amounts have a decimal comma and lines end in CR
    // LF.
    EXPECT_EQ(r.Out,
              "\xEF\xBB\xBFNr;Datum;Verwendungszweck;Einnahmen;Ausgaben;Kontostand\r\n"
              "1;24.12.1990;\"Geschenk; \"\"Spiel\"\" f\xC3\xBCr Tom\";0,00;650,50;-650,50\r\n");
}

// The third booking has both sides filled, 25.00 in and 10.00 out, which the formats below treat
// differently.
const std::vector<Booking> Three = {
    {"010195", "Gehalt", 500000, 0}, {"150195", "Miete", 0, 65000}, {"200195", "Erstattung", 2500, 1000}};

TEST(Companion, QifAndJournalOfThreeBookings) {
    Scenario s;
    s.WriteFile("KONTO.KON", Kon(Three));
    // QIF has one amount per booking, so the third shows the difference, 15.00. With --von 2 the
    // numbering stays that of the account and does not start again at 1.
    Result qif = Companion({"--export", "qif", "KONTO", "--von", "2"});
    EXPECT_EQ(qif.Out,
              "!Type:Bank\n"
              "D01/15/1995\nT-650.00\nPMiete\nMNr. 2\n^\n"
              "D01/20/1995\nT15.00\nPErstattung\nMNr. 3\n^\n");
    // The journal keeps both sides as postings of their own, and each transaction has to sum to
    // zero: 15.00 - 25.00 + 10.00 = 0.
    Result journal = Companion({"--export", "journal", "KONTO"});
    EXPECT_EQ(journal.Out,
              "; Finoza-Konto KONTO.KON\n\n"
              "1995-01-01 * (1) Gehalt\n    Aktiva:Konto:KONTO  5000.00 DM\n    Einnahmen  -5000.00 DM\n\n"
              "1995-01-15 * (2) Miete\n    Aktiva:Konto:KONTO  -650.00 DM\n    Ausgaben  650.00 DM\n\n"
              "1995-01-20 * (3) Erstattung\n    Aktiva:Konto:KONTO  15.00 DM\n    Einnahmen  -25.00 DM\n"
              "    Ausgaben  10.00 DM\n\n");
}

// The plain-text accounting tools read the journal and come to Finoza's last balance.
TEST(Companion, AJournalToolComesToTheLastBalance) {
    std::string tool = JournalTool();
    if (tool.empty()) GTEST_SKIP() << "neither hledger nor ledger is installed";
    Scenario s;
    std::vector<Booking> many = Three;
    // Kept in a variable because the list of bookings points into it until Kon is called.
    const std::string odd = Cp("Geschenk (für \"Tom\"); 2 Stück");
    many.push_back({"241290", odd.c_str(), 0, 1999});
    // A date that is none must still give an entry the tool can read, and the single cent shows
    // whether it was counted.
    many.push_back({"000000", "ohne Datum", 0, 1});
    s.WriteFile("KONTO.KON", Kon(many));
    ASSERT_EQ(Companion({"--export", "journal", "KONTO", "konto.journal"}).Code, 0);
    int toolExit = -1;
    // The tool adds up the postings itself; the journal is not trusted to state its own balance.
    std::string output = Output(tool + " -f konto.journal balance Aktiva", toolExit);
    EXPECT_EQ(toolExit, 0) << output;
    std::string printed = Output(tool + " -f konto.journal print", toolExit);
    // hledger would take what follows a ";" for a comment; the record holds 25 characters.
    EXPECT_NE(printed.find("(4) Geschenk (f\xC3\xBCr \"Tom\")\xEF\xBC\x9B 2 S\n"), std::string::npos) << printed;
    Result status = Companion({"--status", "KONTO", "--format=tsv"});
    // The first 11 characters are "kontostand" and the tab.
    std::string balance = Lines(status.Out, "kontostand\t").at(0).substr(11);
    // 5000.00 - 650.00 + 15.00 - 19.99 - 0.01 = 4345.00.
    EXPECT_EQ(balance, "4345.00");
    EXPECT_NE(output.find(balance + " DM"), std::string::npos) << tool << " says:\n" << output;
}

TEST(Companion, AnExportFileIsWholeOrNotThere) {
    Scenario s;
    s.WriteFile("KONTO.KON", Kon(Three));
    EXPECT_EQ(Companion({"--export", "csv", "KONTO", "liste.csv"}).Code, 0);
    // The list printed to standard output is the measure for the file: both must be the same
    // bytes.
    std::string shown = Companion({"--export", "csv", "KONTO"}).Out;
    EXPECT_EQ(s.ReadFile("liste.csv"), std::vector<uint8_t>(shown.begin(), shown.end()));
    fs::create_directory(s.Path("zu"));
    chmod(s.Path("zu").c_str(), 0500);
    // Root may write in spite of the mode, so the read-only case is left out for a user whose
    // access is not limited.
    bool rootWrites = access(s.Path("zu").c_str(), W_OK) == 0;
    struct Case { const char* name; std::string target; } cases[] = {
        {"a missing directory", "fehlt/liste.csv"}, {"a directory", "zu"}, {"a read-only directory", "zu/liste.csv"}};
    for (const Case& c : cases) {
        if (rootWrites && c.target == "zu/liste.csv") continue;
        SCOPED_TRACE(c.name);
        auto before = Snapshot(s);
        Result r = Companion({"--export", "qif", "KONTO", c.target});
        EXPECT_EQ(r.Code, 1);
        EXPECT_NE(r.Err.find(c.target), std::string::npos) << r.Err;
        EXPECT_EQ(Snapshot(s), before);
        // Looks for a temporary file left in the directory by an export that failed halfway.
        EXPECT_EQ(std::distance(fs::directory_iterator(s.Path("zu")), fs::directory_iterator()), 0);
    }
    // Gives the write permission back, without which the directory could not be cleared by an
    // ordinary user.
    chmod(s.Path("zu").c_str(), 0700);
}

// The list must not take the place of the account it lists, nor of its standing orders,
// whatever the spelling or a link in between.
TEST(Companion, AnExportIsNotWrittenOverTheAccountItLists) {
    Scenario s;
    s.WriteFile("KONTO.KON", Kon(Three));
    s.WriteFile("KONTO.DAT", Dat(Overdue));
    // A link with a harmless name leads to the account, so comparing names alone would let the
    // export through.
    fs::create_symlink("KONTO.KON", s.Path("link.csv"));
    for (const char* target : {"KONTO.KON", "konto.kon", "KONTO.DAT", "link.csv"}) {
        SCOPED_TRACE(target);
        auto before = Snapshot(s);
        Result r = Companion({"--export", "csv", "KONTO", target});
        EXPECT_EQ(r.Code, 1);
        EXPECT_NE(r.Err.find("nicht das Konto selbst"), std::string::npos) << r.Err;
        EXPECT_EQ(Snapshot(s), before);
    }
    // A free name is accepted, so the refusals above are not a refusal of every target in this
    // directory.
    EXPECT_EQ(Companion({"--export", "csv", "KONTO", "ANDERS.CSV"}).Code, 0);
}

TEST(Companion, BadAccountsGetAMessageAndNothingIsWritten) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int code;
        const char* message;
    };
    // For --check an account that cannot be read gives 2, since 1 already means that there are
    // findings; the other commands answer 1 for both.
    const Case cases[] = {
        {"status, missing", {"--status", "FEHLT"}, 1, "FEHLT.kon: Datei nicht gefunden"},
        {"status, directory", {"--status", "ORDNER"}, 1, "ist ein Verzeichnis"},
        {"status, truncated", {"--status", "KURZ"}, 1, "KURZ.KON ist besch\xC3\xA4" "digt"},
        {"due, truncated", {"--due", "KURZ"}, 1, "besch\xC3\xA4" "digt"},
        {"due, short slots", {"--due", "SLOTS"}, 1, "SLOTS.DAT ist k\xC3\xBCrzer als 30"},
        {"book-due, truncated", {"--book-due", "KURZ"}, 1, "besch\xC3\xA4" "digt"},
        {"book-due, missing", {"--book-due", "FEHLT"}, 1, "nicht gefunden"},
        {"book-due, directory", {"--book-due", "ORDNER"}, 1, "Verzeichnis"},
        {"check, missing", {"--check", "FEHLT"}, 2, "nicht gefunden"},
        {"check, directory", {"--check", "ORDNER"}, 2, "Verzeichnis"},
        {"repair, truncated", {"--check", "KURZ", "--repair"}, 1, ""},
        {"export, truncated", {"--export", "csv", "KURZ"}, 1, "besch\xC3\xA4" "digt"},
        {"export, behind the end", {"--export", "csv", "SLOTS", "--von", "5"}, 1, "keine Buchung ab Nummer 5"},
        {"restore, directory", {"--restore", "ORDNER"}, 1, "Verzeichnis"},
        {"book-due, slots of a case twin", {"--book-due", "geld.kon"}, 1, "geh\xC3\xB6rt einem anderen Konto"},
        {"book-due, slots in two spellings", {"--book-due", "HAUS"}, 1, "mehrere Dauerauftragsdateien"},
        {"currency, missing", {"--currency", "EUR", "FEHLT"}, 1, "nicht gefunden"},
        {"currency, short slots", {"--currency", "EUR", "SLOTS"}, 1, "SLOTS.DAT ist k\xC3\xBCrzer als 30"},
        {"convert, missing", {"--convert-euro", "FEHLT"}, 1, "nicht gefunden"},
        {"convert, directory", {"--convert-euro", "ORDNER"}, 1, "Verzeichnis"},
        {"convert, truncated", {"--convert-euro", "KURZ"}, 1, "Pr\xC3\xBC" "fung findet 1 Fehler, nichts umgerechnet"},
        {"convert, short slots", {"--convert-euro", "SLOTS"}, 1, "k\xC3\xBCrzer als 30"},
        {"convert, slots of a case twin", {"--convert-euro", "geld.kon"}, 1, "geh\xC3\xB6rt einem anderen Konto"},
    };
    Scenario s;
    std::vector<uint8_t> kurz = Kon(Salary);
    // Cuts into the last record: one whole booking and a rest of 43 bytes remain.
    kurz.resize(kurz.size() - 10);
    s.WriteFile("KURZ.KON", kurz);
    s.WriteFile("KURZ.DAT", Dat(Overdue));
    s.WriteFile("SLOTS.KON", Kon(Salary));
    // Shorter than the 9240 bytes of 30 slots. The bookings beside it are sound, so the refusal is
    // due to the slot file.
    s.WriteFile("SLOTS.DAT", std::vector<uint8_t>(500, 0));
    fs::create_directory(s.Path("ORDNER.KON"));
    // GELD.KON and geld.kon are two accounts and GELD.DAT belongs to the first, so the second must
    // not use it. HAUS.KON finds two slot files, neither spelled as it is, and there is no telling
    // which one is meant.
    for (const char* name : {"GELD.KON", "geld.kon", "HAUS.KON"}) s.WriteFile(name, Kon(Salary));
    for (const char* name : {"GELD.DAT", "haus.DAT", "Haus.dat"}) s.WriteFile(name, Dat(Overdue));
    // One snapshot serves all cases: none of them may write, so a change would also show in those
    // that follow.
    auto before = Snapshot(s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result r = Companion(c.args);
        EXPECT_EQ(r.Code, c.code) << r.Out << r.Err;
        EXPECT_NE(r.Err.find(c.message), std::string::npos) << r.Err;
        EXPECT_EQ(Snapshot(s), before);
    }
}

TEST(Companion, ConflictingOptionsGiveTheUsageAndExitTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {"--status", "--due", "KONTO"}, {"--status"}, {"--status", "A", "B"}, {"--export", "pdf", "KONTO"},
        {"--export"}, {"--repair", "KONTO"}, {"--status", "KONTO", "--repair"}, {"--book-due", "KONTO", "--format=tsv"},
        {"--status", "KONTO", "--format=xml"}, {"--due", "KONTO", "--bis", "31.13.1995"}, {"--due", "KONTO", "--bis", "01.05.95"},
        {"--export", "csv", "KONTO", "--von", "3", "--bis", "2"}, {"--export", "csv", "KONTO", "--von", "x"},
        {"--status", "KONTO", "--von", "1"}, {"--check", "KONTO", "--frei"}, {"--export", "csv", "KONTO", "A", "B"},
        {"--currency", "USD", "KONTO"}, {"--currency"}, {"--currency", "EUR"}, {"--convert-euro"},
        {"--convert-euro", "A", "B"}, {"--convert-euro", "KONTO", "--repair"},
    };
    Scenario s;
    // The account exists and is sound, so exit code 2 can only come from the arguments.
    s.WriteFile("KONTO.KON", Kon(Salary));
    for (const auto& args : cases) {
        std::string joined;
        for (const auto& a : args) joined += a + " ";
        SCOPED_TRACE(joined);
        Result r = Companion(args);
        EXPECT_EQ(r.Code, 2);
        EXPECT_NE(r.Err.find("Aufruf: finoza --status"), std::string::npos) << r.Err;
        // The usage goes to the error output, so a script reading the command's output gets
        // nothing it could take for data.
        EXPECT_TRUE(r.Out.empty());
    }
    EXPECT_EQ(Companion({"KONTO"}).Code, -100) << "no command: the screens start";
    EXPECT_EQ(Companion({"--status", "KONTO", "--help"}).Code, -100) << "the help wins";
}

// The passes that keep an order's day, each opening through --due and then --book-due on that
// date: what --due and --status show is what is booked, pass after pass.
TEST(Companion, DueAndBookDueKeepAnOrdersDayAcrossPasses) {
    for (const AnchorCase& c : AnchorCases) {
        SCOPED_TRACE(c.Name);
        Scenario s;
        s.WriteFile("KONTO.KON", Kon(Salary));
        s.WriteFile("KONTO.DAT", Dat({Due("Miete", c.Wann, c.Art, 650)}));
        size_t bookings = Salary.size();
        for (const AnchorPass& p : c.Passes) {
            SCOPED_TRACE(p.Today);
            // Each pass sets its own date and works on the files that the previous pass left.
            PackedDate today = ParseDate(p.Today).Date;
            Result due = Companion({"--due", "KONTO", "--format=tsv"}, today);
            std::vector<std::string> dates;
            // Skips "faellig", a tab, the one-digit slot number and another tab, 10 characters in
            // all, and takes the 10 of the date.
            for (const std::string& line : Lines(due.Out, "faellig\t")) dates.push_back(line.substr(10, 10));
            EXPECT_EQ(dates, p.Booked) << due.Err;
            EXPECT_EQ(Lines(Companion({"--status", "KONTO", "--format=tsv"}, today).Out, "faellig\t"),
                      Lines(due.Out, "faellig\t"));
            Result booked = Companion({"--book-due", "KONTO"}, today);
            ASSERT_EQ(booked.Code, 0) << booked.Err;
            bookings += p.Booked.size();
            // Counts all bookings so far, which would reveal a period booked twice in a later
            // pass.
            EXPECT_EQ(KonRecords(s.ReadFile("KONTO.KON")).size(), bookings);
        }
        // The stored date decides about the next pass: had a short month shortened it for good,
        // later bookings would stay on the wrong day.
        EXPECT_EQ(DatSlot(s.ReadFile("KONTO.DAT"), 1).WANN, c.Next);
    }
}

TEST(Companion, DueUpToAGivenDate) {
    Scenario s;
    s.WriteFile("KONTO.KON", Kon(Salary));
    s.WriteFile("KONTO.DAT", Dat({Due("Miete", "15.04.1995", "M", 650)}));
    Result r = Companion({"--due", "KONTO", "--bis", "15.06.1995"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    // The three bookings of 15.04., 15.05. and 15.06. and two lines around them; the end date
    // itself is included.
    EXPECT_EQ(Lines(r.Out).size(), 5u);
    EXPECT_EQ(Lines(r.Out).back(), "3 Buchungen f\xC3\xA4llig bis 15.06.1995.");
}

// A pass killed after the account was saved: the reports see the due dates of its note and
// write nothing; --book-due settles the note and finds nothing more due.
TEST(Companion, TheNoteOfAKilledPassCountsForTheReports) {
    Scenario s;
    s.WriteFile("KONTO.KON", Kon(Salary));
    s.WriteFile("KONTO.DAT", Dat(Overdue));
    // A full pass in a second directory supplies the finished pair, from which the state in the
    // middle of a pass is put together.
    fs::create_directory(s.Path("fertig"));
    s.WriteFile("fertig/KONTO.KON", Kon(Salary));
    s.WriteFile("fertig/KONTO.DAT", Dat(Overdue));
    ASSERT_EQ(Companion({"--book-due", "fertig/KONTO"}).Code, 0);
    std::vector<uint8_t> kon = s.ReadFile("fertig/KONTO.KON"), dat = s.ReadFile("fertig/KONTO.DAT");
    // The new account goes beside the old slot file and the note holds the new slots: the moment
    // after the first of the two saves.
    s.WriteFile("KONTO.KON", kon);
    s.WriteFile("KONTO.DAT.neu", EncodeDebitIntent(kon, dat));
    auto before = Snapshot(s);
    // Read without the note, the old slot file would show nine periods as due that are booked
    // already.
    EXPECT_TRUE(Companion({"--due", "KONTO", "--format=tsv"}).Out.empty());
    EXPECT_EQ(Companion({"--check", "KONTO"}).Code, 0);
    EXPECT_EQ(Snapshot(s), before);
    EXPECT_EQ(Companion({"--book-due", "KONTO"}).Out, "Nichts f\xC3\xA4llig.\n");
    // Settling means that the slot file of the finished pass is put in place; the note is then
    // gone.
    EXPECT_EQ(s.ReadFile("KONTO.DAT"), dat);
    EXPECT_FALSE(s.FileExists("KONTO.DAT.neu"));
}

// Whatever the screens save after a debiting, the two backups stay one state: after a
// restore every due period is either booked or still due, never both and never neither.
// A screen left without a change saves nothing, so the backups keep the state before the
// debiting.
TEST(Companion, RestoreAfterTheScreensSavedKeepsBookingsAndDueDatesTogether) {
    const size_t periods = 9, salary = Salary.size();
    struct Case {
        const char* What;
        // When set, the command has debited before the screens open, so these find nothing due and
        // must not save. A needless save would make the booked state the backup, and the restore
        // would no longer lead back.
        bool CronFirst;
        int Heading, Item;
        size_t BookedAfterRestore;
    } cases[] = {
        {"entry opened (it books) and left", false, 2, 2, 0},
        {"--book-due, then the entry opened and left", true, 2, 2, 0},
        {"--book-due, then the standing-order editor opened and left", true, 3, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Scenario s;
        s.WriteFile("KONTO.KON", Kon(Salary));
        s.WriteFile("KONTO.DAT", Dat(Overdue));
        if (c.CronFirst) {
            ASSERT_EQ(Companion({"--book-due", "KONTO"}).Code, 0);
        }
        s.Start({"KONTO"});
        s.WaitIdle();
        s.Pick(c.Heading, c.Item);
        s.WaitIdle();
        s.Press(K::Esc);
        s.WaitIdle();
        // Whichever side did the booking, all nine periods are in the account before it is
        // restored.
        ASSERT_EQ(s.ReadFile("KONTO.KON").size(), (salary + periods) * BookingRecordSize);
        const std::vector<uint8_t> kon = s.ReadFile("KONTO.KON"), dat = s.ReadFile("KONTO.DAT");

        ASSERT_EQ(Companion({"--restore", "KONTO"}).Code, 0);
        size_t booked = s.ReadFile("KONTO.KON").size() / BookingRecordSize - salary;
        EXPECT_EQ(booked, c.BookedAfterRestore);
        // The rule under test in numbers: booked and still due periods add up to nine. A backup
        // pair of mixed states would give more or fewer.
        EXPECT_EQ(Lines(Companion({"--due", "KONTO", "--format=tsv"}).Out).size(), periods - booked);
        ASSERT_EQ(Companion({"--restore", "KONTO"}).Code, 0);
        EXPECT_EQ(s.ReadFile("KONTO.KON"), kon);
        EXPECT_EQ(s.ReadFile("KONTO.DAT"), dat);
    }
}

// Without the file there are no orders; creating an empty one would be a write by a command that
// had nothing to do.
TEST(Companion, BookDueWithoutAStandingOrderFileCreatesNone) {
    Scenario s;
    s.WriteFile("KONTO.KON", Kon(Salary));
    Result r = Companion({"--book-due", "KONTO"});
    EXPECT_EQ(r.Code, 0);
    EXPECT_FALSE(s.FileExists("KONTO.DAT"));
}

// Every save keeps the file before it; --restore takes the account and its due dates back
// together, and a second --restore brings the booked state again.
TEST(Companion, RestoreUndoesABookDueAndASecondRestoreRedoesIt) {
    Scenario s;
    s.WriteFile("KONTO.KON", Kon(Salary));
    s.WriteFile("KONTO.DAT", Dat(Overdue));
    ASSERT_EQ(Companion({"--book-due", "KONTO"}).Code, 0);
    const std::vector<uint8_t> kon = s.ReadFile("KONTO.KON"), dat = s.ReadFile("KONTO.DAT");
    // Both halves need a backup, as a restore of the bookings alone would leave the due dates
    // advanced and the periods lost.
    EXPECT_TRUE(BackupExists("KONTO.KON"));
    EXPECT_TRUE(BackupExists("KONTO.DAT"));
    Result undo = Companion({"--restore", "KONTO"});
    EXPECT_EQ(undo.Code, 0) << undo.Err;
    EXPECT_NE(undo.Out.find("Tausche KONTO.KON gegen die Sicherung"), std::string::npos) << undo.Out;
    // Which state comes back, and the one it replaces.
    EXPECT_NE(undo.Out.find(": 2 Buchungen, Kontostand 4982.00 DM\nJetzt     11 Buchungen, Kontostand "),
              std::string::npos)
        << undo.Out;
    EXPECT_NE(undo.Out.find("Sicherung vom "), std::string::npos) << undo.Out;
    // Compared with freshly built files, so the way back is exact to the byte.
    EXPECT_EQ(s.ReadFile("KONTO.KON"), Kon(Salary));
    EXPECT_EQ(s.ReadFile("KONTO.DAT"), Dat(Overdue));
    EXPECT_EQ(Companion({"--restore", "KONTO"}).Code, 0);
    EXPECT_EQ(s.ReadFile("KONTO.KON"), kon);
    EXPECT_EQ(s.ReadFile("KONTO.DAT"), dat);
}

// A change that makes the standing-order file (none was there) keeps "no orders, in DM" as
// its backup half: the restore brings back the account as it was beside an empty file, never
// DM amounts labelled EUR; a second restore gives the change again.
TEST(Companion, RestoreAfterAChangeThatMadeTheStandingOrderFile) {
    struct Case { const char* name; std::vector<std::string> change; std::string after; };
    // Each booking is converted by itself: 5000.00 DM gives 2556.46 and 18.00 DM gives 9.20, so
    // the balance is 2547.26 EUR. With --currency the figure stays and just the label changes.
    const Case cases[] = {
        {"--convert-euro", {"--convert-euro", "KONTO"}, "kontostand\t2547.26\nwaehrung\tEUR"},
        {"--currency", {"--currency", "EUR", "KONTO"}, "kontostand\t4982.00\nwaehrung\tEUR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        s.WriteFile("KONTO.KON", Kon(Salary));
        const std::vector<uint8_t> kon = s.ReadFile("KONTO.KON");
        // Reduces the status to balance and currency, the two values that have to change together.
        auto shown = [] {
            std::vector<std::string> lines = Lines(Companion({"--status", "KONTO", "--format=tsv"}).Out);
            std::string out;
            for (const std::string& l : lines)
                if (l.rfind("kontostand\t", 0) == 0 || l.rfind("waehrung\t", 0) == 0) out += (out.empty() ? "" : "\n") + l;
            return out;
        };
        const std::string before = shown();
        ASSERT_EQ(Companion(c.change).Code, 0);
        const std::vector<uint8_t> changed = s.ReadFile("KONTO.KON"), dat = s.ReadFile("KONTO.DAT");
        EXPECT_EQ(shown(), c.after);
        Result restore = Companion({"--restore", "KONTO"});
        ASSERT_EQ(restore.Code, 0) << restore.Err;
        EXPECT_EQ(s.ReadFile("KONTO.KON"), kon);
        // Compares what the user is shown rather than the slot file: there was none before, and
        // the restore may leave one without orders.
        EXPECT_EQ(shown(), before) << restore.Out;
        EXPECT_EQ(Lines(Companion({"--due", "KONTO", "--format=tsv"}).Out).size(), 0u);
        ASSERT_EQ(Companion({"--restore", "KONTO"}).Code, 0);
        EXPECT_EQ(s.ReadFile("KONTO.KON"), changed);
        EXPECT_EQ(s.ReadFile("KONTO.DAT"), dat);
    }
}

// --currency changes the label and nothing else; a second call writes nothing.
TEST(Companion, CurrencySetsOnlyTheLabel) {
    Scenario s;
    s.WriteFile("KONTO.KON", Kon(Salary));
    const std::vector<uint8_t> dat = Dat({Due("Miete", "16.04.1995", "M", 650)}, 4500);
    s.WriteFile("KONTO.DAT", dat);
    // Given in lower case, stored and reported in capitals.
    Result set = Companion({"--currency", "eur", "KONTO"});
    ASSERT_EQ(set.Code, 0) << set.Err;
    EXPECT_EQ(Lines(set.Out).at(0), "KONTO.KON f\xC3\xBChrt jetzt EUR statt DM; die Betr\xC3\xA4ge bleiben, wie sie sind.");
    EXPECT_EQ(s.ReadFile("KONTO.KON"), Kon(Salary));
    // The old bytes with that one field set: orders and credit limit must come through unchanged.
    std::vector<uint8_t> expected = dat;
    PutTaggedField(expected.data(), CurrencyField, {3, 'E', 'U', 'R'});
    EXPECT_EQ(s.ReadFile("KONTO.DAT"), expected);
    EXPECT_NE(Companion({"--status", "KONTO"}).Out.find("4982.00 EUR am"), std::string::npos);

    auto before = Snapshot(s);
    Result again = Companion({"--currency", "EUR", "KONTO"});
    EXPECT_EQ(again.Code, 0);
    EXPECT_EQ(again.Out, "KONTO.KON f\xC3\xBChrt schon EUR, nichts ge\xC3\xA4ndert.\n");
    // Compares the directory too, so a save that renews the backup would be noticed.
    EXPECT_EQ(Snapshot(s), before);

    // A damaged setting reads as DM; setting DM writes a whole one.
    std::vector<uint8_t> damaged = expected;
    // Spoils the first letter of the stored value, so that its check value no longer fits.
    damaged[CurrencyField.At + 4] = 'X';
    s.WriteFile("KONTO.DAT", damaged);
    // The account counts as DM already, yet this call must write, because the setting itself is
    // still damaged.
    Result mended = Companion({"--currency", "DM", "KONTO"});
    EXPECT_EQ(mended.Code, 0) << mended.Err;
    EXPECT_NE(mended.Out.find("besch\xC3\xA4" "digt"), std::string::npos) << mended.Out;
    EXPECT_EQ(Companion({"--check", "KONTO"}).Code, 0);
    EXPECT_EQ(Lines(Companion({"--status", "KONTO", "--format=tsv"}).Out, "waehrung\t").at(0), "waehrung\tDM");

    // Without a slot file: one with 30 empty slots, as the screens create it, and the label.
    s.WriteFile("NEU.KON", Kon(Salary));
    ASSERT_EQ(Companion({"--currency", "EUR", "NEU"}).Code, 0);
    std::vector<uint8_t> fresh = Dat({}, 0);
    PutTaggedField(fresh.data(), CurrencyField, {3, 'E', 'U', 'R'});
    EXPECT_EQ(s.ReadFile("NEU.DAT"), fresh);
}

// The report's figures, the files written, what --status and a journal tool then see, a
// refused second conversion, and --restore bringing back both DM files byte for byte.
TEST(Companion, ConvertEuroReportsItsRoundingAndRestoreUndoesIt) {
    Scenario s;
    // Amounts close to half a cent: 755.41 DM is 386.23499 EUR and goes down to 386.23, while
    // 1200.42 DM is 613.76500 and goes up to 613.77. Both errors raise the balance: 2556.46 -
    // 386.23 + 613.77 - 0.01 = 2783.99, where 5444.99 DM converted at once gives 2783.98.
    const std::vector<Booking> dm = {{"010195", "Gehalt", 500000, 0}, {"050195", "Miete", 0, 75541},
                                     {"070195", "Zinsen", 120042, 0}, {"090195", "Porto", 0, 2}};
    s.WriteFile("KONTO.KON", Kon(dm));
    s.WriteFile("KONTO.DAT", Dat({Due("Miete", "05.05.1995", "M", 755.41)}, -2000));
    const std::vector<uint8_t> kon = s.ReadFile("KONTO.KON"), dat = s.ReadFile("KONTO.DAT");
    Result r = Companion({"--convert-euro", "konto"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(r.Out,
              "KONTO.KON in Euro umgerechnet (1 EUR = 1,95583 DM): 4 Buchungen, 30 Eintr\xC3\xA4ge und das Kreditlimit.\n"
              "Letzter Kontostand vorher:       5444.99 DM\n"
              "direkt umgerechnet:              2783.98 EUR\n"
              "Letzter Kontostand jetzt:        2783.99 EUR\n"
              "Rundungsdifferenz:                  0.01 EUR\n"
              "(jede Buchung ist f\xC3\xBCr sich auf den Cent gerundet, die Kette neu gerechnet)\n"
              "Die vorige Fassung bleibt als Sicherung (finoza --restore konto macht es r\xC3\xBC" "ckg\xC3\xA4ngig).\n");
    EXPECT_EQ(Companion({"--check", "KONTO"}).Code, 0) << "numbers and chain as the screens keep them";
    Result status = Companion({"--status", "KONTO", "--format=tsv"});
    EXPECT_EQ(Lines(status.Out, "kontostand\t").at(0), "kontostand\t2783.99");
    // The credit limit is converted like a booking: -2000.00 / 1.95583 = -1022.58.
    EXPECT_EQ(Lines(status.Out, "kreditlimit\t").at(0), "kreditlimit\t-1022.58");
    EXPECT_EQ(Lines(status.Out, "waehrung\t").at(0), "waehrung\tEUR");
    EXPECT_EQ(DatSlot(s.ReadFile("KONTO.DAT"), 1).AUSGABEN, Real48::FromCents(38623));

    if (std::string tool = JournalTool(); !tool.empty()) {
        ASSERT_EQ(Companion({"--export", "journal", "KONTO", "konto.journal"}).Code, 0);
        int toolExit = -1;
        std::string output = Output(tool + " -f konto.journal balance Aktiva", toolExit);
        EXPECT_EQ(toolExit, 0) << output;
        EXPECT_NE(output.find("2783.99 EUR"), std::string::npos) << output;
        // Removed again so that the directory holds the same files whether or not a tool is
        // installed.
        fs::remove(s.Path("konto.journal"));
    }

    auto converted = Snapshot(s);
    // Amounts in euro divided by the rate once more would be wrong without any sign of it, so the
    // stored currency has to stop a second run.
    Result twice = Companion({"--convert-euro", "KONTO"});
    EXPECT_EQ(twice.Code, 1);
    EXPECT_NE(twice.Err.find("f\xC3\xBChrt schon EUR, nichts umgerechnet"), std::string::npos) << twice.Err;
    EXPECT_EQ(Snapshot(s), converted);

    Result restore = Companion({"--restore", "KONTO"});
    ASSERT_EQ(restore.Code, 0) << restore.Err;
    // Each state is named in its own currency: the label is read from the slot file belonging to
    // that state.
    EXPECT_NE(restore.Out.find(": 4 Buchungen, Kontostand 5444.99 DM\nJetzt     4 Buchungen, Kontostand 2783.99 EUR\n"),
              std::string::npos) << restore.Out;
    EXPECT_EQ(s.ReadFile("KONTO.KON"), kon);
    EXPECT_EQ(s.ReadFile("KONTO.DAT"), dat);
}

namespace {
void ConvertKonto() {
    // The output is dropped: the kill test looks only at the files.
    std::ostringstream out, err;
    RunCompanion({"--convert-euro", "KONTO"}, out, err, PackDate(1995, 4, 15));
}

// The two files as one value, so that a mixture of old and new halves is equal to neither whole
// state.
struct Pair {
    std::vector<uint8_t> Kon, Dat;
    bool operator==(const Pair&) const = default;
};
Pair PairNow(const Scenario& s) { return {s.ReadFile("KONTO.KON"), s.ReadFile("KONTO.DAT")}; }
}  // namespace

// Killed at any system call, the conversion leaves the DM pair or the euro pair once the next
// user has taken the lock: never euro bookings with DM slots, or the other way round.
TEST(ConvertEuroKill, AKillAtEachSystemCallLeavesOnePairOrTheOther) {
    Scenario s;
    auto setup = [&] {
        // Clears notes, backups and temporary files of the previous kill, which could otherwise
        // settle or hide what the next one leaves.
        for (const auto& entry : fs::directory_iterator(s.Dir())) fs::remove_all(entry.path());
        s.WriteFile("KONTO.KON", Kon({{"010195", "Gehalt", 500000, 0}, {"050195", "Miete", 0, 75541}}));
        s.WriteFile("KONTO.DAT", Dat({Due("Miete", "05.05.1995", "M", 755.41)}, -2000));
    };
    setup();
    // One undisturbed run gives the two states that are allowed after a kill.
    const Pair dm = PairNow(s);
    ConvertKonto();
    const Pair euro = PairNow(s);
    // If the conversion had failed both would be equal, and the comparisons below would prove
    // nothing.
    ASSERT_NE(euro, dm);
    KillAtEachSystemCall(KillTest{
        .Dir = s.Dir(), .Setup = setup, .Work = ConvertKonto,
        .AfterWholeRun = [&] { EXPECT_TRUE(PairNow(s) == euro); },
        .AfterKill = [&](const std::string& what) {
            // Taking the lock is what finishes or drops an interrupted change, so it comes before
            // the files are read.
            ASSERT_TRUE(LockAccount("KONTO.KON")) << what;
            UnlockAccount();
            Pair now = PairNow(s);
            EXPECT_TRUE(now == dm || now == euro) << what;
            // The check also covers the inside of the files, the numbers and the chain, after the
            // pair has been settled.
            EXPECT_EQ(Companion({"--check", "KONTO"}).Code, 0) << what;
        }});
}

// A save that cannot be made leaves both files as they were, and no note: a full disk fails
// the first file written, a read-only directory refuses its temporary file.
TEST(Companion, ARewriteThatCannotBeSavedLeavesBothFiles) {
    struct Failure { const char* name; const char* op; int code; const char* message; };
    // The fault is made at one kind of file operation: "commit" when written data is to be
    // secured, "replace" when the new file is to take the old one's place.
    const Failure failures[] = {{"full disk", "commit", 101, "voll (101)"},
                                {"read-only directory", "replace", 5, "Zugriff verweigert"}};
    const std::vector<std::vector<std::string>> commands = {{"--currency", "EUR", "KONTO"}, {"--convert-euro", "KONTO"}};
    // Static because the hook captures nothing and can reach it only this way. It is set before
    // the hook is installed.
    static const Failure* failing = nullptr;
    for (const Failure& f : failures)
        for (const auto& args : commands) {
            SCOPED_TRACE(std::string(f.name) + ", " + args[0]);
            Scenario s;
            s.WriteFile("KONTO.KON", Kon(Salary));
            s.WriteFile("KONTO.DAT", Dat(Overdue));
            auto before = Snapshot(s);
            failing = &f;
            SetFileFaultHook([](const char* op, const std::string&) {
                return std::strcmp(op, failing->op) == 0 ? failing->code : 0;
            });
            Result r = Companion(args);
            // Taken off before the files are compared, and before the next round writes its own.
            SetFileFaultHook(nullptr);
            EXPECT_EQ(r.Code, 1);
            EXPECT_NE(r.Err.find(f.message), std::string::npos) << r.Err;
            // The snapshot covers the directory, so a note or temporary file left behind fails as
            // well as a changed account.
            EXPECT_EQ(Snapshot(s), before);
        }
}

// Each output that gives a stored two-digit year its century, around the turn of the year.
TEST(Companion, TwoDigitYearsGetTheirCenturyInEveryOutput) {
    struct Case { const char* datum; PackedDate today; const char* day, *month, *year; };
    // The rows sit on both edges of the window: at the end of 2026 it runs from 1947 to 2046, a
    // day later from 1948 to 2047.
    const Case cases[] = {
        {"150127", PackDate(2026, 12, 31), "15", "01", "2027"},   // typed a fortnight ahead
        {"311246", PackDate(2027, 1, 1), "31", "12", "2046"},
        {"010100", PackDate(2026, 12, 31), "01", "01", "2000"},
        {"010147", PackDate(2026, 12, 31), "01", "01", "1947"},   // beyond today + 20
        {"311226", PackDate(2027, 1, 1), "31", "12", "2026"},     // yesterday
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.datum + std::string(" on ") + FormatDate(c.today));
        Scenario s;
        s.WriteFile("KONTO.KON", Kon({{c.datum, "Miete", 0, 65000}}));
        const std::string dotted = std::string(c.day) + "." + c.month + "." + c.year;
        // Runs a command on the date of the case and checks its exit code, so that an empty output
        // is not searched in vain.
        auto out = [&](std::vector<std::string> args) {
            Result r = Companion(args, c.today);
            EXPECT_EQ(r.Code, 0) << r.Err;
            return r.Out;
        };
        EXPECT_EQ(Lines(out({"--status", "KONTO", "--format=tsv"}), "datum\t"),
                  std::vector<std::string>{"datum\t" + dotted});
        EXPECT_NE(out({"--status", "KONTO"}).find("am " + dotted + "\n"), std::string::npos);
        // The line break and the number in front tie the date to the start of the first booking's
        // row.
        EXPECT_NE(out({"--export", "csv", "KONTO"}).find("\r\n1;" + dotted + ";"), std::string::npos);
        EXPECT_NE(out({"--export", "qif", "KONTO"}).find(std::string("\nD") + c.month + "/" + c.day + "/" + c.year + "\n"),
                  std::string::npos);
        EXPECT_NE(out({"--export", "journal", "KONTO"}).find(std::string("\n") + c.year + "-" + c.month + "-" + c.day + " * "),
                  std::string::npos);
    }
}

namespace {
// Runs the command as a user who is not root (the files given to that user), so that a file's
// permissions count; -1 when there is no such user to be.
Result AsAnotherUser(const Scenario& s, const std::vector<std::string>& args) {
    int out[2];
    if (pipe(out) != 0) return {};
    pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        // Only root can change its identity. An ordinary user stays who he is, as permissions bind
        // him already.
        if (getuid() == 0) {
            for (const auto& e : fs::recursive_directory_iterator(s.Dir()))
                if (lchown(e.path().c_str(), 65534, 65534) != 0) _exit(100);
            // The group is given up before the user: once the process is no longer root it could
            // not change its group.
            if (chown(s.Dir().c_str(), 65534, 65534) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
        }
        Result r = Companion(args);
        // A zero byte separates the two outputs on the one pipe; the parent splits there.
        std::string text = r.Out + '\0' + r.Err;
        if (write(out[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(101);
        // The commands use small exit codes, so values from 100 on are free to report that the
        // set-up failed.
        _exit(r.Code);
    }
    // While the parent held this end open, its own read would never see the end of the data.
    close(out[1]);
    std::string text;
    char buf[4096];
    // Read before waiting: a child with more output than the pipe holds would block in write and
    // never end.
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) >= 100) return {};
    size_t nul = text.find('\0');
    return {WEXITSTATUS(status), text.substr(0, nul), nul == std::string::npos ? "" : text.substr(nul + 1)};
}
}  // namespace

// A standing-order file that cannot be written is found before anything is booked, and the
// refusal names it; --check then does not promise that an interrupted debiting will be done.
TEST(Companion, AReadOnlyStandingOrderFileIsRefusedBeforeAnyWrite) {
    Scenario s;
    s.WriteFile("KONTO.KON", Kon(Salary));
    s.WriteFile("KONTO.DAT", Dat(Overdue));
    // The account stays writable and just the slot file is locked, so a pass that did not look
    // ahead would save the bookings first and then fail.
    chmod(s.Path("KONTO.DAT").c_str(), 0444);
    auto before = Snapshot(s);
    Result r = AsAnotherUser(s, {"--book-due", "KONTO"});
    if (r.Code == -1) GTEST_SKIP() << "no other user to be";
    EXPECT_EQ(r.Code, 1);
    EXPECT_NE(r.Err.find("KONTO.DAT: Zugriff verweigert"), std::string::npos) << r.Err;
    EXPECT_EQ(Snapshot(s), before);

    // A finished pass in a second pair of files, from which the interrupted state of KONTO is
    // made; its own slot file stays read-only.
    s.WriteFile("fertig.kon", Kon(Salary));
    s.WriteFile("fertig.dat", Dat(Overdue));
    ASSERT_EQ(Companion({"--book-due", "fertig"}).Code, 0);
    s.WriteFile("KONTO.KON", s.ReadFile("fertig.kon"));
    s.WriteFile("KONTO.DAT.neu", EncodeDebitIntent(s.ReadFile("fertig.kon"), s.ReadFile("fertig.dat")));
    Result check = AsAnotherUser(s, {"--check", "KONTO"});
    // The sentence for a note that can be settled must be absent, and the one naming the obstacle
    // present.
    EXPECT_EQ(check.Out.find("abgeschlossen."), std::string::npos) << check.Out;
    EXPECT_NE(check.Out.find("nicht abschlie\xC3\x9F" "en: KONTO.DAT"), std::string::npos) << check.Out;
}

// --restore finds the backup of an account that is gone with the name in any case.
TEST(Companion, RestoreFindsTheBackupWithoutRegardToCase) {
    Scenario s;
    // There are backups and no files, so the name given in lower case can be matched only against
    // these; the restored files take the backup's spelling.
    s.WriteFile(".KONTO.KON.bak", Kon(Salary));
    s.WriteFile(".KONTO.DAT.bak", Dat(Overdue));
    Result r = Companion({"--restore", "konto"});
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(s.ReadFile("KONTO.KON"), Kon(Salary));
    EXPECT_EQ(s.ReadFile("KONTO.DAT"), Dat(Overdue));
}

namespace {
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    // Does not follow links, so a link is reported as a link. A missing file gives 0, which
    // compares equal before and after.
    return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}
}  // namespace

// Where an export may go: a regular file gets the list (a new one as private as the account,
// an old one keeps its mode); a link planted in a shared sticky directory, a FIFO, a device and
// the account's own backups and note are refused and stay as they were; our own descriptors
// (/dev/fd/N, /dev/stdout) are written into.
TEST(Companion, ExportTargets) {
    Scenario s;
    s.WriteFile("KONTO.KON", Kon(Three));
    s.WriteFile("KONTO.DAT", Dat(Overdue));
    chmod(s.Path("KONTO.KON").c_str(), 0600);
    const bool root = geteuid() == 0;
    fs::create_directory(s.Path("tmp"));
    // Writable by everyone with the sticky bit set, as a system's temporary directory is.
    chmod(s.Path("tmp").c_str(), 01777);
    s.WriteFile("tmp/opfer", {'x'});
    fs::create_symlink(s.Path("tmp/opfer"), s.Path("tmp/fremd.csv"));
    // The link itself is given to another user, not the file behind it, which takes root. Without
    // root this case is left out.
    bool planted = root && lchown(s.Path("tmp/fremd.csv").c_str(), 65534, 65534) == 0;
    // A link of our own in the same directory is followed, which shows that ownership makes the
    // difference and not the link.
    s.WriteFile("tmp/mein", {'x'});
    fs::create_symlink(s.Path("tmp/mein"), s.Path("tmp/eigen.csv"));
    ASSERT_EQ(mkfifo(s.Path("fifo.csv").c_str(), 0644), 0);
    bool device = mknod(s.Path("voll.csv").c_str(), S_IFCHR | 0644, makedev(1, 7)) == 0;
    s.WriteFile("alt.csv", {'a'});
    chmod(s.Path("alt.csv").c_str(), 0640);
    // Runs before the list is taken, as it adds bookings that every later export has to contain.
    ASSERT_EQ(Companion({"--book-due", "KONTO"}).Code, 0);  // a backup pair to protect
    s.WriteFile("KONTO.DAT.neu", {'n'});
    const std::string list = Companion({"--export", "csv", "KONTO"}).Out;
    const std::vector<uint8_t> listBytes(list.begin(), list.end());

    enum Want { Written, Refused };
    // A mode of 0 means that the mode is not checked; written names the file that receives the
    // list, which for a link is not the target.
    struct Case { const char* name; std::string target; bool runs; Want want; std::string written; mode_t mode; };
    const Case cases[] = {
        {"a new file takes the account's mode", "neu.csv", true, Written, "neu.csv", 0600},
        {"an old file keeps its mode", "alt.csv", true, Written, "alt.csv", 0640},
        {"our own link in the shared directory", "tmp/eigen.csv", true, Written, "tmp/mein", 0},
        {"another user's link there", "tmp/fremd.csv", planted, Refused, "", 0},
        {"a FIFO", "fifo.csv", true, Refused, "", 0},
        {"a character device", "voll.csv", device, Refused, "", 0},
        {"the account's backup", ".KONTO.KON.bak", true, Refused, "", 0},
        {"the standing orders' backup in another case", ".konto.dat.bak", true, Refused, "", 0},
        {"the note", "KONTO.DAT.neu", true, Refused, "", 0},
        {"the import list's backup, not there yet", ".KONTO.IMP.bak", true, Refused, "", 0},
    };
    for (const Case& c : cases) {
        if (!c.runs) continue;                 // needs root: a foreign owner, mknod
        SCOPED_TRACE(c.name);
        auto before = Snapshot(s);
        // An export that renames a finished file into place would turn a FIFO or device into a
        // regular file; the type shows that, where contents might not.
        mode_t typeBefore = ModeOf(s.Path(c.target)) & S_IFMT;
        Result r = Companion({"--export", "csv", "KONTO", c.target});
        if (c.want == Refused) {
            EXPECT_EQ(r.Code, 1);
            EXPECT_NE(r.Err.find(c.target), std::string::npos) << r.Err;
            EXPECT_EQ(Snapshot(s), before);
            EXPECT_EQ(ModeOf(s.Path(c.target)) & S_IFMT, typeBefore) << "still what it was";
            continue;
        }
        ASSERT_EQ(r.Code, 0) << r.Err;
        EXPECT_EQ(s.ReadFile(c.written), listBytes);
        if (c.mode) {
            EXPECT_EQ(ModeOf(s.Path(c.written)) & 07777, c.mode);
        }
        // A link given as target must still be a link: the list belongs in the file behind it.
        EXPECT_TRUE(fs::is_symlink(s.Path(c.target)) || fs::is_regular_file(s.Path(c.target)));
    }
    if (planted) {
        // The file behind the foreign link still has its one byte.
        EXPECT_EQ(s.ReadFile("tmp/opfer"), std::vector<uint8_t>{'x'});
    }
    if (!planted || !device) std::cout << "note: not root, the foreign link and the device were left out\n";

    // Our own descriptors: a pipe through /dev/fd/N, and standard output in a child.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        // Makes standard output the pipe, so that /dev/stdout leads to the same reader as the
        // numbered descriptor.
        dup2(fds[1], 1);
        Result viaFd = Companion({"--export", "csv", "KONTO", "/dev/fd/" + std::to_string(fds[1])});
        Result viaStdout = Companion({"--export", "csv", "KONTO", "/dev/stdout"});
        // Both exit codes are folded into one, since the checks of the test framework would not
        // reach the parent from here.
        _exit(viaFd.Code == 0 && viaStdout.Code == 0 ? 0 : 1);
    }
    // The parent's copy of the write end has to go, or the loop below would wait for more after
    // the child has ended.
    close(fds[1]);
    std::string piped;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) piped.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Both exports arrive whole and one after the other, so writing into a descriptor neither
    // truncates nor replaces what it leads to.
    EXPECT_EQ(piped, list + list);
}
