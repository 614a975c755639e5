/*
 * Saves, restores, settles and deletes an account together with its standing orders, their backups
 * and side files. A change that must keep several of these files together first writes a note
 * describing the account afterwards, then replaces the files in a fixed order and deletes the note
 * last. After a kill, Settle compares the account with the note: a match means the rest is
 * completed from the note's bytes, a mismatch means the account was not replaced and the note is
 * dropped. PairSave carries plan and position through retries of one save. Callers that write are
 * expected to hold the account's lock.
 */
#include "account/account_pair.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include "account/account_file.h"
#include "account/booking_record.h"
#include "account/follow_on.h"
#include "account/note_bytes.h"
#include "account/import_list.h"
#include "account/standing_orders.h"
#include "platform/cp437.h"
#include "platform/runtime.h"

namespace {
// Layout, little-endian: magic, account length, account checksum, number of the last booking,
// its 53 bytes, standing-order length, the standing-order bytes, checksum of all before.
// The later form ("02") goes on, after that head, with flags, the standing-order file and its
// backup, each behind a byte that says what becomes of it.
constexpr char Magic[8] = {'F', 'N', 'Z', 'D', 'E', 'B', '0', '1'};
constexpr char Magic2[8] = {'F', 'N', 'Z', 'D', 'E', 'B', '0', '2'};
// With records of 53 bytes this is 81: length at offset 8, checksum at 16, booking number at 24,
// record at 28. DecodeNote reads these offsets as plain numbers, so a change of the layout has to
// be made there too.
constexpr size_t AccountHead = 8 + 8 + 8 + 4 + BookingRecordSize;   // magic and what the account holds
constexpr size_t NameMax = 255;           // bytes of one file name

using note::Fnv1a;
using note::Get;
using note::Put;

std::string AccountOf(const std::string& accountName) { return ResolveName(accountName); }
}  // namespace

uint64_t AccountCheckValue(std::span<const uint8_t> bytes) { return Fnv1a(bytes); }

// Derives the note's name from the standing-order file. The limit is checked on the UTF-8 form,
// since a CP437 umlaut is one byte here and two or more on disk; only the part behind the last
// slash counts.
std::string DebitIntentFileName(const std::string& accountName) {
    std::string name = StandingOrderFileName(accountName) + ".neu";
    size_t slash = name.find_last_of('/');
    size_t from = slash == std::string::npos ? 0 : slash + 1;
    if (FileNameToUtf8(std::string_view(name).substr(from)).size() <= NameMax) return name;
    // Too long for the file system as stored there: the name's start and a hash of all of it.
    char tail[32];
    // The tail is 21 bytes: the tilde, 16 hex digits and ".neu". The hash runs over the whole name
    // with its directory, so long names that are cut to the same start still get different notes.
    std::snprintf(tail, sizeof tail, "~%016llx.neu",
                  static_cast<unsigned long long>(Fnv1a({reinterpret_cast<const uint8_t*>(name.data()), name.size()})));
    // The 4 taken off are the ".neu", which the tail brings back. Bytes are then dropped from the
    // end until name and tail fit, which leaves at most 234 UTF-8 bytes of the start.
    std::string base = name.substr(from, name.size() - from - 4);
    while (!base.empty() && FileNameToUtf8(base + tail).size() > NameMax) base.pop_back();
    return name.substr(0, from) + base + tail;
}

