#include "tools/editor/text_buffer.h"
#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include "platform/bulk_read.h"
#include "platform/cp437.h"
#include "platform/memory.h"
#include "platform/terminal_locale.h"

namespace {
constexpr uint8_t CR = 0x0D, LF = 0x0A, CtrlZ = 0x1A;

long long BytesInUse = 0;                  // arenas, line slots and line strings of all texts
constexpr long long HeapOverhead = 16;     // what the allocator adds to a line's own string

long long HeapBytes(size_t length) { return static_cast<long long>(length) + 1 + HeapOverhead; }
long long TestLimit = -1;

// Arenas are blocks whose pages go back to the system as soon as the arena is released.
uint8_t* MapArena(size_t size) {
    uint8_t* p = MapBlock(size);
    if (p != nullptr) BytesInUse += static_cast<long long>(size);
    return p;
}

void UnmapArena(TextArena& arena) {
    if (arena.Begin == nullptr) return;
    UnmapBlock(arena.Begin, arena.Size);
    BytesInUse -= static_cast<long long>(arena.Size);
    arena = TextArena{};
}

// Gives the pages behind the arena's first `keep` bytes back.
void ShrinkArena(TextArena& arena, size_t keep) {
    if (keep >= arena.Size) return;
    TrimBlock(arena.Begin, arena.Size, keep);
    BytesInUse -= static_cast<long long>(arena.Size - keep);
    arena.Size = keep;
}

uint32_t GapLength(const EditorText& t) { return t.GapEnd - t.GapStart; }

HeapString& Slot(EditorText& t, uint32_t index) {
    return t.Slots[index < t.GapStart ? index : index + GapLength(t)];
}
HeapString Slot(const EditorText& t, uint32_t index) {
    return t.Slots[index < t.GapStart ? index : index + GapLength(t)];
}

TextArena* ArenaOf(EditorText& t, HeapString s) {
    for (TextArena& a : t.Arenas)
        if (s >= a.Begin && s < a.Begin + a.Size) return &a;
    return nullptr;
}

HeapString NewLine(std::string_view line) {
    HeapString s = NewHeapString(line);
    BytesInUse += HeapBytes(s[0]);
    return s;
}

void Release(EditorText& t, HeapString s) {
    if (s == nullptr) return;
    if (TextArena* a = ArenaOf(t, s)) {
        if (--a->Live == 0) {
            UnmapArena(*a);
            t.Arenas.erase(t.Arenas.begin() + (a - t.Arenas.data()));
        }
        return;
    }
    BytesInUse -= HeapBytes(s[0]);
    FreeHeapString(s);
}

// Bytes needed only for a while, in a block of their own: the C library keeps a freed block of
// a megabyte in its heap once its thresholds have grown, and the process's room, read off what
// it has mapped, would stay that much smaller after the load that counted on getting it back.
class ScratchBytes {
public:
    explicit ScratchBytes(size_t count) : Size(std::max<size_t>(count, 1)), Begin(MapBlock(Size)) {
        if (Begin == nullptr) throw std::bad_alloc();
    }
    ScratchBytes(const ScratchBytes&) = delete;
    ScratchBytes& operator=(const ScratchBytes&) = delete;
    ~ScratchBytes() { UnmapBlock(Begin, Size); }
    uint8_t& operator[](size_t i) { return Begin[i]; }

private:
    size_t Size;
    uint8_t* Begin;
};

constexpr long long SlotBytes = sizeof(HeapString) + sizeof(LineEnd);
// A loaded line's slot, its end and its length byte while the lines are built.
constexpr long long PerLineBytes = SlotBytes + 1;

// Both arrays get their room first, so a failed allocation leaves them as they were.
void ResizeSlots(EditorText& t, size_t size) {
    t.Slots.reserve(size);
    t.Ends.reserve(size);
    BytesInUse += (static_cast<long long>(size) - static_cast<long long>(t.Slots.size())) * SlotBytes;
    t.Slots.resize(size);
    t.Ends.resize(size, LineEnd::Lf);
}

// No slots at all, their memory given back too.
void DropSlots(EditorText& t) {
    ResizeSlots(t, 0);
    t.Slots.shrink_to_fit();
    t.Ends.shrink_to_fit();
    t.GapStart = t.GapEnd = 0;
}

LineEnd& EndSlot(EditorText& t, uint32_t index) {
    return t.Ends[index < t.GapStart ? index : index + GapLength(t)];
}

template <typename T>
void MoveGapOf(T* s, uint32_t gapStart, uint32_t gapEnd, uint32_t at) {
    uint32_t gap = gapEnd - gapStart;
    if (at < gapStart) {
        std::memmove(s + at + gap, s + at, (gapStart - at) * sizeof(T));
    } else if (at > gapStart) {
        std::memmove(s + gapStart, s + gapEnd, (at - gapStart) * sizeof(T));
    }
}

void MoveGap(EditorText& t, uint32_t at) {
    uint32_t gap = GapLength(t);
    MoveGapOf(t.Slots.data(), t.GapStart, t.GapEnd, at);
    MoveGapOf(t.Ends.data(), t.GapStart, t.GapEnd, at);
    t.GapStart = at;
    t.GapEnd = at + gap;
}

// A line that went on in the lines [first, first + count) ends as the last of them did.
void KeepEndBeforeGone(EditorText& t, uint32_t first, uint32_t count) {
    if (first == 0 || count == 0) return;
    LineEnd& before = EndSlot(t, first - 1);
    if (before == LineEnd::Soft) before = first + count < LineCount(t) ? EndSlot(t, first + count - 1) : t.NewEnd;
}

// Makes room for `count` lines at `at`: afterwards the gap starts there and holds them.
void OpenGap(EditorText& t, uint32_t at, uint32_t count) {
    MoveGap(t, at);
    if (GapLength(t) >= count) return;
    uint32_t lines = LineCount(t);
    size_t size = static_cast<size_t>(lines) + count;
    size += size / 2 + 64;
    uint32_t tail = static_cast<uint32_t>(t.Slots.size()) - t.GapEnd;
    ResizeSlots(t, size);
    uint32_t newEnd = static_cast<uint32_t>(size) - tail;
    std::memmove(t.Slots.data() + newEnd, t.Slots.data() + t.GapEnd, tail * sizeof(HeapString));
    std::memmove(t.Ends.data() + newEnd, t.Ends.data() + t.GapEnd, tail * sizeof(LineEnd));
    t.GapEnd = newEnd;
}

// What the process may still allocate, or what the test's limit leaves.
long long AvailableBytes() {
    if (TestLimit >= 0) return TestLimit - BytesInUse;
    return static_cast<long long>(std::min<uint64_t>(ProcessAvailableBytes(), 1ULL << 62));
}

long CapFree(long long bytes) { return static_cast<long>(std::clamp(bytes, 0LL, 32767LL)); }

struct FileScan {
    size_t Got = 0;                        // bytes read
    size_t CtrlZ = SIZE_MAX;               // offset of the first Ctrl-Z
    bool High = false;                     // a byte of 80h or more
};

bool AnyHigh(const uint8_t* p, size_t n) {
    uint64_t acc = 0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        acc |= w;
    }
    for (; i < n; ++i) acc |= p[i];
    return (acc & 0x8080808080808080ULL) != 0;
}

