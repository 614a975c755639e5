// What every statement reader promises for any input: a refusal appends nothing, and every
// entry it hands on has a valid date, an amount in range and a purpose of at most 25 columns.
#pragma once
#include <cstdlib>
#include <string>
#include <vector>
#include "import/booking_text.h"
#include "import/import_values.h"
#include "import/statement.h"

inline void CheckStatements(const std::string& error, const std::vector<Statement>& statements) {
    if (!error.empty()) {
        if (!statements.empty()) std::abort();
        return;
    }
    for (const Statement& st : statements)
        for (const StatementEntry& e : st.Entries) {
            if (e.BookingDate == 0 && e.ValueDate == 0) std::abort();
            if (e.Cents > MaxStatementCents || e.Cents < -MaxStatementCents) std::abort();
            if (BuildPurpose(e).size() > 25) std::abort();
            if (DuplicateKey(e).find('\n') != std::string::npos) std::abort();
        }
}
