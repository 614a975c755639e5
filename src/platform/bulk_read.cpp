#include "platform/bulk_read.h"
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <thread>
#include <vector>
#include "platform/cp437.h"

// Anonymous mappings with small pages: making huge ones can stall a load on compaction.
uint8_t* MapBlock(size_t bytes) {
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
}

void UnmapBlock(uint8_t* begin, size_t bytes) {
    if (begin != nullptr) ::munmap(begin, bytes);
}

void TrimBlock(uint8_t* begin, size_t bytes, size_t keep) {
    auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    size_t from = (keep + page - 1) / page * page;
    if (from < bytes) ::munmap(begin + from, bytes - from);
}

size_t WorkerCount(size_t bytes) {
    size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp<size_t>(bytes / (8u << 20), 1, std::min<size_t>(8, cores));
}

namespace {
struct PartRun {
    const std::function<void(size_t)>* Work;
    size_t Part;
};

void* RunPart(void* arg) {
    auto* run = static_cast<PartRun*>(arg);
    (*run->Work)(run->Part);
    return nullptr;
}
}  // namespace

// Small stacks: the parts need little, and under an address-space limit eight threads of the
// default 8 MB (which the C library keeps after they end) would take what the text needs.
void RunParts(size_t parts, const std::function<void(size_t)>& work) {
    constexpr size_t StackBytes = 256u << 10;
    std::vector<pthread_t> threads;
    std::vector<PartRun> runs(parts);
    std::vector<size_t> here{0};
    threads.reserve(parts);
    here.reserve(parts);
    pthread_attr_t attr;
    bool haveAttr = pthread_attr_init(&attr) == 0;
    if (haveAttr) pthread_attr_setstacksize(&attr, StackBytes);
    for (size_t i = 1; i < parts; ++i) {
        runs[i] = PartRun{&work, i};
        pthread_t t;
        if (haveAttr && pthread_create(&t, &attr, RunPart, &runs[i]) == 0) threads.push_back(t);
        else here.push_back(i);
    }
    if (haveAttr) pthread_attr_destroy(&attr);
    for (size_t i : here) work(i);
    for (pthread_t t : threads) pthread_join(t, nullptr);
}

PlainFile::~PlainFile() {
    if (Fd >= 0) ::close(Fd);
}

IoStatus OpenPlainFile(const std::string& name, PlainFile& file) {
    // Non-blocking, so that a pipe's name cannot hang the open.
    int fd = ::open(FileNameToUtf8(ResolveName(name)).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {RuntimeCodeFromErrno(errno)};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {5};
    }
    if (file.Fd >= 0) ::close(file.Fd);
    file.Fd = fd;
    file.Size = static_cast<uint64_t>(st.st_size);
    return {};
}

// Filling fresh memory costs more than the copy, and the parts fault in their pages side by side.
IoStatus ReadInParts(const PlainFile& file, uint8_t* into, size_t count, size_t parts,
                     const std::function<void(size_t, size_t, size_t)>& read, size_t& got) {
    parts = std::max<size_t>(parts, 1);
    std::vector<size_t> done(parts, 0);
    std::vector<int> errors(parts, 0);
    size_t step = (count + parts - 1) / parts;
    RunParts(parts, [&](size_t i) {
        size_t from = std::min(count, i * step), to = std::min(count, from + step), at = from;
        while (at < to) {
            ssize_t n = ::pread(file.Fd, into + at, to - at, static_cast<off_t>(at));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                errors[i] = 100;
                break;
            }
            if (n == 0) break;
            at += static_cast<size_t>(n);
        }
        done[i] = at - from;
        read(i, from, done[i]);
    });
    got = 0;
    for (size_t i = 0; i < parts; ++i) {
        if (errors[i]) return {errors[i]};
        got += done[i];
        if (done[i] < std::min(count, (i + 1) * step) - std::min(count, i * step)) break;   // the file shrank
    }
    return {};
}
