/*
 * Drives the statement import end to end on an account held in memory: PlanImport sorts entries
 * into new, seen and suspected ones against the book and the import list, BookingsOf turns rows
 * into bookings, and ListAfter gives the list for the next run. Account makes these calls in that
 * order and carries Book and List from one import to the next, so a case is a series of imports
 * whose states are compared as one string. The ImportList tests take the list through
 * EncodeImportList and ParseImportList, with damaged lines and with a pending list that holds two
 * states.
 */
#include "account/statement_booking.h"
#include <gtest/gtest.h>
#include <functional>
#include "account/import_list.h"
#include "import/booking_text.h"
#include "support/fixtures.h"
#include "support/statement_entries.h"

namespace {
// The day falls in January 2027, so day 2 ends up as DATUM "020127". Cents carry the sign of the
// payment: negative is money going out.
StatementEntry Entry(int day, int64_t cents, const std::string& ref, const std::string& name = "Stadtwerke Nord GmbH",
                     const std::string& text = "Abschlag") {
    return JanuaryEntry(day, cents, ref, name, text);
}

// Two card payments of 3,20 on one day: no bank reference, the same text.
StatementEntry Card() { return Entry(3, -320, "", "Baeckerei", "Karte"); }
// The three differ in reference, amount and day, so none shares a key with another: A is 89,50
// out, B 2500,00 in, C 12,00 out.
const StatementEntry A = Entry(2, -8950, "R1"), B = Entry(4, 250000, "R2", "Arbeitgeber", "Gehalt"),
                     C = Entry(6, -1200, "R3", "Kino", "Karten");

// A booking that the import list knows nothing of. The sign only picks the side and the amount is
// stored positive: -8950 becomes AUSGABEN 89.50, with EINNAHMEN left at its default.
BookingRecord Typed(const char* datum, int64_t cents, const char* text) {
    BookingRecord r;
    r.DATUM = datum;
    r.VERWENDUNGSZWECK = text;
    (cents > 0 ? r.EINNAHMEN : r.AUSGABEN) = Real48::FromCents(cents > 0 ? cents : -cents);
    return r;
}

// One import as --yes runs it: the ticked rows booked and recorded. Gives the states in order,
// N new, S seen, B<nr> suspected to be booking nr.
struct Account {
    std::vector<BookingRecord> Book;
    // Carried from import to import. It is what makes an entry seen, independent of what happens
    // to Book in between.
    ImportList List;
    std::array<StandingOrderEntry, StandingOrderSlots> Slots{};

