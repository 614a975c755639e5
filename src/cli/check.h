// --check: what the program relies on in an account and its standing-order file, and
// --repair: the balance chain and the numbering set right, nothing else.
#pragma once
#include <string>
#include <vector>
#include "cli/cli_account.h"

struct CheckResult {
    std::vector<std::string> Findings;     // cp437, each naming its record or slot
    int FirstBrokenChain = 0;              // the first record whose balance is off, 0: none
    bool WrongNumbers = false;
    bool UnusableAmounts = false;          // the chain cannot be rebuilt over them
};

// An amount beyond this is no sum of money but damaged bytes (a Real48 has no NaN or
// infinity; such bytes decode to numbers near 10^38). Below it a Real48 still holds a
// balance to a fraction of a cent, so the chain can be checked and rebuilt.
constexpr double LargestAmount = 1e9;

CheckResult CheckAccountRecords(const CliAccount& account, int currentYear);
// The standing-order file as read; `exists` false when there is none (not a finding).
void CheckStandingOrderBytes(const std::vector<uint8_t>& bytes, CheckResult& result);

// The account file with NR = position for every record and the balances re-chained from the
// first broken one; the bytes behind the last whole record stay as they are.
std::vector<uint8_t> RepairedAccountBytes(const CliAccount& account, const CheckResult& result);
