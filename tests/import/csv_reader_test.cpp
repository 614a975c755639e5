/*
 * Checks the reader of bank CSV exports, where delimiter, character set, column titles and the way
 * debits are marked all vary. The first test reads the same three bookings in five spellings
 * against a single expected list; where titles are unknown, a mapping text parsed by
 * ParseImportMapping places the columns and goes to ReadStatements with the CSV. Further tests
 * cover several accounts in one export, the order of rows, footers and pending rows, reversals,
 * and the exact wording of refusals.
 */
#include <gtest/gtest.h>
#include <string>
#include "import/statement_expect.h"
#include "platform/cp437.h"

namespace {
// A semicolon in a purpose and quotes in a name must survive the delimiters and quoting of all
// variants. Amounts are signed cents; reference and part number stay empty and 0, as these exports
// bring neither.
const std::vector<ExpectedEntry> Expected = {
    {PackDate(2027, 1, 2), 250000, "Arbeitgeber M\xC3\xBCller GmbH",
     "Gehalt Januar 2027 \xE2\x80\x93 Pr\xC3\xA4mie \xE2\x82\xAC", "", 0, false, "Arbeitgeber: Gehalt Janua"},
    {PackDate(2027, 1, 4), -8950, "Stadtwerke Nord GmbH", "Abschlag Strom; Januar", "", 0, false,
     "Stadtwerke: Abschlag Stro"},
    {PackDate(2027, 1, 6), -123456, "Zo\xC3\xAB \"Z\" Gro\xC3\x9F", "Miete", "", 0, false, "Zo\x89 \"Z\" Gro\xE1: Miete"},
};

// The same three bookings as different banks write them.
struct Variant { const char* name; std::string csv; std::string mapping; };
// In the second variant the amounts carry no sign, S means debit and H credit, and neither the
// empty row nor the balance row may become an entry. The third spreads the purpose over two
// columns, which are joined by one blank, and has quotes inside unquoted cells, which stay as they
// are. In the fourth the comma is both delimiter and decimal mark, so only the quotes keep 89,50
// together. In the last, name = 2 means the second column, Wer, while the other columns go by
// title.
const Variant Variants[] = {
    {"UTF-8 with BOM, preamble, quotes, CR LF",
     "\xEF\xBB\xBF\"Kontonummer:\";\"DE89 3704 0044 0532 0130 00\"\r\n"
     "\"Zeitraum:\";\"01.01.2027 - 06.01.2027\"\r\n\r\n"
     "\"Buchungstag\";\"Valuta\";\"Auftraggeber / Beg\xC3\xBCnstigter\";\"Verwendungszweck\";\"Betrag (EUR)\";\"W\xC3\xA4hrung\"\r\n"
     "\"02.01.2027\";\"02.01.2027\";\"Arbeitgeber M\xC3\xBCller GmbH\";\"Gehalt Januar 2027 \xE2\x80\x93 Pr\xC3\xA4mie \xE2\x82\xAC\";\"2.500,00\";\"EUR\"\r\n"
     "\"04.01.2027\";\"04.01.2027\";\"Stadtwerke Nord GmbH\";\"Abschlag Strom; Januar\";\"-89,50\";\"EUR\"\r\n"
     "\"06.01.2027\";\"06.01.2027\";\"Zo\xC3\xAB \"\"Z\"\" Gro\xC3\x9F\";\"Miete\";\"-1.234,56\";\"EUR\"\r\n",
     ""},
    {"Windows-1252, two-digit years, S/H column",
     "Buchungsdatum;Wertstellung;Zahlungspflichtiger/Empf\xE4nger;Verwendungszweck;Umsatz;S/H;W\xE4hrung\n"
     "02.01.27;02.01.27;Arbeitgeber M\xFCller GmbH;Gehalt Januar 2027 \x96 Pr\xE4mie \x80;2.500,00;H;EUR\n"
     "04.01.27;04.01.27;Stadtwerke Nord GmbH;\"Abschlag Strom; Januar\";89,50;S;EUR\n"
     "06.01.27;06.01.27;\"Zo\xEB \"\"Z\"\" Gro\xDF\";Miete;1.234,56;S;EUR\n"
     ";;;;;;\n"
     "Kontostand am 06.01.2027;;;;1.265,94;H;\n",
     ""},
    {"tabs, amounts with S and H, split purpose columns",
     "Buchungstag\tName\tVerwendungszweck 1\tVerwendungszweck 2\tBetrag\n"
     "02.01.2027\tArbeitgeber M\xC3\xBCller GmbH\tGehalt Januar 2027\t\xE2\x80\x93 Pr\xC3\xA4mie \xE2\x82\xAC\t2.500,00 H\n"
     "04.01.2027\tStadtwerke Nord GmbH\tAbschlag Strom;\tJanuar\t89,50 S\n"
     "06.01.2027\tZo\xC3\xAB \"Z\" Gro\xC3\x9F\tMiete\t\t1.234,56 S\n",
     ""},
    {"Soll and Haben columns, commas between quoted cells",
     "\"Buchungstag\",\"Empf\xC3\xA4nger\",\"Verwendungszweck\",\"Soll\",\"Haben\"\n"
     "\"02.01.2027\",\"Arbeitgeber M\xC3\xBCller GmbH\",\"Gehalt Januar 2027 \xE2\x80\x93 Pr\xC3\xA4mie \xE2\x82\xAC\",\"\",\"2.500,00\"\n"
     "\"04.01.2027\",\"Stadtwerke Nord GmbH\",\"Abschlag Strom; Januar\",\"89,50\",\"\"\n"
     "\"06.01.2027\",\"Zo\xC3\xAB \"\"Z\"\" Gro\xC3\x9F\",\"Miete\",\"1.234,56\",\"\"\n",
     ""},
    {"unknown titles placed by the mapping file",
     "Tag|Wer|Was|Summe|Notiz\n"
     "2027-01-02|Arbeitgeber M\xC3\xBCller GmbH|Gehalt Januar 2027 \xE2\x80\x93 Pr\xC3\xA4mie \xE2\x82\xAC|2500.00|x\n"
     "2027-01-04|Stadtwerke Nord GmbH|Abschlag Strom; Januar|-89.50|\n"
     "2027-01-06|Zo\xC3\xAB \"Z\" Gro\xC3\x9F|Miete|-1234.56|\n",
     "# Bank X\ntrennzeichen = |\ndatum = Tag\nname = 2\nzweck = Was\nbetrag = Summe\n"
     "dezimalzeichen = punkt\nkonto = DE89 3704 0044 0532 0130 00\nwaehrung = EUR\n"},
};
}  // namespace

