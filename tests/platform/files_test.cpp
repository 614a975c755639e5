/*
 * Drives saves, backups and reads on the real file system, in the directory of a Scenario. A save
 * writes a hidden temporary and puts it in place on commit, so the tests look at the named file
 * and at what HiddenFiles finds. SetFileFaultHook makes a chosen step fail; the hook stays until
 * it is set back to nullptr, so a test that sets it must clear it for the next.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>
#include "platform/file_lock.h"
#include "platform/files.h"
#include "support/scenario.h"

namespace fs = std::filesystem;

namespace {
// The i / 251 term shifts the sequence, which would otherwise repeat every 256 bytes: Pattern(300,
// 1) has 1 at index 0 but 2 at index 256. That helps to show a piece written at the wrong place.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7 + i / 251);
    return bytes;
}

// The hidden names in the directory: temporaries and backups.
std::vector<std::string> HiddenFiles(const Scenario& s) {
    std::vector<std::string> names;
    // Looks at the directory itself, not below it, and in no fixed order, so a test can compare
    // the whole list only when one name is expected.
    for (const auto& e : fs::directory_iterator(s.Dir()))
        if (e.path().filename().string()[0] == '.') names.push_back(e.path().filename().string());
    return names;
}

int ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// A process id that is surely unused: a child that has been reaped.
pid_t DeadPid() {
    // The wait matters: until it is reaped, an ended child still holds its id. The child leaves
    // with _exit so that it runs none of the exit handlers copied from the test program.
    pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// A hook gets the name of the step and returns 0 to let it run, or the error code it is to fail
// with; CommitSave then reports that 101.
int FailCommit(const char* op, const std::string&) { return std::string(op) == "commit" ? 101 : 0; }
}  // namespace

TEST(StreamingSave, WritesInPiecesWhatTheFileHoldsAfterwards) {
    Scenario s;
    s.WriteFile("TEXT.TXT", Pattern(10, 1));
    chmod(s.Path("TEXT.TXT").c_str(), 0640);
    // Pieces smaller and larger than the buffer, so both ways of writing are used.
    std::vector<uint8_t> whole = Pattern(300000, 9);
    // These add up to 139734 bytes, the 0 trying an empty write; the remaining 160266 go in one
    // call after the loop.
    const size_t pieces[] = {1, 100, 65535, 2, 70000, 4096, 0};
    SaveStream stream;
    ASSERT_TRUE(BeginSave("text.txt", stream));
    size_t at = 0;
    for (size_t n : pieces) {
        ASSERT_TRUE(WriteSave(stream, {whole.data() + at, n}));
        at += n;
    }
    ASSERT_TRUE(WriteSave(stream, {whole.data() + at, whole.size() - at}));
    EXPECT_EQ(s.ReadFile("TEXT.TXT"), Pattern(10, 1)) << "the old file stays until the commit";
    ASSERT_TRUE(CommitSave(stream));
    EXPECT_EQ(s.ReadFile("TEXT.TXT"), whole);
    EXPECT_EQ(ModeOf(s.Path("TEXT.TXT")), 0640);
    EXPECT_TRUE(HiddenFiles(s).empty());
    EXPECT_FALSE(CommitSave(stream)) << "a stream commits once";
}

TEST(StreamingSave, CancelOrFailureLeavesTheOldFileAndNoTemporary) {
    struct Case { const char* name; int how; };
    const Case cases[] = {{"cancelled", 0}, {"out of scope", 1}, {"failing commit", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        s.WriteFile("K.KON", Pattern(53, 3));
        {
            // The stream lives in an inner scope so that it is gone before the checks. In the case
            // "out of scope" nothing else is called, and its destructor alone has to remove the
            // temporary.
            SaveStream stream;
            ASSERT_TRUE(BeginSave("K.KON", stream));
            ASSERT_TRUE(WriteSave(stream, Pattern(200000, 4)));
            EXPECT_FALSE(HiddenFiles(s).empty());
            if (c.how == 0) CancelSave(stream);
            if (c.how == 2) {
                SetFileFaultHook(FailCommit);
                EXPECT_EQ(CommitSave(stream).code, 101);
                SetFileFaultHook(nullptr);
                EXPECT_FALSE(WriteSave(stream, Pattern(1, 1))) << "a failed stream takes nothing more";
            }
        }
        EXPECT_EQ(s.ReadFile("K.KON"), Pattern(53, 3));
        EXPECT_TRUE(HiddenFiles(s).empty());
    }
}

TEST(StreamingSave, ANewFileTakesTheUmaskOrTheGivenFilesMode) {
    Scenario s;
    // The umask belongs to the whole process and has to be put back. The saves below use EXPECT,
    // since a failing ASSERT would return before that.
    mode_t old = umask(077);
    s.WriteFile("K.KON", {});
    chmod(s.Path("K.KON").c_str(), 0604);
    EXPECT_TRUE(ReplaceFile("NEW.TXT", Pattern(5, 1)));
    EXPECT_TRUE(ReplaceFile("K.DAT", Pattern(5, 1), {.ModeLike = "K.KON"}));
    umask(old);
    // 0666 without the bits of 077 leaves 0600. The same umask would strip the final 4 from 0604,
    // so the next check proves that the mode was taken from K.KON.
    EXPECT_EQ(ModeOf(s.Path("NEW.TXT")), 0600);
    EXPECT_EQ(ModeOf(s.Path("K.DAT")), 0604);
}

TEST(StreamingSave, RemovesTemporariesOfThatFileLeftByEndedProcesses) {
    Scenario s;
    s.WriteFile("K.KON", Pattern(53, 1));
    // The parent of the test is still running, so its id stands for a save in another process.
    std::string dead = std::to_string(DeadPid()), alive = std::to_string(getppid());
    const std::string old = ".K.KON.tmp" + dead + "-0";          // what a killed save leaves
    const std::string mine = ".K.KON.tmp" + std::to_string(getpid()) + "-7";
    const std::string running = ".K.KON.tmp" + alive + "-0";     // a save under way elsewhere
    const std::string other = ".L.KON.tmp" + dead + "-0";        // another file's
    const std::string unlike = ".K.KON.tmp" + dead + "-x";       // not a temporary's name
    for (const std::string& name : {old, mine, running, other, unlike}) s.WriteFile(name, {1});
    ASSERT_TRUE(ReplaceFile("K.KON", Pattern(53, 2)));
    EXPECT_FALSE(s.FileExists(old));
    // Our own id does not keep the file, although this process lives: none of its streams is open
    // here.
    EXPECT_FALSE(s.FileExists(mine));
    EXPECT_TRUE(s.FileExists(running));
    EXPECT_TRUE(s.FileExists(other));
    EXPECT_TRUE(s.FileExists(unlike));
}

TEST(StreamingSave, ANameOf251CharactersSaves) {
    Scenario s;
    std::string name = std::string(247, 'A') + ".KON";
    s.WriteFile(name, Pattern(53, 1));
    // A dot and .bak added to the name would make 251 + 5 = 256 characters, one over the usual
    // limit of 255, and a temporary's suffix is longer still. So hidden names must be shortened,
    // and the backup must still be found by the file's name.
    ASSERT_TRUE(ReplaceFile(name, Pattern(106, 2), {.KeepBackup = true, .ModeLike = {}}));
    EXPECT_EQ(s.ReadFile(name), Pattern(106, 2));
    EXPECT_TRUE(BackupExists(name));
    ASSERT_TRUE(RestoreBackup(name));
    EXPECT_EQ(s.ReadFile(name), Pattern(53, 1));
    for (const std::string& hidden : HiddenFiles(s)) EXPECT_LE(hidden.size(), 255u) << hidden;
    EXPECT_EQ(HiddenFiles(s).size(), 1u) << "only the backup";
}

TEST(Backup, ASaveKeepsOneGenerationAndRestoreSwapsItBack) {
    for (bool exchange : {true, false}) {
        SCOPED_TRACE(exchange ? "atomic exchange" : "without the exchange");
        Scenario s;
        // The unary + turns the lambda into a function pointer, which gives both branches of ?:
        // one type. Its 1 makes the exchange step fail, and the same results must then be reached
        // without it.
        SetFileFaultHook(exchange ? nullptr : +[](const char* op, const std::string&) {
            return std::string(op) == "exchange" ? 1 : 0;
        });
        SaveOptions keep;
        keep.KeepBackup = true;
        s.WriteFile("K.KON", Pattern(10, 1));
        chmod(s.Path("K.KON").c_str(), 0640);
        // The contents in turn: 10 bytes, then 20 with no backup, 30 with the 20 kept, 40 with the
        // 30 kept in place of the 20.
        ASSERT_TRUE(ReplaceFile("K.KON", Pattern(20, 2)));
        EXPECT_FALSE(BackupExists("K.KON")) << "only saves that ask for one keep a backup";
        ASSERT_TRUE(ReplaceFile("K.KON", Pattern(30, 3), keep));
        EXPECT_EQ(BackupName("K.KON"), ".K.KON.bak");
        EXPECT_EQ(s.ReadFile(".K.KON.bak"), Pattern(20, 2));
        ASSERT_TRUE(ReplaceFile("K.KON", Pattern(40, 4), keep));
        EXPECT_EQ(s.ReadFile(".K.KON.bak"), Pattern(30, 3)) << "one generation";
        EXPECT_EQ(ModeOf(s.Path(".K.KON.bak")), 0640);

        ASSERT_TRUE(RestoreBackup("k.kon"));
        EXPECT_EQ(s.ReadFile("K.KON"), Pattern(30, 3));
        EXPECT_EQ(s.ReadFile(".K.KON.bak"), Pattern(40, 4));
        ASSERT_TRUE(RestoreBackup("K.KON"));
        EXPECT_EQ(s.ReadFile("K.KON"), Pattern(40, 4)) << "a second restore undoes the first";
        EXPECT_EQ(s.ReadFile(".K.KON.bak"), Pattern(30, 3));
        EXPECT_EQ(HiddenFiles(s), std::vector<std::string>{".K.KON.bak"});

        std::remove(s.Path("K.KON").c_str());  // a deleted file comes back from its backup
        ASSERT_TRUE(RestoreBackup("K.KON"));
        EXPECT_EQ(s.ReadFile("K.KON"), Pattern(30, 3));
        // With no current file to swap in, the restore uses the backup up, so another one finds
        // nothing and gives code 2.
        EXPECT_FALSE(BackupExists("K.KON"));
        EXPECT_EQ(RestoreBackup("K.KON").code, 2);
        SetFileFaultHook(nullptr);
    }
}

TEST(Backup, IsCopiedWhereTheFileSystemRefusesALink) {
    Scenario s;
    SaveOptions keep;
    keep.KeepBackup = true;
    s.WriteFile("K.KON", Pattern(70000, 1));
    // A link would carry the mode by itself, while a copy has to be given it; 0604 is unlike the
    // usual default.
    chmod(s.Path("K.KON").c_str(), 0604);
    SetFileFaultHook([](const char* op, const std::string&) { return std::string(op) == "link" ? 5 : 0; });
    ASSERT_TRUE(ReplaceFile("K.KON", Pattern(10, 2), keep));
    SetFileFaultHook(nullptr);
    EXPECT_EQ(s.ReadFile(".K.KON.bak"), Pattern(70000, 1));
    EXPECT_EQ(ModeOf(s.Path(".K.KON.bak")), 0604);
    EXPECT_EQ(s.ReadFile("K.KON"), Pattern(10, 2));
    EXPECT_EQ(HiddenFiles(s).size(), 1u);
}

TEST(Backup, OfALinkedFileLiesBesideItsTarget) {
    Scenario s;
    SaveOptions keep;
    keep.KeepBackup = true;
    fs::create_directory(s.Path("sync"));
    s.WriteFile("sync/REAL.KON", Pattern(5, 1));
    fs::create_symlink("sync/REAL.KON", s.Path("K.KON"));
    ASSERT_TRUE(ReplaceFile("K.KON", Pattern(6, 2), keep));
    EXPECT_EQ(s.ReadFile("sync/.REAL.KON.bak"), Pattern(5, 1));
    ASSERT_TRUE(RestoreBackup("K.KON"));
    EXPECT_TRUE(fs::is_symlink(s.Path("K.KON")));
    EXPECT_EQ(s.ReadFile("sync/REAL.KON"), Pattern(5, 1));
    // HiddenFiles does not look into sync, so this says that nothing was left beside the link.
    EXPECT_TRUE(HiddenFiles(s).empty());
}

// A pipe without a writer would hold any open for reading for good: it is refused at once,
// by the readers and by the lock alike.
TEST(Files, APipeIsRefusedWithoutWaitingForAWriter) {
    Scenario s;
    ASSERT_EQ(mkfifo(s.Path("PIPE.DAT").c_str(), 0644), 0);
    std::vector<uint8_t> bytes;
    EXPECT_EQ(ReadWholeFile("PIPE.DAT", bytes).code, 5);
    EXPECT_EQ(ReadFileRange("PIPE.DAT", 0, 10, bytes).code, 5);
    EXPECT_FALSE(IsRegularFile("PIPE.DAT"));
    FileLock lock;
    EXPECT_TRUE(TryLock("PIPE.DAT", lock)) << "the lock is not left waiting";
    Unlock(lock);
}

// Whatever writer calls it, a save never renames over a FIFO, and the check names why.
TEST(Files, ASaveNeverReplacesWhatIsNoRegularFile) {
    Scenario s;
    ASSERT_EQ(mkfifo(s.Path("PIPE.TXT").c_str(), 0644), 0);
    fs::create_directory(s.Path("ORDNER"));
    EXPECT_EQ(ReplaceFile("PIPE.TXT", Pattern(5, 1)).code, 5);
    // The file system itself would allow a rename over the pipe and leave a regular file here, so
    // the save has to look at the target first.
    EXPECT_TRUE(fs::is_fifo(s.Path("PIPE.TXT")));
    EXPECT_STREQ(CheckWriteTarget("PIPE.TXT").Refused, "Keine gew\x94hnliche Datei");
    EXPECT_STREQ(CheckWriteTarget("ORDNER").Refused, "Ist ein Verzeichnis");
    EXPECT_TRUE(CheckWriteTarget("NEU.TXT"));
    // Only with `descriptors` does /dev/stderr name our descriptor.
    EXPECT_EQ(CheckWriteTarget("/dev/stderr", true).Descriptor, 2);
    EXPECT_EQ(CheckWriteTarget("/dev/stderr").Descriptor, -1);
    EXPECT_TRUE(HiddenFiles(s).empty());
}

// One wording per code for every box that tells it, short enough for the narrowest of them.
TEST(IoErrorText, EveryCodeHasAWordingOfItsOwnThatFitsTheBoxes) {
    for (int code : {2, 3, 5, 32, 100, 101, 103, 106, 150, 200, 205}) {
        SCOPED_TRACE(code);
        std::string text = IoErrorText(code);
        EXPECT_LE(text.size(), 28u) << text;
        // 999 gets the general wording, so an equal text would mean that a listed code has fallen
        // through to it.
        EXPECT_NE(text, IoErrorText(999));
    }
    EXPECT_STREQ(IoErrorText(999), "Ein-/Ausgabefehler");
}
