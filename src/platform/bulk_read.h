// Reading a large file fast, for the editor: blocks of fresh memory whose pages go back to
// the system as soon as they are released, a plain file read by a few threads side by side,
// and work split over those threads.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include "platform/files.h"

// Null when the system gives no such block.
uint8_t* MapBlock(size_t bytes);
void UnmapBlock(uint8_t* begin, size_t bytes);
// The pages behind the first `keep` bytes go back; the block is then `keep` bytes long.
void TrimBlock(uint8_t* begin, size_t bytes, size_t keep);

// Threads for work over `bytes`: one per 8 MB, at most 8 and no more than the machine's cores.
size_t WorkerCount(size_t bytes);
// Runs work(0 .. parts - 1), the first on this thread; all have ended when it returns. A part
// that gets no thread (the process is at its thread limit) runs on this thread instead.
void RunParts(size_t parts, const std::function<void(size_t part)>& work);

struct PlainFile {
    int Fd = -1;
    uint64_t Size = 0;
    PlainFile() = default;
    PlainFile(const PlainFile&) = delete;
    PlainFile& operator=(const PlainFile&) = delete;
    ~PlainFile();
};
// Opens the name (resolved as every name is) for reading. Only a plain file: a pipe's or a
// device's name is refused (5) at once, without waiting for a writer.
IoStatus OpenPlainFile(const std::string& name, PlainFile& file);
// Reads the file's first `count` bytes into `into` in `parts` parts side by side; each part
// calls read(part, from, got) on its own thread once its bytes are in. `got` ends as the bytes
// read from the start on (fewer when the file shrank meanwhile).
IoStatus ReadInParts(const PlainFile& file, uint8_t* into, size_t count, size_t parts,
                     const std::function<void(size_t part, size_t from, size_t got)>& read, size_t& got);
