/*
 * Checks the reader of CAMT bank statements against XML built in memory. Camt() writes the same
 * two statements as message 052, 053 or 054 in a given version, and the expected lists stay the
 * same for all of them, so a spelling the reader misses shows up as a difference. Further tests
 * add a namespace prefix, alter one amount of a batch, or feed damaged and foreign XML and look at
 * the reason given.
 */
#include <gtest/gtest.h>
#include <string>
#include "import/statement_expect.h"
#include "platform/cp437.h"

namespace {
// One CAMT file of two statements, written the way the given version and message spell it:
// up to .06 the status is a text, names sit directly in the party and a transaction's amount in
// AmtDtls; from .08 on Sts/Cd, Pty/Nm, TxDtls/Amt and date-times. The second statement is of
// another account, in another currency.
std::string Camt(const std::string& message, const std::string& version, const std::string& prefix = "") {
    // Compared as text, which works because the versions have two digits: "13" is above "08", "06"
    // below.
    bool v08 = version >= "08";
    std::string p = prefix.empty() ? "" : prefix + ":";
    auto tag = [&](const std::string& name, const std::string& inner) {
        return "<" + p + name + ">" + inner + "</" + p + name + ">";
    };
    auto amt = [&](const std::string& value, const std::string& ccy = "EUR") {
        return "<" + p + "Amt Ccy=\"" + ccy + "\">" + value + "</" + p + "Amt>";
    };
    auto status = [&](const std::string& code) { return v08 ? tag("Sts", tag("Cd", code)) : tag("Sts", code); };
    auto date = [&](const std::string& day) {
        return v08 ? tag("DtTm", day + "T08:15:00+01:00") : tag("Dt", day);
    };
    // Gives two neighbours, the party and its account; from 08 on Pty wraps only the name, not the
    // account.
    auto party = [&](const std::string& side, const std::string& name, const std::string& iban) {
        std::string n = tag("Nm", name);
        return tag(side, v08 ? tag("Pty", n) : n) + tag(side + "Acct", tag("Id", tag("IBAN", iban)));
    };
    // Only 02 puts the amount into AmtDtls/TxAmt. 04 and 06 write Amt directly but keep the old
    // status, date and party forms, so they test a mixture.
    auto txAmount = [&](const std::string& value) {
        return version == "02" ? tag("AmtDtls", tag("TxAmt", amt(value))) : amt(value);
    };
    auto tx = [&](const std::string& value, const std::string& parties, const std::string& text,
                  const std::string& e2e = "NOTPROVIDED") {
        return tag("TxDtls", tag("Refs", tag("EndToEndId", e2e)) + txAmount(value) + tag("RltdPties", parties) +
                                 tag("RmtInf", text));
    };
    // NtryRef gets an N in front so that it differs from AcctSvcrRef; the tests expect the latter,
    // REF0004 and not NREF0004. With an empty ref AcctSvcrRef is left out while NtryRef stays, and
    // the expected reference is then empty.
    auto entry = [&](const std::string& ref, const std::string& value, const std::string& side,
                     const std::string& day, const std::string& details, const std::string& extra = "",
                     const std::string& ccy = "EUR", const std::string& sts = "BOOK") {
        return tag("Ntry", tag("NtryRef", "N" + ref) + amt(value, ccy) + tag("CdtDbtInd", side) + extra +
                               status(sts) + tag("BookgDt", date(day)) + tag("ValDt", tag("Dt", day)) +
                               (ref.empty() ? "" : tag("AcctSvcrRef", ref)) + tag("NtryDtls", details));
    };
    auto balance = [&](const std::string& code, const std::string& value, const std::string& day,
                       const std::string& ccy = "EUR") {
        return tag("Bal", tag("Tp", tag("CdOrPrtry", tag("Cd", code))) + amt(value, ccy) +
                              tag("CdtDbtInd", "CRDT") + tag("Dt", tag("Dt", day)));
    };
    // Message 054 gets no balances, so the reader must report the opening one as not present
    // there.
    bool balances = message != "054";
    // The balances fit the booked entries: 1000.00 + 2500.00 - 89.50 + 89.50 - 150.00 = 3350.00.
    // The 12.00 of REF0005 has the status PDNG and is not part of it. The parts of REF0004 are
    // 50.00 + 70.00 + 30.00 = 150.00, which lets the reader split the batch. The second part has
    // no free text, only a creditor reference.
    std::string first =
        tag("Id", "AUSZUG-1") +
        tag("Acct", tag("Id", tag("IBAN", "DE89370400440532013000")) + tag("Ccy", "EUR")) +
        (balances ? balance("PRCD", "1000.00", "2026-12-31") + balance("CLBD", "3350.00", "2027-01-06") : "") +
        entry("REF0001", "2500.00", "CRDT", "2027-01-02",
              tx("2500.00", party("Dbtr", "Arbeitgeber M\xC3\xBCller GmbH", "DE02120300000000202051"),
                 tag("Ustrd", "Gehalt Januar 2027 \xE2\x80\x93 Pr\xC3\xA4mie \xE2\x82\xAC"), "LOHN-01")) +
        entry("REF0002", "89.50", "DBIT", "2027-01-04",
              tx("89.50", party("Cdtr", "Stadtwerke Nord GmbH", "DE02120300000000202051"),
                 tag("Ustrd", "Abschlag Strom") + tag("Ustrd", "Januar"))) +
        // The returned debit: a credit, and the creditor is still the counterparty.
        entry("REF0003", "89.50", "CRDT", "2027-01-05",
              tx("89.50", party("Cdtr", "Stadtwerke Nord GmbH", "DE02120300000000202051"),
                 tag("Ustrd", "R\xC3\xBC" "cklastschrift Abschlag")),
              tag("RvslInd", "true")) +
        entry("REF0004", "150.00", "DBIT", "2027-01-06",
              tag("Btch", tag("NbOfTxs", "3")) +
                  tx("50.00", party("Cdtr", "\xC5\x81ukasz Wr\xC3\xB3" "bel", "DE02120300000000202051"),
                     tag("Ustrd", "\xE2\x80\x9EMiete\xE2\x80\x9C Garage")) +
                  tx("70.00", party("Cdtr", "Zo\xC3\xAB \xC5\xA0imi\xC4\x87", "DE02120300000000202051"),
                     tag("Strd", tag("CdtrRefInf", tag("Ref", "RF18539007547034")))) +
                  tx("30.00", party("Cdtr", "Hans Gro\xC3\x9F", "DE02120300000000202051"),
                     tag("Ustrd", "NOTPROVIDED"))) +
        entry("REF0005", "12.00", "DBIT", "2027-01-06",
              tx("12.00", party("Cdtr", "Vorgemerkt AG", "DE02120300000000202051"), tag("Ustrd", "offen")), "",
              "EUR", "PDNG");
    // Differs from the first in account and currency and has neither a bank reference nor
    // balances, so a value left over from the first statement would be noticed.
    std::string second =
        tag("Id", "AUSZUG-2") +
        tag("Acct", tag("Id", tag("IBAN", "DE02120300000000202051")) + tag("Ccy", "USD")) +
        entry("", "12.34", "CRDT", "2027-01-07",
              tx("12.34", party("Dbtr", "Card Refund Inc.", "DE89370400440532013000"), tag("Ustrd", "Refund")), "",
              "USD");
    static const std::pair<std::string, std::pair<std::string, std::string>> Messages[] = {
        {"052", {"BkToCstmrAcctRpt", "Rpt"}},
        {"053", {"BkToCstmrStmt", "Stmt"}},
        {"054", {"BkToCstmrDbtCdtNtfctn", "Ntfctn"}}};
    // A message that is not in the table leaves both names empty and the XML broken.
    std::string root, item;
    for (const auto& m : Messages)
        if (m.first == message) root = m.second.first, item = m.second.second;
    std::string ns = "urn:iso:std:iso:20022:tech:xsd:camt." + message + ".001." + version;
    std::string xmlns = prefix.empty() ? "xmlns=\"" + ns + "\"" : "xmlns:" + prefix + "=\"" + ns + "\"";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + p + "Document " + xmlns + ">" +
           tag(root, tag("GrpHdr", tag("MsgId", "M1")) + tag(item, first) + tag(item, second)) + "</" + p +
           "Document>\n";
}

// The batch becomes three entries with one reference and the part numbers 1 to 3, which keep their
// duplicate keys apart. An entry holds its text as the bank wrote it, NOTPROVIDED and typographic
// quotes included; only the purpose, the last value, is put into CP437 and cut to 25 characters.
// The creditor reference stands in where there is no free text.
const std::vector<ExpectedEntry> FirstStatement = Joined(SalaryPowerAndReturn, {
    {PackDate(2027, 1, 6), -5000, "\xC5\x81ukasz Wr\xC3\xB3" "bel", "\xE2\x80\x9EMiete\xE2\x80\x9C Garage", "REF0004",
     1, false, "Lukasz Wr\xA2" "bel: \"Miete\" Ga"},
    {PackDate(2027, 1, 6), -7000, "Zo\xC3\xAB \xC5\xA0imi\xC4\x87", "RF18539007547034", "REF0004", 2, false,
     "Zo\x89 Simic: RF185390075470"},
    {PackDate(2027, 1, 6), -3000, "Hans Gro\xC3\x9F", "NOTPROVIDED", "REF0004", 3, false, "Hans Gro\xE1"},
});
// Part 0 marks an entry that does not come from a split batch.
const std::vector<ExpectedEntry> SecondStatement = {
    {PackDate(2027, 1, 7), 1234, "Card Refund Inc.", "Refund", "", 0, false, "Card Refund Inc.: Refund"},
};
}  // namespace

