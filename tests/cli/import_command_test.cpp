/*
 * Runs the import command from its arguments to its exit code, output and files, and checks all of
 * these. Apart from the usage test, the tests put a book, its GELD.DAT and a bank statement into a
 * Scenario, call the command and read the files back. What an import did is judged by the bookings
 * in GELD.KON, the account stored in GELD.DAT and the list GELD.IMP of entries already seen. Runs
 * that must change nothing are checked by comparing snapshots of the directory taken before and
 * after.
 */
#include <gtest/gtest.h>
#include <clocale>
#include <filesystem>
#include <map>
#include <sstream>
#include "account/account_pair.h"
#include "account/import_list.h"
#include "account/standing_orders.h"
#include "cli/companion.h"
#include "support/fixtures.h"
#include "support/scenario.h"

namespace fs = std::filesystem;

namespace {
struct Result {
    int Code = -1;
    std::string Out, Err;
};

Result Companion(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    std::optional<int> code = RunCompanion(args, out, err, PackDate(2027, 1, 20));
    // RunCompanion may return no code at all. That becomes -100, which no test expects, so such a
    // run fails its check instead of reading an empty optional.
    return {code ? *code : -100, out.str(), err.str()};
}

// An MT940 statement of the account, opening with 1000,00: a salary, the electricity and a
// card payment; the closing balance as the bank computes it.
std::string Mt940(const std::string& account = "37040044/0532013000", const std::string& currency = "EUR",
                  const std::string& closing = "3407,30") {
    // The default closing follows from the entries: 1000,00 + 2500,00 - 89,50 - 3,20 = 3407,30. A
    // changed amount has to be followed up here and in the texts the tests look for. The currency
    // stands only in the two balance lines, as the :61: lines name none, so one argument switches
    // the whole statement.
    return ":20:STARTUMSE\r\n:25:" + account + "\r\n:28C:00001/001\r\n:60F:C261231" + currency + "1000,00\r\n"
           ":61:2701020102CR2500,00NMSCNONREF//REF0001\r\n"
           ":86:166?00GUTSCHRIFT?20SVWZ+Gehalt Januar?32Arbeitgeber GmbH\r\n"
           ":61:2701040104DR89,50NDDTNONREF//REF0002\r\n"
           ":86:105?00LASTSCHRIFT?20SVWZ+Abschlag Strom?32Stadtwerke Nord GmbH\r\n"
           ":61:2701050105DR3,20NMSCNONREF//REF0003\r\n"
           ":86:106?00KARTE?20SVWZ+Brot?32Baeckerei\r\n"
           ":62F:C270106" + currency + closing + "\r\n-\r\n";
}

std::vector<uint8_t> Opening() {
    return KonFile(ChainedBookings(1, [](int, BookingRecord& r) {
        r.DATUM = "311226";
        // 0x9A is the capital U umlaut in CP437. The literal is split because b and e are hex
        // digits too and would be drawn into the escape.
        r.VERWENDUNGSZWECK = "\x9a" "bertrag";
        r.EINNAHMEN = Money(1000);
    }));
}

std::vector<uint8_t> Slots(const std::string& currency = "EUR", const std::string& statementAccount = "") {
    StandingOrderEntry first;
    // DM is expressed by leaving the currency unset; the refusals further down show that such a
    // slot counts as DM. Without a statement account the slot is not yet bound to a bank account,
    // the state in which an import asks for --yes.
    if (currency != "DM") SetAccountCurrency(first, currency);
    if (!statementAccount.empty()) SetStatementAccount(first, statementAccount);
    return DatFile({first});
}

// Maps file names to contents, so comparing two snapshots catches a changed byte as well as a file
// that appeared or vanished, such as a new GELD.IMP. Subdirectories are not looked into.
std::map<std::string, std::vector<uint8_t>> Snapshot(const Scenario& s) {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& e : fs::directory_iterator(s.Dir()))
        if (e.is_regular_file()) files[e.path().filename().string()] = s.ReadFile(e.path().filename().string());
    return files;
}
}  // namespace