void CountPart(const uint8_t* data, size_t from, size_t to, FileScan& scan) {
    if (const void* z = std::memchr(data + from, CtrlZ, to - from))
        scan.CtrlZ = std::min(scan.CtrlZ, static_cast<size_t>(static_cast<const uint8_t*>(z) - data));
    scan.High = AnyHigh(data + from, to - from);
}

// Reads `count` bytes of the file, in parts side by side, and looks for a Ctrl-Z.
IoStatus ScanFile(const PlainFile& file, uint8_t* into, size_t count, FileScan& scan) {
    size_t parts = WorkerCount(count);
    std::vector<FileScan> found(parts);
    IoStatus st = ReadInParts(file, into, count, parts,
                              [&](size_t i, size_t from, size_t got) { CountPart(into, from, from + got, found[i]); },
                              scan.Got);
    if (!st) return st;
    for (const FileScan& f : found) {
        scan.CtrlZ = std::min(scan.CtrlZ, f.CtrlZ);
        scan.High = scan.High || f.High;
    }
    if (scan.CtrlZ >= scan.Got) scan.CtrlZ = SIZE_MAX;   // behind where the file shrank
    return {};
}

// Where the next line end at or after `from` starts, and what it is; `end` when none.
size_t NextLineEnd(const uint8_t* data, size_t from, size_t end) {
    auto lf = static_cast<const uint8_t*>(std::memchr(data + from, LF, end - from));
    size_t stop = lf ? static_cast<size_t>(lf - data) : end;
    auto cr = static_cast<const uint8_t*>(std::memchr(data + from, CR, stop - from));
    return cr ? static_cast<size_t>(cr - data) : stop;
}

