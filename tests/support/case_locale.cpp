// Every case starts in the character type the program runs in where the locale says nothing
// (C.UTF-8, as SetUpLocale chooses), whatever a case run before it in the same process left:
// the program's texts follow the locale, and a run of all cases, --gtest_repeat or
// --gtest_shuffle must not make them depend on the order. A case that needs another locale
// sets it itself.
#include <gtest/gtest.h>
#include <clocale>

namespace {
class CaseLocale : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) ADD_FAILURE() << "the locale C.UTF-8 is missing";
    }
};
[[maybe_unused]] const bool Installed = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new CaseLocale);
    return true;
}();
}  // namespace
