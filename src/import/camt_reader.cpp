/*
 * Reads bank statements in CAMT XML into Statement records, with amounts as signed cents. ReadCamt
 * parses the bytes, has CheckTree bound the tree, finds one of three message kinds and then takes
 * each statement's account, balances and entries in that order, because the currency found earlier
 * serves entries that name none. Elements are looked up by local name, and a missing one acts as
 * an empty node, so optional parts need no checks of their own. Errors are returned as text, with
 * "" for success, and the caller's list grows only when the whole file was read.
 */
#include "import/camt_reader.h"
#include <algorithm>
#include <cctype>
#include <cstring>
#include <initializer_list>
#include <pugixml.hpp>
#include "import/import_values.h"

namespace {
// CheckTree enforces these three limits; a value exactly at its limit still passes. The text limit
// holds for one text node, not for the file.
constexpr size_t MaxDepth = 40;
constexpr size_t MaxAttributeBytes = 1024;
constexpr size_t MaxTextBytes = 64 * 1024;

// The prefix is ignored, so "ns:Stmt" and "Stmt" are the same element whatever prefix a bank
// chooses.
std::string_view LocalName(const pugi::xml_node& node) {
    std::string_view name = node.name();
    size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Finds the first direct child element of that name. A null node has no children, so the result
// can be searched further without a test and ends as null again.
pugi::xml_node Child(const pugi::xml_node& node, std::string_view name) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && LocalName(c) == name) return c;
    return {};
}

pugi::xml_node Path(pugi::xml_node node, std::initializer_list<std::string_view> names) {
    for (std::string_view n : names) {
        if (!node) break;
        node = Child(node, n);
    }
    return node;
}

// Visits each matching child in document order. f cannot end the walk, so a caller that wants to
// stop keeps a flag and returns early.
template <typename F>
void ForChildren(const pugi::xml_node& node, std::string_view name, F f) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && LocalName(c) == name) f(c);
}

// Takes the first text directly inside the node, not that of its descendants; a missing node gives
// "".
std::string Text(const pugi::xml_node& node) { return std::string(TrimBlanks(node.text().get())); }

// A date given as Dt or DtTm below `node`.
PackedDate DateBelow(const pugi::xml_node& node) {
    // The plain date wins over the timestamp. With neither, an empty string is parsed, and
    // ReadEntry takes a result of 0 as no date.
    if (pugi::xml_node d = Child(node, "Dt")) return ParseIsoDate(Text(d));
    return ParseIsoDate(Text(Child(node, "DtTm")));
}

// Refuses what a statement never holds and what would make reading it costly.
std::string CheckTree(const pugi::xml_document& doc) {
    // Walks the tree without recursion, so deep nesting cannot use up the stack here. Depth counts
    // the steps down from the top level: a node at depth 40 may have no children.
    size_t depth = 0;
    pugi::xml_node node = doc.first_child();
    while (node) {
        if (node.type() == pugi::node_doctype) return "enth\x84lt eine DOCTYPE-Erkl\x84rung (nicht erlaubt)";
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
            if (std::strlen(a.value()) > MaxAttributeBytes) return "enth\x84lt ein zu langes Attribut";
        if ((node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) &&
            std::strlen(node.value()) > MaxTextBytes)
            return "enth\x84lt einen zu langen Text";
        if (node.first_child()) {
            if (++depth > MaxDepth) return "ist zu tief verschachtelt";
            node = node.first_child();
            continue;
        }
        // Climbs until a node has a next sibling. The last climb goes past the document itself and
        // wraps the unsigned depth, but node is null by then and the loop ends.
        while (node && !node.next_sibling()) {
            node = node.parent();
            --depth;
        }
        if (node) node = node.next_sibling();
    }
    return "";
}

// Present tells an amount of 0.00 from one that is missing or unreadable.
struct Amount {
    bool Present = false;
    int64_t Cents = 0;
    std::string Currency;
};

// An Amt element; sets `error` when it holds no exact amount.
Amount ReadAmount(const pugi::xml_node& amt, std::string& error) {
    Amount a;
    // A missing element is no error here; the caller sees Present false and decides.
    if (!amt) return a;
    std::string text = Text(amt);
    ParsedAmount p = ParseDecimalCents(text, '.', 0);
    // A minus sign is refused because the direction stands in a separate indicator. Only the first
    // error is kept, so the message names the earliest bad amount.
    if (p.Error != AmountError::None || p.Cents < 0) {
        if (error.empty()) error = "Betrag " + QuotedForMessage(text) + " " + AmountErrorText(p.Error);
        return a;
    }
    a.Present = true;
    a.Cents = p.Cents;
    a.Currency = std::string(TrimBlanks(amt.attribute("Ccy").value()));
    return a;
}

