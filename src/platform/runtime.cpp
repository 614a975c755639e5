/*
 * Ends the program in a fixed order: the exit code is noted, the termination actions run newest
 * first, and then the exit hook or std::exit takes over. ExitProgram, RuntimeError and FatalError
 * share this path and the action list. The list has no lock of its own, while the stalled hook is
 * atomic.
 */
#include "platform/runtime.h"
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>
#include "platform/cp437.h"
#include "platform/files.h"

namespace {
std::vector<TerminationAction> Actions;
ExitHook Hook = nullptr;
std::string LastReport;
int EndingCode = -1;
std::atomic<StalledHook> Stalled{nullptr};
}  // namespace

void AddTerminationAction(TerminationAction action) { Actions.push_back(action); }

void RemoveTerminationAction(TerminationAction action) {
    for (auto it = Actions.rbegin(); it != Actions.rend(); ++it)
        if (*it == action) {
            // base() of a reverse iterator points one past its element, so the next one's base is
            // the element itself. Removing A from A, B, A leaves A, B.
            Actions.erase(std::next(it).base());
            return;
        }
}

void RunTerminationActions() {
    // Pop before running, so an action that fails and ends the program again does not loop.
    while (!Actions.empty()) {
        TerminationAction action = Actions.back();
        Actions.pop_back();
        action();
    }
}

void ResetTerminationActions() {
    Actions.clear();
    EndingCode = -1;
}

int TerminationExitCode() { return EndingCode; }

void SetForegroundStalledHook(StalledHook hook) { Stalled = hook; }

void NoteForegroundStalled(bool stalled) {
    // Loaded once, so the pointer tested is the pointer called.
    if (StalledHook hook = Stalled.load()) hook(stalled);
}

void SetExitHook(ExitHook hook) { Hook = hook; }

void ExitProgram(int code) {
    // The first code stays if an action ends the program again while the actions run.
    if (EndingCode < 0) EndingCode = code;
    RunTerminationActions();
    if (Hook) Hook(code);
    std::exit(code);
}

void RuntimeError(int code, const std::string& place, const std::string& file) {
    char head[96];
    // Code 5 prints as 005; a long place is cut to fit the buffer.
    std::snprintf(head, sizeof head, "Runtime error %03d at %s", code, place.c_str());
    LastReport = head;
    std::string detail = Cp437ToUtf8(IoErrorText(code));   // for the terminal given back
    if (!file.empty()) detail += ": " + file;
    LastReport += "\n" + detail;
    if (EndingCode < 0) EndingCode = code;
    RunTerminationActions();               // the terminal is given back before we print
    std::fprintf(stderr, "%s\n", LastReport.c_str());
    if (Hook) Hook(code);
    std::exit(code);
}

void FatalError(const std::string& message) {
    LastReport = message;
    if (EndingCode < 0) EndingCode = 1;
    RunTerminationActions();
    std::fprintf(stderr, "%s\n", message.c_str());
    if (Hook) Hook(1);
    std::exit(1);
}

std::string LastFatalReport() { return LastReport; }

std::string GetEnv(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    // A variable set to nothing looks the same as one not set.
    return value ? std::string(value) : std::string();
}
