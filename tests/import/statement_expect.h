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
