/*
 * Maps cp437 names to native files, reads them, and replaces them without exposing a half-written
 * file under the target's name. A save runs BeginSave, WriteSave as often as needed, then
 * CommitSave: bytes go through a buffer into a hidden temporary beside the target, which is synced
 * and renamed over it. CancelSave drops the temporary, also from the destructor. Inner helpers
 * pass errno values; public functions turn them into runtime codes in an IoStatus. ActiveTemps,
 * FaultHook and StartDirectory are state of the whole process.
 */
#include "platform/files.h"
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>
#include "platform/cp437.h"
#include "platform/file_lock.h"

namespace fs = std::filesystem;

namespace {
FileFaultHook FaultHook = nullptr;
std::string StartDirectory;                // cp437, absolute, without trailing slash

// A non-zero result from the hook makes most operations return it as their code before doing their
// work. For "link" and "exchange" it instead forces the fallback path, whatever its value.
int Fault(const char* op, const std::string& name) { return FaultHook ? FaultHook(op, name) : 0; }

// Compares byte by byte, which works because cp437 has one byte per character; for UTF-8 text it
// would not do.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Cp437Upper(static_cast<uint8_t>(a[i])) != Cp437Upper(static_cast<uint8_t>(b[i])))
            return false;
    return true;
}

std::string Native(const std::string& cp437Name) { return FileNameToUtf8(cp437Name); }

// Local time. The C library counts years from 1900 and months from 0, so tm_year 124 with tm_mon 0
// becomes January 2024.
DateTime FromTime(time_t t) {
    struct tm tm {};
    localtime_r(&t, &tm);
    return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday,
                    tm.tm_hour,        tm.tm_min,     tm.tm_sec};
}

// One write may take only part of the bytes, so it repeats from where the last one stopped.
// Returns 0 or the errno; an empty span writes nothing and succeeds.
int WriteAll(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<size_t>(n);
    }
    return 0;
}
}  // namespace

// The codes are those that IoErrorText puts into words. An errno not listed becomes 100.
int RuntimeCodeFromErrno(int err) {
    switch (err) {
    case 0: return 0;
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EACCES:
    case EPERM:
    case EISDIR: return 5;
    case EROFS: return 150;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return 101;
    case EBADF: return 103;
    case EWOULDBLOCK: return 32;       // a lock held elsewhere
    case ENAMETOOLONG: return 3;
    default: return 100;
    }
}

const char* IoErrorText(int code) {
    switch (code) {
    case 2: return "Datei nicht gefunden";
    case 3: return "Pfad nicht gefunden";
    case 5: return "Zugriff verweigert";
    case 32: return "Datei anderweitig gesperrt";
    case 100: return "Fehler beim Lesen der Platte";
    case 101: return "Datentr\x84ger voll";      // what ENOSPC, EDQUOT and EFBIG become
    // The literal is split because a hex escape swallows the hex digits that follow it: without
    // the gap "ff" would belong to \x94.
    case 103: return "Datei nicht ge\x94""ffnet";
    case 106: return "Ung\x81ltiges Zahlenformat";
    case 150: return "Datentr\x84ger schreibgesch\x81tzt";
    case 200: return "Division durch Null";
    case 203: return "Speicher voll";          // a failed allocation
    case 205: return "Gleitkomma-\x9A""berlauf";
    default: return "Ein-/Ausgabefehler";
    }
}

namespace {
// The entries of the name's directory that match its last part without regard to case; the
// name itself when it exists as given. `prefix` is the directory part, kept as typed.
std::vector<std::string> Spellings(const std::string& name) {
    if (name.empty()) return {};
    std::error_code ec;
    // Looks at the link itself, so a dangling link counts as existing. A name that exists as typed
    // wins over other spellings and needs no directory scan.
    if (fs::symlink_status(Native(name), ec).type() != fs::file_type::not_found && !ec) return {name};
    size_t slash = name.find_last_of('/');
    // "a/B.txt" scans "a/" for "B.txt". A bare name scans "." but keeps an empty prefix, so the
    // result looks as typed. Only the last part is matched without regard to case; the directory
    // must be spelled right.
    std::string dir = slash == std::string::npos ? std::string(".") : name.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    std::string prefix = slash == std::string::npos ? std::string() : dir;
    std::vector<std::string> found;
    fs::directory_iterator it(Native(dir), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::string entry = FileNameFromUtf8(it->path().filename().string());
        if (SameIgnoringCase(entry, base)) found.push_back(prefix + entry);
    }
    return found;
}
}  // namespace

