#include "tools/editor/text_buffer.h"
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include "platform/cp437.h"

namespace {
constexpr uint8_t CR = 0x0D, LF = 0x0A, CtrlZ = 0x1A;

long long BytesInUse = 0;                  // arenas, line slots and line strings of all texts
long long TestLimit = -1;

// Arenas are anonymous mappings: huge pages where the kernel gives them, and the pages go
// back to the system as soon as the arena is released.
uint8_t* MapArena(size_t size) {
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
#ifdef MADV_HUGEPAGE
    if (size >= (4u << 20)) ::madvise(p, size, MADV_HUGEPAGE);
#endif
    BytesInUse += static_cast<long long>(size);
    return static_cast<uint8_t*>(p);
}

void UnmapArena(TextArena& arena) {
    if (arena.Begin == nullptr) return;
    ::munmap(arena.Begin, arena.Size);
    BytesInUse -= static_cast<long long>(arena.Size);
    arena = TextArena{};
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
    BytesInUse += s[0] + 1;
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
    BytesInUse -= s[0] + 1;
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

void Append(EditorText& t, HeapString s) {
    assert(t.GapEnd == t.Slots.size());
    if (t.GapStart == t.Slots.size()) {
        size_t size = t.Slots.size() + t.Slots.size() / 2 + 64;
        ResizeSlots(t, size);
        t.GapEnd = static_cast<uint32_t>(size);
    }
    t.Slots[t.GapStart++] = s;
}

// What the process may still allocate: the system's available memory, or what an address
// space limit leaves, or the test's limit.
long long AvailableBytes() {
    if (TestLimit >= 0) return TestLimit - BytesInUse;
    long long avail = -1;
    if (FILE* f = std::fopen("/proc/meminfo", "r")) {
        char line[128];
        while (std::fgets(line, sizeof line, f)) {
            long long kb = 0;
            if (std::sscanf(line, "MemAvailable: %lld kB", &kb) == 1) {
                avail = kb * 1024;
                break;
            }
        }
        std::fclose(f);
    }
    if (avail < 0) avail = 1LL << 40;
    rlimit lim{};
    if (::getrlimit(RLIMIT_AS, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY) {
        long long vm = 0;
        if (FILE* f = std::fopen("/proc/self/statm", "r")) {
            long long pages = 0;
            if (std::fscanf(f, "%lld", &pages) == 1) vm = pages * ::sysconf(_SC_PAGESIZE);
            std::fclose(f);
        }
        avail = std::min(avail, static_cast<long long>(lim.rlim_cur) - vm);
    }
    return avail;
}

long CapFree(long long bytes) { return static_cast<long>(std::clamp(bytes, 0LL, 32767LL)); }

IoStatus ReadAll(int fd, uint8_t* into, size_t count, size_t& done) {
    done = 0;
    while (done < count) {
        ssize_t n = ::read(fd, into + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return {100};
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return {};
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
            BytesInUse -= s[0] + 1;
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
    int fd = ::open(FileNameToUtf8(ResolveName(name)).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.Status = {RuntimeCodeFromErrno(errno)};
        return result;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        result.Status = {5};
        return result;
    }
    long long available = AvailableBytes();
    // A file that cannot be measured (a pipe, a device) is read up to what memory allows.
    size_t want = S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) : (16u << 20);
    if (static_cast<long long>(want) > available - LowMemoryLimit) {
        want = available > LowMemoryLimit ? static_cast<size_t>(available - LowMemoryLimit) : 0;
        result.Complete = false;
    }
    if (want == 0) {
        ::close(fd);
        if (!result.Complete || st.st_size == 0) return result;
    }
    // Byte 0 is the first line's length byte; every later line's length byte takes the
    // place of the CR or LF in front of it, so unchanged lines need no copy.
    TextArena arena;
    arena.Size = want + 1;
    arena.Begin = MapArena(arena.Size);
    if (arena.Begin == nullptr) {
        ::close(fd);
        result.Complete = false;
        return result;
    }
    size_t got = 0;
    IoStatus read = ReadAll(fd, arena.Begin + 1, want, got);
    if (read && got == want && !S_ISREG(st.st_mode)) {
        uint8_t probe;
        if (::read(fd, &probe, 1) == 1) result.Complete = false;
    }
    ::close(fd);
    if (!read) {
        UnmapArena(arena);
        result.Status = read;
        return result;
    }
    const uint8_t* data = arena.Begin;
    size_t end = 1 + got;
    if (const void* z = std::memchr(data + 1, CtrlZ, got)) {
        end = static_cast<size_t>(static_cast<const uint8_t*>(z) - data);
        result.Complete = true;           // the rest was never part of the text
    }
    size_t crs = 0;
    for (const uint8_t* p = data + 1; (p = static_cast<const uint8_t*>(std::memchr(p, CR, data + end - p)));
         ++p)
        ++crs;
    ResizeSlots(text, crs + 2);
    text.GapStart = 0;
    text.GapEnd = static_cast<uint32_t>(text.Slots.size());
    text.Arenas.push_back(arena);
    TextArena* own = &text.Arenas.back();

    size_t pos = 1;
    bool first = true;
    for (;;) {
        if (pos >= end) break;
        // What this load has taken so far: the bytes read up to here and a slot per line.
        long long used = static_cast<long long>(pos) + static_cast<long long>(text.GapStart) * 8;
        if (CapFree(available - used) < LowMemoryLimit) {
            result.Complete = false;
            break;
        }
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
        HeapString line;
        if (split) {
            line = NewLine({reinterpret_cast<const char*>(data + pos), length});
        } else {
            line = arena.Begin + pos - 1;
            line[0] = static_cast<uint8_t>(length);
            ++own->Live;
        }
        Append(text, line);
        pos += length;
    }
    text.GapEnd = static_cast<uint32_t>(text.Slots.size());
    if (own->Live == 0) {
        UnmapArena(*own);
        text.Arenas.pop_back();
    }
    return result;
}

void AppendTextBytes(const EditorText& t, uint32_t first, uint32_t count, std::string& out) {
    for (uint32_t i = first; i < first + count; ++i) {
        if (i > first) out.append("\r\n");
        out.append(LineView(t, i));
    }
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