TEST(CamtReader, EveryMessageAndVersionGivesTheSameEntries) {
    for (std::string message : {"052", "053", "054"})
        for (std::string version : {"02", "04", "06", "08", "13"}) {
            SCOPED_TRACE("camt." + message + ".001." + version);
            ImportResult r = ReadStatements(Camt(message, version), "AUSZUG.XML");
            ASSERT_TRUE(r) << Cp437ToUtf8(r.Error);
            ASSERT_EQ(r.Statements.size(), 2u);
            const Statement& first = r.Statements[0];
            EXPECT_EQ(first.Format, "CAMT." + message + ".001." + version);
            EXPECT_EQ(first.Iban, "DE89370400440532013000");
            EXPECT_EQ(first.Currency, "EUR");
            // The pending REF0005 is counted here and missing from the entries.
            EXPECT_EQ(first.PendingSkipped, 1);
            ExpectEntries(first, FirstStatement);
            EXPECT_EQ(first.Entries[0].EndToEndId, "LOHN-01");
            // The XML says NOTPROVIDED here, which the reader turns into an empty reference.
            EXPECT_EQ(first.Entries[1].EndToEndId, "");
            EXPECT_EQ(first.Entries[0].CounterpartyIban, "DE02120300000000202051");
            if (message == "054") {
                EXPECT_FALSE(first.Opening.Present);
            } else {
                EXPECT_EQ(first.Opening.Cents, 100000);
                EXPECT_EQ(first.Closing.Cents, 335000);
                EXPECT_EQ(first.Closing.Date, PackDate(2027, 1, 6));
            }
            const Statement& second = r.Statements[1];
            EXPECT_EQ(second.Iban, "DE02120300000000202051");
            EXPECT_EQ(second.Currency, "USD");
            EXPECT_EQ(second.Entries.at(0).Currency, "USD");
            ExpectEntries(second, SecondStatement);
        }
}

