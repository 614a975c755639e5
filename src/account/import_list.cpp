/*
 * Keeps a tab-separated list of what imports have booked into an account, and keeps it in step
 * with the account file although the two cannot be replaced together. Before the account changes,
 * the list is written with its old and its new state, divided by an "offen" line that identifies
 * the new account bytes. Whoever reads it compares the account with that line and takes the
 * matching half. Once the account is saved, the list is written again with one state. Restoring a
 * backup uses the same scheme with the states the other way round.
 */
#include "account/import_list.h"
#include <charconv>
#include <cstdio>
#include "account/account_pair.h"
#include "platform/cp437.h"

namespace {
constexpr std::string_view Head = "finoza-importliste\t1";

uint64_t Check(std::span<const uint8_t> bytes) { return AccountCheckValue(bytes); }

// A field never holds a tab or a line break.
std::string Field(std::string_view utf8) {
    // Each separator becomes one blank, so a remittance text holding a tab cannot shift the fields
    // behind it.
    std::string out(utf8);
    for (char& c : out)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return out;
}

void Line(std::string& out, std::initializer_list<std::string_view> fields) {
    bool first = true;
    for (std::string_view f : fields) {
        if (!first) out += '\t';
        out += Field(f);
        first = false;
    }
    out += '\n';
}

// The tags, the order of the fields and their number must match what ReadLine accepts. Booking
// texts are cp437 in memory and UTF-8 in the file.
void AppendList(std::string& out, const ImportList& list) {
    for (const auto& [key, count] : list.Seen) Line(out, {"gesehen", std::to_string(count), key});
    for (const ImportedBooking& b : list.Booked)
        Line(out, {"buchung", b.Datum, std::to_string(b.Cents), Cp437ToUtf8(b.Text), b.Name, b.Remittance, b.Key});
    for (const auto& [who, text] : list.ChosenTexts) Line(out, {"text", who, Cp437ToUtf8(text)});
}

std::string Start() {
    return std::string(Head) + "\n# Was Kontoausz\u00fcge in dieses Konto gebucht haben (finoza --import).\n";
}

// The line's fields as a write of them would give them back.
std::vector<std::string> Split(std::string_view line) {
    std::vector<std::string> fields;
    size_t from = 0;
    for (;;) {
        size_t tab = line.find('\t', from);
        // At least one field always comes back, so callers may look at f[0]. Two tabs in a row
        // give an empty field between them.
        fields.push_back(Field(line.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from)));
        if (tab == std::string_view::npos) return fields;
        from = tab + 1;
    }
}

template <class Int>
bool Number(std::string_view text, Int& value, int base = 10) {
    // The whole text has to be the number: "12x", "+5", an empty text and a value too large for
    // Int all fail.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return ec == std::errc{} && end == text.data() + text.size() && !text.empty();
}

// Checks for six digits, not for a date that exists.
bool IsDatum(std::string_view d) {
    if (d.size() != 6) return false;
    for (char c : d)
        if (c < '0' || c > '9') return false;
    return true;
}

// A booking's text holds no control characters.
std::string Cp437(std::string_view utf8) {
    std::string text = Utf8ToCp437(utf8);
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return text;
}

// One line into `list`; false when it is no record of the file.
bool ReadLine(const std::vector<std::string>& f, ImportList& list) {
    // The field count must fit exactly. For a key that occurs twice, the later "gesehen" or "text"
    // line wins, while "buchung" lines are all kept in file order.
    if (f[0] == "gesehen" && f.size() == 3) {
        int n = 0;
        if (!Number(f[1], n) || n < 1 || f[2].empty()) return false;
        list.Seen[std::string(f[2])] = n;
        return true;
    }
    if (f[0] == "buchung" && f.size() == 7) {
        ImportedBooking b;
        if (!IsDatum(f[1]) || !Number(f[2], b.Cents)) return false;
        b.Datum = f[1];
        b.Text = Cp437(f[3]);
        b.Name = f[4];
        b.Remittance = f[5];
        b.Key = f[6];
        list.Booked.push_back(std::move(b));
        return true;
    }
    if (f[0] == "text" && f.size() == 3 && !f[1].empty()) {
        list.ChosenTexts[std::string(f[1])] = Cp437(f[2]);
        return true;
    }
    return false;
}
}  // namespace