// A missing indicator counts as credit. This serves the balances; ReadEntry insists on an explicit
// indicator for a booking.
int Sign(const pugi::xml_node& parent) { return Text(Child(parent, "CdtDbtInd")) == "DBIT" ? -1 : 1; }

// The name stands either directly in the party or one level down in Pty; both layouts are read.
std::string PartyName(const pugi::xml_node& party) {
    std::string name = Text(Child(party, "Nm"));
    return name.empty() ? Text(Path(party, {"Pty", "Nm"})) : name;
}

// An IBAN loses its inner blanks so that grouped and ungrouped spellings agree. Another account
// number is only trimmed.
std::string AccountId(const pugi::xml_node& acct) {
    std::string iban = WithoutBlanks(Text(Path(acct, {"Id", "IBAN"})));
    return iban.empty() ? Text(Path(acct, {"Id", "Othr", "Id"})) : iban;
}

std::string Joined(const pugi::xml_node& parent, std::string_view name, std::string_view inner = {}) {
    std::string out;
    ForChildren(parent, name, [&](const pugi::xml_node& n) {
        std::string t = Text(inner.empty() ? n : Path(n, {inner}));
        if (!t.empty()) out += (out.empty() ? "" : " ") + t;
    });
    return out;
}

// Banks write NOTPROVIDED where there is no end-to-end reference, so it must not be stored as one.
bool Provided(const std::string& text) { return !text.empty() && text != "NOTPROVIDED"; }

// Fills the parts of an entry a transaction's details give.
void ReadDetails(const pugi::xml_node& tx, bool fromDebtor, StatementEntry& e) {
    pugi::xml_node parties = Child(tx, "RltdPties");
    std::string_view side = fromDebtor ? "Dbtr" : "Cdtr";
    e.CounterpartyName = PartyName(Child(parties, side));
    // The ultimate party is asked only when the direct one has no name; the account number always
    // comes from the direct party.
    if (e.CounterpartyName.empty())
        e.CounterpartyName = PartyName(Child(parties, fromDebtor ? "UltmtDbtr" : "UltmtCdtr"));
    e.CounterpartyIban = AccountId(Child(parties, fromDebtor ? "DbtrAcct" : "CdtrAcct"));
    pugi::xml_node rmt = Child(tx, "RmtInf");
    // Free text comes first, then the structured creditor references joined by blanks, and last
    // the additional transaction information. A later source is used only when the earlier ones
    // gave nothing.
    e.Remittance = Joined(rmt, "Ustrd");
    if (e.Remittance.empty()) {
        std::string refs;
        ForChildren(rmt, "Strd", [&](const pugi::xml_node& s) {
            std::string r = Text(Path(s, {"CdtrRefInf", "Ref"}));
            if (!r.empty()) refs += (refs.empty() ? "" : " ") + r;
        });
        e.Remittance = refs;
    }
    if (e.Remittance.empty()) e.Remittance = Text(Child(tx, "AddtlTxInf"));
    std::string e2e = Text(Path(tx, {"Refs", "EndToEndId"}));
    if (Provided(e2e)) e.EndToEndId = e2e;
}

Amount TxAmount(const pugi::xml_node& tx, std::string& error) {
    // An Amt directly in the transaction has precedence over the one in AmtDtls. If it is present
    // but unreadable, the other is not tried.
    if (pugi::xml_node amt = Child(tx, "Amt")) return ReadAmount(amt, error);
    return ReadAmount(Path(tx, {"AmtDtls", "TxAmt", "Amt"}), error);
}

