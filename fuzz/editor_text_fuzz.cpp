// A text file of any bytes: every loaded line holds at most 255 characters and no CR, and the
// bytes the editor would save load back as the same lines.
#include <sys/mman.h>
#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>
#include "tools/editor/text_buffer.h"

namespace {
std::vector<std::string> Load(const void* bytes, size_t size) {
    int fd = memfd_create("editor_text_fuzz", 0);
    if (fd < 0 || write(fd, bytes, size) != static_cast<ssize_t>(size)) std::abort();
    EditorText text;
    LoadResult r = LoadText("/proc/self/fd/" + std::to_string(fd), text);
    close(fd);
    if (!r.Status || !r.Complete) std::abort();
    std::vector<std::string> lines;
    for (uint32_t i = 0; i < LineCount(text); ++i) {
        std::string_view line = LineView(text, i);
        if (line.size() > 255 || line.find('\r') != std::string_view::npos) std::abort();
        lines.emplace_back(line);
    }
    return lines;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> lines = Load(data, size);
    std::string saved;
    for (size_t i = 0; i < lines.size(); ++i) saved += (i ? "\r\n" : "") + lines[i];
    // A text of one empty line saves as an empty file, which loads as no line at all.
    std::vector<std::string> again = Load(saved.data(), saved.size());
    if (again != lines && !(lines.size() == 1 && lines[0].empty() && again.empty())) std::abort();
    return 0;
}