// Only a single match replaces the name. With "Report.TXT" alone on disk, "report.txt" becomes
// that; with "REPORT.txt" beside it, or with no match, the name stays as typed.
std::string ResolveName(const std::string& name) {
    std::vector<std::string> found = Spellings(name);
    return found.size() == 1 ? found[0] : name;
}

bool NameIsAmbiguous(const std::string& name) { return Spellings(name).size() > 1; }

// True for an ambiguous name as well, although ResolveName leaves that one unresolved.
bool FileExists(const std::string& name) { return !Spellings(name).empty(); }

// No case matching here, and a dangling link counts as existing.
bool FileExistsAsWritten(const std::string& name) {
    struct stat st {};
    return !name.empty() && ::lstat(Native(name).c_str(), &st) == 0;
}

bool IsDirectory(const std::string& name) {
    std::error_code ec;
    return fs::is_directory(Native(ResolveName(name)), ec);
}

bool IsRegularFile(const std::string& name) {
    std::error_code ec;
    return fs::is_regular_file(Native(ResolveName(name)), ec);
}

// Device and inode together identify a file, so hard links and symbolic links to it count as the
// same. False when either name cannot be examined.
bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    return ::stat(Native(ResolveName(a)).c_str(), &sa) == 0 && ::stat(Native(ResolveName(b)).c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// On failure `bytes` keeps its former value.
IoStatus FileSize(const std::string& name, uint64_t& bytes) {
    struct stat st {};
    if (::stat(Native(ResolveName(name)).c_str(), &st) != 0) return {RuntimeCodeFromErrno(errno)};
    if (S_ISDIR(st.st_mode)) return {5};
    bytes = static_cast<uint64_t>(st.st_size);
    return {};
}

IoStatus ReadFileRange(const std::string& name, uint64_t offset, size_t count,
                       std::vector<uint8_t>& bytes) {
    bytes.clear();
    // Not blocking: a pipe without a writer would hold the open for good; a pipe is refused.
    int fd = ::open(Native(ResolveName(name)).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {RuntimeCodeFromErrno(errno)};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || S_ISFIFO(st.st_mode)) {
        ::close(fd);
        // If fstat failed, `st` is still zeroed, so neither test holds and the result is 100.
        return {S_ISDIR(st.st_mode) || S_ISFIFO(st.st_mode) ? 5 : 100};
    }
    // The buffer takes the full `count` at once, whatever the file's length, and is cut to the
    // bytes read at the end.
    bytes.resize(count);
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::pread(fd, bytes.data() + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            bytes.clear();
            return {err == EISDIR ? 5 : 100};
        }
        // The end of the file is no error: a range reaching past it yields fewer bytes, or none.
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    bytes.resize(done);
    ::close(fd);
    return {};
}

// The size is taken before the read, so what is appended in between is left out, and a file that
// shrinks gives fewer bytes.
IoStatus ReadWholeFile(const std::string& name, std::vector<uint8_t>& bytes) {
    uint64_t size = 0;
    if (IoStatus st = FileSize(name, size); !st) return st;
    return ReadFileRange(name, 0, static_cast<size_t>(size), bytes);
}

namespace {
constexpr size_t SaveBufferBytes = 64 * 1024;
// Leaves room below the usual limit of 255 bytes: dot, 200 bytes, ".tmp", a ten-digit process id,
// a dash and three digits make 219.
constexpr size_t KeptNameBytes = 200;      // of a file's name in its temporaries and backup
// Holds full paths. BeginSave enters its temporary, CommitSave and CancelSave take it out;
// RemoveStaleTemps relies on this to spare a save still running in this process.
std::set<std::string> ActiveTemps;         // temporaries of saves under way in this process

struct Place {
    std::string Dir, Base;                 // native; Dir without the trailing slash
    std::string Path() const { return Dir + "/" + Base; }
};

// "x" gives "." and "x", so Path() is "./x"; BackupName takes that "./" off again. "/x" gives "/"
// and "x".
Place Split(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1)};
}

