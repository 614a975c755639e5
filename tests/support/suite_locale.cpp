/*
 * Sets a locale before each case of one named suite and fails the case when setlocale refuses it.
 */
#include "support/suite_locale.h"
#include <gtest/gtest.h>
#include <clocale>
#include <cstring>
#include <string>

namespace {
class SuiteLocale : public testing::EmptyTestEventListener {
public:
    SuiteLocale(const char* suite, const char* locale) : Suite(suite), Locale(locale) {}
    void OnTestStart(const testing::TestInfo& test) override {
        if (Suite == test.test_suite_name() && std::setlocale(LC_ALL, Locale.c_str()) == nullptr)
            ADD_FAILURE() << "the locale " << Locale << " is not installed";
    }

private:
    std::string Suite, Locale;
};
}  // namespace

bool UseLocaleInSuite(const char* suite, const char* locale) {
    // The listener list owns and deletes the object; true lets a static initialiser make the call.
    testing::UnitTest::GetInstance()->listeners().Append(new SuiteLocale(suite, locale));
    return true;
}