// Adds one entry to the statement, or one for each part of a batch, and returns "" or the reason
// for refusal. Nothing is added when a reason is returned.
std::string ReadEntry(const pugi::xml_node& ntry, Statement& st) {
    std::string status = Text(Child(ntry, "Sts"));
    // The status stands as plain text or in a Cd below it. No status at all counts as booked; one
    // other than BOOK is counted as pending and skipped without error, before its amount or date
    // is looked at.
    if (status.empty()) status = Text(Path(ntry, {"Sts", "Cd"}));
    if (!status.empty() && status != "BOOK") {
        ++st.PendingSkipped;
        return "";
    }
    std::string error;
    Amount total = ReadAmount(Child(ntry, "Amt"), error);
    if (!error.empty()) return error;
    if (!total.Present) return "Buchung ohne Betrag";
    std::string ind = Text(Child(ntry, "CdtDbtInd"));
    if (ind != "CRDT" && ind != "DBIT") return "Buchung ohne Soll/Haben-Kennzeichen";
    int sign = ind == "DBIT" ? -1 : 1;
    std::string rvsl = Text(Child(ntry, "RvslInd"));
    StatementEntry base;
    base.Reversal = rvsl == "true" || rvsl == "1";
    base.BookingDate = DateBelow(Child(ntry, "BookgDt"));
    base.ValueDate = DateBelow(Child(ntry, "ValDt"));
    // One of the two dates is enough; DuplicateKey falls back on the value date in the same way.
    if (base.BookingDate == 0 && base.ValueDate == 0) return "Buchung ohne g\x81ltiges Datum";
    base.Currency = total.Currency.empty() ? st.Currency : total.Currency;
    base.BankRef = Text(Child(ntry, "AcctSvcrRef"));
    base.PostingText = Text(Child(ntry, "AddtlNtryInf"));
    // In a reversal the parties stand as in the booking it undoes.
    bool fromDebtor = (sign > 0) != base.Reversal;

    // Transactions are gathered over all NtryDtls blocks, so a batch spread over several blocks is
    // numbered through.
    std::vector<pugi::xml_node> txs;
    ForChildren(ntry, "NtryDtls", [&](const pugi::xml_node& d) {
        ForChildren(d, "TxDtls", [&](const pugi::xml_node& tx) { txs.push_back(tx); });
    });
    // A batch is split only when its transactions' amounts add up to the entry.
    std::vector<Amount> parts;
    int64_t sum = 0;
    for (const pugi::xml_node& tx : txs) {
        parts.push_back(TxAmount(tx, error));
        const Amount& a = parts.back();
        // Stops at the first part that has no amount or a foreign currency; the sum is then
        // incomplete and must not decide alone.
        if (!a.Present || (!a.Currency.empty() && a.Currency != base.Currency)) break;
        sum += a.Cents;
    }
    error.clear();                         // an odd transaction amount only prevents the split
    // If the bad part is the last one, parts is already full and the sum of the others may still
    // match the total, so each part is tested again. For an entry of 100.00, parts of 60.00 and
    // 40.00 are split; 60.00 and 30.00 stay one entry.
    bool split = txs.size() > 1 && parts.size() == txs.size() && sum == total.Cents &&
                 std::all_of(parts.begin(), parts.end(), [&](const Amount& a) {
                     return a.Present && (a.Currency.empty() || a.Currency == base.Currency);
                 });
    if (split) {
        for (size_t k = 0; k < txs.size(); ++k) {
            StatementEntry e = base;
            // Parts take their direction from the entry, not from an indicator of their own.
            e.Cents = sign * parts[k].Cents;
            ReadDetails(txs[k], fromDebtor, e);
            // The entry's reference has precedence and is then shared by the parts, which
            // BatchPart, counted from 1, keeps apart in the duplicate key.
            if (e.BankRef.empty()) e.BankRef = Text(Path(txs[k], {"Refs", "AcctSvcrRef"}));
            e.BatchPart = static_cast<int>(k + 1);
            st.Entries.push_back(std::move(e));
        }
        return "";
    }
    StatementEntry e = base;
    e.Cents = sign * total.Cents;
    if (txs.size() == 1) {
        ReadDetails(txs[0], fromDebtor, e);
        if (e.BankRef.empty()) e.BankRef = Text(Path(txs[0], {"Refs", "AcctSvcrRef"}));
    } else if (txs.size() > 1) {
        // An unsplit batch names no counterparty, since its transactions may have different ones;
        // the text gives only their number.
        e.Remittance = "Sammelbuchung, " + std::to_string(txs.size()) + " Posten";
    }
    st.Entries.push_back(std::move(e));
    return "";
}

std::string ReadBalances(const pugi::xml_node& stmt, Statement& st) {
    std::string error;
    bool haveOpening = false;
    ForChildren(stmt, "Bal", [&](const pugi::xml_node& bal) {
        pugi::xml_node tp = Path(bal, {"Tp", "CdOrPrtry"});
        std::string code = Text(Child(tp, "Cd"));
        if (code.empty()) code = Text(Child(tp, "Prtry"));
        // OPBD is the opening balance proper and PRCD its substitute: an OPBD overwrites an
        // earlier PRCD, and a PRCD that comes after it is ignored. Other codes are skipped, so
        // their amounts are not even read.
        StatementBalance* target = code == "OPBD" || (code == "PRCD" && !haveOpening) ? &st.Opening
                                 : code == "CLBD" ? &st.Closing
                                 : nullptr;
        if (target == nullptr) return;
        Amount a = ReadAmount(Child(bal, "Amt"), error);
        if (!a.Present) return;
        target->Present = true;
        target->Cents = Sign(bal) * a.Cents;
        target->Date = DateBelow(Child(bal, "Dt"));
        if (code == "OPBD") haveOpening = true;
        // The first balance read supplies the currency when the account names none.
        if (st.Currency.empty()) st.Currency = a.Currency;
    });
    return error;
}

