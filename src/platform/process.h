// Child processes: a program started in the foreground with the terminal handed over to it,
// waited for, and the terminal taken back (the next frame redraws everything). Nothing goes
// through a shell: the program's path is executed itself.
#pragma once
#include <string>
#include <vector>

// Runs `path` with the arguments `args` (argv[0] is the path's last component) and waits
// until it ends. Returns 0 when it was started, whatever its exit status, else the DOS error
// of the start: 2 file not found, 3 path not found, 5 access denied, 8 not enough memory,
// 11 not an executable. While it runs, ^C, ^\ and ^Z typed reach it and not us; SIGHUP and
// SIGTERM still end the program (the child is sent SIGHUP first).
int RunProgram(const std::string& path, const std::vector<std::string>& args = {});

// What the last RunProgram did, for tests: a program that cannot start has Started false.
struct ProgramRun {
    std::string Path;
    std::vector<std::string> Argv;
    int Error = 0;                         // as returned
    bool Started = false;
    int ExitStatus = -1;                   // when it exited, else -1
    int Signal = 0;                        // when a signal ended it
};
ProgramRun LastProgramRun();
void ResetLastProgramRun();                // at start-up: no run yet
