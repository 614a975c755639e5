#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <clocale>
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

// Every file comes back as it was read, whatever its line ends and character set, up to a
// Ctrl-Z, which ends it; a line holds the characters as cp437 cells.
TEST(TextBuffer, AFileSavedUnchangedComesBackByteForByte) {
    const std::string l300(300, 'x'), l255(255, 'x'), l45(45, 'x');
    std::string ae300;
    for (int i = 0; i < 300; ++i) ae300 += "\xC3\xA4";
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> lines;
        TextEncoding encoding;
        const char* saved = nullptr;       // nullptr: the file as it was
    };
    const TextEncoding U = TextEncoding::Utf8, D = TextEncoding::Cp437;
    const Case cases[] = {
        {"empty file", "", {}, U},
        {"no last line end", "abc", {"abc"}, U},
        {"LF", "abc\ndef\n", {"abc", "def", ""}, U},
        {"CR LF", "abc\r\ndef\r\n", {"abc", "def", ""}, U},
        {"lone CR", "a\rb\r", {"a", "b", ""}, U},
        {"mixed", "a\nb\r\nc\rd", {"a", "b", "c", "d"}, U},
        {"CR before CR LF", "a\r\r\n", {"a", "", ""}, U},
        {"empty lines", "\n\n", {"", "", ""}, U},
        {"UTF-8 with umlauts", "Gr\xC3\xBC\xC3\x9F" "e\n\xC3\x84rger", {"Gr\x81\xE1" "e", "\x8Erger"}, U},
        {"cp437 with umlauts", "Gr\x81\xE1" "e\r\n\x8Erger", {"Gr\x81\xE1" "e", "\x8Erger"}, D},
        {"invalid UTF-8", "caf\xE9\n\xC3", {"caf\xE9", "\xC3"}, D},
        {"overlong UTF-8 is cp437", "\xC0\xAF", {"\xC0\xAF"}, D},
        {"300 characters", l300 + "\ny", {l255, l45, "y"}, U},
        {"300 umlauts", ae300 + "\r\n", {std::string(255, '\x84'), std::string(45, '\x84'), ""}, U},
        {"exactly 255", l255 + "\nz", {l255, "z"}, U},
        {"NUL and control bytes", std::string("a\0b\tc\x7F", 6), {std::string("a\0b\tc\x7F", 6)}, U},
        {"Ctrl-Z after two lines", "ab\r\ncd\x1A" "ef\r\n", {"ab", "cd"}, U, "ab\r\ncd"},
        {"Ctrl-Z first", "\x1A" "abc", {}, U, ""},
        {"Ctrl-Z after a line end", "ab\n\x1A", {"ab", ""}, U, "ab\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        s.WriteFile("in.txt", Bytes(c.file));
        EditorText t;
        LoadResult r = LoadText("in.txt", t);
        ASSERT_TRUE(r.Status);
        EXPECT_TRUE(r.Complete);
        EXPECT_EQ(r.CutAtCtrlZ, c.saved != nullptr);
        EXPECT_EQ(Lines(t), c.lines);
        if (!c.lines.empty()) {
            EXPECT_EQ(t.Encoding, c.encoding);
        }
        EXPECT_FALSE(HasUnwritable(t));
        ASSERT_TRUE(SaveText("out.txt", t));
        EXPECT_EQ(Str(s.ReadFile("out.txt")), c.saved ? std::string(c.saved) : c.file);
    }
}

