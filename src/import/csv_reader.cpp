/*
 * Turns the bytes of a bank's CSV download into statements, grouping the bookings by own account.
 * ReadCsv converts the bytes to UTF-8, splits the start of the text with the candidate delimiters
 * to find the header, then splits the whole text with the winner. The header's titles become a
 * Layout, a table from meaning to cell indexes, which the mapping then corrects; ReadRow reads the
 * later records through it. Errors travel as message text, an empty string meaning success, and
 * the caller's vector is touched only once the last row has been read.
 */
#include "import/csv_reader.h"
#include <algorithm>
#include <charconv>
#include <cctype>
#include <map>
#include <optional>
#include "import/import_values.h"

namespace {
// A record spans several lines of the text when a quoted cell contains line ends. Line counts
// lines of the text, not records, because messages print it and the mapping's header line is
// compared with it.
struct Record {
    int Line = 0;                          // 1-based line where the record starts
    std::vector<std::string> Cells;
};

// Splits records on line ends outside quotes; a quote opens only at the start of a cell.
std::string Records(std::string_view text, char delimiter, std::vector<Record>& out) {
    Record r;
    std::string cell;
    // quoted holds between the quotes; wasQuoted stays set until the cell ends. The latter makes
    // endCell keep quoted content untrimmed, and keeps characters between the closing quote and
    // the next delimiter out of the cell.
    bool quoted = false, wasQuoted = false;
    int line = 1;
    size_t recordBytes = 0;
    r.Line = 1;
    // Runs over the whole text, unlike recordBytes, which starts again with each record.
    size_t cells = 0;
    auto endCell = [&] {
        ++cells;
        r.Cells.push_back(wasQuoted ? cell : std::string(TrimBlanks(cell)));
        cell.clear();
        wasQuoted = false;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Tested at every character, so that an unclosed quote in a long file ends in a refusal
        // after MaxCsvRecordBytes instead of gathering the rest of the file in one cell.
        if (++recordBytes > MaxCsvRecordBytes)
            return "Zeile " + std::to_string(r.Line) + " ist l\x84nger als " +
                   std::to_string(MaxCsvRecordBytes) + " Zeichen";
        if (cells > MaxCsvCells)
            return "hat mehr als " + std::to_string(MaxCsvCells) + " Felder";
        if (quoted) {
            // A doubled quote inside a quoted cell stands for one quote: "a ""b""" is read as a
            // "b". Without the extra step the second quote would close the cell.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                // A line end inside quotes becomes one blank. The carriage return is dropped, so
                // CR LF does not give two, and the line is still counted to keep later line
                // numbers right.
                if (c == '\n') ++line;
                if (c != '\r') cell += c == '\n' ? ' ' : c;
            }
        } else if (c == '"' && TrimBlanks(cell).empty() && !wasQuoted) {
            // Blanks before the opening quote are thrown away. A quote after other text does not
            // get here and stays an ordinary character, as in 3" Rohr.
            cell.clear();
            quoted = wasQuoted = true;
        } else if (c == delimiter) {
            endCell();
        } else if (c == '\n' || c == '\r') {
            // CR LF is one line end; taken as two it would add an empty record and put the line
            // count out by one per line.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            endCell();
            out.push_back(std::move(r));
            // The old record was moved from, so a fresh one takes its place. An empty line still
            // yields a record, with a single empty cell.
            r = Record();
            r.Line = ++line;
            recordBytes = 0;
        } else if (!wasQuoted) {
            cell += c;
        }
    }
    // Picks up a last record that has no line end. After a final line end both are empty and no
    // record is added.
    if (!cell.empty() || !r.Cells.empty()) {
        endCell();
        out.push_back(std::move(r));
    }
    return "";
}

// None marks a title that was not recognised and never enters a Layout. Known marks one that is
// recognised but not read, such as a balance: it is entered so that Unplaced does not report it,
// but does not count in the score.
enum class Col { None, Known, BookingDate, ValueDate, Amount, Debit, Credit, DebitCredit, Name,
                 Payer, Payee, Iban, Purpose, PostingText, Currency, Reference, EndToEnd,
                 OwnAccount, Status };