    std::string Import(const std::vector<StatementEntry>& entries) {
        std::vector<Statement> statements(1);
        statements[0].Entries = entries;
        return ImportAll(statements);
    }
    // Rows come back in the order of the statements and their entries, so the returned string can
    // be read against the input letter by letter.
    std::string ImportAll(const std::vector<Statement>& statements) {
        std::vector<ImportRow> rows = PlanImport(statements, Book, List, Slots);
        std::string states;
        for (const ImportRow& r : rows) {
            states += r.State == EntryState::New ? "N" : r.State == EntryState::Seen ? "S" : "B" + std::to_string(r.BookNr);
            // A suspected entry is left unticked like a seen one: it gets booked only if the user
            // ticks it.
            EXPECT_EQ(r.Ticked, r.State == EntryState::New);
        }
        for (const PlannedBooking& p : BookingsOf(rows)) {
            BookingRecord r;
            r.DATUM = p.DATUM;
            r.VERWENDUNGSZWECK = p.VERWENDUNGSZWECK;
            r.EINNAHMEN = p.EINNAHMEN;
            r.AUSGABEN = p.AUSGABEN;
            Book.push_back(r);
        }
        // The list takes in the whole plan, not just the bookings made from it. It is replaced
        // after planning, because PlanImport has to compare with the counts from before this
        // import.
        List = ListAfter(List, rows);
        return states;
    }
};

struct Step {
    // May be empty, given as nullptr in the cases; the loop tests it before calling.
    std::function<void(Account&)> Before;  // what the user does in the screens first
    std::vector<StatementEntry> Entries;
    const char* States;
};

// Changes both text and amount, so nothing in the book resembles entry A any more and only the
// list can still tell that it was imported.
void EditFirst(Account& a) {
    a.Book[0].VERWENDUNGSZWECK = "Strom";
    a.Book[0].AUSGABEN = Money(90);
}
// Takes the booking out of the book but not out of the list: a deleted import must not come back
// with the next download.
void DeleteFirst(Account& a) { a.Book.erase(a.Book.begin()); }
// 04.01.27 is two days after A and has its amount and side, which is near enough to be suspected.
void TypeAbschlag(Account& a) { a.Book.push_back(Typed("040127", -8950, "Strom von Hand")); }
// Four days after A: the same amount is then taken for another payment.
void TypeFarAway(Account& a) { a.Book.push_back(Typed("060127", -8950, "Strom von Hand")); }
void TypeIncome(Account& a) { a.Book.push_back(Typed("020127", 8950, "Erstattung")); }
// The debiting books a standing order: to the import, a booking like one typed by hand.
void DebitMiete(Account& a) {
    // The same 2500,00 income as B, three days earlier, so B is reported as B1. The Miete booking
    // matches neither entry and just adds to the count.
    a.Book.push_back(Typed("010127", 250000, "Gehalt"));
    a.Book.push_back(Typed("310127", -65000, "Miete"));
}

TEST(StatementBooking, AnEntryIsNewWhenItsKeyOccursMoreOftenThanItWasSeen) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        size_t bookings;                   // in the book at the end
    };
    // Equal entries are told apart by counting. With two card payments recorded, a download
    // holding three gives S, S, N: the first two are covered by the count and the third exceeds
    // it. That raises the count to three, and the next download gives SSS.
    const Case cases[] = {
        {"the same file twice", {{nullptr, {A, B}, "NN"}, {nullptr, {A, B}, "SS"}}, 2},
        {"an overlapping next statement", {{nullptr, {A, B}, "NN"}, {nullptr, {B, C}, "SN"}}, 3},
        {"three equal card payments over two downloads",
         {{nullptr, {Card(), Card()}, "NN"}, {nullptr, {Card(), Card(), Card()}, "SSN"}, {nullptr, {Card(), Card(), Card()}, "SSS"}},
         3},
        {"an edited imported booking", {{nullptr, {A}, "N"}, {EditFirst, {A, B}, "SN"}}, 2},
        {"a deleted imported booking", {{nullptr, {A, B}, "NN"}, {DeleteFirst, {A, B, C}, "SSN"}}, 2},
        {"a booking typed by hand within 2 days", {{TypeAbschlag, {A, B}, "B1N"}}, 2},
        {"typed 4 days off, or on the other side", {{TypeFarAway, {A}, "N"}, {TypeIncome, {C}, "N"}}, 4},
        {"a debited standing order", {{DebitMiete, {B, C}, "B1N"}}, 3},
        // The first Abschlag came by import: the same amount again is another entry.
        {"an imported booking is no suspect", {{nullptr, {A}, "N"}, {nullptr, {Entry(3, -8950, "R9")}, "N"}}, 2},
        {"one typed booking stands for one entry",
         {{TypeAbschlag, {A, Entry(3, -8950, "R9")}, "B1N"}}, 2},
        {"the parts of a batch", {{nullptr, {[] { StatementEntry e = A; e.BatchPart = 1; return e; }(),
                                            [] { StatementEntry e = A; e.BatchPart = 2; return e; }()}, "NN"},
                                  {nullptr, {[] { StatementEntry e = A; e.BatchPart = 2; return e; }()}, "S"}},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh account for each case, shared by its steps: a later step builds on the book and
        // list that the earlier ones left.
        Account account;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            if (c.steps[i].Before) c.steps[i].Before(account);
            EXPECT_EQ(account.Import(c.steps[i].Entries), c.steps[i].States) << "import " << i + 1;
        }
        EXPECT_EQ(account.Book.size(), c.bookings);
    }
}