// As the kernel's protected-symlinks rule: a link in a sticky directory that anyone may write
// is followed only when it is ours, root's or the directory owner's.
bool TrustedLink(const std::string& path, const struct stat& link) {
    // A directory that cannot be examined makes the link untrusted.
    struct stat dir {};
    if (::stat(Split(path).Dir.c_str(), &dir) != 0) return false;
    // Both bits are needed: mode 1777 is shared, 0755 is not.
    bool shared = (dir.st_mode & S_ISVTX) != 0 && (dir.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == ::geteuid() || link.st_uid == 0 || link.st_uid == dir.st_uid;
}

// A symbolic link is written through: the file meant is the end of its chain of links.
// `untrusted`, when given, tells whether a link of the chain fails TrustedLink.
Place FileBehind(const std::string& name, bool* untrusted = nullptr) {
    std::string path = Native(ResolveName(name));
    if (untrusted) *untrusted = false;
    // The limit ends a circle of links. A missing file also ends the loop, so a dangling link
    // yields the place where its target would be created.
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        if (untrusted && !TrustedLink(path, st)) {
            *untrusted = true;
            break;
        }
        // Some file systems report size 0 for a link, hence PATH_MAX. The extra byte shows
        // truncation: a result that fills the buffer may have been cut and is not followed.
        std::vector<char> link(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n <= 0 || static_cast<size_t>(n) >= link.size()) break;
        std::string to(link.data(), static_cast<size_t>(n));
        // A relative target counts from the link's own directory: "/a/l" pointing to "../b/f"
        // becomes "/a/../b/f".
        path = to[0] == '/' ? to : Split(path).Dir + "/" + to;
    }
    return Split(path);
}

// The start of a long name, cut where no UTF-8 sequence is split.
std::string Shortened(const std::string& base) {
    if (base.size() <= KeptNameBytes) return base;
    // base[n] is the first byte cut off. While it is a continuation byte the cut moves back, so a
    // two-byte letter at 199 and 200 is dropped whole and 199 bytes remain.
    size_t n = KeptNameBytes;
    while (n > 0 && (static_cast<uint8_t>(base[n]) & 0xC0) == 0x80) --n;
    return base.substr(0, n);
}

// Hidden temporaries ".NAME.tmpPID-n": short enough for any name, and telling which process
// made them.
std::string TempPrefix(const Place& p) { return "." + Shortened(p.Base) + ".tmp"; }

std::string BackupPath(const Place& p) {
    // The dot and ".bak" add five bytes, so a name of 250 bytes still fits unshortened.
    if (p.Base.size() + 5 <= 255) return p.Dir + "/." + p.Base + ".bak";
    uint64_t hash = 1469598103934665603ull;          // FNV-1a: the cut name stays unique
    for (char c : p.Base) hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return p.Dir + "/." + Shortened(p.Base) + "~" + hex + ".bak";
}

// The process id of a temporary of `p` ("PID-n" behind one of its prefixes), or 0.
pid_t TempOwner(const std::string& entry, const Place& p) {
    // Tries the full name as well as the shortened one; up to 200 bytes both prefixes are equal.
    // For the file "a", ".a.tmp123-0" gives 123.
    for (const std::string& prefix : {TempPrefix(p), "." + p.Base + ".tmp"}) {
        if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0) continue;
        std::string rest = entry.substr(prefix.size());
        size_t dash = rest.find('-');
        // At most ten digits keep stoll within its range.
        auto digits = [](std::string_view t) {
            return !t.empty() && t.size() <= 10 && t.find_first_not_of("0123456789") == std::string_view::npos;
        };
        if (dash == std::string::npos || !digits(std::string_view(rest).substr(0, dash)) ||
            !digits(std::string_view(rest).substr(dash + 1)))
            continue;
        long long pid = std::stoll(rest.substr(0, dash));
        return pid > 0 && pid <= INT_MAX ? static_cast<pid_t>(pid) : 0;
    }
    return 0;
}

