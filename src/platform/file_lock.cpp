/*
 * Keeps a process-wide table that ties a caller's token to an open descriptor and to the device
 * and inode behind it. TryLock adds an entry, and Unlock closes the descriptor, which is what
 * releases the lock. A save that puts a new file under a locked name calls LockReplacement before
 * its rename and MoveLocks after it, so the entry follows the name to the new inode.
 */
#include "platform/file_lock.h"
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <vector>
#include "platform/cp437.h"

namespace {
struct Held {
    int Token;
    int Fd;
    uint64_t Dev, Ino;
};
std::vector<Held> Locks;
int NextToken = 1;
}  // namespace

IoStatus TryLock(const std::string& name, FileLock& lock) {
    Unlock(lock);
    std::string native = FileNameToUtf8(ResolveName(name));
    // The name may be replaced between the open and the lock; then the lock is on a file
    // nobody uses any more, and the name is tried again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        int fd = ::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);   // a pipe must not hold it
        if (fd < 0) return {RuntimeCodeFromErrno(errno)};
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            // Kept before the close, which may change errno.
            int err = errno;
            ::close(fd);
            return {err == EWOULDBLOCK ? FileInUseCode : RuntimeCodeFromErrno(err)};
        }
        struct stat locked {}, now {};
        if (::fstat(fd, &locked) == 0 && ::stat(native.c_str(), &now) == 0 && locked.st_dev == now.st_dev &&
            locked.st_ino == now.st_ino) {
            lock.Token = NextToken++;
            Locks.push_back({lock.Token, fd, static_cast<uint64_t>(locked.st_dev),
                             static_cast<uint64_t>(locked.st_ino)});
            return {};
        }
        ::close(fd);
    }
    return {FileInUseCode};
}

void Unlock(FileLock& lock) {
    for (auto it = Locks.begin(); it != Locks.end(); ++it)
        if (it->Token == lock.Token) {
            ::close(it->Fd);
            Locks.erase(it);
            break;
        }
    lock.Token = 0;
}

// Compares inodes, not names: once another file has been renamed over the locked one, the flock
// still stands on the old inode but the answer is false.
bool LockHolds(const FileLock& lock, const std::string& name) {
    struct stat st {};
    if (!lock.Held() || ::stat(FileNameToUtf8(ResolveName(name)).c_str(), &st) != 0) return false;
    for (const Held& h : Locks)
        if (h.Token == lock.Token) return h.Dev == static_cast<uint64_t>(st.st_dev) && h.Ino == static_cast<uint64_t>(st.st_ino);
    return false;
}

bool LockReplacement(uint64_t dev, uint64_t ino, int newFd) {
    for (const Held& h : Locks)
        if (h.Dev == dev && h.Ino == ino) return ::flock(newFd, LOCK_EX | LOCK_NB) == 0;
    return true;
}

// The entry gets its own duplicate, so the caller may close newFd without losing the lock. Closing
// h.Fd drops the lock on the old file, which is why the duplicate has to exist first.
void MoveLocks(uint64_t dev, uint64_t ino, int newFd) {
    struct stat st {};
    if (::fstat(newFd, &st) != 0) return;
    for (Held& h : Locks) {
        if (h.Dev != dev || h.Ino != ino) continue;
        // A duplicate shares the open file description, and with it the lock.
        int fd = ::fcntl(newFd, F_DUPFD_CLOEXEC, 0);
        if (fd < 0) continue;
        ::close(h.Fd);
        h = {h.Token, fd, static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    }
}