TEST(ImportCommand, TheFirstImportBindsTheAccountAndAReImportBringsNothing) {
    Scenario s;
    s.WriteFile("GELD.KON", Opening());
    s.WriteFile("GELD.DAT", Slots());
    const std::string statement = Mt940();
    s.WriteFile("auszug.sta", std::vector<uint8_t>(statement.begin(), statement.end()));
    const auto before = Snapshot(s);

    // The slot names no account yet, so the import wants a confirmation before it binds one. The
    // dry run below needs none.
    Result unconfirmed = Companion({"--import", "geld", "auszug.sta"});
    EXPECT_EQ(unconfirmed.Code, 1);
    EXPECT_NE(unconfirmed.Err.find("mit --yes best\u00e4tigen"), std::string::npos) << unconfirmed.Err;
    EXPECT_EQ(Snapshot(s), before) << "nothing written";

    Result dry = Companion({"--import", "geld", "auszug.sta", "--dry-run"});
    ASSERT_EQ(dry.Code, 0) << dry.Err;
    EXPECT_NE(dry.Out.find("W\u00fcrde buchen: 3, schon gesehen: 0"), std::string::npos) << dry.Out;
    EXPECT_EQ(Snapshot(s), before) << "a dry run writes nothing";

    Result first = Companion({"--import", "geld", "auszug.sta", "--yes"});
    ASSERT_EQ(first.Code, 0) << first.Err;
    EXPECT_NE(first.Out.find("Gebucht: 3, schon gesehen: 0, \u00fcbersprungen: 0; Kontostand 3407,30 EUR wie im Auszug."),
              std::string::npos) << first.Out;
    EXPECT_EQ(first.Out.find("Achtung"), std::string::npos) << "the opening balance agrees";
    std::vector<BookingRecord> book = KonRecords(s.ReadFile("GELD.KON"));
    // The opening booking plus three entries, so book[2] is the electricity. Its purpose is cut to
    // 25 characters: "Stadtwerke" and ": " take 12, which leaves 13 for "Abschlag Stro".
    ASSERT_EQ(book.size(), 4u);
    EXPECT_EQ(book[2].VERWENDUNGSZWECK.Text(), "Stadtwerke: Abschlag Stro");
    EXPECT_EQ(book[2].DATUM.Text(), "040127");
    EXPECT_EQ(StatementAccount(DatSlot(s.ReadFile("GELD.DAT"), 1)), "37040044/0532013000");
    ASSERT_TRUE(s.FileExists("GELD.IMP"));
    EXPECT_EQ(Companion({"--check", "geld"}).Code, 0);

    const auto imported = Snapshot(s);
    Result again = Companion({"--import", "geld", "auszug.sta"});
    ASSERT_EQ(again.Code, 0) << again.Err;
    EXPECT_NE(again.Out.find("Gebucht: 0, schon gesehen: 3"), std::string::npos) << again.Out;
    EXPECT_EQ(Snapshot(s), imported) << "nothing to book, nothing written";

    // The restore takes the import back, with the list of what it booked.
    ASSERT_EQ(Companion({"--restore", "geld"}).Code, 0);
    EXPECT_EQ(s.ReadFile("GELD.KON"), before.at("GELD.KON"));
    EXPECT_EQ(s.ReadFile("GELD.DAT"), before.at("GELD.DAT"));
    // GELD.DAT is unbound again after the restore, so --yes is needed once more. Had GELD.IMP kept
    // its entries, the three would count as seen and stay out of the book. Booking the same
    // statement from the same start must give the same bytes as the first time.
    Result afterRestore = Companion({"--import", "geld", "auszug.sta", "--yes"});
    EXPECT_NE(afterRestore.Out.find("Gebucht: 3, schon gesehen: 0"), std::string::npos) << afterRestore.Out;
    EXPECT_EQ(s.ReadFile("GELD.KON"), imported.at("GELD.KON"));

    // The list goes with the account: a new account of the name starts without it.
    EXPECT_TRUE(DeleteAccountPair("GELD.KON"));
    EXPECT_FALSE(s.FileExists("GELD.IMP"));
}

