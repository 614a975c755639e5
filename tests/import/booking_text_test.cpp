/*
 * Tables of input and expected output for the steps between a bank's text and a booking: amounts
 * to cents, dates, character sets, the purpose of at most 25 characters and the key that
 * recognises an entry seen before. The functions are called directly, without a statement around
 * them. Purpose texts go in as UTF-8 and come out as CP437, one byte to a column.
 */
#include <gtest/gtest.h>
#include "import/booking_text.h"
#include "import/import_values.h"

TEST(ImportValues, DecimalAmountsAreExactCents) {
    struct Case { const char* name; const char* text; char mark, group; AmountError error; int64_t cents; };
    // The two characters are the decimal mark and the grouping mark, 0 meaning that there is no
    // grouping. A third decimal passes only when it loses nothing: 63.470 is 6347 cents, while
    // 1.005 would need half a cent. The last amount has more digits than int64_t can hold and must
    // still end as TooLarge.
    const Case cases[] = {
        {"german grouping",        "1.234,56",  ',', '.', AmountError::None,       123456},
        {"negative",               "-12,34",    ',', '.', AmountError::None,       -1234},
        {"one decimal",            "12,5",      ',', '.', AmountError::None,       1250},
        {"MT940 comma at the end", "1234,",     ',', 0,   AmountError::None,       123400},
        {"XML point",              "63.470",    '.', 0,   AmountError::None,       6347},
        {"third decimal not zero", "1.005",     '.', 0,   AmountError::TooPrecise, 0},
        {"group of two",           "1.23,00",   ',', '.', AmountError::Invalid,    0},
        {"leading group mark",     ".123,00",   ',', '.', AmountError::Invalid,    0},
        {"no digits",              "-,",        ',', '.', AmountError::Invalid,    0},
        {"letters",                "12,3a",     ',', '.', AmountError::Invalid,    0},
        {"above a trillion",       "1000000000001,00", ',', 0, AmountError::TooLarge, 0},
        {"many digits overflow",   "99999999999999999999999", ',', 0, AmountError::TooLarge, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParsedAmount p = ParseDecimalCents(c.text, c.mark, c.group);
        EXPECT_EQ(p.Error, c.error);
        // On an error Cents is not looked at; the zeros in those rows only fill the column.
        if (c.error == AmountError::None) {
            EXPECT_EQ(p.Cents, c.cents);
        }
    }
}

TEST(ImportValues, IbanCheckSumAndIsoDates) {
    // Blanks are accepted, lower case is not; 88 in place of 89 breaks the check sum.
    EXPECT_TRUE(IsIban("DE89 3704 0044 0532 0130 00"));
    EXPECT_FALSE(IsIban("DE88370400440532013000"));
    EXPECT_FALSE(IsIban("de89370400440532013000"));
    EXPECT_EQ(ParseIsoDate("2026-12-31"), PackDate(2026, 12, 31));
    EXPECT_EQ(ParseIsoDate("2026-12-31T10:00:00+01:00"), PackDate(2026, 12, 31));
    // 0 is the answer for what is no date: 2026 has no 29 February, and month and day need two
    // digits.
    EXPECT_EQ(ParseIsoDate("2026-02-29"), 0u);
    EXPECT_EQ(ParseIsoDate("2026-1-3"), 0u);
}

TEST(ImportValues, TextFromEitherEncoding) {
    EXPECT_EQ(TextAsUtf8("\xEF\xBB\xBF" "M\xC3\xBCller"), "M\xC3\xBCller");
    // 0xFC cannot stand in UTF-8, so the text is read as Windows-1252, where 0x80 is the euro
    // sign.
    EXPECT_EQ(TextAsUtf8("M\xFCller \x80"), "M\xC3\xBCller \xE2\x82\xAC");   // Windows-1252
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));                              // a surrogate
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));                                  // overlong
}

