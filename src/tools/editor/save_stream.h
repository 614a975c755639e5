// Writes a file in pieces under the safe-save rule: everything goes to a temporary file in
// the target's directory, which replaces the old file (keeping its permissions) only on
// commit; a cancelled or failed save leaves the old file as it was.
#pragma once
#include <span>
#include <string>
#include "platform/files.h"

struct SaveStream {
    std::string Name;
    std::string Pending;                   // bytes written so far
    bool Open = false;
};

// Fails when the file cannot be created there at all (no such directory, no permission).
IoStatus BeginStream(const std::string& name, SaveStream& stream);
IoStatus WriteStream(SaveStream& stream, std::span<const uint8_t> bytes);
IoStatus CommitStream(SaveStream& stream);
void CancelStream(SaveStream& stream);
