/*
 * Collects a file's bytes in memory and hands them to ReplaceFile in one go on commit. BeginStream
 * must succeed before writing or committing, which otherwise return 103. Until the commit the
 * target is not touched, so cancelling just drops the bytes.
 */
#include "tools/editor/save_stream.h"
#include <unistd.h>
#include <cerrno>
#include "platform/cp437.h"

namespace {
// Whether a file of that name could be created: its directory exists and may be written.
IoStatus CanCreate(const std::string& name) {
    std::string native = FileNameToUtf8(ResolveName(name));
    size_t slash = native.find_last_of('/');
    // The slash stays in, so "/x" gives "/" and not an empty name.
    std::string dir = slash == std::string::npos ? std::string(".") : native.substr(0, slash + 1);
    if (native.empty() || native.back() == '/') return {3};
    if (IsDirectory(name)) return {5};
    if (::access(dir.c_str(), W_OK | X_OK) != 0) return {RuntimeCodeFromErrno(errno)};
    return {};
}
}  // namespace

IoStatus BeginStream(const std::string& name, SaveStream& stream) {
    stream = SaveStream{};
    if (IoStatus st = CanCreate(name); !st) return st;
    stream.Name = name;
    stream.Open = true;
    return {};
}

IoStatus WriteStream(SaveStream& stream, std::span<const uint8_t> bytes) {
    if (!stream.Open) return {103};
    stream.Pending.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return {};
}

IoStatus CommitStream(SaveStream& stream) {
    if (!stream.Open) return {103};
    IoStatus st = ReplaceFile(stream.Name, std::span(reinterpret_cast<const uint8_t*>(stream.Pending.data()),
                                                     stream.Pending.size()));
    // Runs after a failed replace too: the bytes are gone, and another attempt has to start at
    // BeginStream.
    CancelStream(stream);
    return st;
}

void CancelStream(SaveStream& stream) {
    stream.Open = false;
    // Swapping with an empty string releases the memory, which clear() would normally keep.
    std::string().swap(stream.Pending);
}