// From the namespace, whether it is the default one or bound to a prefix.
std::string FormatName(const pugi::xml_node& document, std::string_view kind) {
    std::string_view ns;
    // Takes the first namespace declaration that mentions "camt." and keeps the part from there on
    // in upper case. Without one, the name is made from the message kind, such as "CAMT.052".
    for (pugi::xml_attribute a = document.first_attribute(); a && ns.empty(); a = a.next_attribute()) {
        std::string_view name = a.name(), value = a.value();
        if ((name == "xmlns" || name.substr(0, 6) == "xmlns:") && value.find("camt.") != std::string_view::npos)
            ns = value;
    }
    size_t at = ns.find("camt.");
    if (at == std::string_view::npos) return "CAMT." + std::string(kind);
    std::string name(ns.substr(at));
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}
}  // namespace

bool LooksLikeXml(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    // A UTF-16 byte order mark is accepted at once, because the test for '<' below works on single
    // bytes.
    if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") return true;
    bytes = TrimBlanks(bytes);
    return !bytes.empty() && bytes.front() == '<';
}

std::string ReadCamt(std::string_view bytes, const std::string& source, std::vector<Statement>& out) {
    // Looks at the raw bytes before parsing, so it also hits these words inside a comment. Text in
    // UTF-16 does not match here; for that, parse_doctype keeps the declaration in the tree, where
    // CheckTree refuses it.
    if (bytes.find("<!DOCTYPE") != std::string_view::npos || bytes.find("<!ENTITY") != std::string_view::npos)
        return "enth\x84lt eine DOCTYPE-Erkl\x84rung (nicht erlaubt)";
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size(),
                                                    pugi::parse_default | pugi::parse_doctype,
                                                    pugi::encoding_auto);
    if (!parsed)
        return "ist kein vollst\x84ndiges XML (Fehler bei Byte " + std::to_string(parsed.offset) + ")";
    if (std::string why = CheckTree(doc); !why.empty()) return why;
    pugi::xml_node document = doc.document_element();
    if (LocalName(document) != "Document") return "ist kein Kontoauszug im CAMT-Format";
    struct Kind { std::string_view Message, Item, Code; };
    static const Kind Kinds[] = {{"BkToCstmrStmt", "Stmt", "053"},
                                 {"BkToCstmrAcctRpt", "Rpt", "052"},
                                 {"BkToCstmrDbtCdtNtfctn", "Ntfctn", "054"}};
    const Kind* kind = nullptr;
    pugi::xml_node message;
    // The first kind found decides, and message keeps the node found for it.
    for (const Kind& k : Kinds)
        if ((message = Child(document, k.Message))) {
            kind = &k;
            break;
        }
    if (kind == nullptr) return "ist kein Kontoauszug im CAMT-Format";
    // Statements are collected here first, so an error in the second one does not leave the first
    // in the caller's list.
    std::vector<Statement> read;
    std::string error;
    ForChildren(message, kind->Item, [&](const pugi::xml_node& stmt) {
        // After an error the remaining statements are passed over, which keeps the first message.
        if (!error.empty()) return;
        Statement st;
        st.Source = source;
        st.Format = FormatName(document, kind->Code);
        pugi::xml_node acct = Child(stmt, "Acct");
        st.Iban = AccountId(acct);
        st.Currency = Text(Child(acct, "Ccy"));
        // Must run before the entries, which fall back on the currency it may set. An error here
        // also skips the entries.
        error = ReadBalances(stmt, st);
        int n = 0;
        ForChildren(stmt, "Ntry", [&](const pugi::xml_node& ntry) {
            ++n;
            if (!error.empty()) return;
            // The statement is not yet in read, hence the + 1. Skipped pending entries are counted
            // too, so "Auszug 1, Buchung 3" is the third Ntry in the file.
            if (std::string why = ReadEntry(ntry, st); !why.empty())
                error = "Auszug " + std::to_string(read.size() + 1) + ", Buchung " + std::to_string(n) + ": " + why;
        });
        // Last resort for the currency, when neither account nor balances gave one.
        if (st.Currency.empty() && !st.Entries.empty()) st.Currency = st.Entries.front().Currency;
        read.push_back(std::move(st));
    });
    if (!error.empty()) return error;
    if (read.empty()) return "enth\x84lt keinen Kontoauszug";
    for (Statement& st : read) out.push_back(std::move(st));
    return "";
}