// Lower case, umlauts spelled out, only letters and digits: "Begünstigter/Zahlungspflichtiger"
// and "BEGUENSTIGTER / ZAHLUNGSPFLICHTIGER" are the same title.
std::string Normalised(std::string_view title) {
    std::string out;
    for (size_t i = 0; i < title.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(title[i]);
        if (c == 0xC3 && i + 1 < title.size()) {
            // The second byte of a UTF-8 letter; setting bit 0x20 folds capitals onto small
            // letters. Ü is C3 9C, and 9C becomes BC, the byte of ü; ß is C3 9F and becomes BF.
            // Other letters of this group, such as é, are dropped.
            unsigned char d = static_cast<unsigned char>(title[++i]) | 0x20;
            out += d == 0xA4 ? "ae" : d == 0xB6 ? "oe" : d == 0xBC ? "ue" : d == 0x9F || d == 0xBF ? "ss" : "";
        } else if (std::isalnum(c)) {
            out += static_cast<char>(std::tolower(c));
        }
    }
    return out;
}

bool Has(const std::string& s, std::string_view part) { return s.find(part) != std::string::npos; }
bool Starts(const std::string& s, std::string_view part) { return s.compare(0, part.size(), part) == 0; }

// The first match wins, so the order of the tests carries meaning. "IBAN Auftragskonto" must be
// caught as the own account before the test for "iban", "Soll/Haben" as the sign column before
// "soll" alone makes it a debit column, and "BIC Zahlungsempfänger" as Known before "empfaenger"
// makes it a name.
Col Classify(std::string_view title) {
    std::string n = Normalised(title);
    if (n.empty()) return Col::None;
    static const std::string_view Booking[] = {"buchungstag", "buchungsdatum", "buchung", "datum",
                                               "buchungsdat", "belegdatum", "date", "bookingdate"};
    if (std::find(std::begin(Booking), std::end(Booking), n) != std::end(Booking)) return Col::BookingDate;
    if (Starts(n, "valuta") || Starts(n, "wertstellung") || n == "wert" || n == "valuedate")
        return Col::ValueDate;
    if (Has(n, "auftragskonto") || n == "eigeneskonto") return Col::OwnAccount;
    if (Has(n, "iban") || Starts(n, "kontonummer") || n == "kontonr") return Col::Iban;
    if (n == "sh" || n == "sollhaben" || n == "habensoll" || n == "kennzeichen") return Col::DebitCredit;
    if (Has(n, "saldo") || Has(n, "kontostand")) return Col::Known;
    if (Has(n, "soll")) return Col::Debit;
    if (Has(n, "haben")) return Col::Credit;
    if (Starts(n, "betrag") || Starts(n, "umsatzbetrag") || n == "umsatz" || n == "amount")
        return Col::Amount;
    if (Has(n, "bic") || Has(n, "blz") || Has(n, "bankleitzahl") || Has(n, "glaeubiger") ||
        Has(n, "mandat") || Has(n, "kategorie") || Has(n, "notiz") || n == "info" || n == "primanota")
        return Col::Known;
    if (Has(n, "verwendungszweck") || n == "zweck" || n == "buchungsdetails") return Col::Purpose;
    // "Begünstigter/Zahlungspflichtiger" matches both tests: one column that holds whichever party
    // it is, hence Name. Separate titles give Payer and Payee, between which ReadRow chooses by
    // the sign of the amount.
    bool payer = Has(n, "zahlungspflichtig") || Has(n, "auftraggeber");
    bool payee = Has(n, "empfaenger") || Has(n, "beguenstigt");
    if (payer && payee) return Col::Name;
    if (payer) return Col::Payer;
    if (payee) return Col::Payee;
    if (n == "name" || Has(n, "zahlungsbeteiligt") || Has(n, "gegenpartei")) return Col::Name;
    if (n == "buchungstext" || n == "umsatzart" || n == "umsatztyp" || n == "vorgang" ||
        n == "buchungsart" || n == "transaktionstyp" || n == "art")
        return Col::PostingText;
    if (Starts(n, "waehrung") || n == "whrg" || n == "currency") return Col::Currency;
    if (n == "bankreferenz" || n == "buchungsreferenz" || n == "referenz") return Col::Reference;
    if (n == "kundenreferenz" || Has(n, "endtoend")) return Col::EndToEnd;
    if (n == "status") return Col::Status;
    return Col::None;
}

