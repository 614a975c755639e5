/*
 * Feeds an MT940 text with two statements to ReadStatements and compares accounts, balances and
 * entries with expected values. ExpectEntries checks the fields that other formats' tests check as
 * well; what is peculiar to MT940 is checked directly. The second test damages one field at a time
 * in a copy of the same text, so the line numbers it expects depend on the lines of Mt940.
 */
#include <gtest/gtest.h>
#include <string>
#include "import/statement_expect.h"
#include "platform/cp437.h"

namespace {
// Two statements as a German bank writes them: Windows-1252, CR LF, :86: lines wrapped at 65
// characters and its purpose split into ?2x lines of 27. The second is of another account.
const std::string Mt940 =
    ":20:STARTUMSE\r\n"
    ":25:37040044/0532013000\r\n"
    ":28C:00001/001\r\n"
    ":60F:C261231EUR1000,00\r\n"
    ":61:2701020102CR2500,00NMSCNONREF//REF0001\r\n"
    ":86:166?00GUTSCHRIFT?100599?20EREF+LOHN-01?21SVWZ+Gehalt Januar 202\r\n"
    "7 \x96 Pr\xE4mie \x80?30COBADEFFXXX?31DE02120300000000202051?32Arbeitgeber M\xFC\r\n"
    "ller GmbH\r\n"
    ":61:2701040104DR89,50NDDTKREF1//REF0002\r\n"
    ":86:105?00LASTSCHRIFT?20EREF+NOTPROVIDED?21MREF+M-77?22CRED+DE98ZZZ0\r\n"
    "9999999999?23SVWZ+Abschlag Strom Januar?32Stadtwerke Nord GmbH\r\n"
    ":61:2701050105RD89,50NRTINONREF//REF0003\r\n"
    ":86:109?00RUECKLASTSCHRIFT?20SVWZ+R\xFC" "cklastschrift Abschl?21ag?32Stadtwerke Nord GmbH\r\n"
    ":61:2701060106D150,00NMSCNONREF//REF0004\r\n"
    ":86:191?00SAMMEL-LS?20SVWZ+3 Posten\r\n"
    ":NS:22Bank-eigene Angabe\r\n"
    ":62F:C270106EUR3350,00\r\n"
    "-\r\n"
    ":20:STARTUMSE\r\n"
    ":25:12030000/202051\r\n"
    ":28C:00001/001\r\n"
    ":60F:C261231USD0,\r\n"
    // Year end: valued on 31.12.26, booked on 02.01.27.
    ":61:2612310102C12,34NMSCNONREF\r\n"
    ":86:Erstattung Karte\r\n"
    ":62F:C270102USD12,34\r\n"
    "-\r\n";

// The last entry has no ?32 field, so its name is empty and the purpose is the remittance alone.
// The amounts add up to the closing balance: 1000,00 + 2500,00 - 89,50 + 89,50 - 150,00 = 3350,00.
const std::vector<ExpectedEntry> FirstStatement = Joined(SalaryPowerAndReturn, {
    {PackDate(2027, 1, 6), -15000, "", "3 Posten", "REF0004", 0, false, "3 Posten"},
});
// This :86: has neither a leading code nor ?-fields, so the whole line is the remittance; without
// a // part in :61: the bank reference is empty.
const std::vector<ExpectedEntry> SecondStatement = {
    {PackDate(2027, 1, 2), 1234, "", "Erstattung Karte", "", 0, false, "Erstattung Karte"},
};
}  // namespace

TEST(Mt940Reader, GermanStatementsGiveTheirEntries) {
    ImportResult r = ReadStatements(Mt940, "UMSATZ.STA");
    ASSERT_TRUE(r) << Cp437ToUtf8(r.Error);
    ASSERT_EQ(r.Statements.size(), 2u);
    const Statement& first = r.Statements[0];
    EXPECT_EQ(first.Format, "MT940");
    EXPECT_EQ(first.Blz, "37040044");
    EXPECT_EQ(first.AccountNumber, "0532013000");
    EXPECT_EQ(first.Currency, "EUR");
    EXPECT_EQ(first.Opening.Cents, 100000);
    EXPECT_EQ(first.Closing.Cents, 335000);
    EXPECT_EQ(first.Closing.Date, PackDate(2027, 1, 6));
    ExpectEntries(first, FirstStatement);
    EXPECT_EQ(first.Entries[0].EndToEndId, "LOHN-01");
    EXPECT_EQ(first.Entries[0].CounterpartyIban, "DE02120300000000202051");
    EXPECT_EQ(first.Entries[0].PostingText, "GUTSCHRIFT");
    EXPECT_EQ(first.Entries[0].ValueDate, PackDate(2027, 1, 2));
    // The text has NOTPROVIDED here, which must come out as no reference at all.
    EXPECT_EQ(first.Entries[1].EndToEndId, "");

    const Statement& second = r.Statements[1];
    EXPECT_EQ(second.AccountNumber, "202051");
    EXPECT_EQ(second.Currency, "USD");
    // The booking date in :61: is only month and day, 0102, so the reader has to step into 2027
    // from the value date 261231.
    EXPECT_EQ(second.Entries.at(0).ValueDate, PackDate(2026, 12, 31));
    ExpectEntries(second, SecondStatement);
}

TEST(Mt940Reader, DamagedFieldsAreRefusedNamingTheLine) {
    struct Case { const char* name; std::string from, to; const char* reason; };
    const Case cases[] = {
        {"impossible date", ":61:2701040104DR", ":61:2702300230DR", "Zeile 9: Umsatz :61: ist besch\x84" "digt"},
        {"amount without comma", "DR89,50NDDT", "DR8950NDDT", "Zeile 9: Umsatz :61:"},
        {"three decimals", "DR89,50NDDT", "DR89,505NDDT", "Zeile 9: Betrag \"89,505\" hat mehr als zwei"},
        {"opening balance", ":60F:C261231EUR1000,00", ":60F:X261231EUR1000,00", "Zeile 4: Anfangssaldo :60F:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = Mt940;
        // Only the first match is replaced. If `from` no longer occurs, find gives npos and
        // replace throws, so a case cannot pass on undamaged text.
        text.replace(text.find(c.from), c.from.size(), c.to);
        ImportResult r = ReadStatements(text, "UMSATZ.STA");
        EXPECT_FALSE(r);
        EXPECT_TRUE(r.Statements.empty());
        EXPECT_NE(r.Error.find(std::string("UMSATZ.STA, ") + c.reason), std::string::npos) << Cp437ToUtf8(r.Error);
    }
}