TEST(CamtReader, NamespacePrefixIsIgnored) {
    ImportResult r = ReadStatements(Camt("053", "08", "ns2"), "AUSZUG.XML");
    ASSERT_TRUE(r) << Cp437ToUtf8(r.Error);
    EXPECT_EQ(r.Statements.at(0).Format, "CAMT.053.001.08");
    ExpectEntries(r.Statements.at(0), FirstStatement);
}

TEST(CamtReader, BatchWhosePartsDoNotAddUpStaysOneEntry) {
    std::string xml = Camt("053", "08");
    size_t at = xml.find(">30.00<");
    ASSERT_NE(at, std::string::npos);
    // The parts now make 50.00 + 70.00 + 31.00 = 151.00 against 150.00 for the entry. The sum of
    // the entry wins: one booking of -15000 cents, without a part number and with a text that
    // gives the number of parts. 7 is the length of the text replaced.
    xml.replace(at, 7, ">31.00<");
    ImportResult r = ReadStatements(xml, "AUSZUG.XML");
    ASSERT_TRUE(r) << Cp437ToUtf8(r.Error);
    const Statement& st = r.Statements.at(0);
    ASSERT_EQ(st.Entries.size(), 4u);
    EXPECT_EQ(st.Entries[3].Cents, -15000);
    EXPECT_EQ(st.Entries[3].BatchPart, 0);
    EXPECT_EQ(st.Entries[3].Remittance, "Sammelbuchung, 3 Posten");
}