// Maps a meaning to the 0-based indexes of its cells. Once built, no list in it is empty: Usable
// takes the presence of a key as the presence of a column, and Title reads the first element
// unchecked.
struct Layout {
    std::map<Col, std::vector<size_t>> Columns;
    bool Usable() const {
        return (Columns.count(Col::BookingDate) || Columns.count(Col::ValueDate)) &&
               (Columns.count(Col::Amount) || Columns.count(Col::Debit) || Columns.count(Col::Credit));
    }
    // The number of columns that will be read; ReadCsv compares delimiters by it.
    int Score() const {
        int s = 0;
        for (const auto& [col, list] : Columns)
            if (col != Col::Known) s += static_cast<int>(list.size());
        return s;
    }
};

Layout Recognised(const Record& header) {
    Layout l;
    for (size_t k = 0; k < header.Cells.size(); ++k) {
        Col c = Classify(header.Cells[k]);
        // A repeated title adds to the list. Two columns "Verwendungszweck" at 4 and 5 give {4,
        // 5}, and ReadRow joins both; for other meanings Cell reads the first by default.
        if (c != Col::None) l.Columns[c].push_back(k);
    }
    return l;
}

// A column named in the mapping: "#n" or a title; npos when the header has no such column.
size_t FindColumn(const Record& header, const std::string& name) {
    size_t n = 0;
    const char* end = name.data() + name.size();
    // "#3" gives index 2; "#0" and numbers beyond the last cell give npos, as does a number too
    // large for size_t, which leaves n at 0. The size test is for "#" alone, where from_chars also
    // stops at the end without having read a digit.
    if (!name.empty() && name[0] == '#' && std::from_chars(name.data() + 1, end, n).ptr == end && name.size() > 1)
        return n >= 1 && n <= header.Cells.size() ? n - 1 : std::string::npos;
    for (size_t k = 0; k < header.Cells.size(); ++k)
        if (Normalised(header.Cells[k]) == Normalised(name)) return k;
    return std::string::npos;
}

// Puts the columns named in the mapping over the recognised ones. When a column is missing the
// layout may already be partly changed, so the caller has to give it up along with the message.
std::string ApplyMapping(const ImportMapping& m, const Record& header, Layout& l) {
    // The order matters. Amount stands before Debit and Credit, so dropping those two for a mapped
    // amount removes only recognised columns, and any the mapping names itself are put back
    // afterwards. If two entries name the same column, the later one gets it.
    const std::pair<Col, const std::string*> singles[] = {
        {Col::BookingDate, &m.BookingDate}, {Col::ValueDate, &m.ValueDate}, {Col::Amount, &m.Amount},
        {Col::Debit, &m.Debit}, {Col::Credit, &m.Credit}, {Col::DebitCredit, &m.DebitCredit},
        {Col::Name, &m.Name}, {Col::Iban, &m.Iban}, {Col::Currency, &m.CurrencyColumn},
        {Col::PostingText, &m.PostingText}, {Col::Reference, &m.Reference}, {Col::OwnAccount, &m.OwnAccount}};
    // The titles there are named too: the mapping is usually mistyped, or the header elsewhere.
    auto missing = [&](const std::string& name) {
        std::string titles;
        for (size_t k = 0; k < header.Cells.size() && titles.size() < 200; ++k)
            if (!TrimBlanks(header.Cells[k]).empty())
                titles += (titles.empty() ? "" : ", ") + QuotedForMessage(header.Cells[k], 30);
        return "Zuordnung: die Spalte " + QuotedForMessage(name) + " fehlt in der Kopfzeile (Zeile " +
               std::to_string(header.Line) + (titles.empty() ? "" : ": " + titles) + ")";
    };
    for (const auto& [col, name] : singles) {
        if (name->empty()) continue;
        size_t k = FindColumn(header, *name);
        if (k == std::string::npos) return missing(*name);
        // Takes the column away from its recognised meaning: with "valuta = Datum" that column no
        // longer serves as booking date as well.
        for (auto& [other, list] : l.Columns) std::erase(list, k);   // the mapping decides
        l.Columns[col] = {k};
        if (col == Col::Name) l.Columns.erase(Col::Payer), l.Columns.erase(Col::Payee);
        if (col == Col::Amount) l.Columns.erase(Col::Debit), l.Columns.erase(Col::Credit);
    }
    if (!m.Purpose.empty()) {
        // The purpose list keeps the order of the mapping and replaces the recognised one. Its
        // columns are not taken out of other lists, so a posting text can also be part of the
        // purpose.
        std::vector<size_t> list;
        for (const std::string& name : m.Purpose) {
            size_t k = FindColumn(header, name);
            if (k == std::string::npos) return missing(name);
            list.push_back(k);
        }
        l.Columns[Col::Purpose] = list;
    }
    // Taking columns away can leave empty lists, which Usable would count as present columns and
    // Title would read beyond their end.
    std::erase_if(l.Columns, [](const auto& entry) { return entry.second.empty(); });
    return "";
}