// The line end at `c` (a CR or LF): its kind, and where the next line starts.
LineEnd EndAt(const uint8_t* data, size_t c, size_t end, size_t& next) {
    if (data[c] == LF) {
        next = c + 1;
        return LineEnd::Lf;
    }
    if (c + 1 < end && data[c + 1] == LF) {
        next = c + 2;
        return LineEnd::CrLf;
    }
    next = c + 1;
    return LineEnd::Cr;
}

struct LineWalk {
    size_t End = 1;                        // where the last line taken ends in the data
    uint32_t Lines = 0;
};

// Counts the lines of data [1, end) as they would be read, until the next one would leave
// less than LowMemoryLimit of `budget` for the arena's part up to there, a slot per line and
// the strings of the pieces of long lines (counted in bytes, never fewer than the cells).
LineWalk WalkLines(const uint8_t* data, size_t end, long long budget) {
    LineWalk walk;
    long long copies = 0;
    size_t& pos = walk.End;
    bool first = true;
    while (pos < end) {
        long long used = static_cast<long long>(pos) + static_cast<long long>(walk.Lines) * SlotBytes + copies;
        // The lines' length bytes are held apart while the lines are built.
        if (budget - used < std::max<long long>(LowMemoryLimit, walk.Lines + 4096)) break;
        bool split = false;
        if (first) {
            first = false;
        } else if (data[pos] == CR || data[pos] == LF) {
            EndAt(data, pos, end, pos);
        } else {
            split = true;                 // the rest of a line longer than 255
        }
        size_t limit = std::min<size_t>(MaxLineLength, end - pos);
        size_t length = NextLineEnd(data, pos, pos + limit) - pos;
        if (split) copies += HeapBytes(length);
        ++walk.Lines;
        pos += length;
    }
    return walk;
}

// Calls emit(start, length, end, last) for each record whose line end begins in [from, to),
// and for the very first record when `first`: the lines before their split at 255. `last`:
// the record runs to the end of the data and has no line end.
template <typename Emit>
void ForEachRecord(const uint8_t* data, size_t end, size_t from, size_t to, bool first, Emit emit) {
    size_t start = 1;
    bool open = first;
    size_t p = from;
    if (p > 1 && p < to && data[p] == LF && data[p - 1] == CR) ++p;   // the part before's CR LF
    size_t cr = p;                          // the next CR at or after p, `to` for none
    bool crKnown = false;
    while (p < to) {
        if (!crKnown || cr < p) {
            auto c = static_cast<const uint8_t*>(std::memchr(data + p, CR, to - p));
            cr = c ? static_cast<size_t>(c - data) : to;
            crKnown = true;
        }
        auto l = static_cast<const uint8_t*>(std::memchr(data + p, LF, std::min(cr, to) - p));
        size_t c = l ? static_cast<size_t>(l - data) : cr;
        if (c >= to) break;
        size_t next;
        LineEnd kind = EndAt(data, c, end, next);
        if (open) emit(start, c - start, kind, false);
        start = next;
        open = true;
        p = next;
    }
    if (!open) return;
    size_t c = start < end ? NextLineEnd(data, start, end) : end;
    if (c == end) {
        emit(start, end - start, LineEnd::Lf, true);
    } else {
        size_t next;
        emit(start, c - start, EndAt(data, c, end, next), false);
    }
}

// Strict UTF-8, so that writing the characters back gives the same bytes.
bool DecodeStrict(const uint8_t* p, size_t n, size_t& i, char32_t& cp) {
    uint8_t b = p[i];
    if (b < 0x80) {
        cp = b;
        ++i;
        return true;
    }
    int extra = b >= 0xC2 && b <= 0xDF ? 1 : b >= 0xE0 && b <= 0xEF ? 2 : b >= 0xF0 && b <= 0xF4 ? 3 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= n) return false;
    char32_t v = b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        uint8_t c = p[i + static_cast<size_t>(k)];
        if ((c & 0xC0) != 0x80) return false;
        v = (v << 6) | (c & 0x3F);
    }
    if ((extra == 2 && v < 0x800) || (extra == 3 && (v < 0x10000 || v > 0x10FFFF)) || (v >= 0xD800 && v <= 0xDFFF))
        return false;
    cp = v;
    i += static_cast<size_t>(extra) + 1;
    return true;
}

