// --export: the bookings written for other programs, to standard output or a file.
#include <algorithm>
#include "account/account_file.h"
#include "account/account_pair.h"
#include "cli/companion_steps.h"
#include "cli/export.h"
#include "platform/cp437.h"
#include "platform/files.h"

namespace companion {

namespace {
bool Number(const std::string& text, int& n) {
    // Nine digits at most keep the value within a 32-bit int, so std::stoi cannot throw. Signs and
    // blanks are refused; "0" passes, and the callers turn it away with their own test for less
    // than 1.
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    n = std::stoi(text);
    return true;
}

std::string DirectoryOf(const std::string& name) {
    size_t slash = name.find_last_of('/');
    // "liste.csv" gives ".", "/liste.csv" gives "/", and "a/liste.csv" gives "a".
    return slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
}

// Compares in CP437 capitals, so names that differ only in case count as the same.
bool SameLetters(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return Cp437Upper(static_cast<uint8_t>(x)) == Cp437Upper(static_cast<uint8_t>(y));
           });
}

// The name is a backup, the note or the side file of the account, whether it exists yet or
// not: a list there would later be taken for it.
bool OneOfTheAccountsFiles(const std::string& target, const std::string& accountFile) {
    for (const std::string& own : AccountFilesOf(accountFile).All()) {
        // Catches a target that reaches one of these files by another path.
        if (SameFile(target, own)) return true;
        // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is
        // taken.
        std::string base = target.substr(target.find_last_of('/') + 1);
        // Catches a name that does not exist yet: the directories are compared as files, the last
        // part by its letters.
        if (SameLetters(base, own.substr(own.find_last_of('/') + 1)) &&
            SameFile(DirectoryOf(target), DirectoryOf(own)))
            return true;
    }
    return false;
}
}  // namespace

int Export(const Io& io, const Request& q) {
    int from = 1, to = 0;
    bool explicitTo = false;
    if (q.Von && (!Number(*q.Von, from) || from < 1)) return Usage(io, "--von erwartet eine Buchungsnummer ab 1");
    if (q.Bis) {
        if (!Number(*q.Bis, to) || to < 1) return Usage(io, "--bis erwartet eine Buchungsnummer ab 1");
        explicitTo = true;
    }
    // Tested on the numbers as typed, before `to` is cut to the account's length, so a reversed
    // range is a usage error and not an empty list.
    if (explicitTo && to < from) return Usage(io, "--von liegt hinter --bis");
    CliAccount a;
    int exitCode = 0;
    if (!ReadIntact(io, q, a, exitCode)) return exitCode;
    // Has to come before ExportBookings, whose journal postings print CurrencyLabel().
    LoadStandingOrdersReadOnly(a.File);    // the account's currency
    int count = static_cast<int>(a.Records.size());
    // A --bis beyond the end is cut without a message: 50 in an account of 30 bookings becomes 30.
    if (!explicitTo || to > count) to = count;
    // Only a range that was asked for can be refused. An empty account exported without --von and
    // --bis goes on with 1 to 0 and gives the header alone.
    if ((q.Von || explicitTo) && from > count)
        return Fail(io, a.File + ": keine Buchung ab Nummer " + std::to_string(from) + " (" +
                            std::to_string(count) + " Buchungen)");
    // Whatever is neither csv nor qif becomes a journal here.
    ExportFormat format = q.ExportAs == "csv" ? ExportFormat::Csv
                          : q.ExportAs == "qif" ? ExportFormat::Qif
                                                : ExportFormat::Journal;
    std::string text = ExportBookings(a, format, from, to, static_cast<int>(YearOf(io.Today)));
    // The first word is the account; without a second one the list goes to standard output and
    // none of the file checks apply.
    if (q.Words.size() < 2) {
        io.Out << text;
        return 0;
    }
    std::string target = NameFromArgument(q.Words[1]);
    if (IsDirectory(target)) return Fail(io, target + ": ist ein Verzeichnis");
    if (SameFile(target, a.File) || SameFile(target, StandingOrderPartner(a.File)))
        return Fail(io, target + ": die Liste braucht eine eigene Datei, nicht das Konto selbst");
    if (OneOfTheAccountsFiles(target, a.File))
        return Fail(io, target + ": die Liste braucht eine eigene Datei, nicht eine Sicherung oder Notiz des Kontos");
    // The result of the check is handed on to WriteTarget, so the write goes by what was examined
    // here.
    WriteTargetCheck check = CheckWriteTarget(target, true);
    if (!check) return Fail(io, target + ": " + check.Refused + " - nicht geschrieben");
    // Only a view of `text`, which must stay alive and unchanged until the write is done.
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    // As private as the account it lists.
    SaveOptions options{.KeepBackup = false, .ModeLike = a.File, .ModeOnly = true};
    if (IoStatus st = WriteTarget(check, target, bytes, options); !st) return Fail(io, IoMessage(target, st.code));
    return 0;
}

}  // namespace companion
