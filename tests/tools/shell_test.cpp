/*
 * Checks how the menu's OS-Shell entry chooses, starts and returns from an interpreter, and how
 * RunChild splits a command line. Small scripts in the Scenario's directory stand in for the shell
 * and leave text files behind as proof that they ran. The menu tests record screen and cursor on
 * the entry, press Enter, and compare the state afterwards, together with the backend's counters
 * and LastProgramRun. COMSPEC and SHELL belong to the whole process and outlast a test, so the
 * tests that depend on them set both first.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cstdlib>
#include <string>
#include "platform/process.h"
#include "support/scenario.h"
#include "tools/shell.h"

namespace {
// The literal is split because the c after \x81 would otherwise be read as another hex digit.
const std::string Hint = "Mit \"exit\" kommen Sie zur\x81" "ck";

// Writes an executable shell script and returns its full path. Passing mode 0644 gives a file that
// exists but can't be started.
std::string MakeScript(const Scenario& s, const std::string& name, const std::string& body,
                       mode_t mode = 0755) {
    std::string text = "#!/bin/sh\n" + body;
    s.WriteFile(name, std::vector<uint8_t>(text.begin(), text.end()));
    chmod(s.Path(name).c_str(), mode);
    return s.Path(name);
}

std::string FileText(const Scenario& s, const std::string& name) {
    std::vector<uint8_t> bytes = s.ReadFile(name);
    return std::string(bytes.begin(), bytes.end());
}

// A null pointer removes the variable, while an empty string sets it to nothing; the tests need
// both cases.
void SetShellVariables(const char* comspec, const char* shell) {
    if (comspec) setenv("COMSPEC", comspec, 1);
    else unsetenv("COMSPEC");
    if (shell) setenv("SHELL", shell, 1);
    else unsetenv("SHELL");
}

struct MenuState {
    std::string Screen;
    int Col, Row;
    bool Visible;
    bool operator==(const MenuState&) const = default;
};

MenuState StateOf(const Scenario& s) {
    return {s.Dump(), s.CursorCol(), s.CursorRow(), s.CursorVisible()};
}

// Starts the program and walks to Diverses - OS-Shell without picking it.
void StandOnShellEntry(Scenario& s) {
    s.Start();
    s.WaitIdle();
    s.Press(K::Right, 3);
    s.Press(K::Enter);
    s.Press(K::Down, 2);
    s.WaitIdle();
}
}  // namespace

TEST(OsShell, RunsComspecOnABlankScreenAndGivesTheScreenBack) {
    Scenario s;
    std::string script = MakeScript(s, "befehl.sh", "echo \"$# arguments\" > gelaufen.txt\n");
    // /bin/false writes no file, so the output below can only come from COMSPEC.
    SetShellVariables(script.c_str(), "/bin/false");
    StandOnShellEntry(s);
    MenuState before = StateOf(s);
    s.Press(K::Enter);
    s.WaitIdle();

    EXPECT_EQ(FileText(s, "gelaufen.txt"), "0 arguments\n");
    EXPECT_EQ(StateOf(s), before);
    EXPECT_EQ(s.Backend().Suspends(), 1);
    EXPECT_EQ(s.Backend().Resumes(), 1);
    ProgramRun run = LastProgramRun();
    EXPECT_EQ(run.Path, script);
    // The program sees only its file name as argument zero, not the full path, and no further
    // arguments.
    EXPECT_EQ(run.Argv, std::vector<std::string>{"befehl.sh"});
    EXPECT_TRUE(run.Started);
    EXPECT_EQ(run.ExitStatus, 0);

    // What the shell found: white on black, the hint centred on row 2 in light cyan.
    std::vector<Cell> shown = s.Backend().HandedOverScreen();
    ASSERT_EQ(shown.size(), size_t(ScreenCellCount));
    for (int row = 1; row <= ScreenRows; ++row) {
        for (int col = 1; col <= ScreenCols; ++col) {
            // Rows and columns count from 1 and the vector from 0: row 2, column 26 is index
            // ScreenCols + 25. The hint's 28 characters fill columns 26 to 53.
            const Cell& cell = shown[static_cast<size_t>((row - 1) * ScreenCols + col - 1)];
            bool inHint = row == 2 && col >= 26 && col < 26 + static_cast<int>(Hint.size());
            char want = inHint ? Hint[static_cast<size_t>(col - 26)] : ' ';
            ASSERT_EQ(static_cast<char>(cell.Char), want) << col << "," << row;
            ASSERT_EQ(cell.Attr, inHint ? 0x0B : 0x0F) << col << "," << row;
        }
    }
}

// When nothing could be started, error is nonzero and exitStatus stays -1. A killed shell also has
// -1, but with error 0 and its signal number.
TEST(OsShell, WhateverGoesWrongTheMenuComesBackIntact) {
    struct Case {
        const char* name;
        const char* comspec;               // "@" stands for the scenario's directory
        const char* shell;
        int error;
        bool started;
        int exitStatus, signal;
    };
    const Case cases[] = {
        {"COMSPEC missing", "@/fehlt.sh", "@/gut.sh", 2, false, -1, 0},
        {"COMSPEC a directory", "@", "@/gut.sh", 5, false, -1, 0},
        {"COMSPEC not executable", "@/text.sh", "@/gut.sh", 5, false, -1, 0},
        {"COMSPEC below a plain file", "@/text.sh/sh", "@/gut.sh", 3, false, -1, 0},
        {"no interpreter line", "@/roh", "@/gut.sh", 11, false, -1, 0},
        {"shell exits with an error", "@/fehler.sh", nullptr, 0, true, 3, 0},
        {"shell is killed", "@/tot.sh", nullptr, 0, true, -1, 9},
        {"empty COMSPEC: SHELL instead", "", "@/gut.sh", 0, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        MakeScript(s, "gut.sh", "echo ja > gut.txt\n");
        MakeScript(s, "text.sh", "echo ja > gut.txt\n", 0644);
        MakeScript(s, "fehler.sh", "exit 3\n");
        MakeScript(s, "tot.sh", "kill -9 $$\n");
        // Executable but without a #! line: the start must fail with 11 rather than fall back on
        // /bin/sh.
        s.WriteFile("roh", {'e', 'x', 'i', 't', '\n'});
        chmod(s.Path("roh").c_str(), 0755);
        // Swaps a leading @ for the directory, so "@/tot.sh" becomes a path in it and "@" alone
        // the directory itself. It has to run inside the loop, as each case has its own Scenario.
        auto resolve = [&](const char* v) -> std::string {
            std::string text = v ? v : "";
            return text.rfind("@", 0) == 0 ? s.Dir() + text.substr(1) : text;
        };
        std::string comspec = resolve(c.comspec), shell = resolve(c.shell);
        // resolve turns null into an empty string, so c.shell is asked again here to keep SHELL
        // unset.
        SetShellVariables(comspec.c_str(), c.shell ? shell.c_str() : nullptr);
        StandOnShellEntry(s);
        MenuState before = StateOf(s);
        s.Press(K::Enter);
        s.WaitIdle();
        EXPECT_EQ(StateOf(s), before);
        // The screen is handed over and taken back exactly once, even in the five cases where no
        // program starts.
        EXPECT_EQ(s.Backend().Suspends(), 1);
        EXPECT_EQ(s.Backend().Resumes(), 1);
        ProgramRun run = LastProgramRun();
        EXPECT_EQ(run.Error, c.error);
        EXPECT_EQ(run.Started, c.started);
        EXPECT_EQ(run.ExitStatus, c.exitStatus);
        EXPECT_EQ(run.Signal, c.signal);
        // Only gut.sh, reached through SHELL, writes this file. A COMSPEC that is set but fails
        // must therefore not lead on to SHELL; only an empty one does.
        EXPECT_EQ(s.FileExists("gut.txt"), c.comspec[0] == '\0');
        s.Pick(5, 0);                      // and the program still ends normally
        s.WaitIdle();
        EXPECT_EQ(s.ExitCode(), 0);
    }
}

// Empty counts as unset for both variables, and /bin/sh is the last resort.
TEST(OsShell, TheInterpreterComesFromComspecThenShell) {
    struct Case { const char* comspec; const char* shell; const char* path; };
    const Case cases[] = {
        {"/bin/dash", "/bin/bash", "/bin/dash"},
        {nullptr, "/bin/bash", "/bin/bash"},
        {"", "/bin/bash", "/bin/bash"},
        {nullptr, nullptr, "/bin/sh"},
        {"", "", "/bin/sh"},
    };
    for (const Case& c : cases) {
        SetShellVariables(c.comspec, c.shell);
        EXPECT_EQ(ShellPath(), c.path) << (c.comspec ? c.comspec : "unset") << " / "
                                       << (c.shell ? c.shell : "unset");
    }
}

TEST(RunChild, TheCommandLineBecomesSeparateArgumentsWithoutAShell) {
    Scenario s;                            // the headless platform and a directory, not started
    // printf repeats its format for every argument, so the file holds the count and then each
    // argument, closed by a bar.
    std::string script = MakeScript(s, "args.sh", "printf '%s|' \"$#\" \"$@\" > args.txt\n");
    // Only blanks separate: $HOME is not expanded, the semicolon ends nothing, and the quotes stay
    // as characters, which makes 'drei and vier' two arguments, four in all.
    EXPECT_EQ(RunChild(script, "  eins   $HOME;zwei  'drei vier' "), 0);
    EXPECT_EQ(FileText(s, "args.txt"), "4|eins|$HOME;zwei|'drei|vier'|");
    EXPECT_EQ(RunChild(script, ""), 0);
    EXPECT_EQ(FileText(s, "args.txt"), "0|");
}
