#include "account/follow_on.h"
#include <algorithm>
#include <cstring>
#include "account/account_file.h"
#include "account/account_select.h"
#include "account/booking_record.h"
#include "account/note_bytes.h"
#include "account/standing_orders.h"

namespace {
// Layout, little-endian: magic, then ALT.KON's and NEU.KON's names, then the files as name
// and bytes (a file without a name is not written), then an FNV-1a checksum of all before.
// A name is a 2-byte length and its cp437 bytes, a file's bytes an 8-byte length and them.
// The first form holds ALT.DAT, NEU.DAT and NEU.KON; the second NEU.IMP after them, and only
// it: a follow-on without an import list to carry keeps the first form.
constexpr char Magic[8] = {'F', 'N', 'Z', 'F', 'O', 'L', 'G', '1'};
constexpr char MagicWithImports[8] = {'F', 'N', 'Z', 'F', 'O', 'L', 'G', '2'};
constexpr const char* NoteEnding = ".folge";

using note::Fnv1a;
using note::Get;
using note::Put;

void PutBlob(std::vector<uint8_t>& out, std::span<const uint8_t> blob, int lengthBytes) {
    Put(out, blob.size(), lengthBytes);
    out.insert(out.end(), blob.begin(), blob.end());
}

void PutName(std::vector<uint8_t>& out, const std::string& name) {
    PutBlob(out, {reinterpret_cast<const uint8_t*>(name.data()), name.size()}, 2);
}

// Reads forward through the note; any read beyond its end makes the whole reading fail.
struct Reader {
    std::span<const uint8_t> In;
    size_t At = 0;
    bool Ok = true;
    uint64_t Number(int bytes) {
        if (!Ok || In.size() - At < static_cast<size_t>(bytes)) return Ok = false, 0;
        At += static_cast<size_t>(bytes);
        return Get(In, At - static_cast<size_t>(bytes), bytes);
    }
    std::vector<uint8_t> Blob(int lengthBytes) {
        uint64_t size = Number(lengthBytes);
        if (!Ok || In.size() - At < size) return Ok = false, std::vector<uint8_t>{};
        std::vector<uint8_t> out(In.begin() + static_cast<ptrdiff_t>(At), In.begin() + static_cast<ptrdiff_t>(At + size));
        At += static_cast<size_t>(size);
        return out;
    }
    std::string Name() {
        std::vector<uint8_t> b = Blob(2);
        return {b.begin(), b.end()};
    }
};

std::string DirectoryOf(const std::string& file) {
    size_t slash = file.find_last_of('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

std::string BaseOf(const std::string& file) {
    size_t slash = file.find_last_of('/');
    return slash == std::string::npos ? file : file.substr(slash + 1);
}

bool SameName(const std::string& a, const std::string& b) { return UpperName(a) == UpperName(b); }

// ALT's slots with every WANN emptied; each other byte as read.
std::vector<uint8_t> OrdersSwitchedOff(std::span<const uint8_t> slots) {
    std::vector<uint8_t> out(slots.begin(), slots.end());
    for (int k = 0; k < StandingOrderSlots; ++k) {
        uint8_t* rec = &out[static_cast<size_t>(k) * StandingOrderRecordSize];
        StandingOrderEntry e = DecodeStandingOrder(rec);
        e.WANN = "";
        UpdateStandingOrderRecord(e, rec);
    }
    return out;
}

// Writes what a file does not hold yet; the new account's files are as private as ALT.
IoStatus Complete(const FollowOnPlan& p) {
    std::string oldAccount = p.Directory + p.OldAccount;
    if (!p.OldSlots.Name.empty()) {
        std::string name = p.Directory + p.OldSlots.Name;
        std::vector<uint8_t> now;
        if (!(ReadWholeFile(name, now) && now == p.OldSlots.Bytes)) {
            // The slots' state before stays one step back, and the account's backup with it.
            KeepCurrentAsBackup(oldAccount);
            if (IoStatus st = ReplaceFile(name, p.OldSlots.Bytes, SaveOptions{.KeepBackup = true, .ModeLike = oldAccount}); !st)
                return st;
        }
    }
    // NEU.KON last: once NEU is there to be opened, its side files are whole.
    for (const FollowOnFile* f : {&p.NewSlots, &p.NewImport, &p.NewBookings}) {
        if (f->Name.empty()) continue;
        std::string name = p.Directory + f->Name;
        std::vector<uint8_t> now;
        if (ReadWholeFile(name, now) && now == f->Bytes) continue;
        if (IoStatus st = ReplaceFile(name, f->Bytes, SaveOptions{.KeepBackup = false, .ModeLike = oldAccount}); !st)
            return st;
    }
    return DeleteFile(FollowOnNoteName(oldAccount));
}
}  // namespace

ImportList CarriedImportList(const ImportList& oldImports) {
    ImportList carried;
    carried.Seen = oldImports.Seen;
    carried.ChosenTexts = oldImports.ChosenTexts;
    return carried;
}

FollowOnPlan PlanFollowOn(const std::string& oldAccount, std::span<const uint8_t> oldBookings,
                          std::span<const uint8_t> oldSlots, const std::string& newName, PackedDate today,
                          const ImportList& oldImports) {
    FollowOnPlan p;
    p.Directory = DirectoryOf(oldAccount);
    p.OldAccount = BaseOf(oldAccount);
    p.NewAccount = UpperName(newName) + ".KON";

    size_t records = oldBookings.size() / BookingRecordSize;
    Real48 balance = records == 0 ? Real48()
                                  : Real48::FromBytes(&oldBookings[(records - 1) * BookingRecordSize + BookingOffset::KONTOSTAND]);
    BookingRecord carried;
    carried.NR = 1;
    carried.DATUM = MakeDatum(static_cast<int>(DayOf(today)), static_cast<int>(MonthOf(today)), static_cast<int>(YearOf(today)));
    std::string stem = p.OldAccount.substr(0, p.OldAccount.size() - std::min<size_t>(4, p.OldAccount.size()));
    carried.VERWENDUNGSZWECK = (FollowOnPrefix + stem).substr(0, 25);
    if (balance.Value() >= 0)
        carried.EINNAHMEN = balance;
    else
        carried.AUSGABEN = -balance;
    carried.KONTOSTAND = NextBalance(carried, Real48());
    p.NewBookings = {p.NewAccount, std::vector<uint8_t>(BookingRecordSize)};
    EncodeBooking(carried, p.NewBookings.Bytes.data());

    constexpr size_t SlotBytes = size_t{StandingOrderSlots} * StandingOrderRecordSize;
    std::vector<uint8_t> slots = oldSlots.size() >= SlotBytes
                                     ? std::vector<uint8_t>(oldSlots.begin(), oldSlots.begin() + SlotBytes)
                                     : EmptyStandingOrderFileBytes();
    p.NewSlots = {StandingOrderFileName(p.NewAccount), slots};
    if (oldSlots.size() >= SlotBytes) {
        std::vector<uint8_t> off = OrdersSwitchedOff(oldSlots);
        if (!std::equal(off.begin(), off.end(), oldSlots.begin(), oldSlots.end()))
            p.OldSlots = {BaseOf(StandingOrderPartner(oldAccount)), off};
    }
    if (ImportList list = CarriedImportList(oldImports); list != ImportList{}) {
        std::string text = EncodeImportList(list);
        p.NewImport = {UpperName(newName) + ".IMP", std::vector<uint8_t>(text.begin(), text.end())};
    }
    return p;
}

std::string FollowOnNoteName(const std::string& oldAccount) { return oldAccount + NoteEnding; }

std::vector<uint8_t> EncodeFollowOnNote(const FollowOnPlan& p) {
    bool imports = !p.NewImport.Name.empty();
    const char* magic = imports ? MagicWithImports : Magic;
    std::vector<uint8_t> out(magic, magic + sizeof Magic);
    PutName(out, p.OldAccount);
    PutName(out, p.NewAccount);
    for (const FollowOnFile* f : {&p.OldSlots, &p.NewSlots, &p.NewBookings, &p.NewImport}) {
        if (f == &p.NewImport && !imports) break;
        PutName(out, f->Name);
        PutBlob(out, f->Bytes, 8);
    }
    Put(out, Fnv1a(out), 8);
    return out;
}

bool DecodeFollowOnNote(std::span<const uint8_t> note, FollowOnPlan& p) {
    if (note.size() < sizeof Magic + 8) return false;
    bool imports = std::equal(MagicWithImports, MagicWithImports + sizeof Magic, note.begin());
    if (!imports && !std::equal(Magic, Magic + sizeof Magic, note.begin())) return false;
    Reader r{note.first(note.size() - 8), sizeof Magic};
    if (Get(note, note.size() - 8, 8) != Fnv1a(note.first(note.size() - 8))) return false;
    p = FollowOnPlan{};
    p.OldAccount = r.Name();
    p.NewAccount = r.Name();
    for (FollowOnFile* f : {&p.OldSlots, &p.NewSlots, &p.NewBookings, &p.NewImport}) {
        if (f == &p.NewImport && !imports) break;
        f->Name = r.Name();
        f->Bytes = r.Blob(8);
    }
    // Names within the directory only: a damaged or planted note writes nowhere else.
    std::vector<const std::string*> named = {&p.OldAccount, &p.NewAccount, &p.NewSlots.Name, &p.NewBookings.Name};
    if (imports) named.push_back(&p.NewImport.Name);
    for (const std::string* name : named)
        if (name->empty() || name->find('/') != std::string::npos) return false;
    if (p.OldSlots.Name.find('/') != std::string::npos) return false;
    return r.Ok && r.At == r.In.size();
}

IoStatus StartFollowOn(const FollowOnPlan& p) {
    std::string oldAccount = p.Directory + p.OldAccount;
    // The note holds the standing orders: no more readable than the account itself.
    if (IoStatus st = ReplaceFile(FollowOnNoteName(oldAccount), EncodeFollowOnNote(p),
                                  SaveOptions{.KeepBackup = false, .ModeLike = oldAccount});
        !st)
        return st;
    IoStatus done = Complete(p);
    if (done) return done;
    // Undone as far as the disk lets it: the new files go, ALT's slots come back from their
    // backup. Whatever stays is completed from the note by the next user.
    for (const FollowOnFile* f : {&p.NewBookings, &p.NewImport, &p.NewSlots}) {
        std::vector<uint8_t> now;
        if (f->Name.empty()) continue;
        if (ReadWholeFile(p.Directory + f->Name, now) && now == f->Bytes && !DeleteFile(p.Directory + f->Name))
            return done;
    }
    std::vector<uint8_t> now;
    if (!p.OldSlots.Name.empty() && ReadWholeFile(p.Directory + p.OldSlots.Name, now) && now == p.OldSlots.Bytes &&
        !RestoreBackup(p.Directory + p.OldSlots.Name))
        return done;
    DeleteFile(FollowOnNoteName(oldAccount));
    return done;
}

namespace {
// Every note beside the account that names it as ALT or NEU, until `each` says stop.
template <typename Each>
IoStatus ForEachFollowOnNote(const std::string& accountFile, Each each) {
    std::string dir = DirectoryOf(accountFile), base = BaseOf(accountFile);
    std::vector<DirEntry> entries;
    if (!ListDirectory(dir, entries)) return {};
    for (const DirEntry& e : entries) {
        size_t n = std::strlen(NoteEnding);
        if (e.IsDir || e.Name.size() <= n || e.Name.compare(e.Name.size() - n, n, NoteEnding) != 0) continue;
        std::vector<uint8_t> note;
        FollowOnPlan p;
        if (!ReadWholeFile(dir + e.Name, note) || !DecodeFollowOnNote(note, p)) continue;
        // Only the note ALT's own name gives counts; a copy under another name is no one's.
        if (p.OldAccount + NoteEnding != e.Name) continue;
        if (!SameName(base, p.OldAccount) && !SameName(base, p.NewAccount)) continue;
        p.Directory = dir;
        if (IoStatus st = each(p); !st) return st;
    }
    return {};
}
}  // namespace

IoStatus SettleFollowOn(const std::string& accountFile) {
    return ForEachFollowOnNote(accountFile, [](const FollowOnPlan& p) { return Complete(p); });
}

bool FollowOnNoteLeft(const std::string& accountFile) {
    // The search stops at the first note with a status that is no success.
    return !ForEachFollowOnNote(accountFile, [](const FollowOnPlan&) { return IoStatus{1}; });
}

bool FollowOnPending(const std::string& oldAccount, const std::string& newAccount) {
    std::vector<uint8_t> note;
    FollowOnPlan p;
    std::string name = FollowOnNoteName(oldAccount);
    return FileExists(name) && ReadWholeFile(name, note) && DecodeFollowOnNote(note, p) &&
           SameName(p.NewAccount, BaseOf(newAccount));
}