// Temporaries that a killed save left behind: their process is gone (or it is us, and no save
// of ours uses them).
void RemoveStaleTemps(const Place& p) {
    DIR* dir = ::opendir(p.Dir.c_str());
    if (!dir) return;
    // Paths are collected first and removed after the directory is closed, so the scan does not
    // run over a directory it is changing.
    std::vector<std::string> stale;
    while (struct dirent* e = ::readdir(dir)) {
        pid_t pid = TempOwner(e->d_name, p);
        if (pid <= 0) continue;
        std::string path = p.Dir + "/" + e->d_name;
        // Signal 0 only probes. A process of another user fails with EPERM but is alive, so only
        // ESRCH counts as gone. Our own id can stem from an earlier process, which is why
        // ActiveTemps decides there.
        bool gone = pid == ::getpid() ? ActiveTemps.count(path) == 0 : ::kill(pid, 0) != 0 && errno == ESRCH;
        if (gone) stale.push_back(path);
    }
    ::closedir(dir);
    for (const std::string& path : stale) ::unlink(path.c_str());
}

// A new temporary of `p`, created exclusively; -1 with errno on failure.
int CreateTemp(const Place& p, mode_t mode, std::string& temp) {
    // Only a name already taken leads to the next number; another error ends the search at once.
    // `temp` receives the name created.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = p.Dir + "/" + TempPrefix(p) + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        if (ActiveTemps.count(temp)) continue;
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Makes a finished rename durable. Errors are ignored because the new file is already in place.
void SyncDirectory(const std::string& dir) {
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

// A copy where the file system has no hard links; errno.
int CopyInto(const std::string& from, int toFd) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errno;
    std::vector<uint8_t> chunk(SaveBufferBytes);
    int err = 0;
    for (;;) {
        ssize_t n = ::read(in, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) err = errno;
        if (n <= 0) break;
        if ((err = WriteAll(toFd, {chunk.data(), static_cast<size_t>(n)})) != 0) break;
    }
    ::close(in);
    // Synced before the caller renames it, so the backup's name does not stand for data that is
    // not yet on disk.
    if (!err && ::fsync(toFd) != 0) err = errno;
    return err;
}

// The file as it is becomes the backup: a second name for it (or a copy), put in place by a
// rename, so a kill leaves the old backup or the new one. A file that stays in place is
// copied, so that it never shares its inode with its own backup. errno.
int KeepBackup(const Place& p, const struct stat& old, bool copy = false) {
    std::string temp;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Numbers from 100 up keep these names apart from those of CreateTemp (0 to 99) and
        // RestoreBackup (from 200).
        temp = p.Dir + "/" + TempPrefix(p) + std::to_string(::getpid()) + "-" + std::to_string(100 + attempt);
        if (ActiveTemps.count(temp)) continue;
        // A wanted copy is treated as a refused link and goes straight to the copying below.
        int refused = copy ? EPERM : Fault("link", p.Path());
        if (!refused && ::link(p.Path().c_str(), temp.c_str()) == 0) break;
        if (!refused && errno == EEXIST) continue;
        // `temp` now gets a name from CreateTemp. The mode is set before the contents go in, so
        // the copy's text is not readable more widely than the original's.
        int fd = CreateTemp(p, 0600, temp);
        if (fd < 0) return errno;
        int err = ::fchmod(fd, old.st_mode & 07777) != 0 ? errno : CopyInto(p.Path(), fd);
        if (::close(fd) != 0 && !err) err = errno;
        if (err) {
            ::unlink(temp.c_str());
            return err;
        }
        break;
    }
    if (::rename(temp.c_str(), BackupPath(p).c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return err;
    }
    return 0;
}

// The buffer is emptied on failure too; the callers then abandon the save through Fails.
int Flush(SaveStream& s) {
    int err = WriteAll(s.Fd, s.Buffer);
    s.Buffer.clear();
    return err;
}

// Only a privileged process may give a file away; others keep at least the group where they
// belong to it, and otherwise the file becomes theirs, as any new file would.
void TakeOwner(int fd, const struct stat& like) {
    // An id of -1 leaves the owner unchanged, so the second call changes just the group.
    if (::fchown(fd, like.st_uid, like.st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), like.st_gid) != 0)
        return;                            // neither is ours to give: the file stays the saver's
}

