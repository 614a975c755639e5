#include "tools/editor/text_buffer.h"
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <limits>
#include <system_error>
#include <thread>
#include "platform/cp437.h"
#include "platform/memory.h"

namespace {
constexpr uint8_t CR = 0x0D, LF = 0x0A, CtrlZ = 0x1A;

long long BytesInUse = 0;                  // arenas, line slots and line strings of all texts
constexpr long long HeapOverhead = 16;     // what the allocator adds to a line's own string

long long HeapBytes(size_t length) { return static_cast<long long>(length) + 1 + HeapOverhead; }
long long TestLimit = -1;

// Arenas are anonymous mappings, so their pages go back to the system as soon as the arena
// is released. Small pages: making huge ones can stall the load on compaction.
uint8_t* MapArena(size_t size) {
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    BytesInUse += static_cast<long long>(size);
    return static_cast<uint8_t*>(p);
}

void UnmapArena(TextArena& arena) {
    if (arena.Begin == nullptr) return;
    ::munmap(arena.Begin, arena.Size);
    BytesInUse -= static_cast<long long>(arena.Size);
    arena = TextArena{};
}

// Gives the pages behind the arena's first `keep` bytes back.
void ShrinkArena(TextArena& arena, size_t keep) {
    if (keep >= arena.Size) return;
    auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    size_t from = (keep + page - 1) / page * page;
    if (from < arena.Size) ::munmap(arena.Begin + from, arena.Size - from);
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

void ResizeSlots(EditorText& t, size_t size) {
    BytesInUse += (static_cast<long long>(size) - static_cast<long long>(t.Slots.size())) *
                  static_cast<long long>(sizeof(HeapString));
    t.Slots.resize(size);
}

void MoveGap(EditorText& t, uint32_t at) {
    uint32_t gap = GapLength(t);
    HeapString* s = t.Slots.data();
    if (at < t.GapStart) {
        std::memmove(s + at + gap, s + at, (t.GapStart - at) * sizeof(HeapString));
    } else if (at > t.GapStart) {
        std::memmove(s + t.GapStart, s + t.GapEnd, (at - t.GapStart) * sizeof(HeapString));
    }
    t.GapStart = at;
    t.GapEnd = at + gap;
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
    HeapString* s = t.Slots.data();
    uint32_t newEnd = static_cast<uint32_t>(size) - tail;
    std::memmove(s + newEnd, s + t.GapEnd, tail * sizeof(HeapString));
    t.GapEnd = newEnd;
}

// What the process may still allocate, or what the test's limit leaves.
long long AvailableBytes() {
    if (TestLimit >= 0) return TestLimit - BytesInUse;
    return static_cast<long long>(std::min<uint64_t>(ProcessAvailableBytes(), 1ULL << 62));
}

long CapFree(long long bytes) { return static_cast<long>(std::clamp(bytes, 0LL, 32767LL)); }

// Threads for work over `bytes` of a file: one per 8 MB, at most 8.
size_t Workers(size_t bytes) {
    size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp<size_t>(bytes / (8u << 20), 1, std::min<size_t>(8, cores));
}

// Runs work(0 .. parts - 1), the first on this thread; all have ended when it returns.
// A part that gets no thread (the process is at its thread limit) runs here instead.
template <typename Work>
void RunParts(size_t parts, Work work) {
    std::vector<std::thread> threads;
    std::vector<size_t> here{0};
    threads.reserve(parts);
    here.reserve(parts);
    for (size_t i = 1; i < parts; ++i) {
        try {
            threads.emplace_back(work, i);
        } catch (const std::system_error&) {
            here.push_back(i);
        }
    }
    for (size_t i : here) work(i);
    for (std::thread& t : threads) t.join();
}

struct FileScan {
    size_t Got = 0;                        // bytes read
    size_t CtrlZ = SIZE_MAX;               // offset of the first Ctrl-Z
};

void CountPart(const uint8_t* data, size_t from, size_t to, FileScan& scan) {
    if (const void* z = std::memchr(data + from, CtrlZ, to - from))
        scan.CtrlZ = std::min(scan.CtrlZ, static_cast<size_t>(static_cast<const uint8_t*>(z) - data));
}

// Reads `count` bytes of a regular file and looks for a Ctrl-Z. A large file is
// read in parts by a few threads at once: filling fresh memory costs more than the copy, and
// the parts fault in their pages side by side.
IoStatus ScanFile(int fd, uint8_t* into, size_t count, FileScan& scan) {
    size_t parts = Workers(count);
    std::vector<FileScan> found(parts);
    std::vector<int> errors(parts, 0);
    size_t step = (count + parts - 1) / parts;
    auto work = [&](size_t i) {
        size_t from = std::min(count, i * step), to = std::min(count, from + step), done = from;
        while (done < to) {
            ssize_t n = ::pread(fd, into + done, to - done, static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                errors[i] = 100;
                break;
            }
            if (n == 0) break;
            done += static_cast<size_t>(n);
        }
        found[i].Got = done - from;
        CountPart(into, from, done, found[i]);
    };
    RunParts(parts, work);
    for (size_t i = 0; i < parts; ++i) {
        if (errors[i]) return {errors[i]};
        scan.Got += found[i].Got;
        scan.CtrlZ = std::min(scan.CtrlZ, found[i].CtrlZ);
        if (found[i].Got < std::min(count, (i + 1) * step) - std::min(count, i * step)) break;   // the file shrank
    }
    return {};
}

struct LineWalk {
    size_t End = 1;                        // where the last line taken ends in the data
    uint32_t Lines = 0;
};

// The lines of data [1, end) one by one, as they would be read, until the next one would
// leave less than LowMemoryLimit of `budget` for the arena's part up to there, a slot per line
// and the strings of the pieces of long lines. With `into` (its slots sized for the lines)
// the lines are made as well: byte 0 of the arena is the first line's length byte, and every
// later line's length byte takes the place of the CR or LF in front of it.
LineWalk WalkLines(uint8_t* data, size_t end, long long budget, EditorText* into) {
    LineWalk walk;
    long long copies = 0;
    size_t& pos = walk.End;
    bool first = true;
    while (pos < end) {
        long long used = static_cast<long long>(pos) + static_cast<long long>(walk.Lines) * 8 + copies;
        if (CapFree(budget - used) < LowMemoryLimit) break;
        bool split = false;
        if (first) {
            first = false;
        } else if (data[pos] == CR) {
            ++pos;
            if (pos < end && data[pos] == LF) ++pos;
        } else {
            split = true;                 // the rest of a line longer than 255
        }
        size_t limit = std::min<size_t>(MaxLineLength, end - pos);
        const void* cr = std::memchr(data + pos, CR, limit);
        size_t length = cr ? static_cast<size_t>(static_cast<const uint8_t*>(cr) - (data + pos)) : limit;
        if (split) copies += HeapBytes(length);
        if (into != nullptr) {
            HeapString line;
            if (split) {
                line = NewLine({reinterpret_cast<const char*>(data + pos), length});
            } else {
                line = data + pos - 1;
                line[0] = static_cast<uint8_t>(length);
                ++into->Arenas.back().Live;
            }
            into->Slots[walk.Lines] = line;
        }
        ++walk.Lines;
        pos += length;
    }
    return walk;
}

// Calls emit(start, length) for each CR-ended record whose CR before it lies in [from, to),
// and for the very first record when `first`: the same lines BuildLinesWatchingMemory makes,
// before their split at 255.
template <typename Emit>
void ForEachRecord(const uint8_t* data, size_t end, size_t from, size_t to, bool first, Emit emit) {
    size_t start = 0;
    bool open = first;
    if (first) start = 1;
    for (const uint8_t* p = data + from; p < data + to;) {
        auto cr = static_cast<const uint8_t*>(std::memchr(p, CR, static_cast<size_t>(data + to - p)));
        if (cr == nullptr) break;
        size_t c = static_cast<size_t>(cr - data);
        if (open) emit(start, c - start);
        start = c + 1;
        if (start < end && data[start] == LF) ++start;
        open = true;
        p = cr + 1;
    }
    if (!open) return;
    auto cr = start < end ? static_cast<const uint8_t*>(std::memchr(data + start, CR, end - start)) : nullptr;
    emit(start, (cr ? static_cast<size_t>(cr - data) : end) - start);
}

// All lines at once, the file cut into parts that threads work on side by side: they count
// their lines, then fill their stretch of the slots, then write the length bytes (only once
// no thread reads the bytes any more). Byte 0 of the arena is the first line's length byte;
// every later line's length byte takes the place of the CR or LF in front of it, so unchanged
// lines need no copy. False, and nothing built, when the slots, the length bytes and the
// copies of the pieces of long lines would leave less than LowMemoryLimit of `room`.
bool BuildLines(EditorText& text, size_t end, long long room) {
    if (end <= 1) return true;             // nothing before the end of the data
    TextArena& arena = text.Arenas.back();
    uint8_t* data = arena.Begin;
    size_t parts = Workers(end);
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
        ForEachRecord(data, end, from, to, i == 0, [&](size_t, size_t length) {
            size_t k = pieces(length);
            n += k;
            if (k > 1) copies += static_cast<long long>(length - MaxLineLength) + static_cast<long long>(k - 1) * HeapBytes(0);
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
    need += static_cast<long long>(first[parts]) * 9;
    if (CapFree(room - need) < LowMemoryLimit) return false;
    ResizeSlots(text, first[parts]);
    std::vector<uint8_t> lengths(first[parts]);
    HeapString* slots = text.Slots.data();
    RunParts(parts, [&](size_t i) {
        size_t from, to, k = first[i];
        range(i, from, to);
        ForEachRecord(data, end, from, to, i == 0, [&](size_t start, size_t length) {
            lengths[k] = static_cast<uint8_t>(std::min<size_t>(length, MaxLineLength));
            slots[k++] = data + start - 1;
            for (size_t at = MaxLineLength; at < length; at += MaxLineLength) {
                size_t piece = std::min<size_t>(MaxLineLength, length - at);
                HeapString s = NewHeapString({reinterpret_cast<const char*>(data + start + at), piece});
                copied[i] += HeapBytes(piece);
                slots[k++] = s;
            }
        });
    });
    RunParts(parts, [&](size_t i) {
        for (size_t k = first[i]; k < first[i + 1]; ++k) {
            if (slots[k] < data || slots[k] >= data + arena.Size) continue;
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
}  // namespace

EditorText::EditorText(EditorText&& other) noexcept
    : Slots(std::move(other.Slots)), GapStart(other.GapStart), GapEnd(other.GapEnd),
      Arenas(std::move(other.Arenas)) {
    other.Slots.clear();
    other.Arenas.clear();
    other.GapStart = other.GapEnd = 0;
}

EditorText& EditorText::operator=(EditorText&& other) noexcept {
    if (this != &other) {
        FreeText(*this);
        Slots = std::move(other.Slots);
        Arenas = std::move(other.Arenas);
        GapStart = other.GapStart;
        GapEnd = other.GapEnd;
        other.Slots.clear();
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
    t.Slots[t.GapStart++] = NewLine(line);
    index = at;
}

void DeleteLine(EditorText& t, uint32_t index) { DeleteLines(t, index, 1); }

void DeleteLines(EditorText& t, uint32_t first, uint32_t count) {
    if (count == 0) return;
    assert(first + count <= LineCount(t));
    MoveGap(t, first);
    for (uint32_t i = 0; i < count; ++i) Release(t, t.Slots[t.GapEnd + i]);
    t.GapEnd += count;
}

void InsertLines(EditorText& t, uint32_t at, EditorText& from) {
    uint32_t count = LineCount(from);
    OpenGap(t, at, count);
    for (uint32_t i = 0; i < count; ++i) t.Slots[t.GapStart++] = Slot(from, i);
    for (TextArena& a : from.Arenas) t.Arenas.push_back(a);
    from.Arenas.clear();
    BytesInUse -= static_cast<long long>(from.Slots.size() * sizeof(HeapString));
    from.Slots.clear();
    from.Slots.shrink_to_fit();
    from.GapStart = from.GapEnd = 0;
}

EditorText TakeLines(EditorText& t, uint32_t first, uint32_t count) {
    EditorText out;
    assert(first + count <= LineCount(t));
    MoveGap(t, first);
    ResizeSlots(out, count);
    for (uint32_t i = 0; i < count; ++i) {
        HeapString s = t.Slots[t.GapEnd + i];
        if (ArenaOf(t, s) != nullptr) {
            // The line keeps its place in the old arena; give it a string of its own.
            HeapString copy = NewLine({reinterpret_cast<const char*>(s + 1), s[0]});
            Release(t, s);
            s = copy;
        }
        out.Slots[i] = s;
    }
    out.GapStart = out.GapEnd = count;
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
    BytesInUse -= static_cast<long long>(t.Slots.size() * sizeof(HeapString));
    t.Slots.clear();
    t.Slots.shrink_to_fit();
    t.GapStart = t.GapEnd = 0;
}

LoadResult LoadText(const std::string& name, EditorText& text) {
    FreeText(text);
    LoadResult result;
    // Non-blocking, so that a pipe's name cannot hang the open; only plain files are texts.
    int fd = ::open(FileNameToUtf8(ResolveName(name)).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        result.Status = {RuntimeCodeFromErrno(errno)};
        return result;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        result.Status = {5};
        return result;
    }
    long long available = AvailableBytes();
    auto want = static_cast<size_t>(st.st_size);
    if (static_cast<long long>(want) > available - LowMemoryLimit) {
        want = available > LowMemoryLimit ? static_cast<size_t>(available - LowMemoryLimit) : 0;
        result.Complete = false;
    }
    if (want == 0) {
        ::close(fd);
        return result;
    }
    TextArena arena;
    arena.Size = want + 1;                 // byte 0: the first line's length byte
    arena.Begin = MapArena(arena.Size);
    if (arena.Begin == nullptr) {
        ::close(fd);
        result.Complete = false;
        return result;
    }
    FileScan scan;
    IoStatus read = ScanFile(fd, arena.Begin + 1, want, scan);
    ::close(fd);
    if (!read) {
        UnmapArena(arena);
        result.Status = read;
        return result;
    }
    size_t end = 1 + scan.Got;
    if (scan.CtrlZ < scan.Got) {
        end = 1 + scan.CtrlZ;
        result.Complete = true;           // the rest was never part of the text
    }
    ShrinkArena(arena, end);
    text.Arenas.push_back(arena);
    // What is left with the file's bytes in memory. When the lines do not fit beside them all,
    // only the lines that do are kept, and the bytes behind them go back before the lines
    // are built.
    long long room = AvailableBytes();
    if (!BuildLines(text, end, room)) {
        uint8_t* data = text.Arenas.back().Begin;
        LineWalk fit = WalkLines(data, end, room + static_cast<long long>(end), nullptr);
        if (fit.End < end) result.Complete = false;
        ShrinkArena(text.Arenas.back(), fit.End);
        ResizeSlots(text, fit.Lines);
        WalkLines(data, fit.End, std::numeric_limits<long long>::max() / 2, &text);
        text.GapStart = text.GapEnd = fit.Lines;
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
    std::string chunk;
    constexpr size_t ChunkBytes = 1u << 16;
    uint32_t lines = LineCount(text);
    for (uint32_t i = 0; i < lines; ++i) {
        if (i > 0) chunk.append("\r\n");
        chunk.append(LineView(text, i));
        if (chunk.size() >= ChunkBytes || i + 1 == lines) {
            IoStatus st = WriteSave(stream, std::span(reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size()));
            if (!st) {
                CancelSave(stream);
                return st;
            }
            chunk.clear();
        }
    }
    return CommitSave(stream);
}

long MaxFree() { return CapFree(AvailableBytes()); }

void SetMemoryLimitForTest(long long bytes) { TestLimit = bytes < 0 ? -1 : BytesInUse + bytes; }