std::string EncodeImportList(const ImportList& list) {
    std::string out = Start();
    AppendList(out, list);
    return out;
}

// Both halves are complete lists, not differences, so either one can be taken alone.
std::string EncodePendingImportList(const ImportList& before, std::span<const uint8_t> accountAfter,
                                    const ImportList& after) {
    std::string out = Start();
    AppendList(out, before);
    // Sixteen hex digits with leading zeros, plus the terminator; ParseImportList insists on
    // exactly 16.
    char check[17];
    std::snprintf(check, sizeof check, "%016llx", static_cast<unsigned long long>(Check(accountAfter)));
    Line(out, {"offen", std::to_string(accountAfter.size()), check});
    AppendList(out, after);
    return out;
}

// Lines go into `before` until an "offen" line switches to `after`. At the first bad line the
// reading stops with its number, counted from 1, and an empty List; BadLine 0 means the text was
// read whole.
ImportListReading ParseImportList(std::string_view text, std::span<const uint8_t> account) {
    ImportListReading r;
    ImportList before, after;
    ImportList* into = &before;
    bool afterCounts = false;
    int number = 0;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        std::string_view line = text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
        from = end == std::string_view::npos ? text.size() : end + 1;
        // A list saved by an editor with CR LF reads as the same list.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ++number;
        if (number == 1) {
            if (line != Head) {
                r.BadLine = 1;
                return r;
            }
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f = Split(line);
        // Taken once: a second "offen" line falls through to ReadLine, which refuses it.
        if (f[0] == "offen" && f.size() == 3 && into == &before) {
            uint64_t length = 0, check = 0;
            if (!Number(f[1], length) || f[2].size() != 16 || !Number(f[2], check, 16)) {
                r.BadLine = number;
                return r;
            }
            r.Pending = true;
            // Size and check value must both match the account for the second half to count. Any
            // other account, an empty span included, normally selects the first half.
            afterCounts = length == account.size() && check == Check(account);
            into = &after;
            continue;
        }
        if (!ReadLine(f, *into)) {
            r.BadLine = number;
            return r;
        }
    }
    // An empty file lacks even its head line and is reported as damaged, unlike a missing file,
    // which ListIn takes as an empty list.
    if (number == 0) r.BadLine = 1;
    r.List = afterCounts ? std::move(after) : std::move(before);
    return r;
}


