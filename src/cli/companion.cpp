/*
 * Decides whether the arguments ask for a command without screens, parses them into a Request and
 * runs the one command named. RunCompanionCommand supplies the real streams, the system date and
 * the terminal test, and RunCompanion does the work on whatever it is given. A first scan only
 * looks for a command or a command's option, and gives nullopt when there is none. Parse then
 * checks the whole request before a command runs, so a wrong call ends in Usage with no account
 * opened.
 */
#include "cli/companion.h"
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iostream>
#include <unistd.h>
#include "cli/companion_steps.h"
#include "platform/runtime.h"
#include "platform/terminal_locale.h"

using namespace companion;

namespace {
// An entry here also needs its own branch in RunCompanion: --restore is what remains after the
// other comparisons, so a command without a branch would run Restore.
const char* const Commands[] = {"--status", "--due", "--book-due", "--check", "--export", "--restore",
                                "--currency", "--convert-euro", "--follow-on", "--import"};

bool IsCommand(const std::string& arg) {
    return std::find(std::begin(Commands), std::end(Commands), arg) != std::end(Commands);
}

// Options that only a command takes: given without one, they are a usage error too.
bool IsCommandOption(const std::string& arg) {
    // The "=" belongs to the prefix compared, so "--format=tsv" matches "--format" while
    // "--formatx" does not.
    for (const char* o : {"--repair", "--format", "--von", "--bis", "--yes", "--dry-run"}) {
        std::string s = o;
        if (arg == s || arg.rfind(s + "=", 0) == 0) return true;
    }
    return false;
}

// "--name=value" or "--name value".
bool TakeValue(const std::vector<std::string>& args, size_t& i, const std::string& name,
               std::optional<std::string>& value) {
    const std::string& arg = args[i];
    // In this form the value is the rest of the same argument, so `i` stays: "--von=5" gives "5",
    // and "--von=" gives an empty value that still counts as given.
    if (arg.rfind(name + "=", 0) == 0) {
        value = arg.substr(name.size() + 1);
        return true;
    }
    if (arg != name) return false;
    // Here `i` moves on to the value, so that Parse does not take it for a word as well: after
    // "--von 5" the loop goes on behind the "5". The next argument is taken whatever it looks
    // like. When there is none the value becomes "", which keeps the option marked as given; a
    // bare "--format" at the end is then refused for its value.
    value = i + 1 < args.size() ? std::optional<std::string>(args[++i]) : std::nullopt;
    if (!value) value = "";
    return true;
}

// The message, or "" when the request is whole.
std::string Parse(const std::vector<std::string>& args, Request& q) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            // Behind "--" everything is a word, so an account whose name starts with a dash can
            // still be given.
            q.Words.insert(q.Words.end(), args.begin() + static_cast<ptrdiff_t>(i) + 1, args.end());
            break;
        }
        if (IsCommand(arg)) {
            if (!q.Command.empty()) return "nur ein Befehl auf einmal (" + q.Command + " und " + arg + ")";
            q.Command = arg;
            if (arg == "--export") {
                if (i + 1 >= args.size()) return "--export braucht ein Format: csv, qif oder journal";
                // The format is consumed here and does not reach Words: "--export csv Beispiel"
                // leaves "Beispiel" as the first word, where the commands look for the account.
                q.ExportAs = args[++i];
                if (q.ExportAs != "csv" && q.ExportAs != "qif" && q.ExportAs != "journal")
                    return "unbekanntes Format \"" + q.ExportAs + "\" (csv, qif oder journal)";
            }
            if (arg == "--currency") {
                if (i + 1 >= args.size()) return "--currency braucht eine " + LocaleText("W\x84hrung") + ": EUR oder DM";
                q.Currency = args[++i];
                // toupper is undefined for negative values, which a char above 127 can be, hence
                // the cast to unsigned char. "eur" becomes "EUR"; the message below quotes
                // args[i], the spelling as typed.
                for (char& ch : q.Currency) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                if (q.Currency != "EUR" && q.Currency != "DM")
                    return "unbekannte " + LocaleText("W\x84hrung") + " \"" + args[i] + "\" (EUR oder DM)";
            }
        } else if (arg == "--repair") {
            q.Repair = true;
        } else if (arg == "--yes") {
            q.Yes = true;
        } else if (arg == "--dry-run") {
            q.DryRun = true;
        } else if (TakeValue(args, i, "--format", q.FormatOption) || TakeValue(args, i, "--von", q.Von) ||
                   TakeValue(args, i, "--bis", q.Bis)) {
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" is too short for this branch and counts as a word.
            return "unbekannte Option " + arg;
        } else {
            q.Words.push_back(arg);
        }
    }
    // Which option goes with which command is checked only after the loop, because options may
    // stand before the command: "--repair --check Beispiel" is as good as the other order.
    const std::string& c = q.Command;
    if (q.Repair && c != "--check") return "--repair nur mit --check";
    // FormatOption tells an option given from one left out; Format alone could not, since it
    // already holds "text" by default.
    if (q.FormatOption) {
        if (c != "--status" && c != "--due") return "--format nur mit --status oder --due";
        if (*q.FormatOption != "tsv" && *q.FormatOption != "text")
            return "--format erwartet tsv oder text";
        q.Format = *q.FormatOption;
    }
    if (q.Von && c != "--export") return "--von nur mit --export";
    if ((q.Yes || q.DryRun) && c != "--import") return std::string(q.Yes ? "--yes" : "--dry-run") + " nur mit --import";
    if (c == "--import") {
        if (q.Words.size() < 2) return "--import braucht ein Konto und mindestens eine Datei";
        // Leaves before the limit on names below, because --import takes any number of files after
        // the account.
        return "";
    }
    if (q.Bis && c != "--export" && c != "--due") return "--bis nur mit --due oder --export";
    // The most names a command takes. For "--status A B" it is 1, so the second name is one too
    // many and Words[1], "B", is the one reported.
    size_t most = c == "--export" || c == "--follow-on" ? 2 : 1;
    if (c == "--follow-on" && q.Words.size() < 2)
        return "--follow-on braucht zwei Namen: das volle Konto und das neue";
    if (q.Words.empty()) return c + " braucht den Namen eines Kontos";
    if (q.Words.size() > most) return "zu viele Namen: " + q.Words[most];
    return "";
}

}  // namespace

