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
        // Twelve reads for the twelve inputs below that count as keys. If the mouse move without a
        // direction were delivered too, it would use up a read and shift the rest of the list.
        for (int i = 0; i < 12; ++i) {
            KeyPress key = ReadKey();
            got.emplace_back(key.Code, key.IsChar());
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

// What was typed meanwhile, skipping a movement that is no key, and then nothing: no wait.
TEST(KeyReader, PollTakesTheKeysTypedMeanwhileWithoutWaiting) {
    Scenario s;
    s.Backend().Push(KeyEvent{EventKind::MouseMove, 0, 0, 0});
    s.Press(K::MouseRight);
    s.Type("x");
    std::vector<std::pair<int, bool>> got;
    s.Run([&] {
        for (KeyPress key; PollKey(key);) got.emplace_back(key.Code, key.Cancels());
    });
    s.WaitIdle();
    ASSERT_TRUE(s.Ended());
    const std::vector<std::pair<int, bool>> expected = {{Key::MouseRight, true}, {'x', false}};
    EXPECT_EQ(got, expected);
}

namespace {
// Raised by the hook while the code given to Run waits, and read by the test body, hence atomic.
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
        first = ReadKey().Code;
        second = ReadKey().Code;
    });
    s.WaitIdle();
    // The first read finds x waiting and makes no idle call. The second finds nothing, so the hook
    // runs at once and then again after each second: 1, 2, 3.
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

TEST(KeyReader, WithoutIdleTheHookNeverRuns) {
    Scenario s;
    IdleCalls = 0;
    KeyPress got;
    s.Run([&] {
        SetIdleHook(CountIdle);
        got = ReadKeyWithoutIdle();
    });
    s.WaitIdle();
    s.AdvanceSeconds(3);
    s.WaitIdle();
    EXPECT_EQ(IdleCalls, 0);
    s.Press(K::F1);
    s.WaitIdle();
    ASSERT_TRUE(s.Ended());
    EXPECT_TRUE(got == Key::F1);
    SetIdleHook(nullptr);
}

// A typed character is asked by what it is, never taken for the key that shares its code.
TEST(KeyReader, KeysAreAskedByMeaning) {
    struct Case {
        const char* name;
        KeyPress key;
        int asked;                         // a Key name or a character
        bool is, mouse, move;
        int meaning;
        bool cancels = false;              // Esc or the right button
    };
    const Case cases[] = {
        {"F1", {Key::F1, false}, Key::F1, true, false, false, Key::F1},
        {"a typed 187 is no F1", {Key::F1, true}, Key::F1, false, false, false, -1},
        {"Esc", {Key::Esc, true}, Key::Esc, true, false, false, Key::Esc, true},
        {"a letter", {'j', true}, 'j', true, false, false, 'j'},
        {"left button", {Key::MouseLeft, false}, Key::MouseLeft, true, true, false, Key::MouseLeft},
        {"a typed 133 is no button", {Key::MouseLeft, true}, Key::MouseLeft, false, false, false, -1},
        {"right button", {Key::MouseRight, false}, Key::MouseRight, true, true, false, Key::MouseRight, true},
        {"a typed 134 cancels nothing", {Key::MouseRight, true}, Key::MouseRight, false, false, false, -1},
        {"mouse down", {Key::MouseDown, false}, Key::MouseDown, true, true, true, Key::MouseDown},
        {"a typed 127 is no movement", {Key::MouseDown, true}, Key::MouseDown, false, false, false, -1},
        {"Alt+E", {Key::AltE, false}, Key::AltE, true, false, false, Key::AltE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.key.Is(c.asked), c.is);
        EXPECT_EQ(c.key == c.asked, c.is);
        EXPECT_EQ(c.key.IsMouse(), c.mouse);
        EXPECT_EQ(c.key.IsMouseMove(), c.move);
        EXPECT_EQ(c.key.Meaning(), c.meaning);
        EXPECT_EQ(c.key.Cancels(), c.cancels);
    }
}

TEST(KeyReader, MouseAsKeysTurnsOnlyTheMouseIntoKeys) {
    Scenario s;
    std::vector<std::pair<int, bool>> got;   // code, typed
    s.Run([&] {
        for (int i = 0; i < 7; ++i) {
            // The buttons become Enter and Esc with IsChar true, while up and down become arrow
            // keys, which are no characters. Rightward movement keeps its own code.
            KeyPress key = ReadKeyMouseAsKeys();
            got.emplace_back(key.Code, key.IsChar());
        }
    });
    s.Press(K::MouseUp);
    s.Press(K::MouseDown);
    s.Press(K::MouseLeft);
    s.Press(K::MouseRight);
    s.Press(K::MouseRightward);
    // These are 133 and 134, the codes of the two mouse buttons; translating by code alone would
    // turn the letters into Enter and Esc.
    s.Raw(0x85);                           // typed à and å stay characters
    s.Raw(0x86);
    s.WaitIdle();
    ASSERT_TRUE(s.Ended());
    const std::vector<std::pair<int, bool>> expected = {
        {Key::Up, false},  {Key::Down, false},          {Key::Enter, true}, {Key::Esc, true},
        {Key::MouseRightward, false}, {0x85, true}, {0x86, true}};
    EXPECT_EQ(got, expected);
}