std::string Unplaced(const Record& header, const Layout& l) {
    std::string out;
    for (size_t k = 0; k < header.Cells.size(); ++k) {
        bool placed = false;
        for (const auto& [col, list] : l.Columns)
            placed = placed || std::find(list.begin(), list.end(), k) != list.end();
        if (!placed && !TrimBlanks(header.Cells[k]).empty())
            out += (out.empty() ? "" : ", ") + QuotedForMessage(header.Cells[k], 30);
    }
    return out.empty() ? "keine" : out;
}

// Returns 0 for anything that is not a date in the wanted order. With Auto, a leading four-digit
// year with dashes is read as year, month, day, and every other accepted form as day, month, year.
PackedDate ParseCsvDate(std::string_view cell, ImportMapping::DateOrder order) {
    cell = TrimBlanks(cell);
    int part[3] = {0, 0, 0}, digits[3] = {0, 0, 0};
    char sep = 0;
    size_t p = 0;
    for (char c : cell) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            // Four digits at most per part, which also keeps the numbers far from overflow.
            if (++digits[p] > 4) return 0;
            part[p] = part[p] * 10 + (c - '0');
        } else if ((c == '.' || c == '-' || c == '/') && (sep == 0 || c == sep) && p < 2 && digits[p] > 0) {
            // Reached only for the same separator as before, after at least one digit and at most
            // twice, so p stays within the arrays and "1..2027" is refused.
            sep = c;
            ++p;
        } else {
            return 0;
        }
    }
    if (p != 2 || digits[2] == 0) return 0;
    using O = ImportMapping::DateOrder;
    bool iso = sep == '-' && digits[0] == 4;
    // An explicit order accepts only its own form: Iso refuses "05.03.2027", and the other orders
    // refuse "2027-03-05".
    if ((order == O::Iso) != iso && order != O::Auto) return 0;
    if ((order == O::German || order == O::GermanShortYear) && sep != '.') return 0;
    if (order == O::Slashes && sep != '/') return 0;
    if (order == O::German && digits[2] != 4) return 0;
    if (order == O::GermanShortYear && digits[2] != 2) return 0;
    if (iso) return digits[1] <= 2 && digits[2] <= 2 ? CheckedDate(part[0], part[1], part[2]) : 0;
    if (digits[0] > 2 || digits[1] > 2 || (digits[2] != 2 && digits[2] != 4)) return 0;
    // In "05.03.27" the last part has two digits, so StatementYear turns 27 into a full year;
    // "05.03.2027" keeps its year as it stands.
    int year = digits[2] == 2 ? StatementYear(part[2]) : part[2];
    return CheckedDate(year, part[1], part[0]);
}

