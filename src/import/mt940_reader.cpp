/*
 * Reads MT940 text in two passes: Fields splits it into tagged fields with their line numbers,
 * then ReadMt940 walks these in order and builds statements. Two buffers carry the state of that
 * walk, the current statement and the current turnover. A :61: opens a turnover, a following :86:
 * adds its details, and the next :61:, a closing balance or the end of the statement stores it.
 * The small readers return false for a damaged field and fill the error text only when they know a
 * more exact reason. One damaged balance or turnover ends the whole read.
 */
#include "import/mt940_reader.h"
#include <cctype>
#include "import/import_values.h"

namespace {
// Line is the 1-based line of the tag, also when the text runs over several lines, so that
// messages can point to it.
struct Field {
    std::string Tag;                       // "61", "60F"
    std::string Text;                      // lines joined with '\n'
    int Line = 0;
};

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

// ":61:", ":60F:" or a bank's own ":NS:" at the start of a line: its tag length, else 0.
size_t TagLength(std::string_view line) {
    auto alnum = [](char c) { return IsDigit(c) || IsUpper(c); };
    if (line.size() < 4 || line[0] != ':' || !alnum(line[1]) || !alnum(line[2])) return 0;
    if (line[3] == ':') return 2;
    if (line.size() >= 5 && IsUpper(line[3]) && line[4] == ':') return 3;
    return 0;
}

// Splits at LF, CR or CR LF. Empty lines are kept, since the index of a line later gives its
// number in messages; a line break at the very end adds no further line. The views point into
// text.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        // CR LF is one line break and is skipped as a pair, otherwise the line numbers would
        // double.
        start = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

// The fields in file order; a "-" line (the end of a message) becomes the tag "-".
std::vector<Field> Fields(std::string_view text) {
    std::vector<Field> fields;
    std::vector<std::string_view> lines = Lines(text);
    for (size_t k = 0; k < lines.size(); ++k) {
        std::string_view line = lines[k];
        // SWIFT envelope blocks {1:...}{2:...}{4: around the message text
        while (!line.empty() && line.front() == '{') {
            // The message may begin on the same line, right after "{4:". A line that starts with a
            // brace and has no such block is emptied and adds nothing.
            size_t b4 = line.find("{4:");
            line = b4 == std::string_view::npos ? std::string_view() : line.substr(b4 + 3);
        }
        std::string_view trimmed = TrimBlanks(line);
        // The end mark may have further blocks behind it, as in "-}{5:...}", so two characters
        // decide.
        if (trimmed == "-" || trimmed == "-}" || trimmed.substr(0, 2) == "-}") {
            fields.push_back({"-", "", static_cast<int>(k + 1)});
            continue;
        }
        // The tag is sought in the untrimmed line: a tag with a blank before it counts as
        // continuation text.
        if (size_t n = TagLength(line); n > 0) {
            fields.push_back({std::string(line.substr(1, n)), std::string(line.substr(n + 2)), static_cast<int>(k + 1)});
        } else if (!fields.empty() && fields.back().Tag != "-" && !trimmed.empty()) {
            fields.back().Text += "\n";
            // The line is appended with its blanks, because a purpose may be wrapped right at a
            // blank. Lines before the first tag or after an end mark belong to no field and are
            // dropped.
            fields.back().Text += line;
        }
    }
    return fields;
}

// Returns -1 when the text is too short or holds a non-digit, which digits alone cannot produce.
int Number(std::string_view s, size_t at, size_t count) {
    if (at + count > s.size()) return -1;
    int v = 0;
    for (size_t k = at; k < at + count; ++k) {
        if (!IsDigit(s[k])) return -1;
        v = v * 10 + (s[k] - '0');
    }
    return v;
}

PackedDate ShortDate(std::string_view s, size_t at) {
    int yy = Number(s, at, 2), mm = Number(s, at + 2, 2), dd = Number(s, at + 4, 2);
    // StatementYear would turn -1 into 1999, a valid year, so an unreadable year must be caught
    // here. A month or day of -1 is refused by CheckedDate.
    if (yy < 0) return 0;
    return CheckedDate(StatementYear(yy), mm, dd);
}

// A German amount with decimal comma, "1234,56" or "1234,"; the text up to the first non-amount.
bool AmountAt(std::string_view s, size_t& at, int64_t& cents, std::string& error) {
    // Moves at behind the digits and commas, also on failure. No sign is read, so cents is not
    // negative and the caller applies the debit or credit mark.
    size_t start = at;
    while (at < s.size() && (IsDigit(s[at]) || s[at] == ',')) ++at;
    std::string_view text = s.substr(start, at - start);
    // Without a comma error stays empty and the caller reports the field as damaged.
    if (text.find(',') == std::string_view::npos) return false;
    ParsedAmount p = ParseDecimalCents(text, ',', 0);
    if (p.Error != AmountError::None) {
        error = "Betrag " + QuotedForMessage(text) + " " + AmountErrorText(p.Error);
        return false;
    }
    cents = p.Cents;
    return true;
}

// :60F: / :62F: C261231EUR1234,56
bool ReadBalance(std::string_view s, StatementBalance& b, std::string& currency, std::string& error) {
    s = TrimBlanks(s);
    // Eleven characters are the mark, six for the date, three for the currency and at least one
    // for the amount. The fixed positions below rely on this.
    if (s.size() < 11 || (s[0] != 'C' && s[0] != 'D')) return false;
    b.Date = ShortDate(s, 1);
    std::string ccy(s.substr(7, 3));
    if (b.Date == 0 || !IsUpper(ccy[0]) || !IsUpper(ccy[1]) || !IsUpper(ccy[2])) return false;
    size_t at = 10;
    // Nothing may follow the amount. "C261231EUR1234,56" is read from position 10 to its end and
    // gives 123456 cents.
    if (!AmountAt(s, at, b.Cents, error) || at != s.size()) return false;
    if (s[0] == 'D') b.Cents = -b.Cents;
    b.Present = true;
    // The first currency found in a statement stays; later balances do not replace it.
    if (currency.empty()) currency = ccy;
    return true;
}

// :61: 2612311231DR123,45NDDTNONREF//BANKREF
bool ReadTurnover(std::string_view field, StatementEntry& e, std::string& error) {
    // Only the first line of the field is evaluated.
    std::string_view s = field.substr(0, field.find('\n'));
    e.ValueDate = ShortDate(s, 0);
    if (e.ValueDate == 0) return false;
    size_t at = 6;
    // Four digits after the value date are the booking date as month and day. They are optional;
    // without them the C, D or R follows at once and Number gives -1.
    if (Number(s, at, 4) >= 0) {
        int mm = Number(s, at, 2), dd = Number(s, at + 2, 2);
        int year = static_cast<int>(YearOf(e.ValueDate));
        int valueMonth = static_cast<int>(MonthOf(e.ValueDate));
        // The booking date has no year and takes that of the value date, corrected at the turn of
        // the year: value date 31.12.2026 with 0102 is booked in 2027, value date 02.01.2027 with
        // 1230 in 2026.
        if (valueMonth == 12 && mm == 1) ++year;
        if (valueMonth == 1 && mm == 12) --year;
        e.BookingDate = CheckedDate(year, mm, dd);
        if (e.BookingDate == 0) return false;
        at += 4;
    }
    bool credit;
    // Two-letter marks are tested first. At least six characters were read as a date, so substr
    // starts within the text.
    if (s.substr(at, 2) == "RC" || s.substr(at, 2) == "RD") {
        e.Reversal = true;
        credit = s[at + 1] == 'D';         // the reversal of a debit brings the money back
        at += 2;
    } else if (at < s.size() && (s[at] == 'C' || s[at] == 'D')) {
        credit = s[at] == 'C';
        ++at;
    } else {
        return false;
    }
    // In "DR123,45" the D is the mark and the R a single letter before the amount. It has to be
    // skipped, as AmountAt expects a digit or comma.
    if (at + 1 < s.size() && IsUpper(s[at]) && IsDigit(s[at + 1])) ++at;   // funds code
    int64_t cents = 0;
    if (!AmountAt(s, at, cents, error)) return false;
    e.Cents = credit ? cents : -cents;
    // One of three letters and three more characters form the type code, such as NDDT. The three
    // are skipped unchecked.
    if (at + 4 > s.size() || (s[at] != 'N' && s[at] != 'F' && s[at] != 'S')) return false;
    at += 4;
    // The search starts behind the type code. Text before the slashes is not stored, and NONREF
    // means that there is no reference.
    size_t slashes = s.find("//", at);
    if (slashes != std::string_view::npos) {
        std::string ref(TrimBlanks(s.substr(slashes + 2)));
        if (ref != "NONREF") e.BankRef = ref;
    }
    return true;
}

// The SEPA parts of a purpose: SVWZ+ is the remittance text, EREF+ the end-to-end reference.
void ReadSepaPurpose(const std::string& purpose, StatementEntry& e) {
    // Keys whose values are not used are listed as well, because each one ends the value before
    // it. Without MREF+ here, its text would run on into the remittance.
    static const std::string_view Keys[] = {"EREF+", "KREF+", "MREF+", "CRED+", "DEBT+", "COAM+",
                                            "OAMT+", "SVWZ+", "ABWA+", "ABWE+", "IBAN+", "BIC+"};
    struct Part { size_t At; std::string_view Key; };
    std::vector<Part> parts;
    for (size_t i = 0; i < purpose.size(); ++i)
        for (std::string_view k : Keys)
            if (purpose.compare(i, k.size(), k) == 0) {
                parts.push_back({i, k});
                // Together with the loop's own step this resumes right behind the key.
                i += k.size() - 1;
                break;
            }
    // A purpose without keys is remittance text as a whole.
    if (parts.empty()) {
        e.Remittance = std::string(TrimBlanks(purpose));
        return;
    }
    std::string before(TrimBlanks(std::string_view(purpose).substr(0, parts[0].At)));
    for (size_t k = 0; k < parts.size(); ++k) {
        size_t from = parts[k].At + parts[k].Key.size();
        // A value reaches to the next key or the end. In "EREF+A1SVWZ+Miete" the keys stand at 0
        // and 7, so the first value is "A1" and the second "Miete". If a key occurs twice, the
        // later value wins.
        size_t to = k + 1 < parts.size() ? parts[k + 1].At : purpose.size();
        std::string value(TrimBlanks(std::string_view(purpose).substr(from, to - from)));
        if (parts[k].Key == "SVWZ+") e.Remittance = value;
        if (parts[k].Key == "EREF+" && value != "NOTPROVIDED") e.EndToEndId = value;
    }
    // Text in front of the first key serves as remittance when SVWZ+ is absent or empty.
    if (e.Remittance.empty()) e.Remittance = before;
}

// :86:166?00GUTSCHRIFT?20EREF+...?21SVWZ+...?32NAME
void ReadDetails(const std::string& field, StatementEntry& e) {
    // Lines are joined without a blank, since a line break may fall inside a word or a subfield.
    std::string text;
    for (char c : field)
        if (c != '\n') text += c;
    // The structured form has three digits, a separator and a two-digit subfield code. The
    // separator is taken from the text and need not be a question mark; anything else is read as
    // plain purpose.
    bool structured = text.size() >= 6 && IsDigit(text[0]) && IsDigit(text[1]) && IsDigit(text[2]) &&
                      !std::isalnum(static_cast<unsigned char>(text[3])) && text[3] != ' ' &&
                      IsDigit(text[4]) && IsDigit(text[5]);
    if (!structured) {
        ReadSepaPurpose(text, e);
        return;
    }
    char sep = text[3];
    std::string purpose, name, iban38;
    size_t at = 3;
    while (at < text.size()) {
        size_t next = at + 1;
        // A separator starts a new subfield only when two digits follow, so a question mark within
        // the text stays part of the value.
        while (next < text.size() && !(text[next] == sep && next + 2 < text.size() && IsDigit(text[next + 1]) &&
                                       IsDigit(text[next + 2])))
            ++next;
        int code = Number(text, at + 1, 2);
        // The value starts behind the separator and the two code digits. The purpose pieces are
        // joined without a blank, so a key split across ?20 and ?21 is whole again before
        // ReadSepaPurpose looks for it.
        std::string value = code >= 0 && at + 3 <= next ? text.substr(at + 3, next - at - 3) : "";
        if (code == 0) e.PostingText = std::string(TrimBlanks(value));
        else if ((code >= 20 && code <= 29) || (code >= 60 && code <= 63)) purpose += value;
        else if (code == 31) e.CounterpartyIban = WithoutBlanks(value);
        else if (code == 32 || code == 33) name += value;
        else if (code == 38) iban38 = WithoutBlanks(value);
        at = next;
    }
    // A valid IBAN from ?38 takes precedence over ?31, whatever their order. The value from ?31 is
    // stored without a check.
    if (IsIban(iban38)) e.CounterpartyIban = iban38;
    e.CounterpartyName = std::string(TrimBlanks(name));
    ReadSepaPurpose(purpose, e);
}

void ReadAccount(std::string_view s, Statement& st) {
    // Blanks are removed first so that an IBAN written in groups is recognised.
    std::string id = WithoutBlanks(TrimBlanks(s.substr(0, s.find('\n'))));
    size_t slash = id.find('/');
    if (slash == std::string::npos) {
        if (IsIban(id)) st.Iban = id;
        else st.AccountNumber = id;
        return;
    }
    st.Blz = id.substr(0, slash);
    // Behind the slash a currency may be attached to the account: "1234567EUR" becomes "1234567".
    // It must go before the IBAN check, which would fail with it.
    std::string account = id.substr(slash + 1);
    while (!account.empty() && IsUpper(account.back())) account.pop_back();   // "...EUR"
    if (IsIban(account)) st.Iban = account;
    else st.AccountNumber = account;
}
}  // namespace