std::optional<int> RunCompanion(const std::vector<std::string>& args, std::ostream& out,
                                std::ostream& err, PackedDate today, bool terminal) {
    bool any = false;
    for (const std::string& a : args) {
        // Stops where Parse stops reading options, so a "--help" behind "--" is a name and not a
        // request for help.
        if (a == "--") break;
        if (a == "--help" || a == "-h" || a == "--version" || a == "-V") return std::nullopt;
        // An option such as --yes counts even without a command; it then ends in a usage error
        // instead of nullopt.
        any = any || IsCommand(a) || IsCommandOption(a);
    }
    if (!any) return std::nullopt;
    Io io{out, err, today, terminal};
    Request q;
    if (std::string why = Parse(args, q); !why.empty()) return Usage(io, why);
    if (q.Command.empty()) return Usage(io, "diese Optionen gelten nur mit einem Befehl");
    if (q.Command == "--status") return Status(io, q);
    if (q.Command == "--due") return Due(io, q);
    if (q.Command == "--book-due") return BookDue(io, q);
    if (q.Command == "--check") return Check(io, q);
    if (q.Command == "--export") return Export(io, q);
    if (q.Command == "--currency") return SetCurrency(io, q);
    if (q.Command == "--convert-euro") return ConvertEuro(io, q);
    if (q.Command == "--follow-on") return FollowOn(io, q);
    if (q.Command == "--import") return Import(io, q);
    return Restore(io, q);
}

// The hook is in place before the command starts and folds each exit code other than 0 into 1, so
// that a run-time error cannot be mistaken for the 2 of a wrong call.
std::optional<int> RunCompanionCommand(const std::vector<std::string>& args) {
    // A run-time error (a save that fails half-way) has printed its report: exit 1.
    SetExitHook([](int code) { std::exit(code == 0 ? 0 : 1); });
    std::optional<int> code = RunCompanion(args, std::cout, std::cerr, SystemToday(), isatty(0) && isatty(1));
    std::cout.flush();
    // Taken out again on nullopt too, because the caller then goes on with the program and must
    // not keep this mapping of exit codes.
    SetExitHook(nullptr);
    return code;
}

// The text is UTF-8 and converted in one piece, unlike the cp437 messages that go through
// LocaleText.
std::string CompanionHelp() {
    return Utf8ToLocale(
        "\nBefehle ohne Bildschirm (KONTO wie oben):\n"
        "  --status KONTO [--format=tsv]   Buchungen, freie Pl\u00e4tze, Kontostand, Kreditlimit\n"
        "                                  und was heute f\u00e4llig ist\n"
        "  --due KONTO [--bis TT.MM.JJJJ] [--format=tsv]\n"
        "                                  was der Einzug bis heute (bis zum Datum) buchen w\u00fcrde;\n"
        "                                  schreibt nichts\n"
        "  --book-due KONTO                bucht das F\u00e4llige wie das \u00d6ffnen zum Einlesen\n"
        "  --check KONTO [--repair]        pr\u00fcft Datei, Nummern, Daten, Betr\u00e4ge, Kette und\n"
        "                                  Dauerauftr\u00e4ge; --repair rechnet Kette und Nummern neu\n"
        "  --export csv|qif|journal KONTO [DATEI] [--von N] [--bis M]\n"
        "                                  Buchungen f\u00fcr andere Programme (ohne DATEI: Ausgabe)\n"
        "  --restore KONTO                 tauscht Konto und Sicherung (zweimal: wie vorher)\n"
        "  --currency EUR|DM KONTO         setzt nur die W\u00e4hrung, die Betr\u00e4ge bleiben\n"
        "  --convert-euro KONTO            rechnet ein DM-Konto in Euro um (1 EUR = 1,95583 DM)\n"
        "  --follow-on ALT NEU             beginnt NEU (neben ALT) mit dem Kontostand, den K\u00fcrzeln,\n"
        "                                  Dauerauftr\u00e4gen, dem Kreditlimit und den schon gebuchten\n"
        "                                  Auszugseintr\u00e4gen von ALT; in ALT ruhen die Dauer-\n"
        "                                  auftr\u00e4ge danach (f\u00fcr ein volles Konto)\n"
        "  --import KONTO DATEI... [--yes] [--dry-run]\n"
        "                                  bucht Kontoausz\u00fcge (CAMT, MT940, CSV der Bank, ZIP)\n"
        "                                  ein; was schon gebucht ist, kommt nicht doppelt;\n"
        "                                  --dry-run zeigt nur, was es buchen w\u00fcrde\n"
        "Beispiel: finoza --book-due Beispiel   (bucht in BEISPIEL.KON)\n"
        "Einlesen: finoza --import Beispiel auszug.xml     (CAMT, auch als .zip)\n"
        "          finoza --import Beispiel umsaetze.sta   (MT940)\n"
        "          finoza --import Beispiel umsaetze.csv   (CSV der Bank)\n"
        "Ende mit 0: erledigt; 1: abgelehnt, Befunde, Konto nicht lesbar; 2: falscher Aufruf\n"
        "(bei --check auch: Konto nicht lesbar). --format=tsv: je Zeile ein Satz, die Art vorn.\n");
}