namespace {
// What a note says becomes of a file besides the account.
enum class Half : uint8_t { Keep = 0, Set = 1, Remove = 2, Legacy = 3 };

struct Note {
    bool Restore = false;                  // a restore's note: a killed one leaves no backup to mend
    bool AccountBackupIsAccount = false;   // the account as it is becomes its backup
    Half StandingOrders = Half::Keep, StandingOrderBackup = Half::Keep;
    std::vector<uint8_t> StandingOrderBytes, StandingOrderBackupBytes;
};

// Builds the part both forms share from the account as it will be. For 530 bytes the booking
// number is 10 and the record is copied from offset 477; an account without a whole record gets
// number 0 and a record of zeros.
std::vector<uint8_t> AccountHeadOf(const char* magic, std::span<const uint8_t> accountAfter) {
    std::vector<uint8_t> out(magic, magic + 8);
    Put(out, accountAfter.size(), 8);
    Put(out, Fnv1a(accountAfter), 8);
    size_t last = accountAfter.size() / BookingRecordSize;
    Put(out, last, 4);
    std::vector<uint8_t> record(BookingRecordSize, 0);
    if (last > 0)
        std::memcpy(record.data(), &accountAfter[(last - 1) * BookingRecordSize], BookingRecordSize);
    out.insert(out.end(), record.begin(), record.end());
    return out;
}

// Writes the count before the bytes, so an empty list still takes 8 bytes and the reader can tell
// where the next field starts.
void PutBytes(std::vector<uint8_t>& out, std::span<const uint8_t> bytes) {
    Put(out, bytes.size(), 8);
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// The order of the fields must mirror the reading in DecodeNote. The checksum goes on last and
// covers everything before it, so a note cut short or altered is recognised as not whole.
std::vector<uint8_t> EncodeNote(std::span<const uint8_t> accountAfter, const Note& n) {
    std::vector<uint8_t> out = AccountHeadOf(Magic2, accountAfter);
    out.push_back(static_cast<uint8_t>((n.Restore ? 1 : 0) | (n.AccountBackupIsAccount ? 2 : 0)));
    out.push_back(static_cast<uint8_t>(n.StandingOrders));
    PutBytes(out, n.StandingOrderBytes);
    out.push_back(static_cast<uint8_t>(n.StandingOrderBackup));
    PutBytes(out, n.StandingOrderBackupBytes);
    Put(out, Fnv1a(out), 8);
    return out;
}

// A whole note of either form; `matches` tells whether it was made for `account` as it is.
bool DecodeNote(std::span<const uint8_t> intent, std::span<const uint8_t> account, Note& n, bool& matches) {
    bool v1 = intent.size() >= 8 && std::equal(Magic, Magic + 8, intent.begin());
    bool v2 = intent.size() >= 8 && std::equal(Magic2, Magic2 + 8, intent.begin());
    // The shortest length let through is 89 bytes, head and checksum. This must come before the
    // reads below, which take the checksum from the last 8 bytes.
    if ((!v1 && !v2) || intent.size() < AccountHead + 8) return false;
    if (Get(intent, intent.size() - 8, 8) != Fnv1a(intent.first(intent.size() - 8))) return false;
    std::span<const uint8_t> body = intent.first(intent.size() - 8);
    size_t at = AccountHead;
    auto bytes = [&](std::vector<uint8_t>& into) {
        if (at + 8 > body.size()) return false;
        uint64_t count = Get(body, at, 8);
        at += 8;
        // The count is compared with what remains instead of being added to `at`, so a huge count
        // cannot overflow and pass the test.
        if (count > body.size() - at) return false;
        into.assign(body.begin() + static_cast<ptrdiff_t>(at), body.begin() + static_cast<ptrdiff_t>(at + count));
        at += static_cast<size_t>(count);
        return true;
    };
    auto half = [&](Half& h) {
        // Legacy lies above Remove and is refused here like an unknown value.
        if (at >= body.size() || body[at] > static_cast<uint8_t>(Half::Remove)) return false;
        h = static_cast<Half>(body[at++]);
        return true;
    };
    n = Note{};
    if (v1) {
        n.StandingOrders = Half::Set;
        n.StandingOrderBackup = Half::Legacy;
        if (!bytes(n.StandingOrderBytes)) return false;
    } else {
        // Two flag bits are known, so a value above 3 means something this reader cannot carry
        // out, and the note counts as not whole.
        if (at >= body.size() || body[at] > 3) return false;
        n.Restore = body[at] & 1;
        n.AccountBackupIsAccount = body[at] & 2;
        ++at;
        // Standing orders can be kept or set but not removed; Remove is accepted only for their
        // backup.
        if (!half(n.StandingOrders) || n.StandingOrders == Half::Remove || !bytes(n.StandingOrderBytes) ||
            !half(n.StandingOrderBackup) || !bytes(n.StandingOrderBackupBytes))
            return false;
    }
    // Bytes left over after the last field make the note invalid, just as missing ones do.
    if (at != body.size()) return false;
    size_t last = static_cast<size_t>(Get(intent, 24, 4));
    // Length, checksum, booking number and last record must all agree. The record is compared only
    // when there is one; an empty account is decided by the other three.
    matches = Get(intent, 8, 8) == account.size() && Get(intent, 16, 8) == Fnv1a(account) &&
              last == account.size() / BookingRecordSize &&
              (last == 0 || std::equal(account.begin() + static_cast<ptrdiff_t>((last - 1) * BookingRecordSize),
                                       account.begin() + static_cast<ptrdiff_t>(last * BookingRecordSize),
                                       intent.begin() + 28));
    return true;
}

// A file that is missing or cannot be read counts as not holding the bytes, so Settle goes on to
// write it and any real trouble shows up there.
bool Holds(const std::string& file, std::span<const uint8_t> bytes) {
    std::vector<uint8_t> now;
    return ReadWholeFile(file, now) && std::equal(now.begin(), now.end(), bytes.begin(), bytes.end());
}

// False also when either file cannot be read. Settle relies on this: a missing backup counts as
// different and is made anew.
bool SameBytes(const std::string& a, const std::string& b) {
    std::vector<uint8_t> x, y;
    return ReadWholeFile(a, x) && ReadWholeFile(b, y) && x == y;
}

// Runs one step of a change; a failure names its file.
IoStatus Step(std::string& failedFile, const std::string& file, IoStatus st) {
    if (!st) failedFile = file;
    return st;
}

// Completes or drops a left note. Each write is preceded by a look at whether the file already is
// as it should be, and the note goes last, so a settling that is itself killed can be run again
// from the start with the same result.
IoStatus Settle(const AccountFiles& f, std::string& failed) {
    if (!FileExists(f.Note)) return {};
    std::vector<uint8_t> intent, account;
    if (IoStatus st = ReadWholeFile(f.Note, intent); !st) return Step(failed, f.Note, st);
    Note n;
    bool matches = false;
    // No account: it never became what the note expects.
    if (IoStatus st = ReadWholeFile(f.Account, account); !st && st.code != 2) return Step(failed, f.Account, st);
    // A missing account reads as empty bytes, which a note made for an empty account would match;
    // the test for the file keeps the two apart.
    bool whole = DecodeNote(intent, account, n, matches) && FileExists(f.Account);
    auto keep = SaveOptions{.KeepBackup = false, .ModeLike = f.Account};
    if (whole && matches) {
        // Set when only the standing orders changed. The account then matches from the moment the
        // note is written, so its backup may still be the older state and is brought up here.
        if (n.AccountBackupIsAccount && !SameBytes(f.Account, f.AccountBackup))
            if (IoStatus st = KeepCurrentAsBackup(f.Account); !st) return Step(failed, f.AccountBackup, st);
        // The backup is written before the standing orders, from the note's bytes and not from the
        // file, because the file may already hold the new orders.
        if (n.StandingOrderBackup == Half::Set && !Holds(f.StandingOrderBackup, n.StandingOrderBackupBytes))
            if (IoStatus st = ReplaceFile(f.StandingOrderBackup, n.StandingOrderBackupBytes, keep); !st)
                return Step(failed, f.StandingOrderBackup, st);
        if (n.StandingOrderBackup == Half::Remove && FileExists(f.StandingOrderBackup))
            if (IoStatus st = DeleteFile(f.StandingOrderBackup); !st) return Step(failed, f.StandingOrderBackup, st);
        // The earlier form: the standing orders not yet replaced still are the state before.
        SaveOptions options = keep;
        // For the earlier form, replacing the standing orders also makes their backup from the
        // file being replaced. If they already hold the note's bytes, the replacement and with it
        // the backup are skipped.
        options.KeepBackup = n.StandingOrderBackup == Half::Legacy;
        if (n.StandingOrders == Half::Set && !Holds(f.StandingOrders, n.StandingOrderBytes))
            if (IoStatus st = ReplaceFile(f.StandingOrders, n.StandingOrderBytes, options); !st)
                return Step(failed, f.StandingOrders, st);
    } else if (!n.Restore && FileExists(f.StandingOrders) && SameBytes(f.Account, f.AccountBackup) &&
               !SameBytes(f.StandingOrders, f.StandingOrderBackup)) {
        // Killed after the account's backup was made and before the account was replaced:
        // the account's backup is the account, so the standing orders' must be them too.
        if (IoStatus st = KeepCurrentAsBackup(f.StandingOrders); !st) return Step(failed, f.StandingOrderBackup, st);
    }
    // A failure on the way returns earlier and leaves the note, so the next settling finds it
    // again.
    return Step(failed, f.Note, DeleteFile(f.Note));
}
}  // namespace

std::vector<uint8_t> EncodeDebitIntent(std::span<const uint8_t> accountAfter,
                                       std::span<const uint8_t> standingOrdersAfter) {
    std::vector<uint8_t> out = AccountHeadOf(Magic, accountAfter);
    PutBytes(out, standingOrdersAfter);
    Put(out, Fnv1a(out), 8);
    return out;
}

// `standingOrders` is changed only when the result is true. A whole, matching note that keeps the
// standing orders as they are also gives false, as there is nothing to hand over.
bool DebitIntentMatches(std::span<const uint8_t> intent, std::span<const uint8_t> account,
                        std::vector<uint8_t>& standingOrders) {
    Note n;
    bool matches = false;
    if (!DecodeNote(intent, account, n, matches) || !matches || n.StandingOrders != Half::Set) return false;
    standingOrders = std::move(n.StandingOrderBytes);
    return true;
}

// DeleteAccountPair relies on the account being last, as its result is that of the last deletion.
std::vector<std::string> AccountFiles::All() const {
    return {Note, FollowOnNote, StandingOrders, StandingOrderBackup, Import, ImportBackup, AccountBackup, Account};
}

// The account's name is resolved first and the others are derived from the result, so differently
// typed cases of one name lead to the same set of files.
AccountFiles AccountFilesOf(const std::string& accountFile) {
    AccountFiles f;
    f.Account = AccountOf(accountFile);
    f.StandingOrders = StandingOrderPartner(f.Account);
    f.AccountBackup = BackupName(f.Account);
    f.StandingOrderBackup = BackupName(f.StandingOrders);
    f.Note = DebitIntentFileName(f.Account);
    f.FollowOnNote = FollowOnNoteName(f.Account);
    // The last three characters are exchanged: "KONTO.KON" gives "KONTO.IMP". The minimum keeps a
    // name shorter than three from wrapping the length around.
    f.Import = ResolveName(f.Account.substr(0, f.Account.size() - std::min<size_t>(3, f.Account.size())) + "IMP");
    f.ImportBackup = BackupName(f.Import);
    return f;
}

std::string AccountOfBackup(const std::string& accountFile) {
    std::string account = AccountOf(accountFile);
    if (FileExists(account)) return account;
    std::string backup = ResolveName(BackupName(account));
    size_t slash = backup.find_last_of('/');
    size_t from = slash == std::string::npos ? 0 : slash + 1;
    if (!FileExistsAsWritten(backup) || backup.size() < from + 5 || backup[from] != '.' ||
        backup.compare(backup.size() - 4, 4, ".bak") != 0)
        return account;
    // Takes off the leading dot and the ".bak", 5 characters together: the 14 of ".KONTO.KON.bak"
    // leave 9, "KONTO.KON". The length test above keeps this subtraction from going below zero.
    return backup.substr(0, from) + backup.substr(from + 1, backup.size() - from - 5);
}

// A directory that refuses writing is reported under the note's name, the file a change would have
// to create there.
IoStatus CheckPairWritable(const AccountFiles& f, bool account, bool slots, std::string& failedFile) {
    if (account)
        if (IoStatus st = CheckWritable(f.Account); !st) return Step(failedFile, f.Account, st);
    if (slots)
        if (IoStatus st = CheckWritable(f.StandingOrders); !st) return Step(failedFile, f.StandingOrders, st);
    if (IoStatus st = CheckDirectoryWritable(f.Account); !st) return Step(failedFile, f.Note, st);
    return {};
}

namespace {
// Plans on the first call and then runs five steps, each of which leaves a state that Settle can
// finish or drop. A retry must bring the same bytes and the same PairSave: the plan is not made
// again, because by then the files may already hold the new state and would look unchanged.
IoStatus SavePair(const std::string& accountFile, std::span<const uint8_t> accountBytes, bool pair,
                  std::span<const uint8_t> slotBytes, PairSave& p) {
    AccountFiles f = AccountFilesOf(accountFile);
    std::vector<uint8_t> before, slotsBefore;
    if (!p.Planned) {
        p.FailedFile.clear();
        if (IoStatus st = ReadWholeFile(f.Account, before); !st) return Step(p.FailedFile, f.Account, st);
        p.HadStandingOrders = IsRegularFile(f.StandingOrders);
        if (p.HadStandingOrders)
            if (IoStatus st = ReadWholeFile(f.StandingOrders, slotsBefore); !st)
                return Step(p.FailedFile, f.StandingOrders, st);
        p.AccountChanged = !std::equal(before.begin(), before.end(), accountBytes.begin(), accountBytes.end());
        p.StandingOrdersChanged =
            pair && (!p.HadStandingOrders ||
                     !std::equal(slotsBefore.begin(), slotsBefore.end(), slotBytes.begin(), slotBytes.end()));
        // Leaves before anything is planned or written, so the backups keep their older state.
        if (!p.AccountChanged && !p.StandingOrdersChanged) return {};
        // A standing-order file made with something in it (a currency, orders) is a change
        // like any other: the state before had empty slots, and that is its backup half, so a
        // restore never puts the old bookings beside the new file's currency or due dates.
        std::vector<uint8_t> empty = EmptyStandingOrderFileBytes();
        // A new file that holds just empty slots gets no backup half; with something in it, the
        // empty file becomes the backup.
        p.MakesStandingOrders = pair && !p.HadStandingOrders &&
                                !std::equal(slotBytes.begin(), slotBytes.end(), empty.begin(), empty.end());
        bool slotBackup = p.HadStandingOrders || p.MakesStandingOrders;
        // The standing orders alone: the account as it is pairs with their backup.
        p.AccountBackup = !p.AccountChanged && slotBackup;
        // With a standing-order backup there are two files or two backups to keep together.
        p.UseNote = slotBackup || (p.AccountChanged && p.StandingOrdersChanged);
        if (IoStatus st = CheckPairWritable(f, p.AccountChanged, p.StandingOrdersChanged, p.FailedFile); !st) return st;
        // Set only after the checks, so a file that was not writable leads to a fresh plan on the
        // next try.
        p.Planned = true;
        p.Done = 0;
    }
    std::vector<uint8_t> after(accountBytes.begin(), accountBytes.end());
    auto steps = [&](int i) -> IoStatus {
        switch (i) {
        // The note comes before any other write. Reading the old standing orders here is right on
        // a retry too, as they are not replaced before step 3.
        case 0: {
            if (!p.UseNote) return {};
            Note n;
            n.AccountBackupIsAccount = p.AccountBackup;
            if (p.StandingOrdersChanged) {
                n.StandingOrders = Half::Set;
                n.StandingOrderBytes.assign(slotBytes.begin(), slotBytes.end());
            }
            if (p.HadStandingOrders) {
                n.StandingOrderBackup = Half::Set;
                if (IoStatus st = ReadWholeFile(f.StandingOrders, n.StandingOrderBackupBytes); !st)
                    return Step(p.FailedFile, f.StandingOrders, st);
            } else if (p.MakesStandingOrders) {
                n.StandingOrderBackup = Half::Set;
                n.StandingOrderBackupBytes = EmptyStandingOrderFileBytes();
            }
            // The note holds the standing orders: no more readable than the account itself.
            return Step(p.FailedFile, f.Note,
                        ReplaceFile(f.Note, EncodeNote(after, n), SaveOptions{.KeepBackup = false, .ModeLike = f.Account}));
        }
        // For a changed account this replacement is the turning point: before it the note does not
        // match and is dropped, after it the note matches and the rest is rolled forward.
        case 1:
            // The state before this save stays one step back.
            if (p.AccountChanged)
                return Step(p.FailedFile, f.Account,
                            ReplaceFile(f.Account, after, SaveOptions{.KeepBackup = true, .ModeLike = {}}));
            if (p.AccountBackup) return Step(p.FailedFile, f.AccountBackup, KeepCurrentAsBackup(f.Account));
            return {};
        // Must run before step 3, while the standing-order file still holds the old orders;
        // afterwards the backup would be a copy of the new ones. Repeating it after a failure
        // copies the same files again.
        case 2:
            // The standing orders' backup goes with the account's, so that a restore never
            // brings back due dates whose bookings stay in the account (or the other way round);
            // the import list's too, so that it never brings back entries marked seen.
            if (FileExists(f.Import) && (p.AccountChanged || p.AccountBackup))
                if (IoStatus st = KeepCurrentAsBackup(f.Import); !st) return Step(p.FailedFile, BackupName(f.Import), st);
            if (p.HadStandingOrders) return Step(p.FailedFile, f.StandingOrderBackup, KeepCurrentAsBackup(f.StandingOrders));
            if (p.MakesStandingOrders)
                return Step(p.FailedFile, f.StandingOrderBackup,
                            ReplaceFile(f.StandingOrderBackup, EmptyStandingOrderFileBytes(),
                                        SaveOptions{.KeepBackup = false, .ModeLike = f.Account}));
            return {};
        case 3:
            if (!p.StandingOrdersChanged) return {};
            return Step(p.FailedFile, f.StandingOrders,
                        ReplaceFile(f.StandingOrders, slotBytes, SaveOptions{.KeepBackup = false, .ModeLike = f.Account}));
        // Once the note is gone nothing is left to settle, so this has to stay the last step. A
        // note that is already missing is no error.
        case 4:
            if (!p.UseNote || !FileExists(f.Note)) return {};
            return Step(p.FailedFile, f.Note, DeleteFile(f.Note));
        }
        return {};
    };
    // Done moves on only after a step succeeded, so a failure leaves it at the failed step and the
    // next call starts there. A finished PairSave stays at 5 and would do nothing for another
    // save.
    for (; p.Done < 5; ++p.Done)
        if (IoStatus st = steps(p.Done); !st) return st;
    return {};
}
}  // namespace

IoStatus SaveAccountPair(const std::string& accountFile, std::span<const uint8_t> accountBytes,
                         std::span<const uint8_t> slotBytes, PairSave& progress) {
    return SavePair(accountFile, accountBytes, !slotBytes.empty(), slotBytes, progress);
}

// Passes the account's own bytes as the new ones, so SavePair finds the account unchanged and
// makes it its own backup.
IoStatus SaveStandingOrderHalf(const std::string& accountFile, std::span<const uint8_t> slotBytes,
                               PairSave& progress) {
    std::vector<uint8_t> account;
    AccountFiles f = AccountFilesOf(accountFile);
    if (IoStatus st = ReadWholeFile(f.Account, account); !st) return Step(progress.FailedFile, f.Account, st);
    return SavePair(accountFile, account, true, slotBytes, progress);
}

namespace {
// Keeps one PairSave across all rounds, so a handler that answers true resumes at the failed step.
// Without a handler, or when it answers false, the failure goes to RuntimeError with the caller's
// place and the file's name.
template <typename Save>
void OrStop(const char* place, Save save) {
    PairSave progress;
    for (;;) {
        IoStatus st = save(progress);
        if (st) return;
        SaveFailureHandler handler = CurrentSaveFailureHandler();
        if (!handler || !handler(st.code, progress.FailedFile)) RuntimeError(st.code, place, progress.FailedFile);
    }
}
}  // namespace

void SaveAccountPairOrStop(const char* place, const std::string& accountFile,
                           std::span<const uint8_t> accountBytes, std::span<const uint8_t> slotBytes) {
    OrStop(place, [&](PairSave& p) { return SaveAccountPair(accountFile, accountBytes, slotBytes, p); });
}

void SaveStandingOrderHalfOrStop(const char* place, const std::string& accountFile,
                                 std::span<const uint8_t> slotBytes) {
    OrStop(place, [&](PairSave& p) { return SaveStandingOrderHalf(accountFile, slotBytes, p); });
}

// Uses the note only when both backups exist; with one of them a single exchange is enough. The
// note describes the account as restored, so a kill before the account's exchange drops it and one
// after rolls the standing orders forward.
IoStatus RestoreAccountPair(const std::string& accountFile, std::string& failedFile) {
    AccountFiles f = AccountFilesOf(accountFile);
    bool account = BackupExists(f.Account), slots = BackupExists(f.StandingOrders);
    if (!account && !slots) return Step(failedFile, f.AccountBackup, {2});
    if (IoStatus st = CheckPairWritable(f, account, slots, failedFile); !st) return st;
    if (account && slots) {
        // What the pair will be: the backups, and the files as they are as the backups.
        Note n;
        n.Restore = true;
        n.StandingOrders = Half::Set;
        std::vector<uint8_t> restored;
        if (IoStatus st = ReadWholeFile(f.AccountBackup, restored); !st) return Step(failedFile, f.AccountBackup, st);
        if (IoStatus st = ReadWholeFile(f.StandingOrderBackup, n.StandingOrderBytes); !st)
            return Step(failedFile, f.StandingOrderBackup, st);
        // Without a standing-order file now, there is nothing to become the backup after the
        // exchange, so the old backup has to go; otherwise the present orders are stored as the
        // coming backup.
        n.StandingOrderBackup = FileExists(f.StandingOrders) ? Half::Set : Half::Remove;
        if (n.StandingOrderBackup == Half::Set)
            if (IoStatus st = ReadWholeFile(f.StandingOrders, n.StandingOrderBackupBytes); !st)
                return Step(failedFile, f.StandingOrders, st);
        if (IoStatus st = ReplaceFile(f.Note, EncodeNote(restored, n), SaveOptions{.KeepBackup = false, .ModeLike = f.Account});
            !st)
            return Step(failedFile, f.Note, st);
    }
    // The account goes first because the note is judged by it. With the standing orders first, a
    // kill in between would leave them exchanged beside the old account and the note dropped.
    if (account)
        if (IoStatus st = RestoreBackup(f.Account); !st) return Step(failedFile, f.Account, st);
    if (slots)
        if (IoStatus st = RestoreBackup(f.StandingOrders); !st) return Step(failedFile, f.StandingOrders, st);
    if (account && slots) return Step(failedFile, f.Note, DeleteFile(f.Note));
    return {};
}

// Writes nothing and needs no settling first. A note or account that cannot be read gives false,
// the same answer as no note.
bool PendingStandingOrders(const std::string& accountName, std::vector<uint8_t>& standingOrders) {
    AccountFiles f = AccountFilesOf(accountName);
    if (!FileExists(f.Note)) return false;
    std::vector<uint8_t> intent, bytes;
    if (!ReadWholeFile(f.Note, intent) || !ReadWholeFile(f.Account, bytes)) return false;
    return DebitIntentMatches(intent, bytes, standingOrders);
}

// Must cover whatever SettleDebitIntent settles: SettleAccount returns early on false, so a kind
// of leftover missing from this list would stay unseen by readers.
bool ChangeLeftToSettle(const std::string& accountName) {
    AccountFiles f = AccountFilesOf(accountName);
    return FileExists(f.Note) || ImportListPending(f.Account) || FollowOnNoteLeft(f.Account);
}

// Runs three settlings in order and stops at the first failure, which leaves the later ones for
// the next call. The file names are looked up after the follow-on, so they reflect what it did.
IoStatus SettleDebitIntent(const std::string& accountName, std::string& failedFile) {
    // A follow-on cut off by a kill is completed first: it may switch this account's orders off.
    if (IoStatus st = SettleFollowOn(AccountOf(accountName)); !st) {
        failedFile = FollowOnNoteName(AccountOf(accountName));
        return st;
    }
    AccountFiles f = AccountFilesOf(accountName);
    if (IoStatus st = Settle(f, failedFile); !st) return st;
    return Step(failedFile, f.Import, SettleImportList(accountName));
}

// Goes on after a failed deletion, and each deletion overwrites `result`. With `keepAccount` it is
// therefore that of the last side file deleted, or success when there was none.
IoStatus DeleteAccountPair(const std::string& accountFile, bool keepAccount) {
    AccountFiles f = AccountFilesOf(accountFile);
    IoStatus result;
    for (const std::string& file : f.All()) {
        // A killed save's temporary holds the bookings as well.
        RemoveLeftTemporaries(file);
        if (keepAccount && file == f.Account) continue;
        // A missing side file is passed over, but a missing account is not: its deletion is still
        // tried, so that the result tells of it.
        if (!FileExists(file) && file != f.Account) continue;
        result = DeleteFile(file);
    }
    return result;
}
