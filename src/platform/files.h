// Files under DOS rules on a Linux file system. Names are cp437 text as the program shows
// them; they are converted to the locale's encoding here, and every lookup resolves the name
// case-insensitively within its directory (konto.kon finds KONTO.KON).
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>
#include "platform/sound.h"

struct IoStatus {
    int code = 0;                          // 0, or a classic run-time error number
    explicit operator bool() const { return code == 0; }
};

// Classic numbers: 2 file not found, 3 path not found, 5 access denied, 100 disk read error,
// 101 disk write error, 103 file not open, 106 invalid numeric format, 150 disk write protected.
int RuntimeCodeFromErrno(int err);

std::string ResolveName(const std::string& name);      // the existing spelling, or name itself
bool FileExists(const std::string& name);              // any directory entry counts
bool IsDirectory(const std::string& name);
IoStatus FileSize(const std::string& name, uint64_t& bytes);
IoStatus ReadWholeFile(const std::string& name, std::vector<uint8_t>& bytes);
// Reads at most `count` bytes from `offset`; fewer at the end of the file.
IoStatus ReadFileRange(const std::string& name, uint64_t offset, size_t count, std::vector<uint8_t>& bytes);
// Atomic replace: temporary file in the same directory (created exclusively, the old file's
// permissions), write, fsync, rename over the old one. On failure the old file is untouched.
IoStatus ReplaceFile(const std::string& name, std::span<const uint8_t> bytes);
IoStatus CreateEmptyFile(const std::string& name);     // truncates an existing file
IoStatus DeleteFile(const std::string& name);
IoStatus AppendToFile(const std::string& name, std::span<const uint8_t> bytes);

struct DirEntry {
    std::string Name;                      // cp437
    bool IsDir = false;
    uint64_t Size = 0;
    DateTime Modified;
};
IoStatus ListDirectory(const std::string& dir, std::vector<DirEntry>& entries);
std::string CurrentDirectory();            // cp437, absolute
// The name as shown to the user: relative to the directory the program started in when it
// lies below it, else absolute.
std::string DisplayName(const std::string& name);
void RememberStartDirectory();

// Tests inject failures: the hook sees each write-type operation and may return a classic
// error number to make it fail (0 lets it pass). `op` is "replace", "create", "delete" or
// "append".
using FileFaultHook = int (*)(const char* op, const std::string& name);
void SetFileFaultHook(FileFaultHook hook);
