#include <clocale>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>
#include "app/main_loop.h"
#include "cli/companion.h"
#include "platform/runtime.h"
#include "platform/terminal.h"

namespace {
void PrintHelp() {
    std::puts(
        "Usage: finoza [KONTO]\n"
        "\n"
        "Finoza keeps a private checking account in a full-screen 80x25 terminal.\n"
        "KONTO names an account file in the current directory without its extension;\n"
        "\".kon\" is appended (finoza Beispiel opens BEISPIEL.KON).\n"
        "\n"
        "  --help     show this text and exit\n"
        "  --version  show the version and exit\n");
    std::fputs(CompanionHelp().c_str(), stdout);
}
}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    if (std::optional<int> code = RunCompanionCommand({argv + 1, argv + argc})) return *code;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            PrintHelp();
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("Finoza Version 1.5");
            return 0;
        }
        args.emplace_back(argv[i]);
    }
    std::setlocale(LC_ALL, "");
    std::string error;
    if (StartTerminal(error) == nullptr) {
        std::fprintf(stderr, "finoza: %s\n", error.c_str());
        return 1;
    }
    StartUp(args);
    MainLoop();
    ShutDown();
    ExitProgram(0);
}
