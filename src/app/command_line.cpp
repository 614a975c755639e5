/*
 * Sorts the arguments into plain words and one action before any screen opens. ParseCommandLine
 * looks each dashed argument up in the Options table and returns everything in a CommandLine; no
 * state is kept between calls.
 */
#include "app/command_line.h"

namespace {
struct OptionEntry {
    const char* Short;
    const char* Long;
    CommandAction Action;
};

const OptionEntry Options[] = {
    {"-h", "--help", CommandAction::Help},
    {"-V", "--version", CommandAction::Version},
};
}  // namespace

// An unknown option ends the parse at once and overrides an earlier --help: "--help -x" gives
// Usage with BadOption "-x", and Words holds only what stood before it.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    bool optionsEnded = false;
    for (const std::string& arg : args) {
        // The length is tested before arg[0] is read, so an empty argument is a word too. Once
        // "--" has been seen, even "-h" lands in Words.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            line.Words.push_back(arg);  // a lone "-" is a name like any other
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const OptionEntry* found = nullptr;
        // Whole arguments are compared, so joined short options such as "-hV" match nothing and
        // end as Usage.
        for (const OptionEntry& option : Options)
            if (arg == option.Short || arg == option.Long) found = &option;
        if (found == nullptr) {
            line.Action = CommandAction::Usage;
            line.BadOption = arg;
            return line;
        }
        // The first of several informational options wins, as --help --version shows help.
        if (line.Action == CommandAction::Run) line.Action = found->Action;
    }
    return line;
}

const char* UsageText() {
    return "Aufruf: finoza [OPTION] [KONTO]\n"
           "\n"
           "Finoza f\u00fchrt ein privates Girokonto in einem Terminal von 80x25 Zeichen.\n"
           "KONTO ist der Name einer Kontodatei im aktuellen Verzeichnis; ohne Endung\n"
           "wird \".kon\" angeh\u00e4ngt (finoza Beispiel \u00f6ffnet BEISPIEL.KON), mit\n"
           "Endung wird sie so ge\u00f6ffnet (finoza HAUSHALT.KON).\n"
           "\n"
           "  -h, --help     diese Hilfe zeigen und beenden\n"
           "  -V, --version  die Versionsnummer zeigen und beenden\n"
           "  --             alles Weitere ist ein Kontoname\n"
           "\n"
           "Mehr dazu: man finoza\n";
}

const char* VersionText() { return "Finoza Version 1.5"; }