// Two statements of one download that overlap: what the first brings, the second does not.
TEST(StatementBooking, StatementsOfOneRunOverlapWithoutBookingTwice) {
    Account account;
    std::vector<Statement> run(2);
    run[0].Entries = {A, Card(), B};
    run[1].Entries = {B, Card(), Card(), C};
    // Counting starts again with the second statement: its B and first Card are covered by the
    // first statement, its second Card and C are not. The card payments end at 2, the larger of
    // the two counts, not at 1 + 2 = 3.
    EXPECT_EQ(account.ImportAll(run), "NNNSSNN");
    EXPECT_EQ(account.List.Seen[DuplicateKey(Card())], 2);
    EXPECT_EQ(account.Import({A, Card(), Card(), B, C}), "SSSSS");

    // Left out of the first statement and booked from the second: booked once, and seen.
    Account other;
    std::vector<Statement> again(2);
    again[0].Entries = {A};
    again[1].Entries = {A, C};
    // Planned without the Account helper, so that the ticks can be changed between planning and
    // recording.
    std::vector<ImportRow> rows = PlanImport(again, other.Book, other.List, other.Slots);
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_EQ(rows[1].State, EntryState::Seen);
    // Swaps the ticks of the two rows for A. One of them is booked, so the count must become 1;
    // counting both rows would give 2 and hide a later genuine repeat.
    rows[0].Ticked = false;
    rows[1].Ticked = true;
    other.List = ListAfter(other.List, rows);
    EXPECT_EQ(other.List.Seen[DuplicateKey(A)], 1);
    EXPECT_EQ(other.Import({A}), "S");
}

TEST(StatementBooking, TheBookingTakesDateSideAndTextFromTheEntry) {
    Account account;
    StatementEntry reversal = Entry(5, 8950, "R4");
    reversal.Reversal = true;
    StatementEntry valueDateOnly = Entry(1, -100, "R5");
    valueDateOnly.ValueDate = PackDate(2026, 12, 30);
    // Without a booking date the value date is used: 30.12.2026 gives DATUM "301226".
    valueDateOnly.BookingDate = 0;
    account.Import({A, reversal, valueDateOnly});
    ASSERT_EQ(account.Book.size(), 3u);
    EXPECT_EQ(account.Book[0].DATUM, "020127");
    // The legal form is dropped from the name, which leaves exactly the 25 characters a
    // VERWENDUNGSZWECK can hold. The list keeps the full name, as checked below.
    EXPECT_EQ(account.Book[0].VERWENDUNGSZWECK.Text(), "Stadtwerke Nord: Abschlag");
    EXPECT_EQ(account.Book[0].AUSGABEN, Money(89.5));
    EXPECT_TRUE(account.Book[0].EINNAHMEN.IsZero());
    EXPECT_EQ(account.Book[1].EINNAHMEN, Money(89.5));
    EXPECT_EQ(account.Book[1].VERWENDUNGSZWECK.Text().substr(0, 7), "Storno ");
    EXPECT_EQ(account.Book[2].DATUM, "301226");
    ASSERT_EQ(account.List.Booked.size(), 3u);
    EXPECT_EQ(account.List.Booked[0].Remittance, "Abschlag");
    EXPECT_EQ(account.List.Booked[0].Name, "Stadtwerke Nord GmbH");
}

// A slot with the amount whose text the entry names comes first, then the text chosen for the
// counterparty last time, then the one built from the entry.
TEST(StatementBooking, SuggestionsComeFromTheSlotsTheChosenTextsAndTheEntry) {
    Account account;
    account.Slots[4] = Order("", "Abschlag Strom", 0, 89.50);
    // Both entries carry the same counterparty name, so this text is offered for the second one
    // too, whatever its amount.
    account.List.ChosenTexts[CounterpartyKey(A)] = "Strom Nord";
    std::vector<Statement> s(1);
    s[0].Entries = {A, Entry(9, -5000, "R7")};
    std::vector<ImportRow> rows = PlanImport(s, {}, account.List, account.Slots);
    // The first suggestion is also the row's preset text. The second entry is over 50,00, not
    // 89,50, so the slot drops out and the chosen text moves up.
    EXPECT_EQ(rows[0].Suggestions, (std::vector<std::string>{"Abschlag Strom", "Strom Nord", "Stadtwerke Nord: Abschlag"}));
    EXPECT_EQ(rows[0].Text, "Abschlag Strom");
    EXPECT_EQ(rows[1].Text, "Strom Nord") << "another amount: no slot";

    rows[1].Text = "Strom Sonderzahlung";
    // Marks the text as the user's own choice; it then replaces "Strom Nord" as the text
    // remembered for this counterparty.
    rows[1].TextEdited = true;
    ImportList after = ListAfter(account.List, rows);
    EXPECT_EQ(after.ChosenTexts[CounterpartyKey(A)], "Strom Sonderzahlung");
    EXPECT_EQ(after.Booked.back().Text, "Strom Sonderzahlung");
}

