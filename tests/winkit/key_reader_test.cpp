#include "winkit/key_reader.h"
#include <gtest/gtest.h>
#include <atomic>
#include <utility>
#include <vector>
#include "support/scenario.h"

TEST(KeyReader, DeliversCharactersExtendedKeysAndMouseAsCodes) {
    Scenario s;
    std::vector<std::pair<int, bool>> got;   // code, typed
    s.Run([&] {
        for (int i = 0; i < 12; ++i) {
            int code = ReadKey();
            got.emplace_back(code, LastKeyWasChar());
        }
    });
    s.Type("a");
    s.Press(K::F1);
    s.Press(K::AltE);
    s.Press(K::AltA);
    s.Press(K::Down);
    s.Press(K::MouseLeft);
    s.Press(K::MouseRight);
    s.Press(K::MouseUp);
    s.Press(K::MouseDown);
    s.Backend().Push(KeyEvent{EventKind::MouseMove, 0, 0, 0});   // no direction: not a key
    s.Press(K::MouseLeftward);
    s.Press(K::MouseRightward);
    s.Raw(0x85);                           // à is 133 too, but typed
    s.WaitIdle();
    ASSERT_TRUE(s.Ended());
    const std::vector<std::pair<int, bool>> expected = {
        {'a', true}, {187, false}, {146, false}, {158, false}, {208, false}, {133, false},
        {134, false}, {128, false}, {127, false}, {130, false}, {131, false}, {133, true}};
    EXPECT_EQ(got, expected);
}

namespace {
std::atomic<int> IdleCalls{0};
void CountIdle() { ++IdleCalls; }
}  // namespace

TEST(KeyReader, IdleHookRunsOnceASecondWhileWaiting) {
    Scenario s;
    IdleCalls = 0;
    int first = 0, second = 0;
    s.Type("x");                           // already waiting: no idle call for it
    s.Run([&] {
        SetIdleHook(CountIdle);
        first = ReadKey();
        second = ReadKey();
    });
    s.WaitIdle();
    EXPECT_EQ(IdleCalls, 1);
    s.AdvanceSeconds(1);
    s.WaitIdle();
    EXPECT_EQ(IdleCalls, 2);
    s.AdvanceSeconds(1);
    s.WaitIdle();
    EXPECT_EQ(IdleCalls, 3);
    s.Type("y");
    s.WaitIdle();
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(IdleCalls, 3);
    EXPECT_EQ(first, 'x');
    EXPECT_EQ(second, 'y');
    SetIdleHook(nullptr);
}