// Characters cp437 lacks get cells of their own: shown as stand-ins, written back as they were.
TEST(TextBuffer, CharactersCp437LacksAreKept) {
    Scenario s;
    const std::string file = "5 \xE2\x82\xAC f\xC3\xBCr \xE2\x80\x9EZitat\xE2\x80\x9C \xE2\x94\x80\x01\n";
    s.WriteFile("in.txt", Bytes(file));
    EditorText t;
    ASSERT_TRUE(LoadText("in.txt", t).Status);
    ASSERT_EQ(LineCount(t), 2u);
    std::string_view line = LineView(t, 0);
    ASSERT_EQ(line.size(), 18u);                       // one cell per character
    EXPECT_TRUE(IsStandIn(t, static_cast<uint8_t>(line[2])));
    EXPECT_EQ(CellCharacter(t, static_cast<uint8_t>(line[2])), U'\u20AC');
    EXPECT_EQ(line.substr(4, 3), "f\x81r");
    EXPECT_EQ(CellCharacter(t, static_cast<uint8_t>(line[8])), U'\u201E');
    EXPECT_EQ(line[16], '\xC4');                       // cp437's own line drawing
    EXPECT_EQ(line[17], '\x01');                       // a control code in the file is no stand-in
    EXPECT_FALSE(IsStandIn(t, '\x01'));
    EXPECT_FALSE(HasUnwritable(t));
    SetLineText(t, 0, std::string(line) + "\x84");     // typed: an ä
    ASSERT_TRUE(SaveText("out.txt", t));
    EXPECT_EQ(Str(s.ReadFile("out.txt")), "5 \xE2\x82\xAC f\xC3\xBCr \xE2\x80\x9EZitat\xE2\x80\x9C \xE2\x94\x80\x01\xC3\xA4\n");
}

// Lines read from another file (^K R) take the text's cells and line ends.
TEST(TextBuffer, LinesFromAnotherFileTakeTheTextsForm) {
    Scenario s;
    s.WriteFile("dos.txt", Bytes("\x8E\r\nx\x01y\r\n"));   // cp437 and CR LF, 01h used
    s.WriteFile("neu.txt", Bytes("\xE2\x82\xAC\x01\n\xC3\xA4\n"));
    EditorText dos, utf8;
    ASSERT_TRUE(LoadText("dos.txt", dos).Status);
    ASSERT_TRUE(LoadText("neu.txt", utf8).Status);
    RecodeInto(dos, utf8);
    ASSERT_EQ(Lines(utf8).size(), 3u);
    std::string_view first = LineView(utf8, 0);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_NE(first[0], '\x01');                       // 01h is the text's own control code
    EXPECT_EQ(CellCharacter(dos, static_cast<uint8_t>(first[0])), U'\u20AC');
    EXPECT_EQ(first[1], '\x01');
    EXPECT_EQ(LineView(utf8, 1), "\x84");
    EXPECT_EQ(EndOf(utf8, 0), LineEnd::CrLf);
    InsertLines(dos, 2, utf8);
    EXPECT_TRUE(HasUnwritable(dos));                   // cp437 has no euro sign
    ASSERT_TRUE(SaveText("dos.txt", dos));
    EXPECT_EQ(Str(s.ReadFile("dos.txt")), "\x8E\r\nx\x01y\r\n?\x01\r\n\x84\r\n\r\n");
}

// A line longer than the line editor's 255 is shown as pieces and stays one line in the file,
// until the user splits it.
TEST(TextBuffer, PiecesOfALongLineStayOneLine) {
    Scenario s;
    std::string file = std::string(300, 'a') + "\r\nz";
    s.WriteFile("in.txt", Bytes(file));
    EditorText t;
    ASSERT_TRUE(LoadText("in.txt", t).Status);
    ASSERT_EQ(LineCount(t), 3u);
    EXPECT_EQ(EndOf(t, 0), LineEnd::Soft);
    SetLineText(t, 1, std::string(45, 'b'));          // an edited piece stays part of the line
    ASSERT_TRUE(SaveText("out.txt", t));
    EXPECT_EQ(Str(s.ReadFile("out.txt")), std::string(255, 'a') + std::string(45, 'b') + "\r\nz");
    uint32_t at = 0;
    InsertLineAfter(t, at, "neu");                     // Enter at the end of the first piece
    ASSERT_TRUE(SaveText("out.txt", t));
    EXPECT_EQ(Str(s.ReadFile("out.txt")), std::string(255, 'a') + "\r\nneu" + std::string(45, 'b') + "\r\nz");
    DeleteLine(t, 2);                                  // the last piece: "neu" ends as it did
    ASSERT_TRUE(SaveText("out.txt", t));
    EXPECT_EQ(Str(s.ReadFile("out.txt")), std::string(255, 'a') + "\r\nneu\r\nz");
}