TEST(CamtReader, DamagedAndHostileFilesAreRefusedWithAReason) {
    std::string good = Camt("053", "08");
    std::string hugeAttribute = good;
    hugeAttribute.replace(hugeAttribute.find("Ccy=\"EUR\""), 9, "Ccy=\"" + std::string(100000, 'E') + "\"");
    std::string deep;
    for (int k = 0; k < 100; ++k) deep = "<a>" + deep + "</a>";
    deep = "<Document>" + deep + "</Document>";
    std::string tooPrecise = good;
    // The first match is the amount of the entry itself, which stands before the one in TxDtls;
    // hence the message names statement 1, entry 1.
    tooPrecise.replace(tooPrecise.find(">2500.00<"), 9, ">2500.005<");
    struct Case { const char* name; std::string xml; const char* reason; };
    // The reasons are in CP437 like Error itself, 0x84 being the a umlaut; Cp437ToUtf8 only serves
    // the printing.
    const Case cases[] = {
        {"truncated", good.substr(0, good.size() / 2), "ist kein vollst\x84ndiges XML"},
        {"entity expansion",
         "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
         "<Document>&b;</Document>",
         "DOCTYPE"},
        {"huge attribute", hugeAttribute, "zu langes Attribut"},
        {"deep nesting", deep, "ist zu tief verschachtelt"},
        {"other XML", "<html><body/></html>", "ist kein Kontoauszug im CAMT-Format"},
        {"amount of three decimals", tooPrecise, "Auszug 1, Buchung 1: Betrag \"2500.005\" hat mehr als zwei"},
        {"no statement", "<Document><BkToCstmrStmt><GrpHdr/></BkToCstmrStmt></Document>",
         "enth\x84lt keinen Kontoauszug"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImportResult r = ReadStatements(c.xml, "AUSZUG.XML");
        EXPECT_FALSE(r);
        // A refusal is all or nothing: in the case of the three decimals the second statement is
        // unharmed, and still none is handed out.
        EXPECT_TRUE(r.Statements.empty());
        EXPECT_EQ(r.Error.rfind("AUSZUG.XML", 0), 0u) << Cp437ToUtf8(r.Error);
        EXPECT_NE(r.Error.find(c.reason), std::string::npos) << Cp437ToUtf8(r.Error);
    }
}
