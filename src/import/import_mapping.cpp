/*
 * Reads a text of "key = value" lines into an ImportMapping that says how a CSV file is to be
 * understood. ParseImportMapping cuts the text into lines and hands each pair to Apply, which
 * checks the value and stores it in the matching field. The first faulty line ends the reading
 * with a message in Error, while Mapping keeps what the lines before it set. Column names are only
 * stored here; whether the header has them shows when a CSV file is read.
 */
#include "import/import_mapping.h"
#include <cctype>
#include <charconv>
#include "import/import_values.h"

namespace {
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A column is a header title or its number; numbers are kept as "#n".
std::string Column(std::string_view value) {
    int n = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    // Only a value that is a positive number throughout becomes a column number: "03" is kept as
    // "#3", while "0" and "3a" stay titles. Quotes make a title of digits possible, as "3" in
    // quotes is kept as 3 without the "#".
    if (ec == std::errc() && end == value.data() + value.size() && n > 0) return "#" + std::to_string(n);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return std::string(value);
}

std::vector<std::string> Columns(std::string_view value) {
    std::vector<std::string> out;
    size_t start = 0;
    // After the last part start is one past the size, which ends the loop. Empty parts are left
    // out, so "4, ,Zweck" gives "#4" and "Zweck".
    while (start <= value.size()) {
        size_t comma = value.find(',', start);
        if (comma == std::string_view::npos) comma = value.size();
        std::string_view part = TrimBlanks(value.substr(start, comma - start));
        if (!part.empty()) out.push_back(Column(part));
        start = comma + 1;
    }
    return out;
}

// "" when read, else what is wrong with the value.
std::string Apply(ImportMapping& m, const std::string& key, std::string_view value) {
    // Only keywords are compared in lower case; accounts, currency codes and titles are stored
    // from value as written.
    std::string v = Lower(value);
    if (key == "kopfzeile") {
        int n = 0;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        // The end test refuses "3x", of which from_chars would read the 3.
        if (ec != std::errc() || end != value.data() + value.size() || n < 1 || n > 1000)
            return "ist keine Zeilennummer";
        m.HeaderLine = n;
    } else if (key == "trennzeichen") {
        if (v == "tab" || v == "\\t") m.Delimiter = '\t';
        else if (v == ";" || v == "," || v == "|") m.Delimiter = v[0];
        else return "ist nicht ; , | oder tab";
    } else if (key == "kodierung") {
        if (v == "utf-8" || v == "utf8") m.TextEncoding = ImportMapping::Encoding::Utf8;
        else if (v == "iso-8859-1" || v == "latin1" || v == "latin-1" || v == "windows-1252" ||
                 v == "cp1252")
            m.TextEncoding = ImportMapping::Encoding::Windows1252;
        else return "ist nicht utf-8, iso-8859-1 oder windows-1252";
    } else if (key == "datumsformat") {
        if (v == "tt.mm.jjjj") m.DateFormat = ImportMapping::DateOrder::German;
        else if (v == "tt.mm.jj") m.DateFormat = ImportMapping::DateOrder::GermanShortYear;
        else if (v == "jjjj-mm-tt") m.DateFormat = ImportMapping::DateOrder::Iso;
        else if (v == "tt/mm/jjjj") m.DateFormat = ImportMapping::DateOrder::Slashes;
        else return "ist nicht TT.MM.JJJJ, TT.MM.JJ, JJJJ-MM-TT oder TT/MM/JJJJ";
    } else if (key == "dezimalzeichen") {
        if (v == "komma" || v == ",") m.Decimal = ImportMapping::DecimalMark::Comma;
        else if (v == "punkt" || v == ".") m.Decimal = ImportMapping::DecimalMark::Point;
        else return "ist nicht komma oder punkt";
    } else if (key == "konto") {
        // Blanks are removed as they are from the account cells of the rows, so the same account
        // written in groups gives the same key.
        m.Account = WithoutBlanks(value);
    } else if (key == "waehrung" || key == "w\xC3\xA4hrung") {
        // Exactly three capitals are a currency for the whole file: EUR is a code, while Währung
        // names a column. A column titled EUR can be given in quotes, which makes the value longer
        // than three characters.
        bool code = value.size() == 3 && std::isupper(static_cast<unsigned char>(value[0])) &&
                    std::isupper(static_cast<unsigned char>(value[1])) &&
                    std::isupper(static_cast<unsigned char>(value[2]));
        if (code) m.Currency = std::string(value);
        else m.CurrencyColumn = Column(value);
    } else if (key == "zweck" || key == "verwendungszweck") {
        m.Purpose = Columns(value);
    } else {
        // Picks the field by key, several keys leading to the same one; a repeated key overwrites
        // the earlier value.
        std::string* field = key == "datum" || key == "buchungstag" ? &m.BookingDate
                           : key == "valuta" || key == "wertstellung" ? &m.ValueDate
                           : key == "betrag" ? &m.Amount
                           : key == "soll" ? &m.Debit
                           : key == "haben" ? &m.Credit
                           : key == "sh" || key == "soll/haben" ? &m.DebitCredit
                           : key == "name" ? &m.Name
                           : key == "iban" ? &m.Iban
                           : key == "buchungstext" ? &m.PostingText
                           : key == "referenz" ? &m.Reference
                           : key == "auftragskonto" ? &m.OwnAccount
                           : nullptr;
        // A marker for the caller, not a message: ParseImportMapping then reports the key instead
        // of the value.
        if (field == nullptr) return "?";
        *field = Column(value);
    }
    return "";
}
}  // namespace

MappingResult ParseImportMapping(std::string_view bytes) {
    MappingResult r;
    std::string text = TextAsUtf8(bytes);
    size_t start = 0;
    for (int lineNo = 1; start < text.size(); ++lineNo) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line = TrimBlanks(std::string_view(text).substr(start, end - start));
        start = end + 1;
        // A "#" opens a comment only at the start of a line, so "betrag = #5" still names the
        // fifth column. Skipped lines are counted, which keeps the numbers in messages right.
        if (line.empty() || line.front() == '#') continue;
        std::string where = "Zeile " + std::to_string(lineNo) + ": ";
        // The first equals sign divides the line, so a value may contain further ones.
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            r.Error = where + "kein \"Schl\x81ssel = Wert\"";
            return r;
        }
        std::string key = Lower(TrimBlanks(line.substr(0, eq)));
        std::string_view value = TrimBlanks(line.substr(eq + 1));
        if (value.empty()) {
            r.Error = where + QuotedForMessage(key) + " ohne Wert";
            return r;
        }
        std::string why = Apply(r.Mapping, key, value);
        if (why == "?") {
            r.Error = where + "unbekannter Schl\x81ssel " + QuotedForMessage(key);
            return r;
        }
        if (!why.empty()) {
            r.Error = where + QuotedForMessage(value) + " " + why;
            return r;
        }
    }
    return r;
}