TEST(CsvReader, BankFormsGiveTheSameEntries) {
    for (const Variant& v : Variants) {
        SCOPED_TRACE(v.name);
        MappingResult m = ParseImportMapping(v.mapping);
        // An empty mapping text is valid, so the first four variants are placed by their titles
        // alone.
        ASSERT_EQ(m.Error, "");
        ImportResult r = ReadStatements(v.csv, "UMSATZ.CSV", m.Mapping);
        ASSERT_TRUE(r) << Cp437ToUtf8(r.Error);
        ASSERT_EQ(r.Statements.size(), 1u);
        EXPECT_EQ(r.Statements[0].Format, "CSV");
        ExpectEntries(r.Statements[0], Expected);
    }
    // The IBAN stands only in the preamble, above the header row, and is handed on without its
    // blanks.
    ImportResult withIban = ReadStatements(Variants[0].csv, "UMSATZ.CSV");
    EXPECT_EQ(withIban.Statements.at(0).Iban, "DE89370400440532013000");
    EXPECT_EQ(withIban.Statements.at(0).Currency, "EUR");
}

TEST(CsvReader, OwnAccountColumnSplitsStatements) {
    // Rows one and three belong to the same account though another lies between them. They are
    // gathered into one statement, and the statements come in the order in which their accounts
    // first appear.
    ImportResult r = ReadStatements(
        "Auftragskonto;Buchungstag;Beguenstigter/Zahlungspflichtiger;Verwendungszweck;Betrag;Waehrung\n"
        "DE89370400440532013000;02.01.2027;A;eins;1,00;EUR\n"
        "DE02120300000000202051;03.01.2027;B;zwei;-2,00;USD\n"
        "DE89370400440532013000;04.01.2027;C;drei;3,00;EUR\n",
        "UMSATZ.CSV");
    ASSERT_TRUE(r) << Cp437ToUtf8(r.Error);
    ASSERT_EQ(r.Statements.size(), 2u);
    EXPECT_EQ(r.Statements[0].Iban, "DE89370400440532013000");
    EXPECT_EQ(r.Statements[0].Entries.size(), 2u);
    EXPECT_EQ(r.Statements[1].Iban, "DE02120300000000202051");
    EXPECT_EQ(r.Statements[1].Currency, "USD");
    ASSERT_EQ(r.Statements[1].Entries.size(), 1u);
    EXPECT_EQ(r.Statements[1].Entries[0].Cents, -200);
}

