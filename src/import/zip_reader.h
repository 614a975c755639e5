// The members of a ZIP archive as banks hand out several statements: stored or deflated,
// unencrypted, no ZIP64. Unsafe names and decompression bombs are refused, not skipped.
#pragma once
#include <string>
#include <string_view>
#include <vector>

constexpr size_t MaxZipMembers = 1000;
constexpr size_t MaxZipMemberBytes = 16u << 20;    // unpacked, per member
constexpr size_t MaxZipTotalBytes = 64u << 20;     // unpacked, all members
constexpr size_t MaxZipRatio = 200;                // unpacked : packed, above 1 MiB unpacked

struct ZipMember {
    std::string Name;                      // cp437, as in the archive
    std::string Bytes;
};

bool LooksLikeZip(std::string_view bytes);
// All file members in archive order; on failure a cp437 message and no members.
std::string ReadZip(std::string_view bytes, std::vector<ZipMember>& out);
