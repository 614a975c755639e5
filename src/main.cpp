/*
 * Chooses between a companion command, a help, version or usage text, and the interactive program.
 * The companion gets the arguments first, and only its nullopt lets ParseCommandLine see them. The
 * terminal starts for Run alone; the other actions return before StartTerminal.
 */
#include <cstdio>
#include <optional>
#include <string>
#include <vector>
#include "app/command_line.h"
#include "app/main_loop.h"
#include "cli/companion.h"
#include "platform/runtime.h"
#include "platform/terminal.h"
#include "platform/terminal_locale.h"

namespace {
void Print(std::FILE* stream, const std::string& utf8) {
    std::fputs(Utf8ToLocale(utf8).c_str(), stream);
}
}  // namespace

int main(int argc, char** argv) {
    SetUpLocale();
    if (std::optional<int> code = RunCompanionCommand({argv + 1, argv + argc})) return *code;
    CommandLine line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (line.Action) {
    case CommandAction::Help:
        Print(stdout, UsageText());
        // Already in the locale's encoding, so it bypasses Print, which would convert it a second
        // time.
        std::fputs(CompanionHelp().c_str(), stdout);
        return 0;
    case CommandAction::Version: Print(stdout, std::string(VersionText()) + "\n"); return 0;
    case CommandAction::Usage:
        Print(stderr, "finoza: unbekannte Option \"" + line.BadOption + "\"\n" + UsageText());
        return 2;
    case CommandAction::Run: break;
    }
    std::string error;
    if (StartTerminal(error) == nullptr) {
        Print(stderr, "finoza: " + error + "\n");
        return 1;
    }
    // Names as the dialogs hold them: cp437.
    std::vector<std::string> accounts;
    for (const std::string& word : line.Words) accounts.push_back(LocaleToCp437(word));
    StartUp(accounts);
    MainLoop();
    ShutDown();
    ExitProgram(0);
}
