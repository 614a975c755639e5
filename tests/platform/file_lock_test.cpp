#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include "platform/file_lock.h"
#include "platform/files.h"
#include "support/scenario.h"

namespace {
// The child's steps, each announced by one byte on the pipe; the parent answers with one.
void Step(int toParent, int fromParent) {
    char c = 's';
    if (write(toParent, &c, 1) != 1 || read(fromParent, &c, 1) != 1) _exit(1);
}
}  // namespace

// Another process holds the lock: refused at once, also after that process has saved the file
// (the lock went over to the new file) or restored its backup; free when it ends.
TEST(FileLock, ASecondProcessIsRefusedWhileTheFirstWorks) {
    Scenario s;
    s.WriteFile("K.KON", {1, 2, 3});
    int up[2], down[2];
    ASSERT_EQ(pipe(up), 0);
    ASSERT_EQ(pipe(down), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FileLock lock;
        if (!TryLock("K.KON", lock)) _exit(1);
        Step(up[1], down[0]);
        SaveOptions keep;
        keep.KeepBackup = true;
        if (!ReplaceFile("K.KON", std::vector<uint8_t>{4, 5}, keep)) _exit(1);
        Step(up[1], down[0]);
        if (!RestoreBackup("K.KON")) _exit(1);
        Step(up[1], down[0]);
        _exit(0);
    }
    const char* const steps[] = {"locked", "saved", "restored"};
    char c = 'g';
    for (const char* step : steps) {
        SCOPED_TRACE(step);
        ASSERT_EQ(read(up[0], &c, 1), 1);
        FileLock mine;
        EXPECT_EQ(TryLock("K.KON", mine).code, FileInUseCode);
        EXPECT_FALSE(mine.Held());
        ASSERT_EQ(write(down[1], &c, 1), 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(s.ReadFile("K.KON"), (std::vector<uint8_t>{1, 2, 3}));
    FileLock mine;
    EXPECT_TRUE(TryLock("K.KON", mine));
}

TEST(FileLock, TwoLocksOfOneProcessExcludeEachOtherAndFollowTheSave) {
    Scenario s;
    s.WriteFile("K.KON", {1});
    FileLock first, second;
    ASSERT_TRUE(TryLock("k.kon", first));
    EXPECT_EQ(TryLock("K.KON", second).code, FileInUseCode);
    ASSERT_TRUE(ReplaceFile("K.KON", std::vector<uint8_t>{2}));
    EXPECT_TRUE(LockHolds(first, "K.KON"));
    EXPECT_EQ(TryLock("K.KON", second).code, FileInUseCode);
    Unlock(first);
    EXPECT_FALSE(first.Held());
    EXPECT_TRUE(TryLock("K.KON", second));
    EXPECT_EQ(TryLock("MISSING.KON", first).code, 2);
}