TEST(ImportList, ReadsBackWhatItWrote) {
    ImportList list;
    list.Seen["20270102 -8950 ref:R1"] = 1;
    // A key without a bank reference is built from name and text instead, and such entries can
    // repeat, hence a count above 1.
    list.Seen["20270103 -320 text:BAECKEREI | KARTE"] = 2;
    // The booking text holds a single-byte umlaut while the remittance is UTF-8; both must come
    // back byte for byte.
    list.Booked.push_back({"020127", -8950, "Stadtwerke: Abschlag \x94l", "Stadtwerke Nord GmbH",
                           "Abschlag Strom\tJanuar \xE2\x82\xAC", "20270102 -8950 ref:R1"});
    list.ChosenTexts["stadtwerke nord"] = "Strom";
    ImportListReading r = ParseImportList(EncodeImportList(list), {});
    EXPECT_EQ(r.BadLine, 0);
    EXPECT_FALSE(r.Pending);
    // The tab separates the fields of a line, so one inside a text is written as a blank and the
    // expectation has to follow.
    list.Booked[0].Remittance = "Abschlag Strom Januar \xE2\x82\xAC";   // a tab is no field
    EXPECT_EQ(r.List, list);
}

// A list saved by an editor with CR LF, or holding a control character in a text, reads as
// the list that writing it gives back.
TEST(ImportList, ReadsAsItWouldWriteBack) {
    ImportList list;
    list.Seen["20270102 -8950 ref:R1"] = 1;
    list.Booked.push_back({"020127", -8950, "Strom", "Stadtwerke", "Abschlag", "20270102 -8950 ref:R1"});
    std::string text = EncodeImportList(list);
    std::string crlf;
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(ParseImportList(crlf, {}).List, list);

    std::string control = text;
    // Swaps in five bytes for five, with a control character among them, in the booking's text.
    control.replace(control.find("Strom"), 5, "St\x01om");
    ImportListReading r = ParseImportList(control, {});
    EXPECT_EQ(r.BadLine, 0);
    // Reading must settle at once: what was read, written and read again is the same list.
    EXPECT_EQ(ParseImportList(EncodeImportList(r.List), {}).List, r.List);
}

// Before the import's account save the list holds both states: the account decides.
TEST(ImportList, AnUnsettledImportCountsOnlyWhenTheAccountIsTheOneItLeaves) {
    ImportList before, after;
    before.Seen["a"] = 1;
    after = before;
    after.Seen["b"] = 1;
    // The changed account is as long as the new one and differs in one byte, so comparing lengths
    // would not be enough to accept the after state.
    std::vector<uint8_t> oldAccount(53, 1), newAccount(106, 1), changed = newAccount;
    changed[70] = 2;
    std::string text = EncodePendingImportList(before, newAccount, after);
    EXPECT_EQ(ParseImportList(text, newAccount).List, after);
    EXPECT_EQ(ParseImportList(text, oldAccount).List, before);
    EXPECT_EQ(ParseImportList(text, changed).List, before);
    EXPECT_TRUE(ParseImportList(text, newAccount).Pending);
}

TEST(ImportList, ADamagedLineIsNamed) {
    const std::pair<const char*, int> cases[] = {
        {"", 1},
        {"finoza-importliste\t2\n", 1},
        {"finoza-importliste\t1\ngesehen\tzwei\tkey\n", 2},
        {"finoza-importliste\t1\n# gut\ngesehen\t0\tkey\n", 3},
        {"finoza-importliste\t1\nbuchung\t0201\t-5\tx\ty\tz\tk\n", 2},
        {"finoza-importliste\t1\noffen\t53\t12\n", 2},
        {"finoza-importliste\t1\nwas\n", 2},
    };
    for (auto [text, line] : cases) EXPECT_EQ(ParseImportList(text, {}).BadLine, line) << text;
}
}  // namespace