bool LooksLikeMt940(std::string_view text) {
    bool account = false, balance = false;
    // The first 64 KiB decide. The tags are ASCII, so the test works on bytes that are not yet
    // decoded.
    for (std::string_view line : Lines(text.substr(0, 1 << 16))) {
        while (!line.empty() && line.front() == '{') {
            size_t b4 = line.find("{4:");
            line = b4 == std::string_view::npos ? std::string_view() : line.substr(b4 + 3);
        }
        account = account || line.substr(0, 4) == ":25:";
        balance = balance || line.substr(0, 5) == ":60F:" || line.substr(0, 5) == ":60M:";
    }
    // Both an account and an opening balance are required, in any order, because one tag alone
    // could occur in other text.
    return account && balance;
}

std::string ReadMt940(std::string_view text, const std::string& source, std::vector<Statement>& out) {
    // Statements are collected here and reach out only at the end, so an error return halfway
    // leaves the caller's list as it was.
    std::vector<Statement> read;
    Statement st;
    bool open = false, haveEntry = false;
    StatementEntry entry;
    auto flushEntry = [&] {
        if (haveEntry) {
            // Fills in a currency that became known only after the :61: was read.
            if (entry.Currency.empty()) entry.Currency = st.Currency;
            st.Entries.push_back(std::move(entry));
        }
        entry = StatementEntry();
        haveEntry = false;
    };
    auto flush = [&] {
        flushEntry();
        // Only an opened statement is stored. An end mark followed by :20: flushes twice, and the
        // second time there is nothing to store.
        if (open) read.push_back(std::move(st));
        st = Statement();
        st.Source = source;
        st.Format = "MT940";
        open = false;
    };
    // Gives the first statement its source and format before a field is read.
    flush();
    for (const Field& f : Fields(text)) {
        std::string where = "Zeile " + std::to_string(f.Line) + ": ";
        std::string error;
        if (f.Tag == "-") {
            flush();
        } else if (f.Tag == "20") {
            flush();
            open = true;
        } else if (f.Tag == "25") {
            // A second account without a :20: in between begins a new statement.
            if (!st.Iban.empty() || !st.AccountNumber.empty()) flush();
            open = true;
            ReadAccount(f.Text, st);
        } else if (f.Tag == "60F" || f.Tag == "60M") {
            open = true;
            // The first opening balance of a statement counts; further ones are skipped unread.
            if (st.Opening.Present) continue;
            // The message literals are split behind \x84 because the d that follows would be read
            // as another hex digit.
            if (!ReadBalance(f.Text, st.Opening, st.Currency, error))
                return where + (error.empty() ? "Anfangssaldo :" + f.Tag + ": ist besch\x84" "digt" : error);
        } else if (f.Tag == "61") {
            flushEntry();
            open = haveEntry = true;
            if (!ReadTurnover(f.Text, entry, error))
                return where + (error.empty() ? "Umsatz :61: ist besch\x84" "digt" : error);
            entry.Currency = st.Currency;
        } else if (f.Tag == "86") {
            // Without an open turnover the details are ignored. The closing balance has stored the
            // last one, so a :86: behind it, which concerns the statement, does not overwrite that
            // turnover.
            if (haveEntry) ReadDetails(f.Text, entry);
        } else if (f.Tag == "62F" || f.Tag == "62M") {
            flushEntry();
            StatementBalance closing;
            if (!ReadBalance(f.Text, closing, st.Currency, error))
                return where + (error.empty() ? "Schlusssaldo :" + f.Tag + ": ist besch\x84" "digt" : error);
            // A later closing balance replaces an earlier one.
            st.Closing = closing;
        }
    }
    flush();
    // The lower-case start matters: Refusal joins such a reason to the file name with a blank, and
    // one starting with "Zeile" with a comma.
    if (read.empty()) return "enth\x84lt keinen Kontoauszug";
    for (Statement& s : read) out.push_back(std::move(s));
    return "";
}
