/*
 * These tests check the editor's text store: how a file's bytes become lines, how lines are
 * changed, moved and written back, and what a load does when memory, address space or threads run
 * short. Expected results come from a table, from a plain vector that gets the same edits, or from
 * ReferenceLines, a slow second reading of the line rules. The two tests that limit the process
 * itself do so in a forked child, which reports only through its exit code, so that the limits do
 * not stay on the test program.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "support/scenario.h"
#include "tools/editor/text_buffer.h"

namespace {
std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
std::string Str(const std::vector<uint8_t>& b) { return {b.begin(), b.end()}; }

// The lines are copied into strings, so the result stays valid after the text is changed or gone.
std::vector<std::string> Lines(const EditorText& t) {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < LineCount(t); ++i) out.emplace_back(LineView(t, i));
    return out;
}

// Complete is handed out instead of checked, since a load cut short still has a good Status and
// its lines are wanted too.
std::vector<std::string> Load(Scenario& s, const std::string& bytes, bool* complete = nullptr) {
    s.WriteFile("in.txt", Bytes(bytes));
    EditorText t;
    LoadResult r = LoadText("in.txt", t);
    EXPECT_TRUE(r.Status);
    if (complete) *complete = r.Complete;
    return Lines(t);
}
}  // namespace

TEST(TextBuffer, LoadsLineEndsAndSavesThemBack) {
    const std::string l300(300, 'x'), l255(255, 'x'), l45(45, 'x');
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> lines;
        std::string saved;
    };
    // A CR ends a line and takes one LF after it along; an LF alone is an ordinary character. A
    // line end at the end of the file leaves an empty last line, which is what makes saving write
    // that CR LF again. A line of 300 characters becomes 255 and 45, and saving puts a CR LF
    // between them. Literals are split after 1A because the letters behind it would be read as
    // more hex digits, and the one with a NUL needs its length given.
    const Case cases[] = {
        {"empty file", "", {}, ""},
        {"one line, no end", "abc", {"abc"}, "abc"},
        {"CR LF between", "abc\r\ndef", {"abc", "def"}, "abc\r\ndef"},
        {"ending in CR LF", "abc\r\n", {"abc", ""}, "abc\r\n"},
        {"lone CR", "a\rb", {"a", "b"}, "a\r\nb"},
        {"lone LF stays a character", "a\nb\r\nc", {"a\nb", "c"}, "a\nb\r\nc"},
        {"empty lines", "\r\n\r\n", {"", "", ""}, "\r\n\r\n"},
        {"Ctrl-Z ends the file", "ab\r\ncd\x1A" "ef\r\n", {"ab", "cd"}, "ab\r\ncd"},
        {"Ctrl-Z first", "\x1A" "abc", {}, ""},
        {"300 characters split at 255", l300, {l255, l45}, l255 + "\r\n" + l45},
        {"exactly 255 then CR LF", l255 + "\r\nz", {l255, "z"}, l255 + "\r\nz"},
        {"NUL and control bytes", std::string("a\0b\tc", 5), {std::string("a\0b\tc", 5)},
         std::string("a\0b\tc", 5)},
        {"CR CR", "a\r\r", {"a", "", ""}, "a\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        s.WriteFile("in.txt", Bytes(c.file));
        EditorText t;
        LoadResult r = LoadText("in.txt", t);
        ASSERT_TRUE(r.Status);
        EXPECT_TRUE(r.Complete);
        EXPECT_EQ(Lines(t), c.lines);
        ASSERT_TRUE(SaveText("out.txt", t));
        EXPECT_EQ(Str(s.ReadFile("out.txt")), c.saved);
    }
}

TEST(TextBuffer, ChangedLinesAndTheArenaTheyCameFrom) {
    Scenario s;
    s.WriteFile("in.txt", Bytes("eins\r\nzwei\r\ndrei"));
    EditorText t;
    ASSERT_TRUE(LoadText("in.txt", t).Status);
    SetLineText(t, 1, std::string(300, 'y'));          // cut to 255
    EXPECT_EQ(LineView(t, 1).size(), 255u);
    // NoLine as the place means in front of the first line; each insert moves the variable on to
    // the new line's index.
    uint32_t at = NoLine;
    InsertLineAfter(t, at, "null");
    EXPECT_EQ(at, 0u);
    at = 3;
    InsertLineAfter(t, at, "vier");
    EXPECT_EQ(at, 4u);
    // Index 2 is the line of 255 y by now, as "null" has moved the others down by one.
    DeleteLine(t, 2);
    EXPECT_EQ(Lines(t), (std::vector<std::string>{"null", "eins", "drei", "vier"}));
    EXPECT_EQ(t.Arenas.size(), 1u);
    // Only "eins" and "drei" still come from the loaded file. When they go, its block must go too,
    // while the two lines typed in stay.
    DeleteLines(t, 1, 2);                              // the last lines of the file's block
    EXPECT_TRUE(t.Arenas.empty());
    EXPECT_EQ(Lines(t), (std::vector<std::string>{"null", "vier"}));

    EditorText more;
    at = NoLine;
    InsertLineAfter(more, at, "a");
    InsertLineAfter(more, at, "b");
    InsertLines(t, 1, more);
    EXPECT_TRUE(TextEmpty(more));
    EXPECT_EQ(Lines(t), (std::vector<std::string>{"null", "a", "b", "vier"}));
    EditorText taken = TakeLines(t, 1, 2);
    EXPECT_EQ(Lines(taken), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Lines(t), (std::vector<std::string>{"null", "vier"}));
}

TEST(TextBuffer, ManyInsertsAndDeletesKeepTheOrder) {
    EditorText t;
    std::vector<std::string> model;
    uint32_t at = NoLine;
    for (int i = 0; i < 2000; ++i) {
        InsertLineAfter(t, at, std::to_string(i));
        // The insert has already set the index to the new line, so the model puts its copy exactly
        // there.
        model.insert(model.begin() + at, std::to_string(i));
        if (i % 7 == 0) at = static_cast<uint32_t>(i / 3);          // jump about
        if (i % 11 == 0 && LineCount(t) > 5) {
            DeleteLine(t, 2);
            model.erase(model.begin() + 2);
            // After a delete the index may lie one past the end, which is no place to insert
            // after. Elsewhere it may now mean the next line, which does no harm because text and
            // model use the same number.
            if (at >= LineCount(t)) at = LineCount(t) - 1;
        }
    }
    EXPECT_EQ(Lines(t), model);
}

TEST(TextBuffer, LowMemoryCutsTheLoadShort) {
    Scenario s;
    std::string file;
    for (int i = 0; i < 2000; ++i) file += "Zeile " + std::to_string(i) + " mit etwas Text dahinter\r\n";
    SetMemoryLimitForTest(30000);
    bool complete = true;
    std::vector<std::string> lines = Load(s, file, &complete);
    EXPECT_FALSE(complete);
    EXPECT_GT(lines.size(), 0u);
    EXPECT_LT(lines.size(), 2000u);
    // Each line must be whole: a load that stops for lack of memory may drop lines, but not cut
    // one in the middle.
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], "Zeile " + std::to_string(i) + " mit etwas Text dahinter");
    SetMemoryLimitForTest(-1);
    // The 2000 line ends give 2001 lines, the last one empty.
    EXPECT_EQ(Load(s, file, &complete).size(), 2001u);
    EXPECT_TRUE(complete);
    EXPECT_LE(MaxFree(), 32767);
}

namespace {
// Reads the process's present address space in kB, skipping the seven characters of the label; -1
// if the entry cannot be found.
long VmSizeKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0) return std::stol(line.substr(7));
    return -1;
}
}  // namespace

// The file's bytes fit into what the process may use, its million line slots do not: the
// load stops short instead of failing an allocation, and stays within what the process may use.
TEST(TextBuffer, AFileWhoseLinesDoNotFitBesideItLoadsShort) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory does not go under an address-space limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    // The test for the feature needs an #if of its own, since a preprocessor without __has_feature
    // could not parse it beside defined().
    GTEST_SKIP() << "the sanitizer's shadow memory does not go under an address-space limit";
#endif
#endif
    Scenario s;
    std::string file;
    for (int i = 0; i < 2000000; ++i) file += "ab\r\n";        // 8 MB, 16 MB of slots
    s.WriteFile("viele.txt", Bytes(file));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The room is counted from what the child already uses. Of the 14 MB on top, the file's 8
        // MB leave less than 7, too little for 16 MB of slots.
        rlim_t room = static_cast<rlim_t>(VmSizeKb()) * 1024 + (14u << 20);
        rlimit limit{room, room};
        if (VmSizeKb() < 0 || setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
        EditorText t;
        LoadResult r = LoadText("viele.txt", t);
        // Exit codes: 1 for a wrong result, 2 for no memory left to the editor, 3 for a limit that
        // could not be set. _exit keeps the child from running the parent's cleanup and the
        // remaining tests.
        if (!r.Status || r.Complete || LineCount(t) == 0 || LineCount(t) >= 2000000) _exit(1);
        for (uint32_t i = 0; i < LineCount(t); ++i)
            if (LineView(t, i) != "ab") _exit(1);
        _exit(MaxFree() > 0 ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the load ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "no address-space limit to be had";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(TextBuffer, NamesThatCannotBeRead) {
    Scenario s;
    EditorText t;
    EXPECT_EQ(LoadText("fehlt.txt", t).Status.code, 2);
    EXPECT_FALSE(LoadText("kein/ort.txt", t).Status);
    // A directory can be opened for reading on POSIX systems, so it does not fail in the same way
    // as a missing name.
    std::filesystem::create_directory(s.Path("ordner"));
    EXPECT_FALSE(LoadText("ordner", t).Status);
    EXPECT_TRUE(TextEmpty(t));
    EXPECT_FALSE(SaveText("kein/ort.txt", t));
    EXPECT_FALSE(SaveText("ordner", t));
}

namespace {
// The line rules read byte by byte, as the file format states them.
std::vector<std::string> ReferenceLines(const std::string& file) {
    std::vector<std::string> lines;
    size_t end = file.find('\x1A');
    if (end == std::string::npos) end = file.size();
    size_t pos = 0;
    bool first = true;
    while (pos < end) {
        // The line end is taken at the start of the line after it. So "abc" with CR LF still
        // yields an empty second line, while a line split at 255 goes on without losing a
        // character.
        if (!first && file[pos] == '\r') {
            ++pos;
            if (pos < end && file[pos] == '\n') ++pos;
        }
        first = false;
        std::string line;
        while (pos < end && file[pos] != '\r' && line.size() < 255) line += file[pos++];
        lines.push_back(line);
    }
    return lines;
}
}  // namespace

TEST(TextBuffer, ALargeFileLoadsInPartsAsItWouldLineByLine) {
    Scenario s;
    std::string file;
    file.reserve(41u << 20);
    uint32_t seed = 7;
    // A fixed seed gives the same file on every run; the low bits are dropped because they repeat
    // quickly in such a generator.
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    while (file.size() < (40u << 20)) {
        // One line in ten may reach 699 characters and so be split at 255. The characters run from
        // ! to z, so line ends come only from the switch below and no Ctrl-Z cuts the file short.
        uint32_t length = next(10) == 0 ? next(700) : next(120);
        for (uint32_t i = 0; i < length; ++i) file += static_cast<char>('!' + next(90));
        switch (next(8)) {
        case 0: file += '\r'; break;
        case 1: file += '\n'; break;
        case 2: file += "\r\r\n"; break;
        default: file += "\r\n"; break;
        }
    }
    file += "ende\r\n";
    s.WriteFile("gross.txt", Bytes(file));
    EditorText t;
    LoadResult r = LoadText("gross.txt", t);
    ASSERT_TRUE(r.Status);
    EXPECT_TRUE(r.Complete);
    std::vector<std::string> want = ReferenceLines(file);
    ASSERT_EQ(LineCount(t), want.size());
    for (uint32_t i = 0; i < LineCount(t); ++i)
        if (LineView(t, i) != want[i]) FAIL() << "line " << i + 1;
    ASSERT_TRUE(SaveText("kopie.txt", t));
    std::string saved;
    for (size_t i = 0; i < want.size(); ++i) saved += (i ? "\r\n" : "") + want[i];
    // Compared inside EXPECT_TRUE so that a mismatch does not print two texts of 40 MB.
    EXPECT_TRUE(Str(s.ReadFile("kopie.txt")) == saved);
}

// Where the process may start no more threads, a large file still loads, in this thread.
TEST(TextBuffer, ALargeFileLoadsWithoutThreadsToBeHad) {
    Scenario s;
    std::string line(99, 'x');
    std::string file;
    for (int i = 0; i < 300000; ++i) file += line + "\r\n";          // 30 MB: several parts
    s.WriteFile("gross.txt", Bytes(file));
    // The child may go on as another user, who must still be able to reach and read the file.
    chmod(s.Dir().c_str(), 0755);
    chmod(s.Path("gross.txt").c_str(), 0644);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // As root the limit holds only for another user.
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        // The limit counts the user's processes and threads together, and the child itself already
        // uses up the one allowed.
        rlimit none{1, 1};
        if (setrlimit(RLIMIT_NPROC, &none) != 0) _exit(3);
        EditorText t;
        LoadResult r = LoadText("gross.txt", t);
        _exit(r.Status && r.Complete && LineCount(t) == 300001 && LineView(t, 299999) == line ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the load ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "no other user or limit to be had";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