// Removes the temporary and remembers the errno, so that later WriteSave and CommitSave calls
// report the same failure instead of "not open".
IoStatus Fails(SaveStream& s, int err) {
    CancelSave(s);
    s.Error = err;
    return {RuntimeCodeFromErrno(err)};
}
}  // namespace

// A stream that goes away without CommitSave leaves the target untouched.
SaveStream::~SaveStream() { CancelSave(*this); }

IoStatus CheckWritable(const std::string& name) {
    Place p = FileBehind(name);
    struct stat st {};
    // A file that does not exist passes here; whether it can be created is a matter of its
    // directory.
    if (::stat(p.Path().c_str(), &st) != 0) return {};
    if (S_ISDIR(st.st_mode)) return {5};
    // A rename would replace a file that its own permissions protect; the file decides.
    if (::faccessat(AT_FDCWD, p.Path().c_str(), W_OK, AT_EACCESS) != 0) return {RuntimeCodeFromErrno(errno)};
    return {};
}

// Creating a temporary and renaming it need write and search permission on the directory, and it
// is the directory of the file behind a link that counts.
IoStatus CheckDirectoryWritable(const std::string& name) {
    Place p = FileBehind(name);
    if (::faccessat(AT_FDCWD, p.Dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return {RuntimeCodeFromErrno(errno)};
    return {};
}

IoStatus FileModified(const std::string& name, DateTime& when) {
    struct stat st {};
    if (::stat(Native(ResolveName(name)).c_str(), &st) != 0) return {RuntimeCodeFromErrno(errno)};
    when = FromTime(st.st_mtime);
    return {};
}

namespace {
// The descriptor that /dev/stdout, /dev/stderr, /dev/fd/N or /proc/self/fd/N names when we
// hold it open for writing; else -1.
int OwnDescriptor(const std::string& name) {
    int fd = -1;
    if (name == "/dev/stdout") fd = 1;
    else if (name == "/dev/stderr") fd = 2;
    else
        for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
            // At most nine digits keep stoi within its range.
            std::string digits = name.rfind(prefix, 0) == 0 ? name.substr(std::strlen(prefix)) : "";
            if (!digits.empty() && digits.size() <= 9 && digits.find_first_not_of("0123456789") == std::string::npos)
                fd = std::stoi(digits);
        }
    if (fd < 0) return -1;
    int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY ? fd : -1;
}
}  // namespace

WriteTargetCheck CheckWriteTarget(const std::string& name, bool descriptors) {
    // Descriptors come first because /dev/stdout is itself a link, often to a pipe or terminal,
    // which the checks below would refuse.
    if (descriptors)
        if (int fd = OwnDescriptor(name); fd >= 0) return {.Refused = nullptr, .Descriptor = fd};
    bool untrusted = false;
    Place p = FileBehind(name, &untrusted);
    if (untrusted) return {.Refused = "Fremder Link - nicht gefolgt", .Descriptor = -1};
    struct stat st {};
    if (::stat(p.Path().c_str(), &st) != 0) return {};    // a new file
    if (S_ISDIR(st.st_mode)) return {.Refused = "Ist ein Verzeichnis", .Descriptor = -1};
    if (!S_ISREG(st.st_mode)) return {.Refused = "Keine gew\x94hnliche Datei", .Descriptor = -1};
    return {};
}

IoStatus WriteTarget(const WriteTargetCheck& check, const std::string& name, std::span<const uint8_t> bytes,
                     const SaveOptions& options) {
    if (!check) return {5};
    if (check.Descriptor < 0) return ReplaceFile(name, bytes, options);
    // An open descriptor is written directly at its current position: no temporary, no backup, and
    // `options` has no effect.
    if (int code = Fault("append", name)) return {code};
    return {RuntimeCodeFromErrno(WriteAll(check.Descriptor, bytes))};
}

IoStatus BeginSave(const std::string& name, SaveStream& s, const SaveOptions& options) {
    // A stream may be used again; a save still open in it is dropped first.
    CancelSave(s);
    s.Error = 0;
    if (int code = Fault("replace", name)) return {code};
    // Never a rename over a device, a FIFO or a directory, nor through a planted link.
    if (!CheckWriteTarget(name)) return {5};
    if (IoStatus st = CheckWritable(name); !st) return st;
    // The temporary lies beside the file behind the link, so the rename stays within one directory
    // and the link itself survives.
    Place p = FileBehind(name);
    struct stat like {};
    bool existing = ::stat(p.Path().c_str(), &like) == 0;
    // Permissions come from the file being replaced, otherwise from options.ModeLike if that
    // exists.
    bool have = existing ||
                (!options.ModeLike.empty() && ::stat(Native(ResolveName(options.ModeLike)).c_str(), &like) == 0);
    RemoveStaleTemps(p);
    // Without a file to take after, the umask decides, as for any new file.
    int fd = CreateTemp(p, have ? 0600 : 0666, s.Temp);
    if (fd < 0) return {RuntimeCodeFromErrno(errno)};
    // Registered at once, so a later cleanup in this process does not take the temporary for a
    // leftover.
    ActiveTemps.insert(s.Temp);
    s.Fd = fd;
    s.Target = p.Path();
    s.KeepBackup = options.KeepBackup;
    s.Buffer.reserve(SaveBufferBytes);
    s.Name = name;
    if (have) {
        struct stat mine {};
        // Owner before mode, since changing the owner can clear the set-id bits. ModeOnly has an
        // effect only for a new file: an existing one passes on its owner in either case.
        if ((existing || !options.ModeOnly) && ::fstat(fd, &mine) == 0 &&
            (mine.st_uid != like.st_uid || mine.st_gid != like.st_gid))
            TakeOwner(fd, like);
        if (::fchmod(fd, like.st_mode & 07777) != 0) return Fails(s, errno);
    }
    return {};
}

IoStatus WriteSave(SaveStream& s, std::span<const uint8_t> bytes) {
    // A stream that failed repeats its error; one without an open save gives 103.
    if (s.Fd < 0) return {s.Error ? RuntimeCodeFromErrno(s.Error) : 103};
    // Small pieces gather up to 65536 bytes. With 60000 buffered, another 10000 flushes the buffer
    // and starts it anew; a piece of 70000 is written directly after the flush, which keeps the
    // order.
    if (s.Buffer.size() + bytes.size() <= SaveBufferBytes) {
        s.Buffer.insert(s.Buffer.end(), bytes.begin(), bytes.end());
        return {};
    }
    int err = Flush(s);
    if (!err && bytes.size() >= SaveBufferBytes) err = WriteAll(s.Fd, bytes);
    else if (!err) s.Buffer.assign(bytes.begin(), bytes.end());
    return err ? Fails(s, err) : IoStatus{};
}

IoStatus CommitSave(SaveStream& s) {
    if (s.Fd < 0) return {s.Error ? RuntimeCodeFromErrno(s.Error) : 103};
    if (int err = Flush(s)) return Fails(s, err);
    if (int code = Fault("commit", s.Name)) {
        CancelSave(s);
        return {code};
    }
    // The contents must be on disk before the rename, or a power loss could leave the name with an
    // empty or partial file.
    if (::fsync(s.Fd) != 0) return Fails(s, errno);
    Place p = Split(s.Target);
    struct stat old {};
    bool exists = ::stat(s.Target.c_str(), &old) == 0;
    // Both are zero when there is no old file, and are used only where `exists` holds.
    auto dev = static_cast<uint64_t>(old.st_dev), ino = static_cast<uint64_t>(old.st_ino);
    // A lock we hold on the old file goes over to the new one before it takes the name.
    if (exists && !LockReplacement(dev, ino, s.Fd)) return Fails(s, EWOULDBLOCK);
    // Runs after the lock check, so a refused save leaves the previous backup as it was. The
    // target keeps its name meanwhile.
    if (exists && s.KeepBackup)
        if (int err = KeepBackup(p, old)) return Fails(s, err);
    // Closing s.Fd can report a late write error, but it would also end a flock lock held through
    // it. The duplicate shares the same open file and keeps the lock alive across the rename.
    int lockFd = ::fcntl(s.Fd, F_DUPFD_CLOEXEC, 0);
    int err = ::close(s.Fd) != 0 ? errno : 0;
    s.Fd = -1;
    if (!err && ::rename(s.Temp.c_str(), s.Target.c_str()) != 0) err = errno;
    if (!err && exists && lockFd >= 0) MoveLocks(dev, ino, lockFd);
    if (lockFd >= 0) ::close(lockFd);
    // s.Fd is already -1, so CancelSave would no longer remove the temporary; it is done here.
    if (err) {
        ::unlink(s.Temp.c_str());
        ActiveTemps.erase(s.Temp);
        s.Error = err;
        return {RuntimeCodeFromErrno(err)};
    }
    ActiveTemps.erase(s.Temp);
    SyncDirectory(p.Dir);
    return {};
}

// May be called repeatedly. s.Error stays, so the reason of a failure outlives the cleanup.
void CancelSave(SaveStream& s) {
    if (s.Fd >= 0) {
        ::close(s.Fd);
        ::unlink(s.Temp.c_str());
        ActiveTemps.erase(s.Temp);
    }
    s.Fd = -1;
    s.Buffer.clear();
}

// After an early return the stream's destructor removes the temporary.
IoStatus ReplaceFile(const std::string& name, std::span<const uint8_t> bytes, const SaveOptions& options) {
    SaveStream s;
    if (IoStatus st = BeginSave(name, s, options); !st) return st;
    if (IoStatus st = WriteSave(s, bytes); !st) return st;
    return CommitSave(s);
}

// For "a.txt" in the current directory this gives ".a.txt.bak". For a link it is the backup beside
// the file the link leads to.
std::string BackupName(const std::string& name) {
    std::string path = BackupPath(FileBehind(name));
    return FileNameFromUtf8(path.rfind("./", 0) == 0 ? path.substr(2) : path);
}

IoStatus KeepCurrentAsBackup(const std::string& name) {
    Place p = FileBehind(name);
    struct stat st {};
    // With no regular file there is nothing to keep, and that counts as success.
    if (::stat(p.Path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    if (int err = KeepBackup(p, st, true)) return {RuntimeCodeFromErrno(err)};
    return {};
}

// A symbolic link under the backup's name does not count.
bool BackupExists(const std::string& name) {
    struct stat st {};
    return ::lstat(BackupPath(FileBehind(name)).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

IoStatus RestoreBackup(const std::string& name) {
    if (int code = Fault("restore", name)) return {code};
    Place p = FileBehind(name);
    std::string backup = BackupPath(p), target = p.Path();
    struct stat bak {}, cur {};
    if (::lstat(backup.c_str(), &bak) != 0 || !S_ISREG(bak.st_mode)) return {2};
    if (IoStatus st = CheckWritable(name); !st) return st;
    // Without a current file the backup simply takes the name, and no backup remains.
    if (::stat(target.c_str(), &cur) != 0) {
        if (::rename(backup.c_str(), target.c_str()) != 0) return {RuntimeCodeFromErrno(errno)};
        SyncDirectory(p.Dir);
        return {};
    }
    // Opened for its lock, not for reading: the backup's file must hold our locks before it
    // becomes the target.
    int fd = ::open(backup.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return {RuntimeCodeFromErrno(errno)};
    auto dev = static_cast<uint64_t>(cur.st_dev), ino = static_cast<uint64_t>(cur.st_ino);
    if (!LockReplacement(dev, ino, fd)) {
        ::close(fd);
        return {FileInUseCode};
    }
    // The exchange makes the current file the new backup, so a second restore brings it back.
    int err = Fault("exchange", name) ? EINVAL
              : ::renameat2(AT_FDCWD, backup.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0 ? 0
                                                                                                       : errno;
    if (err == EINVAL || err == ENOSYS || err == ENOTSUP) {
        // No atomic exchange here: the file keeps a second name while the backup moves in.
        std::string temp;
        err = 0;
        // Three steps replace the exchange: the current file gets a second name, the backup is
        // renamed over the target, and the second name becomes the backup. The target's name is
        // present throughout.
        for (int attempt = 0;; ++attempt) {
            temp = p.Dir + "/" + TempPrefix(p) + std::to_string(::getpid()) + "-" + std::to_string(200 + attempt);
            if (::link(target.c_str(), temp.c_str()) == 0) break;
            if (errno != EEXIST || attempt == 99) {
                err = errno;
                break;
            }
        }
        if (!err && ::rename(backup.c_str(), target.c_str()) != 0) err = errno;
        if (!err && ::rename(temp.c_str(), backup.c_str()) != 0) err = errno;
        if (err) ::unlink(temp.c_str());
    }
    // Only now does the target's name stand for the file behind `fd`.
    if (!err) MoveLocks(dev, ino, fd);
    ::close(fd);
    if (err) return {RuntimeCodeFromErrno(err)};
    SyncDirectory(p.Dir);
    return {};
}

// Works on the file in place: an existing one is emptied, without temporary or backup.
IoStatus CreateEmptyFile(const std::string& name) {
    if (int code = Fault("create", name)) return {code};
    int fd = ::open(Native(ResolveName(name)).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return {RuntimeCodeFromErrno(errno)};
    ::close(fd);
    return {};
}

IoStatus DeleteFile(const std::string& name) {
    if (int code = Fault("delete", name)) return {code};
    std::string native = Native(ResolveName(name));
    struct stat st {};
    // Looks at the name itself, so a link to a directory can be deleted; the link goes and its
    // target stays.
    if (::lstat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return {5};
    if (::unlink(native.c_str()) != 0) return {RuntimeCodeFromErrno(errno)};
    return {};
}

void RemoveLeftTemporaries(const std::string& name) { RemoveStaleTemps(FileBehind(name)); }

// O_APPEND puts the bytes at the current end even if the file has grown since the open. After a
// failure part of them may already be written.
IoStatus AppendToFile(const std::string& name, std::span<const uint8_t> bytes) {
    if (int code = Fault("append", name)) return {code};
    int fd = ::open(Native(ResolveName(name)).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return {RuntimeCodeFromErrno(errno)};
    int err = WriteAll(fd, bytes);
    if (::close(fd) != 0 && !err) err = errno;
    return {RuntimeCodeFromErrno(err)};
}

// Entries come in the order the system gives them. Failing to open the directory is an error; a
// failure further on ends the list with what was found.
IoStatus ListDirectory(const std::string& dir, std::vector<DirEntry>& entries) {
    entries.clear();
    std::error_code ec;
    std::string native = Native(dir.empty() ? std::string(".") : dir);
    fs::directory_iterator it(native, ec), end;
    if (ec) return {RuntimeCodeFromErrno(ec.value())};
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        DirEntry e;
        e.Name = FileNameFromUtf8(it->path().filename().string());
        struct stat st {};
        // Follows links, so a link to a directory is listed as one. An entry that cannot be
        // examined is listed with its name alone.
        if (::stat(it->path().c_str(), &st) == 0) {
            e.IsDir = S_ISDIR(st.st_mode);
            e.Size = e.IsDir ? 0 : static_cast<uint64_t>(st.st_size);
            e.Modified = FromTime(st.st_mtime);
        }
        entries.push_back(std::move(e));
    }
    return {};
}

std::string CurrentDirectory() {
    std::error_code ec;
    auto p = fs::current_path(ec);
    return ec ? std::string(".") : FileNameFromUtf8(p.string());
}

// DisplayName shortens names against this directory, even after the process has moved to another.
void RememberStartDirectory() { StartDirectory = CurrentDirectory(); }

std::string DisplayName(const std::string& name) {
    if (name.empty() || name[0] != '/') return name;
    std::string start = StartDirectory.empty() ? CurrentDirectory() : StartDirectory;
    // With start "/data/work", "/data/work/a/b.txt" becomes "a/b.txt". "/data/works/b" stays whole
    // because no slash follows the matched part, and so does the start directory itself.
    if (start != "/" && name.size() > start.size() + 1 && name.compare(0, start.size(), start) == 0 &&
        name[start.size()] == '/')
        return name.substr(start.size() + 1);
    return name;
}

void SetFileFaultHook(FileFaultHook hook) { FaultHook = hook; }