// The cell of a character when cp437 has it, else -1. Cells 0-127 are the ASCII characters,
// control characters included (cp437's glyphs for them are only how the screen shows them).
int PlainCell(char32_t cp) {
    if (cp < 0x80) return static_cast<int>(cp);
    int c = UnicodeToCp437(cp);
    return c >= 0x80 ? c : -1;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Cells that may stand for a character cp437 lacks, best first: control codes nobody types,
// then line drawing and symbols.
std::vector<uint8_t> StandInPool() {
    std::vector<uint8_t> pool;
    for (int c = 0; c < 0x20; ++c)
        if (c != 0x09 && c != LF && c != CR && c != CtrlZ) pool.push_back(static_cast<uint8_t>(c));
    pool.push_back(0x7F);
    for (int c = 0xB0; c <= 0xDF; ++c) pool.push_back(static_cast<uint8_t>(c));
    for (int c = 0xF0; c <= 0xFE; ++c) pool.push_back(static_cast<uint8_t>(c));
    return pool;
}

// Characters cp437 lacks and the cells that stand for them in one text.
struct ForeignMap {
    std::vector<std::pair<char32_t, uint8_t>> Cells;   // sorted by character
    int CellOf(char32_t cp) const {
        auto it = std::lower_bound(Cells.begin(), Cells.end(), std::make_pair(cp, uint8_t{0}));
        return it != Cells.end() && it->first == cp ? it->second : -1;
    }
};

// Valid UTF-8 whose characters cp437 lacks find enough free cells: the file is read as UTF-8.
bool TakeAsUtf8(const uint8_t* p, size_t n, EditorText& text, ForeignMap& map) {
    std::array<bool, 256> used{};
    std::vector<char32_t> foreign;
    for (size_t i = 0; i < n;) {
        char32_t cp;
        if (!DecodeStrict(p, n, i, cp)) return false;
        int c = PlainCell(cp);
        if (c >= 0) used[static_cast<size_t>(c)] = true;
        else foreign.push_back(cp);
    }
    std::sort(foreign.begin(), foreign.end());
    foreign.erase(std::unique(foreign.begin(), foreign.end()), foreign.end());
    std::vector<uint8_t> free;
    for (uint8_t c : StandInPool())
        if (!used[c]) free.push_back(c);
    if (foreign.size() > free.size()) return false;   // shown as its bytes, written back as read
    for (size_t k = 0; k < foreign.size(); ++k) {
        map.Cells.emplace_back(foreign[k], free[k]);
        text.Foreign[free[k]] = foreign[k];
    }
    return true;
}

// One character of valid UTF-8 at p as its cell.
uint8_t CellAt(const uint8_t*& p, const ForeignMap& map) {
    size_t i = 0;
    char32_t cp = 0;
    DecodeStrict(p, 4, i, cp);
    p += i;
    int c = PlainCell(cp);
    return static_cast<uint8_t>(c >= 0 ? c : map.CellOf(cp));
}

// How many of the n bytes at p are left without a last character that the end cuts short.
size_t WholeCharacters(const uint8_t* p, size_t n) {
    size_t lead = n;
    while (lead > 0 && n - lead < 3 && (p[lead - 1] & 0xC0) == 0x80) --lead;
    if (lead == 0) return n;
    uint8_t b = p[lead - 1];
    size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    return n - (lead - 1) < length ? lead - 1 : n;
}

size_t CellCount(const uint8_t* p, size_t n, bool utf8) {
    if (!utf8) return n;
    size_t cells = 0;
    for (size_t i = 0; i < n; ++i) cells += (p[i] & 0xC0) != 0x80;
    return cells;
}

// All lines at once, the file cut into parts that threads work on side by side: they count
// their lines, then fill their stretch of the slots, then write the length bytes (only once
// no thread reads the bytes any more). Byte 0 of the arena is the first line's length byte;
// every later line's length byte takes the place of the CR or LF in front of it, so unchanged
// lines need no copy; a line of UTF-8 turns into its cells where it stands (they are never
// longer). False, and nothing built, when the slots, the length bytes and the copies of the
// pieces of long lines would leave less than LowMemoryLimit of `room`.
bool BuildLines(EditorText& text, size_t end, long long room, bool utf8, const ForeignMap& map) {
    if (end <= 1) return true;             // nothing before the end of the data
    TextArena& arena = text.Arenas.back();
    uint8_t* data = arena.Begin;
    size_t parts = WorkerCount(end);
    size_t step = (end - 1 + parts - 1) / parts;
    auto range = [&](size_t i, size_t& from, size_t& to) {
        from = std::min(end, 1 + i * step);
        to = std::min(end, from + step);
    };
    auto pieces = [](size_t length) { return length == 0 ? size_t{1} : (length + MaxLineLength - 1) / MaxLineLength; };
    std::vector<size_t> first(parts + 1, 0);
    std::vector<long long> copied(parts, 0);
    std::vector<uint32_t> live(parts, 0);
    RunParts(parts, [&](size_t i) {
        size_t from, to, n = 0;
        long long copies = 0;
        range(i, from, to);
        ForEachRecord(data, end, from, to, i == 0, [&](size_t start, size_t length, LineEnd, bool) {
            size_t cells = CellCount(data + start, length, utf8);
            size_t k = pieces(cells);
            n += k;
            if (k > 1) copies += static_cast<long long>(cells - MaxLineLength) + static_cast<long long>(k - 1) * HeapBytes(0);
        });
        first[i + 1] = n;
        copied[i] = copies;
    });
    long long need = 0;
    for (size_t i = 0; i < parts; ++i) {
        first[i + 1] += first[i];
        need += copied[i];
        copied[i] = 0;
    }
    need += static_cast<long long>(first[parts]) * PerLineBytes;
    if (CapFree(room - need) < LowMemoryLimit) return false;
    ResizeSlots(text, first[parts]);
    ScratchBytes lengths(first[parts]);
    HeapString* slots = text.Slots.data();
    LineEnd* ends = text.Ends.data();
    LineEnd lastEnd = text.NewEnd;
    std::vector<char> failed(parts, 0);
    RunParts(parts, [&](size_t i) {
        size_t from, to, k = first[i];
        range(i, from, to);
        std::string cells;
        try {
            ForEachRecord(data, end, from, to, i == 0, [&](size_t start, size_t length, LineEnd kind, bool last) {
                size_t count = CellCount(data + start, length, utf8);
                lengths[k] = static_cast<uint8_t>(std::min<size_t>(count, MaxLineLength));
                slots[k] = data + start - 1;
                ends[k++] = count > MaxLineLength ? LineEnd::Soft : last ? lastEnd : kind;
                if (count <= MaxLineLength) return;
                std::string_view all(reinterpret_cast<const char*>(data + start), length);
                if (utf8) {
                    cells.clear();
                    for (const uint8_t* p = data + start; p < data + start + length;) cells.push_back(static_cast<char>(CellAt(p, map)));
                    all = cells;
                }
                for (size_t at = MaxLineLength; at < count; at += MaxLineLength) {
                    size_t piece = std::min<size_t>(MaxLineLength, count - at);
                    slots[k] = nullptr;
                    HeapString s = NewHeapString(all.substr(at, piece));
                    copied[i] += HeapBytes(piece);
                    slots[k] = s;
                    ends[k++] = at + piece < count ? LineEnd::Soft : last ? lastEnd : kind;
                }
            });
        } catch (const std::bad_alloc&) {
            failed[i] = 1;
            for (size_t j = k; j < first[i + 1]; ++j) slots[j] = nullptr;
        }
    });
    if (std::find(failed.begin(), failed.end(), 1) != failed.end()) {
        for (size_t k = 0; k < first[parts]; ++k)
            if (slots[k] != nullptr && (slots[k] < data || slots[k] >= data + arena.Size)) FreeHeapString(slots[k]);
        DropSlots(text);
        return false;
    }
    RunParts(parts, [&](size_t i) {
        for (size_t k = first[i]; k < first[i + 1]; ++k) {
            if (slots[k] < data || slots[k] >= data + arena.Size) continue;
            if (utf8) {
                const uint8_t* from = slots[k] + 1;
                for (size_t c = 1; c <= lengths[k]; ++c) slots[k][c] = CellAt(from, map);
            }
            slots[k][0] = lengths[k];
            ++live[i];
        }
    });
    for (size_t i = 0; i < parts; ++i) {
        BytesInUse += copied[i];
        arena.Live += live[i];
    }
    text.GapStart = text.GapEnd = static_cast<uint32_t>(first[parts]);
    return true;
}

// The kind of the file's first line end is the kind of the lines the user makes.
void TakeForm(const uint8_t* p, size_t n, EditorText& text, bool utf8) {
    text.Encoding = utf8 ? TextEncoding::Utf8 : TextEncoding::Cp437;
    size_t c = NextLineEnd(p, 0, n);
    size_t next;
    text.NewEnd = c < n ? EndAt(p, c, n, next) : utf8 ? LineEnd::Lf : LineEnd::CrLf;
}

bool NeedsCoding(const EditorText& t, uint8_t cell) {
    return t.Foreign[cell] != 0 || (cell >= 0x80 && t.Encoding != TextEncoding::Cp437);
}

}  // namespace

