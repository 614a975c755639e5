#include "account/account_pair.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include "account/account_file.h"
#include "account/booking_record.h"
#include "account/import_list.h"
#include "platform/cp437.h"
#include "platform/runtime.h"

namespace {
// Layout, little-endian: magic, account length, account checksum, number of the last booking,
// its 53 bytes, standing-order length, the standing-order bytes, checksum of all before.
constexpr char Magic[8] = {'F', 'N', 'Z', 'D', 'E', 'B', '0', '1'};
constexpr size_t HeadBytes = 8 + 8 + 8 + 4 + BookingRecordSize + 8;
constexpr size_t NameMax = 255;           // bytes of one file name

uint64_t Fnv1a(std::span<const uint8_t> bytes) {
    uint64_t h = 0xcbf29ce484222325ULL;
    for (uint8_t b : bytes) {
        h ^= b;
        h *= 0x100000001b3ULL;
    }
    return h;
}

void Put(std::vector<uint8_t>& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint64_t Get(std::span<const uint8_t> in, size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint64_t{in[at + static_cast<size_t>(i)]} << (8 * i);
    return v;
}

std::string AccountOf(const std::string& accountName) { return ResolveName(accountName); }
}  // namespace

uint64_t AccountCheckValue(std::span<const uint8_t> bytes) { return Fnv1a(bytes); }

std::string DebitIntentFileName(const std::string& accountName) {
    std::string name = StandingOrderFileName(accountName) + ".neu";
    size_t slash = name.find_last_of('/');
    size_t from = slash == std::string::npos ? 0 : slash + 1;
    if (FileNameToUtf8(std::string_view(name).substr(from)).size() <= NameMax) return name;
    // Too long for the file system as stored there: the name's start and a hash of all of it.
    char tail[32];
    std::snprintf(tail, sizeof tail, "~%016llx.neu",
                  static_cast<unsigned long long>(Fnv1a({reinterpret_cast<const uint8_t*>(name.data()), name.size()})));
    std::string base = name.substr(from, name.size() - from - 4);
    while (!base.empty() && FileNameToUtf8(base + tail).size() > NameMax) base.pop_back();
    return name.substr(0, from) + base + tail;
}

std::vector<uint8_t> EncodeDebitIntent(std::span<const uint8_t> accountAfter,
                                       std::span<const uint8_t> standingOrdersAfter) {
    std::vector<uint8_t> out(Magic, Magic + sizeof Magic);
    Put(out, accountAfter.size(), 8);
    Put(out, Fnv1a(accountAfter), 8);
    size_t last = accountAfter.size() / BookingRecordSize;
    Put(out, last, 4);
    std::vector<uint8_t> record(BookingRecordSize, 0);
    if (last > 0)
        std::memcpy(record.data(), &accountAfter[(last - 1) * BookingRecordSize], BookingRecordSize);
    out.insert(out.end(), record.begin(), record.end());
    Put(out, standingOrdersAfter.size(), 8);
    out.insert(out.end(), standingOrdersAfter.begin(), standingOrdersAfter.end());
    Put(out, Fnv1a(out), 8);
    return out;
}

bool DebitIntentMatches(std::span<const uint8_t> intent, std::span<const uint8_t> account,
                        std::vector<uint8_t>& standingOrders) {
    if (intent.size() < HeadBytes + 8 || !std::equal(Magic, Magic + sizeof Magic, intent.begin()))
        return false;
    uint64_t datBytes = Get(intent, HeadBytes - 8, 8);
    if (datBytes != intent.size() - HeadBytes - 8) return false;
    if (Get(intent, intent.size() - 8, 8) != Fnv1a(intent.first(intent.size() - 8))) return false;
    if (Get(intent, 8, 8) != account.size() || Get(intent, 16, 8) != Fnv1a(account)) return false;
    size_t last = static_cast<size_t>(Get(intent, 24, 4));
    if (last != account.size() / BookingRecordSize) return false;
    if (last > 0 && !std::equal(account.begin() + static_cast<ptrdiff_t>((last - 1) * BookingRecordSize),
                                account.begin() + static_cast<ptrdiff_t>(last * BookingRecordSize),
                                intent.begin() + 28))
        return false;
    standingOrders.assign(intent.begin() + HeadBytes, intent.end() - 8);
    return true;
}

namespace {
IoStatus WriteNote(const AccountFiles& f, std::span<const uint8_t> accountAfter,
                   std::span<const uint8_t> standingOrdersAfter) {
    // The note holds the standing orders: no more readable than the account itself.
    return ReplaceFile(f.Note, EncodeDebitIntent(accountAfter, standingOrdersAfter),
                       SaveOptions{.KeepBackup = false, .ModeLike = f.Account});
}

IoStatus ClearNote(const AccountFiles& f) {
    if (!FileExists(f.Note)) return {};
    return DeleteFile(f.Note);
}

IoStatus Settle(const AccountFiles& f) {
    if (!FileExists(f.Note)) return {};
    std::vector<uint8_t> intent, bytes, standingOrders, old;
    if (IoStatus st = ReadWholeFile(f.Note, intent); !st) return st;
    if (IoStatus st = ReadWholeFile(f.Account, bytes); !st) return st;
    if (DebitIntentMatches(intent, bytes, standingOrders) &&
        !(ReadWholeFile(f.StandingOrders, old) && old == standingOrders))
        if (IoStatus st = ReplaceFile(f.StandingOrders, standingOrders,
                                      SaveOptions{.KeepBackup = false, .ModeLike = f.Account});
            !st)
            return st;
    return DeleteFile(f.Note);
}
}  // namespace

std::vector<std::string> AccountFiles::All() const {
    return {StandingOrders, Note, Import, StandingOrderBackup, AccountBackup, Account};
}

AccountFiles AccountFilesOf(const std::string& accountFile) {
    AccountFiles f;
    f.Account = AccountOf(accountFile);
    f.StandingOrders = StandingOrderPartner(f.Account);
    f.AccountBackup = BackupName(f.Account);
    f.StandingOrderBackup = BackupName(f.StandingOrders);
    f.Note = DebitIntentFileName(f.Account);
    std::string imp = f.Account.substr(0, f.Account.size() - std::min<size_t>(3, f.Account.size())) + "IMP";
    f.Import = ResolveName(imp);
    return f;
}

IoStatus SaveAccountPair(const std::string& accountFile, std::span<const uint8_t> accountBytes,
                         std::span<const uint8_t> slotBytes, PairSave& progress) {
    AccountFiles f = AccountFilesOf(accountFile);
    bool pair = !slotBytes.empty();
    auto step = [&](const std::string& file, const auto& run) {
        if (IoStatus st = run(); !st) {
            progress.FailedFile = file;
            return st;
        }
        ++progress.Done;
        return IoStatus{};
    };
    if (progress.Done == 0) {
        if (IoStatus st = step(f.Note, [&] { return pair ? WriteNote(f, accountBytes, slotBytes) : IoStatus{}; }); !st)
            return st;
    }
    if (progress.Done == 1) {
        // The state before this save stays one step back.
        if (IoStatus st = step(f.Account, [&] {
                return ReplaceFile(f.Account, accountBytes, SaveOptions{.KeepBackup = true, .ModeLike = {}});
            });
            !st)
            return st;
        // The standing orders' backup goes with the account's, so that a restore never brings
        // back due dates whose bookings stay in the account (or the other way round).
        KeepCurrentAsBackup(f.StandingOrders);
        KeepCurrentAsBackup(f.Import);
    }
    if (progress.Done == 2) {
        if (IoStatus st = step(f.StandingOrders, [&] {
                if (!pair) return IoStatus{};
                std::vector<uint8_t> old;
                if (ReadWholeFile(f.StandingOrders, old) && std::equal(old.begin(), old.end(), slotBytes.begin(), slotBytes.end()))
                    return IoStatus{};
                return ReplaceFile(f.StandingOrders, slotBytes, SaveOptions{.KeepBackup = true, .ModeLike = f.Account});
            });
            !st)
            return st;
    }
    if (progress.Done == 3) {
        if (IoStatus st = step(f.Note, [&] { return pair ? ClearNote(f) : IoStatus{}; }); !st) return st;
    }
    return {};
}

void SaveAccountPairOrStop(const char* place, const std::string& accountFile,
                           std::span<const uint8_t> accountBytes, std::span<const uint8_t> slotBytes) {
    PairSave progress;
    for (;;) {
        IoStatus st = SaveAccountPair(accountFile, accountBytes, slotBytes, progress);
        if (st) return;
        SaveFailureHandler handler = CurrentSaveFailureHandler();
        if (!handler || !handler(st.code, progress.FailedFile)) RuntimeError(st.code, place, progress.FailedFile);
    }
}

bool PendingStandingOrders(const std::string& accountName, std::vector<uint8_t>& standingOrders) {
    std::string account = AccountOf(accountName);
    std::string name = DebitIntentFileName(account);
    if (!FileExists(name)) return false;
    std::vector<uint8_t> intent, bytes;
    if (!ReadWholeFile(name, intent) || !ReadWholeFile(account, bytes)) return false;
    return DebitIntentMatches(intent, bytes, standingOrders);
}

IoStatus SettleDebitIntent(const std::string& accountName) {
    if (IoStatus st = Settle(AccountFilesOf(accountName)); !st) return st;
    return SettleImportList(accountName);
}

IoStatus DeleteAccountPair(const std::string& accountFile) {
    AccountFiles f = AccountFilesOf(accountFile);
    // The standing orders first, so that a kill in between never leaves them behind for a
    // new account of the same name.
    DeleteFile(f.StandingOrders);
    if (FileExists(f.Import)) DeleteFile(f.Import);
    return DeleteFile(f.Account);
}