TEST(TextBuffer, ANewTextIsWrittenAsThePlatformWritesText) {
    for (const char* locale : {"C.UTF-8", "C"}) {
        SCOPED_TRACE(locale);
        ASSERT_NE(setlocale(LC_CTYPE, locale), nullptr);
        Scenario s;
        EditorText t;
        EXPECT_EQ(LoadText("neu.txt", t).Status.code, 2);
        uint32_t at = NoLine;
        InsertLineAfter(t, at, "Gr\x81\xE1" "e");
        InsertLineAfter(t, at, "");
        ASSERT_TRUE(SaveText("neu.txt", t));
        EXPECT_EQ(Str(s.ReadFile("neu.txt")), std::string(locale) == "C" ? "Gruesse\n" : "Gr\xC3\xBC\xC3\x9F" "e\n");
    }
    setlocale(LC_CTYPE, "C");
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

// A load cut short keeps whole lines, and a UTF-8 file stays one even where the cut falls
// inside a character.
TEST(TextBuffer, LowMemoryCutsTheLoadShort) {
    struct Case { const char* name; std::string text, eol, cells; };
    const Case cases[] = {
        {"ASCII and CR LF", " mit etwas Text dahinter", "\r\n", " mit etwas Text dahinter"},
        {"UTF-8 and LF", " f\xC3\xBCr \xC3\xA4\xC3\xB6\xC3\xBC \xE2\x82\xAC", "\n", " f\x81r \x84\x94\x81 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        std::string file;
        for (int i = 0; i < 2000; ++i) file += "Zeile " + std::to_string(i) + c.text + c.eol;
        for (long limit = 30000; limit < 30008; ++limit) {     // cuts at every byte of a character
            SetMemoryLimitForTest(limit);
            s.WriteFile("in.txt", Bytes(file));
            EditorText t;
            LoadResult r = LoadText("in.txt", t);
            EXPECT_FALSE(r.Complete);
            EXPECT_EQ(t.Encoding, TextEncoding::Utf8);   // ASCII is UTF-8 too
            ASSERT_GT(LineCount(t), 0u);
            EXPECT_LT(LineCount(t), 2000u);
            for (uint32_t i = 0; i + 1 < LineCount(t); ++i) {
                std::string_view line = LineView(t, i);
                std::string want = "Zeile " + std::to_string(i) + c.cells;
                ASSERT_EQ(line.substr(0, want.size()), want) << "line " << i;
            }
        }
        SetMemoryLimitForTest(-1);
        bool complete = false;
        EXPECT_EQ(Load(s, file, &complete).size(), 2001u);
        EXPECT_TRUE(complete);
    }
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
// load stops short instead of failing an allocation, and leaves the editor its low-memory
// reserve (a page or two less would fail whenever the stack or the heap grows by one).
TEST(TextBuffer, AFileWhoseLinesDoNotFitBesideItLoadsShort) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory does not go under an address-space limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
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
        rlim_t room = static_cast<rlim_t>(VmSizeKb()) * 1024 + (14u << 20);
        rlimit limit{room, room};
        if (VmSizeKb() < 0 || setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
        EditorText t;
        LoadResult r = LoadText("viele.txt", t);
        if (!r.Status || r.Complete || LineCount(t) == 0 || LineCount(t) >= 2000000) _exit(1);
        for (uint32_t i = 0; i < LineCount(t); ++i)
            if (LineView(t, i) != "ab") _exit(1);
        _exit(MaxFree() >= LowMemoryLimit ? 0 : 2);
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
// The line rules read byte by byte: LF, CR LF or CR ends a line, a longer line is shown as
// pieces of 255.
std::vector<std::string> ReferenceLines(const std::string& file) {
    std::vector<std::string> lines;
    size_t end = file.find('\x1A');
    if (end == std::string::npos) end = file.size();
    std::string line;
    for (size_t pos = 0; pos <= end; ++pos) {
        if (pos < end && file[pos] != '\r' && file[pos] != '\n') {
            line += file[pos];
            continue;
        }
        do {
            lines.push_back(line.substr(0, 255));
            line.erase(0, std::min<size_t>(255, line.size()));
        } while (!line.empty());
        if (pos + 1 < end && file[pos] == '\r' && file[pos + 1] == '\n') ++pos;
    }
    return lines;
}
}  // namespace

TEST(TextBuffer, ALargeFileLoadsInPartsAsItWouldLineByLine) {
    Scenario s;
    std::string file;
    file.reserve(41u << 20);
    uint32_t seed = 7;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    while (file.size() < (40u << 20)) {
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
    EXPECT_TRUE(Str(s.ReadFile("kopie.txt")) == file);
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
