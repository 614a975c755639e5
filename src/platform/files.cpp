#include "platform/files.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include "platform/cp437.h"

namespace fs = std::filesystem;

namespace {
FileFaultHook FaultHook = nullptr;
std::string StartDirectory;                // cp437, absolute, without trailing slash

int Fault(const char* op, const std::string& name) { return FaultHook ? FaultHook(op, name) : 0; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Cp437Upper(static_cast<uint8_t>(a[i])) != Cp437Upper(static_cast<uint8_t>(b[i])))
            return false;
    return true;
}

std::string Native(const std::string& cp437Name) { return FileNameToUtf8(cp437Name); }

DateTime FromTime(time_t t) {
    struct tm tm {};
    localtime_r(&t, &tm);
    return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday,
                    tm.tm_hour,        tm.tm_min,     tm.tm_sec};
}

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
    case ENAMETOOLONG: return 3;
    default: return 100;
    }
}

std::string ResolveName(const std::string& name) {
    if (name.empty()) return name;
    std::error_code ec;
    if (fs::symlink_status(Native(name), ec).type() != fs::file_type::not_found && !ec) return name;
    size_t slash = name.find_last_of('/');
    std::string dir = slash == std::string::npos ? std::string(".") : name.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    std::string prefix = slash == std::string::npos ? std::string() : dir;
    fs::directory_iterator it(Native(dir), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::string entry = FileNameFromUtf8(it->path().filename().string());
        if (SameIgnoringCase(entry, base)) return prefix + entry;
    }
    return name;
}

bool FileExists(const std::string& name) {
    std::error_code ec;
    auto st = fs::symlink_status(Native(ResolveName(name)), ec);
    return !ec && st.type() != fs::file_type::not_found;
}

bool IsDirectory(const std::string& name) {
    std::error_code ec;
    return fs::is_directory(Native(ResolveName(name)), ec);
}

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
    int fd = ::open(Native(ResolveName(name)).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {RuntimeCodeFromErrno(errno)};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return {S_ISDIR(st.st_mode) ? 5 : 100};
    }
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
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    bytes.resize(done);
    ::close(fd);
    return {};
}

IoStatus ReadWholeFile(const std::string& name, std::vector<uint8_t>& bytes) {
    uint64_t size = 0;
    if (IoStatus st = FileSize(name, size); !st) return st;
    return ReadFileRange(name, 0, static_cast<size_t>(size), bytes);
}

IoStatus ReplaceFile(const std::string& name, std::span<const uint8_t> bytes) {
    std::string target = Native(ResolveName(name));
    if (int code = Fault("replace", name)) return {code};
    size_t slash = target.find_last_of('/');
    std::string dir = slash == std::string::npos ? std::string(".") : target.substr(0, slash);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    mode_t mode = 0644;
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0) {
        if (S_ISDIR(old.st_mode)) return {5};
        mode = old.st_mode & 07777;
    }
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = dir + "/." + base + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) return {RuntimeCodeFromErrno(errno)};
    }
    if (fd < 0) return {5};
    int err = WriteAll(fd, bytes);
    if (!err && ::fchmod(fd, mode) != 0) err = errno;
    if (!err && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    if (!err && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
    if (err) {
        ::unlink(temp.c_str());
        return {RuntimeCodeFromErrno(err)};
    }
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return {};
}

IoStatus CreateEmptyFile(const std::string& name) {
    if (int code = Fault("create", name)) return {code};
    int fd = ::open(Native(ResolveName(name)).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return {RuntimeCodeFromErrno(errno)};
    ::close(fd);
    return {};
}

IoStatus DeleteFile(const std::string& name) {
    if (int code = Fault("delete", name)) return {code};
    std::string native = Native(ResolveName(name));
    struct stat st {};
    if (::lstat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return {5};
    if (::unlink(native.c_str()) != 0) return {RuntimeCodeFromErrno(errno)};
    return {};
}

IoStatus AppendToFile(const std::string& name, std::span<const uint8_t> bytes) {
    if (int code = Fault("append", name)) return {code};
    int fd = ::open(Native(ResolveName(name)).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return {RuntimeCodeFromErrno(errno)};
    int err = WriteAll(fd, bytes);
    if (::close(fd) != 0 && !err) err = errno;
    return {RuntimeCodeFromErrno(err)};
}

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

void RememberStartDirectory() { StartDirectory = CurrentDirectory(); }

std::string DisplayName(const std::string& name) {
    if (name.empty() || name[0] != '/') return name;
    std::string start = StartDirectory.empty() ? CurrentDirectory() : StartDirectory;
    if (start != "/" && name.size() > start.size() + 1 && name.compare(0, start.size(), start) == 0 &&
        name[start.size()] == '/')
        return name.substr(start.size() + 1);
    return name;
}

void SetFileFaultHook(FileFaultHook hook) { FaultHook = hook; }