EditorText::EditorText(EditorText&& other) noexcept
    : Slots(std::move(other.Slots)), Ends(std::move(other.Ends)), GapStart(other.GapStart),
      GapEnd(other.GapEnd), Arenas(std::move(other.Arenas)), Encoding(other.Encoding),
      NewEnd(other.NewEnd), Foreign(other.Foreign) {
    other.Slots.clear();
    other.Ends.clear();
    other.Arenas.clear();
    other.GapStart = other.GapEnd = 0;
}

EditorText& EditorText::operator=(EditorText&& other) noexcept {
    if (this != &other) {
        FreeText(*this);
        Slots = std::move(other.Slots);
        Ends = std::move(other.Ends);
        Arenas = std::move(other.Arenas);
        GapStart = other.GapStart;
        GapEnd = other.GapEnd;
        CopyForm(*this, other);
        other.Slots.clear();
        other.Ends.clear();
        other.Arenas.clear();
        other.GapStart = other.GapEnd = 0;
    }
    return *this;
}

EditorText::~EditorText() { FreeText(*this); }

uint32_t LineCount(const EditorText& t) { return static_cast<uint32_t>(t.Slots.size()) - GapLength(t); }
bool TextEmpty(const EditorText& t) { return LineCount(t) == 0; }

HeapString LineAt(const EditorText& t, uint32_t index) {
    assert(index < LineCount(t));
    return Slot(t, index);
}

