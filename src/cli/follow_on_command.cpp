// --follow-on: a new book started from a full one, with its balance, slots and settings.
#include <algorithm>
#include "account/account_file.h"
#include "account/account_pair.h"
#include "account/account_select.h"
#include "account/booking_table.h"
#include "account/follow_on.h"
#include "account/import_list.h"
#include "cli/companion_steps.h"
#include "platform/files.h"

namespace companion {

namespace {
// The longest name the screens give a new account.
constexpr size_t NameMax = 8;

std::string Stem(const std::string& file) {
    size_t slash = file.find_last_of('/');
    std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    // Drops the four characters of ".KON", so "buch/GIRO.KON" gives "GIRO". The std::min keeps a
    // shorter name from wrapping the unsigned subtraction.
    return base.substr(0, base.size() - std::min<size_t>(4, base.size()));
}

// NEU as typed, without ".kon"; "" when it is no name for an account beside ALT.
std::string NewName(const Io& io, const std::string& word, int& exitCode) {
    std::string name = AccountFileFromArgument(word);
    // Relies on AccountFileFromArgument returning a name that ends in a four-character extension;
    // a shorter result would wrap the size.
    name.resize(name.size() - 4);
    std::string why;
    // The first reason that applies is the one reported. The slash is tested first, so a path is
    // refused as a path and not for its length.
    if (name.find('/') != std::string::npos)
        why = ": das neue Konto entsteht neben dem alten, bitte ohne Verzeichnis (\"/\")";
    else if (name.empty() || name[0] == '.')
        why = ": kein Name f\x81r ein Konto";
    else if (name.size() > NameMax)
        why = ": h\x94" "chstens 8 Zeichen, wie beim Anlegen im Men\x81";
    if (why.empty()) return name;
    // An unusable name ends with code 2. The empty string returned after it tells FollowOn that
    // exitCode is set.
    exitCode = Fail(io, NameFromArgument(word) + why, 2);
    return "";
}

int OrdersOn(const std::vector<uint8_t>& slots) {
    int on = 0;
    // A slot counts as switched on when its WANN field is not empty; the bool adds 1 or 0.
    for (int k = 0; k < StandingOrderSlots; ++k)
        on += !DecodeStandingOrder(&slots[static_cast<size_t>(k) * StandingOrderRecordSize]).WANN.Empty();
    return on;
}
}  // namespace

int FollowOn(const Io& io, const Request& q) {
    int exitCode = 0;
    std::string newName = NewName(io, q.Words[1], exitCode);
    if (newName.empty()) return exitCode;
    std::string oldFile = ResolveName(AccountFileFromArgument(q.Words[0]));
    size_t slash = oldFile.find_last_of('/');
    // The new book takes over the directory of the old one: "buch/GIRO.KON" and "giro2" give
    // "buch/GIRO2.KON".
    std::string newFile = (slash == std::string::npos ? "" : oldFile.substr(0, slash + 1)) + UpperName(newName) + ".KON";
    // Compared in capitals, so "giro" is refused beside GIRO.KON. Both names are tested before the
    // lock is taken or anything is read.
    if (UpperName(Stem(oldFile)) == UpperName(newName))
        return Fail(io, newFile + ": das neue Konto muss einen anderen Namen haben als " + oldFile, 2);
    // Must be asked before SettleFollowOn completes the pending start. Afterwards a finished NEU
    // would look like one that had been there all along, and the command would refuse the name
    // instead of reporting success.
    bool resumed = FollowOnPending(oldFile, newFile);

    LockGuard unlock;
    Rewrite r;
    if (!ReadForRewrite(io, q.Words[0], r, exitCode)) return exitCode;
    const CliAccount& a = r.Account;
    const std::vector<uint8_t>& slots = r.Slots;
    // A start of NEU that a kill cut off is completed before NEU is looked for.
    if (IoStatus st = SettleFollowOn(newFile); !st) return Fail(io, IoMessage(newFile, st.code));
    // Both conditions are needed. If a start was pending but no NEU came of it, the command goes
    // on and starts the new book afresh.
    if (resumed && FileExists(newFile)) {
        io.Out << LocaleText("Der unterbrochene Start von " + ResolveName(newFile) + " aus " + a.File +
                             " ist jetzt abgeschlossen.")
               << "\n";
        return 0;
    }
    // A side file of NEU left from elsewhere would become NEU's: the name is taken.
    for (const std::string& taken : {newFile, StandingOrderFileName(newFile), AccountFilesOf(newFile).Import})
        if (FileExists(taken))
            return Fail(io, ResolveName(taken) + " gibt es schon; bitte einen anderen Namen w\x84hlen");
    // Stands before the planning, so a book with findings is not carried into a new one.
    if (!r.Found.Findings.empty()) return RefuseFindings(io, q.Words[0], a, r.Found, "kein Folgekonto angelegt");
    ImportList imports;
    if (std::string message; !ReadImportList(a.File, a.Bytes, imports, message))
        return Fail(io, message + ", kein Folgekonto angelegt");

    // The planned debits need decoded entries, while `slots` keeps the raw records for
    // PlanFollowOn. Slot 1 is table[0], from which the currency in the message below is read.
    std::array<StandingOrderEntry, StandingOrderSlots> table;
    for (int k = 0; k < StandingOrderSlots; ++k)
        table[static_cast<size_t>(k)] = DecodeStandingOrder(&slots[static_cast<size_t>(k) * StandingOrderRecordSize]);
    // Fills the shared booking table that BookingCount() and LastBalance() read in the next
    // statement, so the order matters.
    LoadBookingsFrom(a.Bytes);
    // Only a plan: it tells which debits are due today and whether the book is too full for them.
    DebitPass pass = PlanDebitPass(table, BookingCount(), LastBalance(), DayNumber(io.Today));
    // What ALT can still book belongs in ALT; what no longer fits there NEU books when it opens.
    if (!pass.Bookings.empty() && !pass.Full)
        return Fail(io, a.File + ": " + std::to_string(pass.Bookings.size()) +
                            (pass.Bookings.size() == 1 ? " Dauerauftrag ist" : " Dauerauftr\x84ge sind") +
                            " f\x84llig und noch nicht gebucht; erst finoza --book-due " + q.Words[0] +
                            ", dann das Folgekonto");

    // Works out the contents of the new book first; StartFollowOn is the step that carries the
    // plan out, so a refusal up to here leaves no half-started NEU.
    FollowOnPlan plan = PlanFollowOn(a.File, a.Bytes, slots, newName, io.Today, imports);
    if (IoStatus st = StartFollowOn(plan); !st) return Fail(io, IoMessage(a.File, st.code));
    // The first record of NEU holds the balance carried over. Decoding it from the planned bytes
    // makes the message show what the file contains.
    BookingRecord carried = DecodeBooking(plan.NewBookings.Bytes.data());
    // Counted in the records read at the start, since the orders in ALT are reported below as
    // switched off.
    int orders = OrdersOn(slots);
    io.Out << LocaleText(ResolveName(newFile) + " angelegt mit \"" + carried.VERWENDUNGSZWECK.Text() + "\": " +
                         Amount(carried.KONTOSTAND) + " " + AccountCurrency(table[0]) + " am " + FullDate(io.Today) + ",")
           << "\n"
           << LocaleText("den 30 Eintr\x84gen von " + a.File + " (" + std::to_string(orders) +
                         (orders == 1 ? " Dauerauftrag" : " Dauerauftr\x84ge") + "), Kreditlimit und W\x84hrung.")
           << "\n"
           << LocaleText("In " + a.File + " sind die Dauerauftr\x84ge abgeschaltet; Buchungen und K\x81rzel bleiben.")
           << "\n";
    int seen = 0;
    // Adds up how often each entry was seen, not the number of keys: counts of 1 and 3 give 4.
    for (const auto& [key, times] : imports.Seen) seen += times;
    // An empty name means that no list of seen entries goes with NEU, and the line is left out.
    if (!plan.NewImport.Name.empty())
        io.Out << LocaleText(ResolveName(plan.Directory + plan.NewImport.Name) + " kennt die " +
                             std::to_string(seen) + (seen == 1 ? " Auszugseintrag, den " : " Auszugseintr\x84ge, die ") +
                             a.File + " schon gebucht hat; ein Auszug bringt sie nicht noch einmal.")
               << "\n";
    // Debits that are due while ALT is full did not stop the command above, so the user is told
    // here where they will be booked.
    if (pass.Full)
        io.Out << LocaleText("Was in " + a.File + " keinen Platz mehr hatte, bucht " + ResolveName(newFile) +
                             " beim ersten Einlesen (oder finoza --book-due " + newName + ").")
               << "\n";
    return 0;
}

}  // namespace companion