// "1.234,56", "-12,34", "12,34 S", "12,34-", "1.234,56 EUR"; sign from S/H or a trailing minus.
ParsedAmount ParseCsvAmount(std::string_view cell, ImportMapping::DecimalMark mark, int& shSign) {
    std::string s(TrimBlanks(cell));
    shSign = 0;
    for (std::string_view unit : {"EUR", "\xE2\x82\xAC"})
        if (s.size() > unit.size() && s.compare(s.size() - unit.size(), unit.size(), unit) == 0)
            s = std::string(TrimBlanks(std::string_view(s).substr(0, s.size() - unit.size())));
    // The letter counts only after a blank, as in "12,34 S". It goes into shSign and not into the
    // amount, because ReadRow may still replace it by the value of a separate sign column.
    if (s.size() > 1 && (s.back() == 'S' || s.back() == 'H') && s[s.size() - 2] == ' ') {
        shSign = s.back() == 'S' ? -1 : 1;
        s = std::string(TrimBlanks(std::string_view(s).substr(0, s.size() - 1)));
    }
    bool trailingMinus = s.size() > 1 && s.back() == '-';
    if (trailingMinus) s.pop_back();
    // Must come before the mark is guessed, since that counts the characters after the last dot.
    s = WithoutBlanks(s);
    using M = ImportMapping::DecimalMark;
    if (mark == M::Auto) {
        // "1.234" has three characters after its last dot, so the comma is taken as decimal mark
        // and the value is 123400 cents; "12.50" has two and gives 1250.
        size_t dot = s.rfind('.');
        bool comma = s.find(',') != std::string::npos;
        // Without a comma, "1.234" is a thousand (German grouping), "12.50" a decimal point.
        mark = comma || (dot != std::string::npos && s.size() - dot - 1 == 3) ? M::Comma : M::Point;
    }
    ParsedAmount p = mark == M::Comma ? ParseDecimalCents(s, ',', '.') : ParseDecimalCents(s, '.', ',');
    if (trailingMinus && p.Error == AmountError::None) {
        // A minus at both ends, as in "-12,34-", is refused rather than read as a double negation.
        if (p.Cents < 0) p.Error = AmountError::Invalid;
        p.Cents = -p.Cents;
    }
    return p;
}

// Gives an empty string for a column the layout lacks as well as for a row shorter than the
// header, so callers treat both like an empty cell.
std::string Cell(const Record& r, const Layout& l, Col col, size_t index = 0) {
    auto it = l.Columns.find(col);
    if (it == l.Columns.end() || index >= it->second.size()) return "";
    size_t k = it->second[index];
    return k < r.Cells.size() ? std::string(TrimBlanks(r.Cells[k])) : "";
}

std::string Title(const Record& header, const Layout& l, Col col) {
    auto it = l.Columns.find(col);
    return it == l.Columns.end() ? "" : QuotedForMessage(header.Cells[it->second[0]], 30);
}

// Error and Data are read together. An error with Data set is a damaged booking and stops the
// import; an error without it may be a footer, which ReadCsv settles by what follows; neither
// means a row without dates, which is skipped.
struct RowResult {
    bool Data = false;                     // false: not a booking row (a footer, a blank row)
    bool Pending = false;
    std::string Error;
    StatementEntry Entry;
    std::string Account;
};