namespace {
// Without `file` the account's own list is written. The list names counterparties, so it takes its
// file mode from the account.
IoStatus WriteList(const AccountFiles& f, const std::string& text, const std::string& file = "") {
    return ReplaceFile(file.empty() ? f.Import : file, {reinterpret_cast<const uint8_t*>(text.data()), text.size()},
                       SaveOptions{.KeepBackup = false, .ModeLike = f.Account});
}

// The list in `file` as it counts for `account`; a missing file is an empty list.
bool ListIn(const std::string& file, std::span<const uint8_t> account, ImportList& list, std::string& message) {
    list = {};
    if (!FileExists(file)) return true;
    std::vector<uint8_t> bytes;
    if (IoStatus st = ReadWholeFile(file, bytes); !st) {
        message = file + ": " + IoErrorText(st.code) + " (" + std::to_string(st.code) + ")";
        return false;
    }
    ImportListReading r = ParseImportList({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, account);
    if (r.BadLine != 0) {
        // The message is cp437. The literals are split after the escapes because the "d" and "e"
        // that follow are hex digits and would be read as part of them.
        message = file + " ist besch\x84" "digt (Zeile " + std::to_string(r.BadLine) +
                  "); ohne sie lie\xe1" "e sich nicht sagen, was schon gebucht ist";
        return false;
    }
    list = std::move(r.List);
    return true;
}
}  // namespace

// Puts the account's backup back through swapAccount and makes the list follow. Both lists are
// read before anything is written, so a damaged one stops the restore with code 100 and a message
// while the account is still untouched.
IoStatus RestoreWithImportList(const std::string& accountFile, const std::function<IoStatus()>& swapAccount,
                               std::string& message) {
    AccountFiles f = AccountFilesOf(accountFile);
    std::string backup = BackupName(f.Import);
    // With no list in either place, or no account backup to match one with, there is nothing to
    // keep in step.
    if ((!FileExists(f.Import) && !FileExists(backup)) || !BackupExists(f.Account)) return swapAccount();
    std::vector<uint8_t> current, before;
    if (FileExists(f.Account))
        if (IoStatus st = ReadWholeFile(f.Account, current); !st) return st;
    if (IoStatus st = ReadWholeFile(f.AccountBackup, before); !st) return st;
    ImportList now, then;
    if (!ListIn(f.Import, current, now, message) || !ListIn(backup, before, then, message)) return {100};
    // Against the account as it is now this reads as now's list, against the backup as then's.
    std::string both = EncodePendingImportList(now, before, then);
    // Written before the swap, so a stop on either side of it leaves a list that reads correctly.
    // If swapAccount fails, this form stays and is judged by the account found there.
    if (IoStatus st = WriteList(f, both); !st) return st;
    if (IoStatus st = swapAccount(); !st) return st;
    // The backup list gets the two-state form as well: read against the former account, now
    // expected as the backup, it yields `now`, so a later restore can go back again.
    if (IoStatus st = WriteList(f, both, backup); !st) return st;
    return WriteList(f, EncodeImportList(then));
}

bool ReadImportList(const std::string& accountFile, std::span<const uint8_t> account, ImportList& list,
                    std::string& message) {
    return ListIn(AccountFilesOf(accountFile).Import, account, list, message);
}

// Turns a two-state list into the one state that fits the account on disk.
IoStatus SettleImportList(const std::string& accountFile) {
    AccountFiles f = AccountFilesOf(accountFile);
    if (!FileExists(f.Import)) return {};
    std::vector<uint8_t> bytes, account;
    if (IoStatus st = ReadWholeFile(f.Import, bytes); !st) return st;
    // This first pass uses an empty account and serves only to learn whether the list is pending;
    // its List is not used. The account is read when there is something to decide.
    ImportListReading r = ParseImportList({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, {});
    // Only an unsettled list is rewritten; a damaged one stays for the import to report.
    if (r.BadLine != 0 || !r.Pending) return {};
    if (IoStatus st = ReadWholeFile(f.Account, account); !st) return st;
    r = ParseImportList({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, account);
    return WriteList(f, EncodeImportList(r.List));
}

// A missing, unreadable or damaged list counts as not pending.
bool ImportListPending(const std::string& accountFile) {
    AccountFiles f = AccountFilesOf(accountFile);
    std::vector<uint8_t> bytes;
    if (!FileExists(f.Import) || !ReadWholeFile(f.Import, bytes)) return false;
    ImportListReading r = ParseImportList({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, {});
    return r.BadLine == 0 && r.Pending;
}

// Saves an import in three steps: the two-state list, the account with its slots, then the plain
// list. failedFile is set ahead of each step and therefore means something only when the returned
// status is a failure.
IoStatus SaveImport(const std::string& accountFile, std::span<const uint8_t> accountAfter,
                    std::span<const uint8_t> slotBytes, const ImportList& before, const ImportList& after,
                    std::string& failedFile) {
    AccountFiles f = AccountFilesOf(accountFile);
    failedFile = f.Import;
    if (IoStatus st = WriteList(f, EncodePendingImportList(before, accountAfter, after)); !st) return st;
    PairSave progress;
    if (IoStatus st = SaveAccountPair(accountFile, accountAfter, slotBytes, progress); !st) {
        failedFile = progress.FailedFile;
        // The account may or may not have been replaced: settling decides from what is there.
        SettleImportList(accountFile);
        return st;
    }
    failedFile = f.Import;
    // The account is already saved here. If the two-state list stays because this write fails, it
    // reads as `after` against the new account, and SettleImportList can finish the step later.
    return WriteList(f, EncodeImportList(after));
}