TEST(CsvReader, RefusalsNameTheLineAndColumn) {
    std::string manyCells = "Buchungstag;Betrag\n";
    for (int k = 0; k < 20000; ++k) manyCells += std::string(59, ';') + "\n";
    struct Case { const char* name; std::string csv; std::string mapping; const char* reason; };
    // The 10 MB cases have 10 << 20 = 10485760 characters. A leading # marks a column number
    // inside the mapping, so "#x" checks that such a title is still looked up as a title. The last
    // case shows where leniency ends: an unreadable date with a booking after it is damage, while
    // a row without a date behind the last booking passes as a footer.
    const Case cases[] = {
        {"columns not placed", "Tag;Wer;Summe\n01.01.2027;A;1,00\n", "",
         "UMSATZ.CSV hat keine Spalte f\x81r das Buchungsdatum (datum =) und den Betrag (betrag = oder soll =, "
         "haben =) in Zeile 1; nicht zugeordnet: \"Tag\", \"Wer\", \"Summe\". Die Zuordnung geh\x94rt in "
         "GELD.IMPORT"},
        {"impossible date", "Buchungstag;Betrag\n01.01.2027;1,00\n30.02.2027;2,00\n", "",
         "UMSATZ.CSV, Zeile 3, Spalte \"Buchungstag\": \"30.02.2027\" ist kein Datum"},
        {"amount of three decimals", "Buchungstag;Betrag\n01.01.2027;1,005\n", "",
         "UMSATZ.CSV, Zeile 2, Spalte \"Betrag\": \"1,005\" hat mehr als zwei Nachkommastellen"},
        {"debit and credit both", "Buchungstag;Soll;Haben\n01.01.2027;1,00;2,00\n", "",
         "UMSATZ.CSV, Zeile 2: Soll und Haben sind beide gef\x81llt"},
        {"a mapped column missing", "Buchungstag;Betrag\n01.01.2027;1,00\n", "name = Empf\xC3\xA4nger\n",
         "UMSATZ.CSV, Zuordnung: die Spalte \"Empf\x84nger\" fehlt in der Kopfzeile (Zeile 1: \"Buchungstag\", "
         "\"Betrag\")"},
        {"a mapped title that looks like a number", "Buchungstag;Betrag\n01.01.2027;1,00\n", "name = #x\n",
         "UMSATZ.CSV, Zuordnung: die Spalte \"#x\" fehlt in der Kopfzeile (Zeile 1: \"Buchungstag\", \"Betrag\")"},
        {"a 10 MB line", "Buchungstag;Betrag\n01.01.2027;" + std::string(10u << 20, '1') + "\n", "",
         "UMSATZ.CSV, Zeile 2 ist l\x84nger als 65536 Zeichen"},
        {"a 10 MB header", std::string(10u << 20, 'x'), "", "UMSATZ.CSV, Zeile 1 ist l\x84nger als 65536 Zeichen"},
        {"a million cells", manyCells, "", "UMSATZ.CSV hat mehr als 1000000 Felder"},
        {"columns not placed behind an unknown delimiter", "Tag|Wer|Summe\n01.01.2027|A|1,00\n", "",
         "UMSATZ.CSV hat keine Spalte f\x81r das Buchungsdatum (datum =) und den Betrag (betrag = oder soll =, "
         "haben =) in Zeile 1; nicht zugeordnet: \"Tag\", \"Wer\", \"Summe\". Die Zuordnung geh\x94rt in "
         "GELD.IMPORT"},
        {"a damaged row amid bookings", "Buchungstag;Betrag\n01.01.2027;1,00\nxx;2,00\n02.01.2027;3,00\n", "",
         "UMSATZ.CSV, Zeile 3, Spalte \"Buchungstag\": \"xx\" ist kein Datum"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MappingResult m = ParseImportMapping(c.mapping);
        ASSERT_EQ(m.Error, "");
        // The name appears in the refusal, which tells the user where the missing columns belong.
        m.Mapping.FileName = "GELD.IMPORT";
        ImportResult r = ReadStatements(c.csv, "UMSATZ.CSV", m.Mapping);
        EXPECT_FALSE(r);
        // One bad row refuses the whole export, the good rows before it included.
        EXPECT_TRUE(r.Statements.empty());
        EXPECT_EQ(r.Error, c.reason) << Cp437ToUtf8(r.Error);
    }
}

TEST(CsvReader, KindOfBookingMarksAReversal) {
    // The column Buchungstext decides, in capitals or not: the returned debit and STORNO count,
    // the name Stornoversicherung in the third row does not. "Storno " then takes 7 of the 25
    // characters of the purpose.
    ImportResult r = ReadStatements("Buchungstag;Buchungstext;Name;Verwendungszweck;Betrag\n"
                                    "05.01.2027;R\xC3\xBC" "cklastschrift;Stadtwerke Nord GmbH;Abschlag;89,50\n"
                                    "06.01.2027;STORNO;Versand AG;Bestellung 12;4,99\n"
                                    "07.01.2027;Lastschrift;Stornoversicherung AG;Beitrag;-9,00\n",
                                    "UMSATZ.CSV");
    ASSERT_TRUE(r) << Cp437ToUtf8(r.Error);
    const std::vector<StatementEntry>& e = r.Statements.at(0).Entries;
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(BuildPurpose(e[0]), "Storno Stadtwerke: Abschl");
    EXPECT_EQ(BuildPurpose(e[1]), "Storno Versand: Bestellun");
    EXPECT_FALSE(e[2].Reversal);
}

TEST(CsvReader, NewestFirstIsHandedOnOldestFirst) {
    ImportResult r = ReadStatements("Buchungstag;Verwendungszweck;Betrag\n05.01.2027;c;3,00\n04.01.2027;b2;2,00\n"
                                    "04.01.2027;b1;2,00\n02.01.2027;a;1,00\n",
                                    "UMSATZ.CSV");
    ASSERT_TRUE(r) << Cp437ToUtf8(r.Error);
    std::string order;
    for (const StatementEntry& e : r.Statements.at(0).Entries) order += e.Remittance + " ";
    // The rows are reversed as a whole, not sorted by day: a sort that keeps ties would leave b2
    // before b1, though b1 stands lower in a newest-first list and so came first.
    EXPECT_EQ(order, "a b1 b2 c ");
}

TEST(CsvReader, FooterAfterTheBookingsIsNotABooking) {
    // The pending row is counted but not booked. The row behind the empty line has no date and is
    // passed over without an error.
    ImportResult r = ReadStatements("Buchungstag;Betrag;Status\n01.01.2027;1,00;gebucht\n02.01.2027;5,00;vorgemerkt\n"
                                    "\nKontostand;1,00;\n",
                                    "UMSATZ.CSV");
    ASSERT_TRUE(r) << Cp437ToUtf8(r.Error);
    ASSERT_EQ(r.Statements.at(0).Entries.size(), 1u);
    EXPECT_EQ(r.Statements[0].PendingSkipped, 1);
}

TEST(ImportMapping, LinesAreCheckedAndNamed) {
    struct Case { const char* name; const char* text; const char* error; };
    const Case cases[] = {
        {"comments and blanks", "# Kommentar\n\n  datum = Tag  \n", ""},
        {"no equals sign", "datum Tag\n", "Zeile 1: kein \"Schl\x81ssel = Wert\""},
        {"unknown key", "\ndatun = Tag\n", "Zeile 2: unbekannter Schl\x81ssel \"datun\""},
        {"bad delimiter", "trennzeichen = :\n", "Zeile 1: \":\" ist nicht ; , | oder tab"},
        {"bad header line", "kopfzeile = 0\n", "Zeile 1: \"0\" ist keine Zeilennummer"},
        {"no value", "betrag =\n", "Zeile 1: \"betrag\" ohne Wert"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseImportMapping(c.text).Error, c.error);
    }
    ImportMapping m = ParseImportMapping("kopfzeile = 3\ntrennzeichen = tab\nzweck = 4, Text 2\nwaehrung = CHF\n").Mapping;
    EXPECT_EQ(m.HeaderLine, 3);
    EXPECT_EQ(m.Delimiter, '\t');
    // The list is split at the comma. A bare number is stored with # in front and anything else as
    // it stands, which keeps a column position apart from a column title.
    EXPECT_EQ(m.Purpose, (std::vector<std::string>{"#4", "Text 2"}));
    EXPECT_EQ(m.Currency, "CHF");
}