// Reads one record in a fixed order: dates, amount, sign, then the texts. The sign has to be final
// before the name is chosen, as it decides between payer and payee.
RowResult ReadRow(const Record& r, const Record& header, const Layout& l, const ImportMapping& m) {
    RowResult out;
    StatementEntry& e = out.Entry;
    std::string where = "Zeile " + std::to_string(r.Line) + ", Spalte ";
    std::string booking = Cell(r, l, Col::BookingDate), value = Cell(r, l, Col::ValueDate);
    if (booking.empty() && value.empty()) return out;
    e.BookingDate = ParseCsvDate(booking, m.DateFormat);
    e.ValueDate = ParseCsvDate(value, m.DateFormat);
    // The booking date decides whether the row is a booking; the value date takes its place only
    // when the booking cell is empty.
    if ((!booking.empty() && e.BookingDate == 0) || (booking.empty() && e.ValueDate == 0)) {
        Col col = booking.empty() ? Col::ValueDate : Col::BookingDate;
        std::string text = booking.empty() ? value : booking;
        out.Error = where + Title(header, l, col) + ": " + QuotedForMessage(text) + " ist kein Datum";
        // "30.02.2027" is a damaged booking wherever it stands; "Kontostand am ..." a footer.
        out.Data = text.find_first_not_of("0123456789.-/ ") == std::string::npos;
        return out;
    }
    out.Data = true;
    std::string status = Normalised(Cell(r, l, Col::Status));
    out.Pending = status == "vorgemerkt" || status == "ausstehend" || status == "pending";

    int shSign = 0;
    // Returns false both for an empty cell and for an unreadable one; only out.Error tells them
    // apart, so it is checked after the calls. Sign 0 keeps the sign of the cell, while -1 and 1
    // force it: a debit of "12,34" or "-12,34" is -1234 either way.
    auto amount = [&](Col col, int sign) -> bool {
        std::string text = Cell(r, l, col);
        if (text.empty()) return false;
        ParsedAmount p = ParseCsvAmount(text, m.Decimal, shSign);
        if (p.Error != AmountError::None) {
            out.Error = where + Title(header, l, col) + ": " + QuotedForMessage(text) + " " + AmountErrorText(p.Error);
            return false;
        }
        e.Cents = sign == 0 ? p.Cents : sign * (p.Cents < 0 ? -p.Cents : p.Cents);
        return true;
    };
    bool have = amount(Col::Amount, 0);
    if (!have && out.Error.empty()) {
        bool debit = amount(Col::Debit, -1);
        if (!out.Error.empty()) return out;
        // Kept aside because reading the credit cell overwrites e.Cents.
        int64_t debitCents = e.Cents;
        bool credit = amount(Col::Credit, 1);
        if (!out.Error.empty()) return out;
        // Some files fill the unused side with "0,00", so only two amounts other than zero
        // contradict each other.
        if (debit && credit && debitCents != 0 && e.Cents != 0) {
            out.Error = "Zeile " + std::to_string(r.Line) + ": Soll und Haben sind beide gef\x81llt";
            return out;
        }
        // With a debit of "12,34" and a credit of "0,00", e.Cents is 0 at this point and the saved
        // -1234 is put back.
        if (debit && (!credit || e.Cents == 0)) e.Cents = debitCents;
        have = debit || credit;
    }
    if (!out.Error.empty()) return out;
    if (!have) {
        // Names a column that exists in this layout; Usable has made sure that there is at least
        // one of the three.
        Col col = l.Columns.count(Col::Amount) ? Col::Amount : l.Columns.count(Col::Debit) ? Col::Debit : Col::Credit;
        out.Error = where + Title(header, l, col) + ": kein Betrag";
        return out;
    }
    std::string sh = Normalised(Cell(r, l, Col::DebitCredit));
    if (sh == "s" || sh == "soll" || sh == "d" || sh == "debit") shSign = -1;
    else if (sh == "h" || sh == "haben" || sh == "c" || sh == "credit") shSign = 1;
    // Sets the sign on the absolute value instead of multiplying, so "-12,34" marked S stays -1234
    // and does not turn positive.
    if (shSign != 0) e.Cents = shSign * (e.Cents < 0 ? -e.Cents : e.Cents);

    std::string general = Cell(r, l, Col::Name), payer = Cell(r, l, Col::Payer), payee = Cell(r, l, Col::Payee);
    // With both columns present, money going out names the payee and money coming in the payer.
    // With only one of them, that one is used whatever the sign.
    bool both = l.Columns.count(Col::Payer) && l.Columns.count(Col::Payee);
    e.CounterpartyName = !general.empty() ? general
                       : both ? (e.Cents < 0 ? payee : payer)
                       : !payer.empty() ? payer : payee;
    e.CounterpartyIban = WithoutBlanks(Cell(r, l, Col::Iban));
    auto purposes = l.Columns.find(Col::Purpose);
    for (size_t k = 0; purposes != l.Columns.end() && k < purposes->second.size(); ++k) {
        std::string part = Cell(r, l, Col::Purpose, k);
        if (!part.empty()) e.Remittance += (e.Remittance.empty() ? "" : " ") + part;
    }
    e.PostingText = Cell(r, l, Col::PostingText);
    // CSV has no reversal flag; the kind of booking tells a returned debit or a cancellation.
    std::string kind = Normalised(e.PostingText);
    e.Reversal = Starts(kind, "storno") || Has(kind, "ruecklastschrift") || Has(kind, "rueckbuchung") ||
                 Has(kind, "rueckueberweisung");
    e.BankRef = Cell(r, l, Col::Reference);
    e.EndToEndId = Cell(r, l, Col::EndToEnd);
    // SEPA's filler for a payment without an end-to-end reference; kept, it would look like a real
    // one shared by many bookings.
    if (e.EndToEndId == "NOTPROVIDED") e.EndToEndId.clear();
    e.Currency = !m.Currency.empty() ? m.Currency : Cell(r, l, Col::Currency);
    out.Account = WithoutBlanks(Cell(r, l, Col::OwnAccount));
    return out;
}

// Accepts an IBAN, a bank code and account number joined by a slash, or a bare account number.
// "12345678/99" gives Blz "12345678" and AccountNumber "99".
void SetAccount(Statement& st, const std::string& account) {
    size_t slash = account.find('/');
    if (IsIban(account)) st.Iban = account;
    else if (slash != std::string::npos) st.Blz = account.substr(0, slash), st.AccountNumber = account.substr(slash + 1);
    else st.AccountNumber = account;
}