std::string_view LineView(const EditorText& t, uint32_t index) {
    HeapString s = LineAt(t, index);
    return {reinterpret_cast<const char*>(s + 1), s[0]};
}

void SetLineText(EditorText& t, uint32_t index, std::string_view line) {
    HeapString& slot = Slot(t, index);
    HeapString old = slot;
    slot = NewLine(line);
    Release(t, old);
}

void InsertLineAfter(EditorText& t, uint32_t& index, std::string_view line) {
    uint32_t at = index == NoLine ? 0 : index + 1;
    OpenGap(t, at, 1);
    HeapString s = NewLine(line);
    LineEnd end = t.NewEnd;
    if (index != NoLine) {
        end = EndSlot(t, index);
        EndSlot(t, index) = t.NewEnd;
    }
    t.Ends[t.GapStart] = end;
    t.Slots[t.GapStart++] = s;
    index = at;
}

LineEnd EndOf(const EditorText& t, uint32_t index) {
    assert(index < LineCount(t));
    return t.Ends[index < t.GapStart ? index : index + GapLength(t)];
}

void SetEndOf(EditorText& t, uint32_t index, LineEnd end) { EndSlot(t, index) = end; }

void DeleteLine(EditorText& t, uint32_t index) { DeleteLines(t, index, 1); }

void DeleteLines(EditorText& t, uint32_t first, uint32_t count) {
    if (count == 0) return;
    assert(first + count <= LineCount(t));
    KeepEndBeforeGone(t, first, count);
    MoveGap(t, first);
    for (uint32_t i = 0; i < count; ++i) Release(t, t.Slots[t.GapEnd + i]);
    t.GapEnd += count;
}

void InsertLines(EditorText& t, uint32_t at, EditorText& from) {
    uint32_t count = LineCount(from);
    OpenGap(t, at, count);
    t.Arenas.reserve(t.Arenas.size() + from.Arenas.size());
    for (uint32_t i = 0; i < count; ++i) {
        t.Ends[t.GapStart] = EndOf(from, i);
        t.Slots[t.GapStart++] = Slot(from, i);
    }
    for (TextArena& a : from.Arenas) t.Arenas.push_back(a);
    from.Arenas.clear();
    DropSlots(from);
}

EditorText TakeLines(EditorText& t, uint32_t first, uint32_t count) {
    EditorText out;
    CopyForm(out, t);
    assert(first + count <= LineCount(t));
    ResizeSlots(out, count);
    out.GapEnd = count;                    // all gap until the lines are there
    MoveGap(t, first);
    // Lines still in the file's block get strings of their own first: when one fails, both
    // texts are as they were.
    uint32_t copied = 0;
    try {
        for (; copied < count; ++copied) {
            HeapString s = t.Slots[t.GapEnd + copied];
            out.Slots[copied] = ArenaOf(t, s) != nullptr ? NewLine({reinterpret_cast<const char*>(s + 1), s[0]}) : nullptr;
        }
    } catch (const std::bad_alloc&) {
        for (uint32_t i = 0; i < copied; ++i)
            if (out.Slots[i] != nullptr) Release(out, out.Slots[i]);
        throw;
    }
    KeepEndBeforeGone(t, first, count);
    for (uint32_t i = 0; i < count; ++i) {
        HeapString s = t.Slots[t.GapEnd + i];
        if (out.Slots[i] != nullptr) Release(t, s);
        else out.Slots[i] = s;
        out.Ends[i] = t.Ends[t.GapEnd + i];
    }
    out.GapStart = count;
    t.GapEnd += count;
    return out;
}

