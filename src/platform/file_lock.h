// Advisory locks (flock) on files that one program at a time may write, such as an account
// while a screen or the command line works on it. Taking a lock never waits: a file locked
// elsewhere is reported at once. A save or restore that puts a new file under a locked name
// locks the new file before it takes the name, so nobody finds the name unlocked meanwhile.
#pragma once
#include <cstdint>
#include <string>
#include "platform/files.h"

constexpr int FileInUseCode = 32;          // the classic "sharing violation"

struct FileLock {
    int Token = 0;                         // 0: no lock held
    bool Held() const { return Token != 0; }
};

// 0, FileInUseCode when another open file (another process, or another lock of this one)
// holds it, or the open's error. A lock already held in `lock` is given up first.
IoStatus TryLock(const std::string& name, FileLock& lock);
void Unlock(FileLock& lock);
// The lock is held on the file that the name stands for now.
bool LockHolds(const FileLock& lock, const std::string& name);

// For the saves in files.cpp. True when no lock of ours is on the file (dev, ino), or when
// `newFd` could be locked for them; MoveLocks then makes those locks hold `newFd`'s file.
bool LockReplacement(uint64_t dev, uint64_t ino, int newFd);
void MoveLocks(uint64_t dev, uint64_t ino, int newFd);
