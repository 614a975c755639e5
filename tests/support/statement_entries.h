// Statement entries for the tests of what an import makes of them.
#pragma once
#include <string>
#include "import/statement.h"

// An entry booked on the given day of January 2027.
inline StatementEntry JanuaryEntry(int day, int64_t cents, const std::string& ref, const std::string& name,
                                   const std::string& text) {
    StatementEntry e;
    e.BookingDate = PackDate(2027, 1, static_cast<uint32_t>(day));
    e.Cents = cents;
    e.BankRef = ref;
    e.CounterpartyName = name;
    e.Remittance = text;
    return e;
}
