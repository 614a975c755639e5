// How a bank CSV is read where its columns cannot be recognised: the `NAME.IMPORT` file beside
// the account, UTF-8 text of `key = value` lines; `#` starts a comment line.
//   kopfzeile     = 5              line number of the header row (1-based)
//   trennzeichen  = ;              ; , | or "tab"
//   kodierung     = utf-8          utf-8, iso-8859-1 or windows-1252 (both read as 1252)
//   datumsformat  = TT.MM.JJJJ     TT.MM.JJJJ, TT.MM.JJ, JJJJ-MM-TT or TT/MM/JJJJ
//   dezimalzeichen = komma         komma (1.234,56) or punkt (1,234.56)
//   datum, valuta, betrag, soll, haben, sh, name, zweck, iban, waehrung, buchungstext,
//   referenz, auftragskonto = COLUMN   a header title or a column number (1-based);
//                                  zweck may list several, separated by commas
//   konto         = DE89...        the statement's own account when the file does not name it
//   waehrung      = EUR            also allowed: a three-letter code instead of a column
#pragma once
#include <string>
#include <string_view>
#include <vector>

struct ImportMapping {
    int HeaderLine = 0;                    // 0: find the header
    char Delimiter = 0;                    // 0: recognise
    enum class Encoding { Auto, Utf8, Windows1252 } TextEncoding = Encoding::Auto;
    enum class DateOrder { Auto, German, GermanShortYear, Iso, Slashes } DateFormat = DateOrder::Auto;
    enum class DecimalMark { Auto, Comma, Point } Decimal = DecimalMark::Auto;
    // Column per field: header title or "#n"; "" = recognise from the header.
    std::string BookingDate, ValueDate, Amount, Debit, Credit, DebitCredit, Name, Iban,
        CurrencyColumn, PostingText, Reference, OwnAccount;
    std::vector<std::string> Purpose;
    std::string Account;                   // the own account (IBAN or BLZ/Konto)
    std::string Currency;                  // fixed currency code
    std::string FileName;                  // cp437, "GELD.IMPORT": where a refusal points to
};

struct MappingResult {
    ImportMapping Mapping;
    std::string Error;                     // cp437 message naming the line, "" when read
};
MappingResult ParseImportMapping(std::string_view text);
