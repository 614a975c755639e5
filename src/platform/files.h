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
// A code in German (cp437), as every report of it words it: "Zugriff verweigert". At most 28
// characters, so it fits behind the lead-ins of the editor's and the save question's boxes.
const char* IoErrorText(int code);

// The existing spelling: the name itself when it exists as typed, else the one entry that
// matches it without regard to case. When none or several match, the name as given.
std::string ResolveName(const std::string& name);
// Several entries match the name without regard to case and none exactly (konto.kon beside
// KONTO.KON and Konto.Kon): no spelling is picked for it.
bool NameIsAmbiguous(const std::string& name);
bool FileExists(const std::string& name);              // any directory entry counts, in any case
bool FileExistsAsWritten(const std::string& name);     // the same, in exactly this spelling
bool IsDirectory(const std::string& name);
bool IsRegularFile(const std::string& name);          // through links; no directory, device or pipe
// Both names reach the same existing file (through links and spellings alike).
bool SameFile(const std::string& a, const std::string& b);
IoStatus FileSize(const std::string& name, uint64_t& bytes);
IoStatus ReadWholeFile(const std::string& name, std::vector<uint8_t>& bytes);
// Reads at most `count` bytes from `offset`; fewer at the end of the file.
IoStatus ReadFileRange(const std::string& name, uint64_t offset, size_t count, std::vector<uint8_t>& bytes);

struct SaveOptions {
    // The file replaced becomes the backup generation (BackupName), replacing the one before.
    bool KeepBackup = false;
    // A new file takes this file's permissions and owner; without it, 0666 less the umask.
    std::string ModeLike;
    // ModeLike gives the permissions only: a list for other programs stays its writer's.
    bool ModeOnly = false;
};

// A save that streams: BeginSave creates a temporary file beside the file (exclusively, never
// through a link, with the old file's permissions and owner), WriteSave buffers the bytes,
// CommitSave writes the rest, flushes it to disk and renames it over the file. The old file
// stays as it was until that rename; a failed write or commit, CancelSave, or a stream that
// goes out of scope uncommitted removes the temporary. A symbolic link is written through:
// the file replaced is the link's target. A file we may not write, and a name that
// CheckWriteTarget refuses, are refused (5) at the begin, and hidden temporaries of the same
// file left by processes that no longer run are removed.
struct SaveStream {
    SaveStream() = default;
    SaveStream(const SaveStream&) = delete;
    SaveStream& operator=(const SaveStream&) = delete;
    ~SaveStream();

    int Fd = -1;                           // the temporary file, -1 when no save is under way
    int Error = 0;                         // the first failure (errno), reported by CommitSave
    std::string Name;                      // as given to BeginSave
    std::string Target, Temp;              // native paths: the file replaced, the temporary
    bool KeepBackup = false;
    std::vector<uint8_t> Buffer;
};
IoStatus BeginSave(const std::string& name, SaveStream& s, const SaveOptions& options = {});
IoStatus WriteSave(SaveStream& s, std::span<const uint8_t> bytes);
IoStatus CommitSave(SaveStream& s);
void CancelSave(SaveStream& s);
// The whole file in one go, through the stream above.
IoStatus ReplaceFile(const std::string& name, std::span<const uint8_t> bytes, const SaveOptions& options = {});
// 0 when a save of the name may replace it (or create it); 5 for a file we may not write.
IoStatus CheckWritable(const std::string& name);
// 0 when a new file may be made beside the name (its directory, behind links, is writable).
IoStatus CheckDirectoryWritable(const std::string& name);
// The time of the file's last change, in local time.
IoStatus FileModified(const std::string& name, DateTime& when);

// Whether a list, an export or the editor may write the name. Refused: a link planted in a
// sticky directory that anyone may write (followed only when it is ours, root's or the
// directory owner's, as the kernel's protected-symlinks rule has it), a directory, and
// anything else that is no regular file (a device, a FIFO, a socket), which a save would
// replace. With `descriptors`, /dev/stdout, /dev/stderr, /dev/fd/N and /proc/self/fd/N name
// the descriptor we hold open for writing, to be written into as it is.
struct WriteTargetCheck {
    const char* Refused = nullptr;         // cp437, at most 28 characters like IoErrorText
    int Descriptor = -1;
    explicit operator bool() const { return Refused == nullptr; }
};
WriteTargetCheck CheckWriteTarget(const std::string& name, bool descriptors = false);
// The whole file as ReplaceFile writes it, or straight into the descriptor the check named.
IoStatus WriteTarget(const WriteTargetCheck& check, const std::string& name, std::span<const uint8_t> bytes,
                     const SaveOptions& options = {});

// One backup generation per file, kept by saves with KeepBackup: the hidden ".NAME.bak" beside
// the file (beside a link's target), for very long names a shortened form with a hash. It never
// has an account's extension and the picker does not list hidden files.
std::string BackupName(const std::string& name);
bool BackupExists(const std::string& name);
// Makes a copy of the file as it is now its backup, without a save: when one file of a pair
// is saved, the other's backup then belongs to the same moment. Nothing when there is no file.
IoStatus KeepCurrentAsBackup(const std::string& name);
// Swaps the backup and the file, so a second restore undoes the first; without a file, the
// backup becomes the file. 2 when there is no backup.
IoStatus RestoreBackup(const std::string& name);
IoStatus CreateEmptyFile(const std::string& name);     // truncates an existing file
IoStatus DeleteFile(const std::string& name);
// Removes the temporaries of saves of the name that processes which no longer run left.
void RemoveLeftTemporaries(const std::string& name);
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
// error number to make it fail (0 lets it pass). `op` is "replace" (the begin of a save),
// "commit" (a save's temporary is written, before the rename), "link" (the backup's second
// name; refused, the backup is copied), "restore", "exchange" (refused, a restore swaps the
// files without the atomic exchange), "create", "delete" or "append".
using FileFaultHook = int (*)(const char* op, const std::string& name);
void SetFileFaultHook(FileFaultHook hook);