TEST(ImportCommand, RefusalsNameTheWayOutAndWriteNothing) {
    struct Case {
        const char* name;
        std::vector<uint8_t> kon, dat;
        std::string statement;
        std::vector<const char*> says;
    };
    // A book holds 600 bookings. With 598 taken there is room for 2, and the statement brings 3;
    // the import must refuse as a whole and not fill the last two places.
    std::vector<BookingRecord> full = ChainedBookings(598, [](int, BookingRecord& r) {
        r.DATUM = "010127";
        r.EINNAHMEN = Money(1);
    });
    // Two cases depend on what the reader makes of the currency: DEM in a statement is reported as
    // DM, and a CSV with a booking of 2027 and no currency column counts as EUR. The damaged
    // statement is cut after 40 characters, just behind the account line, so neither a balance nor
    // an entry is left.
    const Case cases[] = {
        {"another account", Opening(), Slots("EUR", "37040044/0532013000"), Mt940("12030000/202051"),
         {"vom Konto 12030000/202051", "f\u00fchrt das Konto 37040044/0532013000"}},
        {"a DM account", Opening(), Slots("DM"), Mt940(), {"GELD.KON f\u00fchrt DM, der Auszug EUR", "--currency", "--convert-euro"}},
        {"another currency", Opening(), Slots(), Mt940("37040044/0532013000", "USD"),
         {"GELD.KON f\u00fchrt EUR, der Auszug USD; ein Konto f\u00fchrt Finoza in EUR oder DM"}},
        {"a statement in marks for a euro account", Opening(), Slots(), Mt940("37040044/0532013000", "DEM"),
         {"f\u00fchrt EUR, der Auszug DM; wird das Konto in DM gef\u00fchrt: finoza --currency DM geld"}},
        {"a CSV whose columns are not known", Opening(), Slots(), "Tag;Summe\n02.01.2027;1,00\n",
         {"nicht zugeordnet: \"Tag\", \"Summe\". Die Zuordnung geh\u00f6rt in GELD.IMPORT"}},
        {"a CSV of 2027 without a currency for a DM account", Opening(), Slots("DM"),
         "Buchungstag;Verwendungszweck;Betrag\n02.01.2027;Miete;-650,00\n", {"f\u00fchrt DM, der Auszug EUR"}},
        {"past 600 bookings", KonFile(full), Slots(), Mt940(), {"3 neue, Platz f\u00fcr 2", "--follow-on geld"}},
        {"a damaged statement", Opening(), Slots(), Mt940().substr(0, 40), {"auszug.sta", "nichts gebucht"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        s.WriteFile("GELD.KON", c.kon);
        s.WriteFile("GELD.DAT", c.dat);
        s.WriteFile("auszug.sta", std::vector<uint8_t>(c.statement.begin(), c.statement.end()));
        const auto before = Snapshot(s);
        // --yes is given in all cases, so a refusal cannot be the missing confirmation.
        Result r = Companion({"--import", "geld", "auszug.sta", "--yes"});
        EXPECT_EQ(r.Code, 1);
        for (const char* text : c.says) EXPECT_NE(r.Err.find(text), std::string::npos) << r.Err;
        EXPECT_EQ(Snapshot(s), before);
    }
}

// The same account as IBAN in the book and as BLZ/Konto in the statement is no other account;
// balances that do not fit are said, and booked all the same.
TEST(ImportCommand, BalancesThatDisagreeAreReported) {
    Scenario s;
    s.WriteFile("GELD.KON", KonFile({}));
    // Behind DE and the check digits 89 the IBAN holds the bank code 37040044 and the account
    // number 0532013000, the two parts the statement writes with a slash. The slot is bound, hence
    // no --yes below.
    s.WriteFile("GELD.DAT", Slots("EUR", "DE89370400440532013000"));
    std::string statement = Mt940("37040044/0532013000", "EUR", "3000,00");
    s.WriteFile("auszug.sta", std::vector<uint8_t>(statement.begin(), statement.end()));
    Result r = Companion({"--import", "geld", "auszug.sta"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    // The book is empty: it stands at 0,00 before the statement and at 2500,00 - 89,50 - 3,20 =
    // 2407,30 after it.
    EXPECT_NE(r.Out.find("Achtung: auszug.sta beginnt mit 1000,00 EUR, das Buch steht davor auf 0,00 EUR."),
              std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("Kontostand 2407,30 EUR, der Auszug sagt 3000,00 EUR am 06.01.2027."), std::string::npos) << r.Out;
}

// Files named in any order book oldest first; the last closing balance is the one compared.
// A statement of a DM account states DEM. Bookings typed by hand that entries are suspected
// to be are in the book before the statement: its opening balance agrees with them taken out.
TEST(ImportCommand, StatementsBookInDateOrderAndBalancesCountWhatTheBookHolds) {
    Scenario s;
    s.WriteFile("GELD.KON", KonFile(ChainedBookings(2, [](int i, BookingRecord& r) {
        r.DATUM = i == 1 ? "311226" : "020127";
        r.VERWENDUNGSZWECK = i == 1 ? "\x9a" "bertrag" : "Gehalt von Hand";
        r.EINNAHMEN = Money(i == 1 ? 1000 : 2500);
    })));
    s.WriteFile("GELD.DAT", Slots("DM", "37040044/0532013000"));
    const std::string january = Mt940("37040044/0532013000", "DEM"),
                      february = ":20:STARTUMSE\r\n:25:37040044/0532013000\r\n:28C:00002/001\r\n"
                                 ":60F:C270106DEM3407,30\r\n:61:2702010201DR100,00NMSCNONREF//REF0004\r\n"
                                 ":86:106?00KARTE?20SVWZ+Tanken?32Tankstelle\r\n:62F:C270201DEM3307,30\r\n-\r\n";
    s.WriteFile("jan.sta", std::vector<uint8_t>(january.begin(), january.end()));
    s.WriteFile("feb.sta", std::vector<uint8_t>(february.begin(), february.end()));
    // February is named first, but its opening balance of 3407,30 only fits a book that already
    // has the January entries. The salary was typed by hand as the second booking, with the same
    // day and amount, so the entry is skipped as suspected.
    Result r = Companion({"--import", "geld", "feb.sta", "jan.sta", "--yes"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(r.Out.find("Achtung"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("schon im Buch? (NR 2)"), std::string::npos) << r.Out;
    // Two entries of January and one of February are booked: 1000,00 + 2500,00 - 89,50 - 3,20 -
    // 100,00 = 3307,30. With the hand-typed salary taken out, the book stands at 1000,00 before
    // January, as the statement says.
    EXPECT_NE(r.Out.find("Gebucht: 3, schon gesehen: 0, \u00fcbersprungen: 1; Kontostand 3307,30 DM wie im Auszug."),
              std::string::npos) << r.Out;
    std::vector<BookingRecord> book = KonRecords(s.ReadFile("GELD.KON"));
    ASSERT_EQ(book.size(), 5u);
    EXPECT_EQ(book[2].DATUM.Text(), "040127");
    EXPECT_EQ(book[4].DATUM.Text(), "010227");
}

// A follow-on book takes over from a full one: the statement that no longer fitted, and the
// next download overlapping the last, bring nothing the old book booked.
TEST(ImportCommand, AFollowOnBookDoesNotBookWhatTheOldOneBooked) {
    Scenario s;
    s.WriteFile("GELD.KON", Opening());
    s.WriteFile("GELD.DAT", Slots("EUR", "37040044/0532013000"));
    const std::string statement = Mt940();
    s.WriteFile("auszug.sta", std::vector<uint8_t>(statement.begin(), statement.end()));
    ASSERT_EQ(Companion({"--import", "geld", "auszug.sta"}).Code, 0);
    Result follow = Companion({"--follow-on", "geld", "neu"});
    ASSERT_EQ(follow.Code, 0) << follow.Err;

    Result again = Companion({"--import", "neu", "auszug.sta"});
    ASSERT_EQ(again.Code, 0) << again.Err;
    EXPECT_NE(again.Out.find("Gebucht: 0, schon gesehen: 3"), std::string::npos) << again.Out;
    EXPECT_EQ(KonRecords(s.ReadFile("NEU.KON")).size(), 1u);

    std::string next = statement;
    // Replacing zero characters inserts: a fourth entry goes in before the closing balance line,
    // which stays at 3407,30. That is no obstacle, since balances that disagree do not stop an
    // import.
    next.replace(next.find(":62F:"), 0, ":61:2701070107DR12,00NMSCNONREF//REF0009\r\n:86:106?20SVWZ+Kino?32Kino\r\n");
    s.WriteFile("auszug.sta", std::vector<uint8_t>(next.begin(), next.end()));
    Result overlap = Companion({"--import", "neu", "auszug.sta"});
    ASSERT_EQ(overlap.Code, 0) << overlap.Err;
    EXPECT_NE(overlap.Out.find("Gebucht: 1, schon gesehen: 3"), std::string::npos) << overlap.Out;
    // The follow-on carried what the old book had seen: the new book knows it without the old
    // one beside it, and the old one's list stays as it was.
    ImportList own, old;
    std::string message;
    ASSERT_TRUE(ReadImportList("NEU.KON", s.ReadFile("NEU.KON"), own, message)) << message;
    ASSERT_TRUE(ReadImportList("GELD.KON", s.ReadFile("GELD.KON"), old, message)) << message;
    // Three entries carried over and one booked here make 4 seen, of which this book booked only
    // the one. The old list still has its 3.
    EXPECT_EQ(own.Seen.size(), 4u);
    EXPECT_EQ(own.Booked.size(), 1u);
    EXPECT_EQ(old.Seen.size(), 3u);
    // With the old list renamed away, the count of 4 can only come from the new book's own list.
    fs::rename(s.Dir() + "/GELD.IMP", s.Dir() + "/GELD.IMP.weg");
    EXPECT_NE(Companion({"--import", "neu", "auszug.sta", "--dry-run"}).Out.find("W\u00fcrde buchen: 0, schon gesehen: 4"),
              std::string::npos);
}

// Without a whole list nobody can tell what was booked: the import refuses, --check says so.
TEST(ImportCommand, ADamagedImportListStopsTheImport) {
    Scenario s;
    s.WriteFile("GELD.KON", Opening());
    s.WriteFile("GELD.DAT", Slots());
    const std::string statement = Mt940(), list = "finoza-importliste\t1\ngesehen\tdrei\tx\n";
    s.WriteFile("auszug.sta", std::vector<uint8_t>(statement.begin(), statement.end()));
    s.WriteFile("GELD.IMP", std::vector<uint8_t>(list.begin(), list.end()));
    const auto before = Snapshot(s);
    Result r = Companion({"--import", "geld", "auszug.sta", "--yes"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_NE(r.Err.find("GELD.IMP ist besch\u00e4digt (Zeile 2)"), std::string::npos) << r.Err;
    EXPECT_EQ(Snapshot(s), before);
    Result check = Companion({"--check", "geld"});
    EXPECT_EQ(check.Code, 1);
    EXPECT_NE(check.Out.find("GELD.IMP ist besch\u00e4digt"), std::string::npos) << check.Out;
}

TEST(ImportCommand, UsageErrors) {
    // Code 2 stands for a wrong command line, unlike the 1 of a refused import: here an account
    // without a statement, then --yes with a command that does not take it.
    EXPECT_EQ(Companion({"--import", "geld"}).Code, 2);
    EXPECT_EQ(Companion({"--status", "geld", "--yes"}).Code, 2);
}
