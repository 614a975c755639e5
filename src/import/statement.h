// Bank statements as the readers hand them on: neutral entries, not yet bookings. Texts are
// UTF-8 as the bank wrote them; amounts are signed cents (credit positive); dates packed.
// ReadStatements recognises CAMT.052/.053/.054, MT940, bank CSV and ZIP files of them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include "base/dates.h"
#include "import/import_mapping.h"

struct StatementEntry {
    PackedDate BookingDate = 0;            // 0 when the bank gave only the value date
    PackedDate ValueDate = 0;
    int64_t Cents = 0;                     // signed: a credit is positive
    std::string Currency;                  // ISO code; "" when the file names none (CSV)
    std::string CounterpartyName;
    std::string CounterpartyIban;          // IBAN, or an account number where the bank gives one
    std::string Remittance;                // remittance text, its lines joined
    std::string BankRef;                   // CAMT AcctSvcrRef, MT940 bank reference; "" none
    int BatchPart = 0;                     // 1..n for the transactions of a split batch, else 0
    bool Reversal = false;                 // a return or cancellation of an earlier booking
    std::string PostingText;               // the bank's kind of booking ("Lastschrift")
    std::string EndToEndId;                // "" when absent or NOTPROVIDED
};

struct StatementBalance {
    bool Present = false;
    int64_t Cents = 0;
    PackedDate Date = 0;
};

struct Statement {
    std::string Source;                    // cp437 file name, in a ZIP "archive.zip/member.xml"
    std::string Format;                    // "CAMT.053.001.08", "MT940", "CSV"
    std::string Iban;                      // the statement's own account
    std::string Blz, AccountNumber;        // MT940 and CSV, where no IBAN is given
    std::string Currency;                  // the account's currency as the statement states it
    StatementBalance Opening, Closing;
    int PendingSkipped = 0;                // entries marked pending/vorgemerkt, not handed on
    std::vector<StatementEntry> Entries;   // in booking order, oldest first
};

struct ImportResult {
    std::vector<Statement> Statements;     // empty when Error is set: a file is read whole or not
    std::vector<std::string> PassedOver;   // members of a ZIP that are no statement (a PDF)
    std::string Error;                     // cp437 German message naming the file, "" on success
    explicit operator bool() const { return Error.empty(); }
};

// The largest file any reader accepts: years of a busy account's statements take a few MB, and
// the parsed form of a file takes several times its size.
constexpr size_t MaxStatementFileBytes = 16u << 20;

// `fileName` is cp437, as the messages name it. `mapping` matters for CSV only; the format is
// recognised from the content, not the name.
ImportResult ReadStatements(std::string_view bytes, const std::string& fileName,
                            const ImportMapping& mapping = {});
