/*
 * Drives the editor's block commands with keystrokes and checks both the screen and the resulting
 * files. The usual path is to open a text, send Ctrl-K and a letter, confirm each position the
 * command asks for with Enter, then compare the status row, the cursor and the saved bytes. Lines
 * and columns count from 1, and a block ends just before its second mark. Writing and reading also
 * ask for a file name on the status row. The file fault hook outlives a test, so one that sets it
 * has to clear it again.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <functional>
#include "platform/files.h"
#include "tools/editor/editor_fixture.h"

namespace {
const std::string Five = "zeile1\r\nabcdefgh\r\nmitte\r\nxyz12345\r\nzeile5";

// Answers the save question with 'j', which ends the editor, so this has to be the last thing a
// test does with it. The result is the raw bytes on disk, so line ends and encoding are compared
// too.
std::string Saved(Scenario& s) {
    EndEditor(s, 'j');
    return Str(s.ReadFile("t.txt"));
}

// Moves the cursor from line 1, column 1 to (line, col).
void Go(Scenario& s, int line, int col) {
    s.Press(K::CtrlPgUp);
    s.Press(K::Down, line - 1);
    s.Press(K::Right, col - 1);
}

// Enter confirms a position while a block command is asking for one, but in ordinary editing it
// splits the line. The number of calls must therefore fit the command: two for y and w, three for
// c and v.
void Mark(Scenario& s, int line, int col) {
    Go(s, line, col);
    s.Press(K::Enter);
}

// Does not wait for the screen, so a test needs WaitIdle before it looks at the prompt.
void Command(Scenario& s, char letter) {
    Ctrl(s, 'K');
    s.Type(std::string(1, letter));
}

// Lets the other steps pass with 0 and fails the commit with 101, which the editor is expected to
// report as a full disk.
int FailCommit(const char* op, const std::string&) { return std::string(op) == "commit" ? 101 : 0; }
}  // namespace

TEST(EditorBlocks, DeleteWithinALineAndAcrossLines) {
    // The marks are given in the order they are set, which need not be their order in the text;
    // line and col are where the cursor must end up.
    struct Case { const char* name; int l1, c1, l2, c2; std::string after; int line, col; };
    // Marks at columns 3 and 6 of "abcdefgh" take out "cde" and leave "abfgh". Across lines, what
    // is left of the last line joins the first: "abcd" and "z12345" become "abcdz12345". If the
    // second mark lies before the first, nothing is deleted and the cursor stays at the second.
    const Case cases[] = {
        {"columns 3 to 5", 2, 3, 2, 6, "zeile1\r\nabfgh\r\nmitte\r\nxyz12345\r\nzeile5", 2, 3},
        {"end before begin", 2, 6, 2, 3, Five, 2, 3},
        {"line 2 col 5 to line 4 col 3", 2, 5, 4, 3, "zeile1\r\nabcdz12345\r\nzeile5", 2, 5},
        {"reversed over lines", 4, 1, 2, 1, Five, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        OpenEditor(s, "t.txt", Five);
        Command(s, 'y');
        s.WaitIdle();
        EXPECT_EQ(StatusRow(s).substr(0, 22), "  Blockanfang <RETURN>");
        EXPECT_EQ(s.Attr(5, 7), 0x0F);
        Mark(s, c.l1, c.c1);
        s.WaitIdle();
        EXPECT_EQ(StatusRow(s).substr(0, 20), "  Blockende <RETURN>");
        Mark(s, c.l2, c.c2);
        s.WaitIdle();
        EXPECT_EQ(StatusRow(s).substr(0, 8), "   Zeile");
        EXPECT_EQ(ShownLineNo(s), c.line);
        EXPECT_EQ(ShownCol(s), c.col);
        EXPECT_EQ(Saved(s), c.after);
    }
}

// In ordinary editing the keys sent between the marks would change the text or end the editor, so
// an unchanged file shows that they were swallowed.
TEST(EditorBlocks, MarkingIgnoresEditingAndCtrlUCancels) {
    Scenario s;
    OpenEditor(s, "t.txt", Five);
    Command(s, 'y');
    Mark(s, 1, 2);
    s.Type("qq");                                     // nothing is typed while marking
    s.Press(K::Esc);                                  // nor does Esc end it
    Ctrl(s, 'Q');
    s.Type("y");                                      // ^Q Y does nothing now
    Go(s, 3, 1);
    Ctrl(s, 'U');                                     // cancels at "Blockende"
    s.WaitIdle();
    EXPECT_EQ(StatusRow(s).substr(0, 8), "   Zeile");
    EXPECT_EQ(Saved(s), Five);
}

TEST(EditorBlocks, CopyAndMove) {
    // lt and ct give the target as it is counted before the change; line and col give the cursor
    // afterwards, at the start of the inserted text.
    struct Case { const char* name; char cmd; int l1, c1, l2, c2, lt, ct; std::string after; int line, col; };
    const Case cases[] = {
        {"copy in a line", 'c', 2, 2, 2, 4, 5, 3, "zeile1\r\nabcdefgh\r\nmitte\r\nxyz12345\r\nzebcile5", 5, 3},
        {"copy into itself", 'c', 2, 1, 3, 1, 2, 3,
         "zeile1\r\nababcdefgh\r\ncdefgh\r\nmitte\r\nxyz12345\r\nzeile5", 2, 3},
        {"move lines 2-4 down", 'v', 2, 1, 4, 1, 5, 1, "zeile1\r\nxyz12345\r\nabcdefgh\r\nmitte\r\nzeile5", 3, 1},
        {"move into the block does nothing", 'v', 2, 1, 4, 1, 3, 2, Five, 3, 2},
        {"move in a line to the right", 'v', 2, 3, 2, 6, 2, 8, "zeile1\r\nabfgcdeh\r\nmitte\r\nxyz12345\r\nzeile5", 2, 5},
        {"move up", 'v', 4, 1, 4, 4, 1, 1, "xyzzeile1\r\nabcdefgh\r\nmitte\r\n12345\r\nzeile5", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        OpenEditor(s, "t.txt", Five);
        Command(s, c.cmd);
        Mark(s, c.l1, c.c1);
        Mark(s, c.l2, c.c2);
        s.WaitIdle();
        EXPECT_EQ(StatusRow(s).substr(0, 25), "  Neue Position <RETURN> ");
        Mark(s, c.lt, c.ct);
        s.WaitIdle();
        EXPECT_EQ(ShownLineNo(s), c.line);
        EXPECT_EQ(ShownCol(s), c.col);
        EXPECT_EQ(Saved(s), c.after);
    }
}

TEST(EditorBlocks, MovingLinesToLineTenEndsOnLineEight) {
    Scenario s;
    OpenEditor(s, "t.txt", Numbered(12));
    Command(s, 'v');
    Mark(s, 3, 1);
    Mark(s, 5, 2);
    Mark(s, 10, 1);
    s.WaitIdle();
    EXPECT_EQ(ShownLineNo(s), 8);
    EXPECT_EQ(Saved(s), "L1\r\nL2\r\n5\r\nL6\r\nL7\r\nL8\r\nL9\r\nL3\r\nL4\r\nLL10\r\nL11\r\nL12");
}

// Nine characters put into a line of 250 would make 259, so the last four are dropped from the end
// of the line: 2 + 9 + 244 = 255. The inserted text stays whole, and nothing wraps onto the next
// line.
TEST(EditorBlocks, InsertionsAreCutAt255) {
    Scenario s;
    OpenEditor(s, "t.txt", std::string(250, 'a') + "\r\nbcdefghij");
    Command(s, 'c');
    Mark(s, 2, 1);
    // Column 10 is one past the nine characters, so the block is the whole line without a line
    // end.
    Mark(s, 2, 10);
    Mark(s, 1, 3);
    s.WaitIdle();
    EXPECT_EQ(Saved(s), "aabcdefghij" + std::string(244, 'a') + "\r\nbcdefghij");
}

TEST(EditorBlocks, WriteBlockWritesExactlyTheBlock) {
    // The umlaut and the euro sign take two and three bytes here, and the written block must have
    // the same bytes again, along with LF instead of CR LF.
    const std::string linux = "zeile1\nabcdefgh\ngr\xC3\xBCn \xE2\x82\xAC\nxyz\n";
    struct Case { const char* name; const std::string& text; int l1, c1, l2, c2; std::string file; };
    const Case cases[] = {
        {"columns 3 to 5", Five, 2, 3, 2, 6, "cde"},
        {"three lines", Five, 2, 7, 4, 3, "gh\r\nmitte\r\nxy"},
        {"LF and UTF-8 as in the text", linux, 2, 7, 4, 2, "gh\ngr\xC3\xBCn \xE2\x82\xAC\nx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        OpenEditor(s, "t.txt", c.text);
        Command(s, 'w');
        Mark(s, c.l1, c.c1);
        Mark(s, c.l2, c.c2);
        s.WaitIdle();
        EXPECT_EQ(StatusRow(s).substr(0, 21), "Datei zum Schreiben: ");
        s.Type("block.txt");
        s.Press(K::Enter);
        s.WaitIdle();
        EXPECT_EQ(Str(s.ReadFile("block.txt")), c.file);
        EXPECT_EQ(StatusRow(s).substr(0, 8), "   Zeile");
        // Writing a block must not alter the text it comes from.
        EXPECT_EQ(Saved(s), c.text);
    }
}

// ^K W replaces only a regular file, and follows no link another user planted in a shared
// directory; the refusal says why and leaves the target as it was.
TEST(EditorBlocks, WriteBlockRefusesTargetsThatAreNoPlainFile) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        const char* typed;                 // the name typed at the prompt
        std::function<bool(Scenario&)> make;   // false: not to be had here
        const char* refusal;               // nullptr: written
        std::function<bool(Scenario&)> after;
    };
    // Mode 01777 is world-writable with the sticky bit, the way /tmp is usually set up.
    auto sharedDir = [](Scenario& s) {
        fs::create_directory(s.Path("frei"));
        return chmod(s.Path("frei").c_str(), 01777) == 0;
    };
    // The link leads out of the shared directory to ziel.txt, whose contents tell whether it was
    // followed. lchown changes the owner of the link itself, where chown would change the
    // target's. Giving it to another user takes privileges, and without them the setup returns
    // false.
    auto linkOwnedBy = [sharedDir](uid_t owner) {
        return [sharedDir, owner](Scenario& s) {
            s.WriteFile("ziel.txt", Bytes("alt"));
            if (!sharedDir(s) || symlink("../ziel.txt", s.Path("frei/block.txt").c_str()) != 0) return false;
            return owner == getuid() || lchown(s.Path("frei/block.txt").c_str(), owner, owner) == 0;
        };
    };
    // The returned check runs long after this call, so it holds its own copy of the bytes; name is
    // kept as a pointer and should be a literal.
    auto targetIs = [](const char* name, std::string bytes) {
        return [name, bytes](Scenario& s) { return Str(s.ReadFile(name)) == bytes; };
    };
    const Case cases[] = {
        {"a regular file keeps its mode", "block.txt",
         [](Scenario& s) {
             s.WriteFile("block.txt", Bytes("alt"));
             return chmod(s.Path("block.txt").c_str(), 0640) == 0;
         },
         nullptr,
         [](Scenario& s) {
             return Str(s.ReadFile("block.txt")) == "zeile1\r\n" &&
                    (fs::status(s.Path("block.txt")).permissions() & fs::perms::all) == fs::perms(0640);
         }},
        {"a FIFO", "block.txt", [](Scenario& s) { return mkfifo(s.Path("block.txt").c_str(), 0600) == 0; },
         "Keine gew\x94hnliche Datei", [](Scenario& s) { return fs::is_fifo(s.Path("block.txt")); }},
        {"a device", "block.txt",
         [](Scenario& s) { return mknod(s.Path("block.txt").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0; },
         "Keine gew\x94hnliche Datei", [](Scenario& s) { return fs::is_character_file(s.Path("block.txt")); }},
        {"a link to a FIFO", "block.txt",      // never a real device: a fault would replace it
         [](Scenario& s) {
             return mkfifo(s.Path("rohr").c_str(), 0600) == 0 && symlink("rohr", s.Path("block.txt").c_str()) == 0;
         },
         "Keine gew\x94hnliche Datei", [](Scenario& s) { return fs::is_fifo(s.Path("rohr")); }},
        {"another user's link in a shared directory", "frei/block.txt", linkOwnedBy(65534),
         "Fremder Link - nicht gefolgt", targetIs("ziel.txt", "alt")},
        {"one's own link in a shared directory", "frei/block.txt", linkOwnedBy(getuid()), nullptr,
         targetIs("ziel.txt", "zeile1\r\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        // An ordinary user may not create a device or give a link away. Such a case is passed over
        // with a note and the loop goes on, whereas GTEST_SKIP would leave the whole test.
        if (!c.make(s)) {
            std::printf("  (%s: not to be had here)\n", c.name);
            continue;
        }
        OpenEditor(s, "t.txt", Five);
        Command(s, 'w');
        Mark(s, 1, 1);
        Mark(s, 2, 1);
        s.Type(c.typed);
        s.Press(K::Enter);
        s.WaitIdle();
        if (c.refusal) {
            EXPECT_TRUE(s.AnyRowContains(std::string("Block nicht geschrieben: ") + c.refusal)) << s.Dump();
            // Acknowledges the message, so that Saved starts from the text again.
            s.Press(K::Enter);
            s.WaitIdle();
        } else {
            EXPECT_FALSE(s.AnyRowContains("ACHTUNG")) << s.Dump();
        }
        EXPECT_TRUE(c.after(s));
        EXPECT_EQ(Saved(s), Five);
    }
}

// The directory "fehlt" does not exist. Unlike the refusals above, this failure shows no message
// and leads straight back to editing.
TEST(EditorBlocks, WriteBlockToANameThatCannotBeCreatedSaysNothing) {
    Scenario s;
    OpenEditor(s, "t.txt", Five);
    Command(s, 'w');
    Mark(s, 1, 1);
    Mark(s, 2, 1);
    s.Type("fehlt/block.txt");
    s.Press(K::Enter);
    s.WaitIdle();
    EXPECT_FALSE(s.AnyRowContains("ACHTUNG"));
    EXPECT_EQ(StatusRow(s).substr(0, 8), "   Zeile");
}

TEST(EditorBlocks, AFailedBlockWriteIsReportedAndKeepsTheOldFile) {
    Scenario s;
    s.WriteFile("block.txt", Bytes("alt"));
    OpenEditor(s, "t.txt", Five);
    // Set after the text is open, so loading it runs without the fault.
    SetFileFaultHook(FailCommit);
    Command(s, 'w');
    Mark(s, 1, 1);
    Mark(s, 2, 1);
    s.Type("block.txt");
    s.Press(K::Enter);
    s.WaitIdle();
    EXPECT_TRUE(s.AnyRowContains("Block nicht geschrieben: Datentr\x84ger voll")) << s.Dump();
    s.Press(K::Enter);
    s.WaitIdle();
    // If the hook stayed set, commits in later tests would fail as well.
    SetFileFaultHook(nullptr);
    EXPECT_EQ(Str(s.ReadFile("block.txt")), "alt");
    EXPECT_EQ(TextRow(s, 1), "zeile1");
}

TEST(EditorBlocks, ReadFileInsertsAtTheCursor) {
    Scenario s;
    s.WriteFile("ab.txt", Bytes("a\r\nb"));
    s.WriteFile("leer.txt", {});
    OpenEditor(s, "t.txt", "xy");
    s.Press(K::Right);
    Command(s, 'r');
    s.WaitIdle();
    EXPECT_EQ(StatusRow(s).substr(0, 17), "Datei zum Lesen: ");
    s.Type("fehlt.txt");
    s.Press(K::Enter);                                // cannot be opened: the prompt again
    s.WaitIdle();
    EXPECT_EQ(StatusRow(s).substr(0, 17), "Datei zum Lesen: ");
    s.Type("leer.txt");
    s.Press(K::Enter);                                // empty: nothing changes
    // That a new command is accepted here shows that the empty file ended the previous one, where
    // the missing file brought the prompt back.
    Command(s, 'r');
    Ctrl(s, 'F');                                     // brings back "leer.txt"...
    s.WaitIdle();
    EXPECT_EQ(StatusRow(s).substr(0, 25), "Datei zum Lesen: leer.txt");
    s.Press(K::Esc);                                  // ...and Esc removes it again
    s.Type("ab.txt");
    s.Press(K::Enter);
    s.WaitIdle();
    // The cursor stood between x and y, so "a", a line end and "b" give "xa" and "by". It stays
    // where the insertion began, at column 2.
    EXPECT_EQ(TextRow(s, 1), "xa");
    EXPECT_EQ(TextRow(s, 2), "by");
    EXPECT_EQ(ShownCol(s), 2);
    EXPECT_EQ(Saved(s), "xa\nby");                   // the text's own line ends: a file without any gets LF
}

// A name typed past the window's edge wraps onto the next row; removing characters goes
// back over the wrap, so the prompt shows what will be read.
TEST(EditorBlocks, RemovingAWrappedFileNameClearsBothRows) {
    Scenario s;
    s.WriteFile("ab.txt", Bytes("a\r\nb"));
    OpenEditor(s, "t.txt", "xy");
    Command(s, 'r');
    s.Type(std::string(60, 'x'));                     // 56 on the prompt's row, 4 below
    s.Press(K::Backspace, 5);
    s.WaitIdle();
    // The row has 73 places, 17 for the prompt and 56 for the name. Five backspaces remove the
    // four characters below and one up here, which leaves 55 and a blank.
    EXPECT_EQ(StatusRow(s), "Datei zum Lesen: " + std::string(55, 'x') + " ");
    s.Type("z");
    s.Press(K::Esc);                                  // all of it
    s.Type("ab");
    s.WaitIdle();
    EXPECT_EQ(StatusRow(s), "Datei zum Lesen: ab" + std::string(54, ' '));
    // The name had wrapped onto the text's first row and covered "xy". The text is hidden, not
    // lost: it follows the "b" once the file is read.
    EXPECT_EQ(TextRow(s, 1), "");
    s.Type(".txt");
    s.Press(K::Enter);
    s.WaitIdle();
    EXPECT_EQ(TextRow(s, 1), "a");
    EXPECT_EQ(TextRow(s, 2), "bxy");
}