// An IBAN in the preamble ("Kontonummer:;DE12 ...") names the statement's account.
std::string PreambleIban(const std::vector<Record>& records, size_t header) {
    for (size_t k = 0; k < header; ++k)
        for (const std::string& cell : records[k].Cells)
            if (IsIban(cell)) return WithoutBlanks(cell);
    return "";
}

PackedDate DateOf(const StatementEntry& e) { return e.BookingDate != 0 ? e.BookingDate : e.ValueDate; }

// Many banks list the newest booking first; a statement hands its entries on oldest first, and
// bookings of one day in the order the bank made them.
void OldestFirst(std::vector<StatementEntry>& entries) {
    // Sorting alone would keep bookings of one day in their newest-first order. A file listing 5b,
    // 5a, 4a is reversed to 4a, 5a, 5b, and the stable sort leaves that order within the day. If
    // the first and last dates are equal, the file's order stands.
    if (entries.size() > 1 && DateOf(entries.front()) > DateOf(entries.back()))
        std::reverse(entries.begin(), entries.end());
    std::stable_sort(entries.begin(), entries.end(),
                     [](const StatementEntry& a, const StatementEntry& b) { return DateOf(a) < DateOf(b); });
}

std::string TextOf(std::string_view bytes, ImportMapping::Encoding encoding, std::string& text) {
    using E = ImportMapping::Encoding;
    // The byte order mark goes first, or it would become part of the first cell.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    if (encoding == E::Utf8 && !IsValidUtf8(bytes)) return "ist nicht in UTF-8 geschrieben (kodierung =)";
    text = encoding == E::Windows1252 ? Windows1252ToUtf8(bytes) : TextAsUtf8(bytes);
    return "";
}
}  // namespace