TEST(BookingText, TransliteratesWhatCp437Lacks) {
    struct Case { const char* name; const char* utf8; const char* cp437; };
    // A character that CP437 has is kept; others fall back to a base letter or ASCII signs, and to
    // ? where there is neither. So the capital E with acute stays and the capital A with acute
    // becomes A. The result can have more characters than the input, as "..." and EUR show.
    const Case cases[] = {
        {"umlauts stay",     "M\xC3\xBCller \xC3\x84 \xC3\x9F",              "M\x81ller \x8E \xE1"},
        {"euro sign",        "10 \xE2\x82\xAC",                              "10 EUR"},
        {"german quotes",    "\xE2\x80\x9EHallo\xE2\x80\x9C",                "\"Hallo\""},
        {"dashes",           "a\xE2\x80\x93" "b\xE2\x80\x94" "c",            "a-b-c"},
        {"ellipsis",         "\xE2\x80\xA6",                                 "..."},
        {"polish l",         "\xC5\x81\xC3\xB3" "d\xC5\xBA",                 "L\xA2" "dz"},
        {"czech",            "\xC4\x8C" "e\xC5\x99" "\xC4\x9B",              "Cere"},
        {"accented capital", "\xC3\x89" "cole \xC3\x81lvaro",                "\x90" "cole Alvaro"},
        {"other script",     "\xD0\x96",                                     "?"},
        {"control as blank", "a\tb\x01" "c",                                 "a b c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TransliterateToCp437(c.utf8), c.cp437);
    }
}

TEST(BookingText, PurposeInTwentyFiveColumns) {
    struct Case { const char* name; const char* who; const char* what; bool reversal; const char* purpose; };
    // The cut comes after the transliteration: "Fa. X: " takes 7 columns and "REURchnung " 11,
    // which leaves 7 for EUREURE. Legal forms go, unless nothing else is left, as with "AG". Names
    // are shortened by whole words, the purpose by characters.
    const Case cases[] = {
        {"name and purpose cut",  "Stadtwerke GmbH", "Abschlag Strom Juni", false, "Stadtwerke: Abschlag Stro"},
        {"reversal first",        "Stadtwerke GmbH", "Abschlag Strom Juni", true,  "Storno Stadtwerke: Abschl"},
        {"legal form combination", "Autohaus Kurz GmbH & Co. KG", "Inspektion", false, "Autohaus Kurz: Inspektion"},
        {"name in whole words",   "Deutsche Rentenversicherung Bund", "Rente 01/27", false, "Deutsche: Rente 01/27"},
        {"short purpose leaves room", "Sparverein Frohsinn e.V.", "Beitrag", false, "Sparverein: Beitrag"},
        {"NOTPROVIDED dropped",   "Bäckerei Öz", "NOTPROVIDED", false, "B\x84" "ckerei \x99z"},
        {"blanks squeezed",       "  Max   Muster ", "Miete   M\xC3\xA4rz  ", false, "Max Muster: Miete M\x84rz"},
        {"euro counted as three", "Fa. X", "R\xE2\x82\xAC" "chnung \xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", false, "Fa. X: REURchnung EUREURE"},
        {"no name",               "", "Kontof\xC3\xBChrung", false, "Kontof\x81hrung"},
        {"only a legal form kept", "AG", "", false, "AG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatementEntry e;
        e.CounterpartyName = c.who;
        e.Remittance = c.what;
        e.Reversal = c.reversal;
        std::string purpose = BuildPurpose(e);
        EXPECT_EQ(purpose, c.purpose);
        EXPECT_LE(purpose.size(), 25u);
    }
}

TEST(BookingText, DuplicateKeyTellsEntriesApartAndSurvivesRespacing) {
    StatementEntry a;
    a.BookingDate = PackDate(2027, 1, 4);
    a.Cents = -1999;
    a.CounterpartyName = "Tankstelle  Nord";
    a.Remittance = "Karte 1234 NOTPROVIDED";
    StatementEntry respaced = a;
    respaced.CounterpartyName = "TANKSTELLE Nord";
    respaced.Remittance = "Karte  1234";
    EXPECT_EQ(DuplicateKey(a), DuplicateKey(respaced));

    StatementEntry credit = a, otherDay = a, withRef = a, part = a;
    // The copies differ in one thing at a time: sign, day, reference, and for part the batch
    // number beside the same reference. Any two must give different keys, or a real booking would
    // be taken for a repeat and left out.
    credit.Cents = 1999;
    otherDay.BookingDate = PackDate(2027, 1, 5);
    withRef.BankRef = "2027010412345";
    part.BankRef = withRef.BankRef;
    part.BatchPart = 2;
    std::string keys[] = {DuplicateKey(a), DuplicateKey(credit), DuplicateKey(otherDay), DuplicateKey(withRef),
                          DuplicateKey(part)};
    for (size_t i = 0; i < std::size(keys); ++i)
        for (size_t k = i + 1; k < std::size(keys); ++k) EXPECT_NE(keys[i], keys[k]) << i << " " << k;

    // With a reference the texts do not matter: a bank may word them anew in the next statement.
    StatementEntry reworded = withRef;
    reworded.Remittance = "anderer Text";
    EXPECT_EQ(DuplicateKey(withRef), DuplicateKey(reworded));
    EXPECT_EQ(DuplicateKey(withRef).find('\n'), std::string::npos);
}
