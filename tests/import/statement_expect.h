// The entries a fixture must give, as a table, and the check every reader's test runs on it.
#pragma once
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "import/booking_text.h"
#include "import/statement.h"

struct ExpectedEntry {
    PackedDate Date;                       // booking date
    int64_t Cents;
    const char* Name;                      // UTF-8
    const char* Remittance;                // UTF-8
    const char* BankRef;
    int BatchPart;
    bool Reversal;
    const char* Purpose;                   // cp437, as BuildPurpose gives it
};

inline void ExpectEntries(const Statement& st, const std::vector<ExpectedEntry>& expected) {
    ASSERT_EQ(st.Entries.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE("entry " + std::to_string(k + 1));
        const StatementEntry& e = st.Entries[k];
        const ExpectedEntry& x = expected[k];
        EXPECT_EQ(e.BookingDate, x.Date);
        EXPECT_EQ(e.Cents, x.Cents);
        EXPECT_EQ(e.CounterpartyName, x.Name);
        EXPECT_EQ(e.Remittance, x.Remittance);
        EXPECT_EQ(e.BankRef, x.BankRef);
        EXPECT_EQ(e.BatchPart, x.BatchPart);
        EXPECT_EQ(e.Reversal, x.Reversal);
        EXPECT_EQ(BuildPurpose(e), x.Purpose);
    }
}

// The credit, debit and returned debit that the CAMT and MT940 fixtures both hold.
inline const std::vector<ExpectedEntry> SalaryPowerAndReturn = {
    {PackDate(2027, 1, 2), 250000, "Arbeitgeber M\xC3\xBCller GmbH",
     "Gehalt Januar 2027 \xE2\x80\x93 Pr\xC3\xA4mie \xE2\x82\xAC", "REF0001", 0, false, "Arbeitgeber: Gehalt Janua"},
    {PackDate(2027, 1, 4), -8950, "Stadtwerke Nord GmbH", "Abschlag Strom Januar", "REF0002", 0, false,
     "Stadtwerke: Abschlag Stro"},
    {PackDate(2027, 1, 5), 8950, "Stadtwerke Nord GmbH", "R\xC3\xBC" "cklastschrift Abschlag", "REF0003", 0, true,
     "Storno Stadtwerke: R\x81" "ckla"},
};

inline std::vector<ExpectedEntry> Joined(std::vector<ExpectedEntry> a, const std::vector<ExpectedEntry>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
