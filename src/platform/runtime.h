// The run time's ways out: termination actions, the run-time error report and exit.
#pragma once
#include <string>

using TerminationAction = void (*)();
void AddTerminationAction(TerminationAction action);   // run in reverse order of registration
void RemoveTerminationAction(TerminationAction action); // the last registration of it
void RunTerminationActions();                          // runs each once; later calls do nothing
void ResetTerminationActions();                        // start-up: forget every action and the exit code
// The exit code the termination actions are running for (0 after Quit, 128 + signal after
// SIGTERM or SIGHUP), -1 while the program runs.
int TerminationExitCode();

// The foreground waits for something only the outside can end, not for a key: a full or
// draining print queue whose printer takes nothing. The headless platform counts that as
// idle; a real terminal needs nothing.
using StalledHook = void (*)(bool stalled);
void SetForegroundStalledHook(StalledHook hook);
void NoteForegroundStalled(bool stalled);

// Prints "Runtime error NNN at PLACE" plus a line naming the file, after the terminal is
// given back, and exits with the code.
[[noreturn]] void RuntimeError(int code, const std::string& place, const std::string& file = {});
// The toolkit's fatal stop (too many windows or saved screens).
[[noreturn]] void FatalError(const std::string& message);
[[noreturn]] void ExitProgram(int code);               // runs the termination actions

// Tests replace the process exit: the hook must not return (it throws to end the program's
// thread). The default calls std::exit.
using ExitHook = void (*)(int code);
void SetExitHook(ExitHook hook);

// What the last RuntimeError or FatalError reported (for tests).
std::string LastFatalReport();

std::string GetEnv(const std::string& name);           // empty when unset
