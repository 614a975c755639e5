#include "platform/memory.h"
#include <malloc.h>
#include <sys/resource.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {
// A "Name:   1234 kB" line of a /proc file, in bytes; false when it is not there.
bool ProcKilobytes(const char* file, const char* name, uint64_t& bytes) {
    std::FILE* f = std::fopen(file, "r");
    if (f == nullptr) return false;
    char line[256];
    size_t nameLength = std::strlen(name);
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f) != nullptr) {
        unsigned long long kb = 0;
        if (std::strncmp(line, name, nameLength) == 0 && line[nameLength] == ':' &&
            std::sscanf(line + nameLength + 1, "%llu", &kb) == 1) {
            bytes = kb * 1024;
            found = true;
        }
    }
    std::fclose(f);
    return found;
}

// Room left under a resource limit, given what the process uses of it now.
uint64_t UnderLimit(int resource, const char* usedName, uint64_t room) {
    struct rlimit limit {};
    uint64_t used = 0;
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
        !ProcKilobytes("/proc/self/status", usedName, used))
        return room;
    uint64_t cap = limit.rlim_cur;
    return std::min(room, cap > used ? cap - used : 0);
}
}  // namespace

uint64_t HeapFreeBytes() { return mallinfo2().fordblks; }

uint64_t ProcessAvailableBytes() {
    uint64_t room = std::numeric_limits<uint64_t>::max();
    uint64_t machine = 0;
    if (ProcKilobytes("/proc/meminfo", "MemAvailable", machine)) room = machine;
    room = UnderLimit(RLIMIT_AS, "VmSize", room);
    room = UnderLimit(RLIMIT_DATA, "VmData", room);
    return room;
}