std::string ReadCsv(std::string_view bytes, const std::string& source, const ImportMapping& m,
                    std::vector<Statement>& out) {
    std::string text;
    if (std::string why = TextOf(bytes, m.TextEncoding, text); !why.empty()) return why;

    // The delimiter and header: the first of the first 40 rows whose titles place a date and an
    // amount, with the delimiter that places the most columns. Looked for in the file's start.
    static const char Delimiters[] = {';', '\t', ',', '|'};
    // 256 KiB cannot hold MaxCsvCells cells, so here Records can fail only on an overlong record.
    // The cut may fall inside the last record.
    std::string_view start = std::string_view(text).substr(0, 256 * 1024);
    char delimiter = m.Delimiter != 0 ? m.Delimiter : ';';
    // An index into the candidate's records that is used later on the full list; it fits because
    // the same delimiter splits the same beginning in the same way.
    size_t headerIndex = std::string::npos;
    int bestScore = 0;
    for (char d : Delimiters) {
        if (m.Delimiter != 0 && d != m.Delimiter) continue;
        std::vector<Record> candidate;
        if (std::string why = Records(start, d, candidate); !why.empty()) return why;
        for (size_t k = 0; k < candidate.size() && k < 40; ++k) {
            if (m.HeaderLine != 0 && candidate[k].Line != m.HeaderLine) continue;
            Layout l = Recognised(candidate[k]);
            if (!l.Usable()) continue;
            // Strictly greater, so on a tie the delimiter earlier in the list wins, the semicolon
            // first of all.
            if (l.Score() > bestScore) bestScore = l.Score(), delimiter = d, headerIndex = k;
            break;
        }
    }
    // No header placed a date and an amount: the mapping, or the refusal naming the columns,
    // works on the delimiter that splits the first row of several cells into the most.
    if (headerIndex == std::string::npos && m.Delimiter == 0) {
        // Starting at 1 means that a delimiter which leaves the row in one piece is never chosen.
        size_t most = 1;
        for (char d : Delimiters) {
            std::vector<Record> candidate;
            // The result can be ignored: the loop above has already split the same text with each
            // of these delimiters and would have returned the error.
            Records(start, d, candidate);
            for (size_t k = 0; k < candidate.size() && k < 40; ++k) {
                size_t cells = candidate[k].Cells.size();
                if (m.HeaderLine == 0 ? cells < 2 : candidate[k].Line != m.HeaderLine) continue;
                if (cells > most) most = cells, delimiter = d;
                break;
            }
        }
    }
    std::vector<Record> records;
    if (std::string why = Records(text, delimiter, records); !why.empty()) return why;
    // Without a recognised header a mapping may still place the columns of its header line.
    for (size_t k = 0; headerIndex == std::string::npos && k < records.size() && k < 40; ++k)
        if (m.HeaderLine == 0 ? records[k].Cells.size() > 1 : records[k].Line == m.HeaderLine)
            headerIndex = k;
    // The literal is in two pieces because a hex escape takes in all hex digits that follow it,
    // and the b and e of "berschriften" are such digits.
    if (headerIndex == std::string::npos) return "enth\x84lt keine Kopfzeile mit Spalten\x81" "berschriften";
    // A reference into records, which must therefore not change while the rows are read.
    const Record& header = records[headerIndex];
    Layout layout = Recognised(header);
    if (std::string why = ApplyMapping(m, header, layout); !why.empty()) return why;
    if (!layout.Usable()) {
        std::string lacking;
        if (!layout.Columns.count(Col::BookingDate) && !layout.Columns.count(Col::ValueDate))
            lacking = "das Buchungsdatum (datum =)";
        if (!layout.Columns.count(Col::Amount) && !layout.Columns.count(Col::Debit) && !layout.Columns.count(Col::Credit))
            lacking += std::string(lacking.empty() ? "" : " und ") + "den Betrag (betrag = oder soll =, haben =)";
        std::string file = m.FileName.empty() ? "KONTO.IMPORT" : m.FileName;
        return "hat keine Spalte f\x81r " + lacking + " in Zeile " + std::to_string(header.Line) +
               "; nicht zugeordnet: " + Unplaced(header, layout) + ". Die Zuordnung geh\x94rt in " + file;
    }

    // The statements are collected here first, since any later row may still fail and out must
    // then be unchanged.
    std::vector<Statement> read;
    // Holds positions in read, not pointers, because read may move its elements as it grows.
    std::map<std::string, size_t> byAccount;
    int pending = 0;
    // One or more such rows after the last booking are a footer and are passed over. If a booking
    // or a pending row follows, the remembered message is returned, since the row then stood among
    // the bookings.
    std::string footer;                    // the first row that was no booking
    for (size_t k = headerIndex + 1; k < records.size(); ++k) {
        RowResult row = ReadRow(records[k], header, layout, m);
        if (!row.Error.empty() && !row.Data) {
            if (footer.empty()) footer = row.Error;
            continue;
        }
        if (!row.Error.empty()) return row.Error;
        if (!row.Data) continue;
        if (!footer.empty()) return footer;   // a damaged row amid the bookings
        if (row.Pending) {
            ++pending;
            continue;
        }
        // The account in the row goes before the one in the mapping; if both are empty, the key is
        // "" and the preamble's IBAN is tried below.
        std::string account = row.Account.empty() ? m.Account : row.Account;
        auto [it, added] = byAccount.emplace(account, read.size());
        if (added) {
            Statement st;
            st.Source = source;
            st.Format = "CSV";
            SetAccount(st, account.empty() ? PreambleIban(records, headerIndex) : account);
            read.push_back(std::move(st));
        }
        read[it->second].Entries.push_back(std::move(row.Entry));
    }
    // A file without booked rows still gives one statement, which carries the account and the
    // pending count. It also guarantees that read.front() exists.
    if (read.empty()) {
        Statement st;
        st.Source = source;
        st.Format = "CSV";
        SetAccount(st, m.Account.empty() ? PreambleIban(records, headerIndex) : m.Account);
        read.push_back(std::move(st));
    }
    // The count is for the whole file and is put on the first statement, not divided among
    // accounts.
    read.front().PendingSkipped = pending;
    for (Statement& st : read) OldestFirst(st.Entries);
    for (Statement& st : read) {
        // Comes after the sorting, so without a currency in the mapping the oldest entry's is
        // taken, and entries without one of their own inherit it.
        st.Currency = !m.Currency.empty() ? m.Currency : st.Entries.empty() ? "" : st.Entries.front().Currency;
        for (StatementEntry& e : st.Entries)
            if (e.Currency.empty()) e.Currency = st.Currency;
        out.push_back(std::move(st));
    }
    return "";
}
