/*
 * Checks that a screen slot keeps text, colours and cursor until it is released, and that a slot
 * number out of range ends the program.
 */
#include "winkit/screen_store.h"
#include <gtest/gtest.h>
#include <string>
#include "platform/screen.h"
#include "support/scenario.h"
#include "winkit/direct_write.h"

TEST(ScreenStore, RestoresTheSavedScreenUntilReleased) {
    Scenario s;
    WriteAt(1, 1, 15, 3, "Hauptbild");
    SetCursorPos(10, 12);
    SetCursorShape(0x32, 0x32);
    SaveScreen(1);
    // Slots 1 and 10 are the ends of the allowed range and hold the same picture.
    SaveScreen(10);
    WriteAt(1, 1, 7, 0, "anderes  ");
    SetCursorPos(1, 1);
    SetCursorShape(5, 7);
    RestoreScreen(1);
    EXPECT_EQ(s.Text(1, 1, 9), "Hauptbild");
    // Foreground 15 on background 3 gives 0x3F.
    EXPECT_EQ(s.Attr(1, 1), 0x3F);
    EXPECT_EQ(s.CursorCol(), 10);
    EXPECT_EQ(s.CursorRow(), 12);
    EXPECT_FALSE(s.CursorVisible());

    ReleaseScreen(1);
    // Spoils the screen again, so that a restore from the released slot would show.
    WriteAt(1, 1, 7, 0, "anderes  ");
    RestoreScreen(1);                      // released: nothing to restore
    EXPECT_EQ(s.Text(1, 1, 9), "anderes  ");
    RestoreScreen(10);                     // the other slot is still there
    EXPECT_EQ(s.Text(1, 1, 9), "Hauptbild");
}

TEST(ScreenStore, ASlotNumberOutsideOneToTenEndsTheProgram) {
    for (int slot : {0, 11}) {
        SCOPED_TRACE(slot);
        Scenario s;
        s.Run([slot] { SaveScreen(slot); });
        s.WaitIdle();
        ASSERT_TRUE(s.Ended());
        EXPECT_EQ(s.ExitCode(), 1);
        EXPECT_NE(s.LastFatal().find("WinKit"), std::string::npos);
    }
}