void FreeText(EditorText& t) {
    uint32_t lines = LineCount(t);
    for (uint32_t i = 0; i < lines; ++i) {
        HeapString s = Slot(t, i);
        if (ArenaOf(t, s) == nullptr) {
            BytesInUse -= HeapBytes(s[0]);
            FreeHeapString(s);
        }
    }
    for (TextArena& a : t.Arenas) UnmapArena(a);
    t.Arenas.clear();
    DropSlots(t);
}

void SetPlatformForm(EditorText& t) {
    t.Encoding = LocaleIsUtf8() ? TextEncoding::Utf8 : TextEncoding::Locale;
    t.NewEnd = LineEnd::Lf;
    t.Foreign.fill(0);
}

void CopyForm(EditorText& t, const EditorText& like) {
    t.Encoding = like.Encoding;
    t.NewEnd = like.NewEnd;
    t.Foreign = like.Foreign;
}

char32_t CellCharacter(const EditorText& t, uint8_t cell) {
    if (t.Foreign[cell] != 0) return t.Foreign[cell];
    return cell < 0x80 ? cell : Cp437ToUnicode(cell);
}

bool IsStandIn(const EditorText& t, uint8_t cell) { return t.Foreign[cell] != 0; }

void RecodeInto(EditorText& t, EditorText& from) {
    for (uint32_t i = 0; i < LineCount(from); ++i)
        if (EndSlot(from, i) != LineEnd::Soft) EndSlot(from, i) = t.NewEnd;
    std::array<bool, 256> inFrom{}, inText{};
    auto mark = [](const EditorText& x, std::array<bool, 256>& used) {
        for (uint32_t i = 0; i < LineCount(x); ++i)
            for (char c : LineView(x, i)) used[static_cast<uint8_t>(c)] = true;
    };
    mark(from, inFrom);
    std::array<int, 256> to{};
    std::vector<uint8_t> differ;
    for (int c = 0; c < 256; ++c) {
        to[static_cast<size_t>(c)] = c;
        if (inFrom[static_cast<size_t>(c)] && from.Foreign[static_cast<size_t>(c)] != t.Foreign[static_cast<size_t>(c)])
            differ.push_back(static_cast<uint8_t>(c));
    }
    if (differ.empty()) return;
    mark(t, inText);
    std::vector<uint8_t> pool = StandInPool();
    size_t next = 0;
    for (uint8_t c : differ) {
        char32_t ch = CellCharacter(from, c);
        int cell = -1;
        for (int k = 0; k < 256 && cell < 0; ++k)
            if (t.Foreign[static_cast<size_t>(k)] == ch) cell = k;
        if (cell < 0 && t.Foreign[c] == 0 && !inText[c]) {   // a stand-in of `from` that `t` leaves free
            t.Foreign[c] = ch;
            cell = c;
        }
        while (cell < 0 && next < pool.size()) {
            uint8_t k = pool[next++];
            if (inText[k] || inFrom[k] || t.Foreign[k] != 0) continue;
            t.Foreign[k] = ch;
            cell = k;
        }
        to[c] = cell >= 0 ? cell : '?';
    }
    std::string line;
    for (uint32_t i = 0; i < LineCount(from); ++i) {
        line = LineView(from, i);
        bool changed = false;
        for (char& c : line) {
            auto m = static_cast<char>(to[static_cast<uint8_t>(c)]);
            changed = changed || m != c;
            c = m;
        }
        if (changed) SetLineText(from, i, line);
    }
    CopyForm(from, t);
}

bool HasUnwritable(const EditorText& t) {
    if (t.Encoding == TextEncoding::Utf8) return false;
    if (std::all_of(t.Foreign.begin(), t.Foreign.end(), [](char32_t c) { return c == 0; })) return false;
    for (uint32_t i = 0; i < LineCount(t); ++i)
        for (char c : LineView(t, i))
            if (t.Foreign[static_cast<uint8_t>(c)] != 0) return true;
    return false;
}

std::string_view EndBytes(LineEnd end) {
    constexpr std::string_view Bytes[] = {"\n", "\r\n", "\r", ""};   // in the order of LineEnd
    return Bytes[static_cast<size_t>(end)];
}

void AppendEncoded(const EditorText& t, std::string_view cells, std::string& out) {
    bool plain = true;
    for (char c : cells)
        if (NeedsCoding(t, static_cast<uint8_t>(c))) {
            plain = false;
            break;
        }
    if (plain) {
        out.append(cells);
        return;
    }
    if (t.Encoding == TextEncoding::Cp437) {
        for (char c : cells) out.push_back(t.Foreign[static_cast<uint8_t>(c)] ? '?' : c);
        return;
    }
    std::string utf8;
    for (char c : cells) AppendUtf8(utf8, CellCharacter(t, static_cast<uint8_t>(c)));
    out.append(t.Encoding == TextEncoding::Utf8 ? utf8 : Utf8ToLocale(utf8));
}

