// The character type a suite's cases read their texts in, set anew at the start of each case:
// a case run before it in the same process (--gtest_repeat, or one run of all) may have left
// another.
#pragma once

// Call during static initialisation, once per suite.
bool UseLocaleInSuite(const char* suite, const char* locale);
