#include "account/statement_booking.h"
#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <map>
#include "import/booking_text.h"
#include "platform/cp437.h"

namespace {
constexpr int SuspectDays = 3;

int64_t Cents(Real48 v) { return std::llround(v.Value() * 100.0); }

PackedDate DateOf(const StatementEntry& e) { return e.BookingDate != 0 ? e.BookingDate : e.ValueDate; }

// The book's two-digit year in the century nearest to the entry's.
bool BookDay(const std::string& datum, PackedDate near, uint32_t& day) {
    Datum d;
    if (!ParseDatum(datum, d)) return false;
    int y = static_cast<int>(YearOf(near));
    int year = y - y % 100 + d.Year;
    if (year - y > 50) year -= 100;
    else if (y - year > 50) year += 100;
    if (year < 1) return false;
    day = DayNumber(PackDate(static_cast<uint32_t>(year), static_cast<uint32_t>(d.Month), static_cast<uint32_t>(d.Day)));
    return true;
}

std::string Lower(std::string_view cp437) {
    std::string out;
    for (char c : cp437) out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return out;
}

// A slot that books this amount on the same side and whose text's first word (3 letters at
// least) the entry's name or purpose holds.
std::string SlotText(const StatementEntry& e, const std::array<StandingOrderEntry, StandingOrderSlots>& slots) {
    std::string said = Lower(TransliterateToCp437(e.CounterpartyName + " " + e.Remittance));
    for (const StandingOrderEntry& s : slots) {
        std::string text = s.KLARTEXT.Text();
        bool expense = s.AUSGABEN > Real48();
        int64_t amount = expense ? -Cents(s.AUSGABEN) : Cents(s.EINNAHMEN);
        if (text.empty() || amount == 0 || amount != e.Cents) continue;
        std::string word = Lower(text.substr(0, text.find(' ')));
        if (word.size() >= 3 && said.find(word) != std::string::npos) return text;
    }
    return "";
}

// Bookings of the book that imports made, by what they were booked with: each accounts for
// one record of the book that is the same.
bool ImportMade(const BookingRecord& r, std::multimap<std::string, int64_t>& made) {
    auto [from, to] = made.equal_range(r.DATUM.Text() + "\t" + r.VERWENDUNGSZWECK.Text());
    int64_t cents = Cents(r.EINNAHMEN) - Cents(r.AUSGABEN);
    for (auto it = from; it != to; ++it)
        if (it->second == cents) {
            made.erase(it);
            return true;
        }
    return false;
}
}  // namespace

std::string StateText(const ImportRow& row) {
    switch (row.State) {
    case EntryState::New: return "neu";
    case EntryState::Seen: return "schon gesehen";
    case EntryState::InBook: return "schon im Buch? (NR " + std::to_string(row.BookNr) + ")";
    }
    return "";
}

std::string CounterpartyKey(const StatementEntry& e) {
    std::string name = Lower(WithoutLegalForm(TransliterateToCp437(e.CounterpartyName)));
    return name.empty() ? "" : Cp437ToUtf8(name);
}

std::vector<ImportRow> PlanImport(const std::vector<Statement>& statements, const std::vector<BookingRecord>& book,
                                  const ImportList& list,
                                  const std::array<StandingOrderEntry, StandingOrderSlots>& slots) {
    // The book's bookings that no import made: those a new entry may already be.
    std::multimap<std::string, int64_t> made;
    for (const ImportedBooking& b : list.Booked) made.emplace(b.Datum + "\t" + b.Text, b.Cents);
    std::vector<int> byHand;
    for (size_t i = 0; i < book.size(); ++i)
        if (!ImportMade(book[i], made)) byHand.push_back(static_cast<int>(i));
    std::vector<bool> taken(book.size(), false);

    std::vector<ImportRow> rows;
    // What this run has seen so far: a later statement of the same run that overlaps an
    // earlier one brings nothing twice either.
    std::map<std::string, int> seen = list.Seen;
    for (const Statement& s : statements) {
        std::map<std::string, int> inStatement;
        for (const StatementEntry& e : s.Entries) {
            ImportRow row;
            row.From = &s;
            row.Entry = e;
            row.Key = DuplicateKey(e);
            PackedDate date = DateOf(e);
            row.Datum = MakeDatum(static_cast<int>(DayOf(date)), static_cast<int>(MonthOf(date)),
                                  static_cast<int>(YearOf(date)));
            int nth = row.Occurrence = ++inStatement[row.Key];
            if (auto it = seen.find(row.Key); it != seen.end() && nth <= it->second) row.State = EntryState::Seen;
            if (row.State == EntryState::New) {
                uint32_t day = DayNumber(date);
                for (int i : byHand) {
                    const BookingRecord& r = book[static_cast<size_t>(i)];
                    uint32_t bookDay = 0;
                    bool sameSide = e.Cents > 0 ? Cents(r.EINNAHMEN) == e.Cents : Cents(r.AUSGABEN) == -e.Cents;
                    if (taken[static_cast<size_t>(i)] || !sameSide || !BookDay(r.DATUM.Text(), date, bookDay)) continue;
                    if (std::abs(static_cast<int64_t>(bookDay) - static_cast<int64_t>(day)) > SuspectDays) continue;
                    taken[static_cast<size_t>(i)] = true;
                    row.State = EntryState::InBook;
                    row.BookNr = i + 1;
                    break;
                }
            }
            row.Ticked = row.State == EntryState::New;
            auto add = [&row](const std::string& text) {
                std::string t = text.substr(0, 25);
                if (t.empty()) return;
                for (const std::string& have : row.Suggestions)
                    if (have == t) return;
                row.Suggestions.push_back(t);
            };
            add(SlotText(e, slots));
            if (auto chosen = list.ChosenTexts.find(CounterpartyKey(e)); chosen != list.ChosenTexts.end())
                add(chosen->second);
            add(BuildPurpose(e));
            row.Text = row.Suggestions.empty() ? "" : row.Suggestions.front();
            rows.push_back(std::move(row));
        }
        for (const auto& [key, n] : inStatement) seen[key] = std::max(seen[key], n);
    }
    return rows;
}

std::vector<PlannedBooking> BookingsOf(const std::vector<ImportRow>& rows) {
    std::vector<PlannedBooking> out;
    for (const ImportRow& r : rows) {
        if (!r.Ticked) continue;
        PlannedBooking b;
        b.DATUM = r.Datum;
        b.VERWENDUNGSZWECK = r.Text;
        if (r.Entry.Cents > 0) b.EINNAHMEN = Real48::FromCents(r.Entry.Cents);
        else b.AUSGABEN = Real48::FromCents(-r.Entry.Cents);
        out.push_back(b);
    }
    return out;
}

ImportList ListAfter(const ImportList& list, const std::vector<ImportRow>& rows) {
    ImportList after = list;
    for (const ImportRow& r : rows) {
        if (r.TextEdited && !CounterpartyKey(r.Entry).empty()) after.ChosenTexts[CounterpartyKey(r.Entry)] = r.Text;
        if (!r.Ticked) continue;
        // Against the list before the run, not the row's state: a row shown as seen because an
        // earlier statement of this run holds it is new to the account when that one was not
        // booked.
        auto before = list.Seen.find(r.Key);
        if (before == list.Seen.end() || r.Occurrence > before->second) ++after.Seen[r.Key];
        after.Booked.push_back({r.Datum, r.Entry.Cents, ShortString<25>(r.Text).Text(), r.Entry.CounterpartyName,
                                r.Entry.Remittance, r.Key});
    }
    return after;
}