LoadResult LoadText(const std::string& name, EditorText& text) {
    FreeText(text);
    SetPlatformForm(text);
    LoadResult result;
    PlainFile file;
    if (IoStatus st = OpenPlainFile(name, file); !st) {
        result.Status = st;
        return result;
    }
    long long available = AvailableBytes();
    auto want = static_cast<size_t>(file.Size);
    if (static_cast<long long>(want) > available - LowMemoryLimit) {
        want = available > LowMemoryLimit ? static_cast<size_t>(available - LowMemoryLimit) : 0;
        result.Complete = false;
    }
    if (want == 0) return result;
    TextArena arena;
    arena.Size = want + 1;                 // byte 0: the first line's length byte
    arena.Begin = MapArena(arena.Size);
    if (arena.Begin == nullptr) {
        result.Complete = false;
        return result;
    }
    FileScan scan;
    IoStatus read = ScanFile(file, arena.Begin + 1, want, scan);
    if (!read) {
        UnmapArena(arena);
        result.Status = read;
        return result;
    }
    size_t end = 1 + scan.Got;
    if (scan.CtrlZ < scan.Got) {
        end = 1 + scan.CtrlZ;
        result.Complete = true;           // the rest was never part of the text
        result.CutAtCtrlZ = true;
    }
    ShrinkArena(arena, end);
    text.Arenas.push_back(arena);
    uint8_t* data = text.Arenas.back().Begin;
    size_t bytes = end - 1;
    // A file cut short for memory may end inside a character.
    if (!result.Complete) bytes = WholeCharacters(data + 1, bytes);
    ForeignMap map;
    bool utf8 = !scan.High || TakeAsUtf8(data + 1, bytes, text, map);
    if (!utf8) text.Foreign.fill(0);
    else end = 1 + bytes;                  // without a character the cut left half
    TakeForm(data + 1, end - 1, text, utf8);
    bool coded = utf8 && scan.High;       // lines with characters of more than one byte
    // What is left with the file's bytes in memory. When the lines do not fit beside them all,
    // only the lines that do are kept, and the bytes behind them go back before the lines
    // are built.
    long long room = AvailableBytes();
    bool built = false;
    try {
        built = BuildLines(text, end, room, coded, map);
    } catch (const std::bad_alloc&) {
        DropSlots(text);
    }
    if (!built) {
        LineWalk fit = WalkLines(data, end, room + static_cast<long long>(end));
        size_t keep = fit.End;
        // What the system really gives can fall short of the count by a few pages: then a
        // little less of the file is taken, a few times at the most.
        for (int attempt = 0; attempt < 8 && !built && keep > 1; ++attempt) {
            if (attempt > 0) keep = 1 + (keep - 1) / 8 * 7;
            if (coded)
                while (keep > 1 && (data[keep] & 0xC0) == 0x80) --keep;
            if (keep < end) result.Complete = false;
            ShrinkArena(text.Arenas.back(), keep);
            try {
                built = BuildLines(text, keep, std::numeric_limits<long long>::max() / 2, coded, map);
            } catch (const std::bad_alloc&) {
                DropSlots(text);
            }
        }
    }
    if (text.Arenas.back().Live == 0) {
        UnmapArena(text.Arenas.back());
        text.Arenas.pop_back();
    }
    return result;
}

IoStatus SaveText(const std::string& name, const EditorText& text) {
    SaveStream stream;
    if (IoStatus st = BeginSave(name, stream); !st) return st;
    try {
        std::string chunk;
        constexpr size_t ChunkBytes = 1u << 16;
        uint32_t lines = LineCount(text);
        for (uint32_t i = 0; i < lines; ++i) {
            if (i > 0) chunk.append(EndBytes(EndOf(text, i - 1)));
            AppendEncoded(text, LineView(text, i), chunk);
            if (chunk.size() >= ChunkBytes || i + 1 == lines) {
                IoStatus st = WriteSave(stream, std::span(reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size()));
                if (!st) {
                    CancelSave(stream);
                    return st;
                }
                chunk.clear();
            }
        }
    } catch (const std::bad_alloc&) {
        CancelSave(stream);
        return {203};
    }
    return CommitSave(stream);
}

long MaxFree() { return CapFree(AvailableBytes()); }

void SetMemoryLimitForTest(long long bytes) { TestLimit = bytes < 0 ? -1 : BytesInUse + bytes; }
