/*
 * Unpacks an archive held wholly in memory, led by the central directory at its end and not by the
 * local headers in front of the data. ReadZip finds the end record, walks the directory entries,
 * checks name, flags and sizes before it unpacks a member, and then compares the checksum. Members
 * gather in a local list and move to the caller's vector once the whole archive has passed, so a
 * failure adds nothing to it. Messages are sentence fragments that do not name the archive itself.
 */
#include "import/zip_reader.h"
#include <zlib.h>
#include <cstdint>
#include "platform/cp437.h"

namespace {
// Reads a little-endian number of up to four bytes by starting at the highest address: 50 4B 03 04
// gives 0x04034b50. There is no bounds check, so callers first make sure that at + bytes lies
// inside the data.
uint32_t Le(std::string_view b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int k = bytes - 1; k >= 0; --k) v = v << 8 | static_cast<uint8_t>(b[at + static_cast<size_t>(k)]);
    return v;
}

// Splits at both kinds of slash and refuses a part that is exactly "..": "a/../b" is refused,
// "a..b" passes.
bool UnsafeName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\') return true;
    if (name.size() >= 2 && name[1] == ':') return true;   // C:\...
    size_t start = 0;
    // With <= an empty part behind a trailing slash is still looked at; start then becomes size +
    // 1 and the loop ends.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return name.find('\0') != std::string_view::npos;
}

// Inflates exactly `size` bytes of raw deflate data; more or less is a damaged member.
bool Inflate(std::string_view packed, size_t size, std::string& out) {
    // zlib writes straight into this buffer, so the caller must have limited `size` beforehand.
    out.assign(size, '\0');
    z_stream zs{};
    // Negative window bits select raw deflate: ZIP members carry no zlib header or trailer.
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) return false;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    zs.avail_in = static_cast<uInt>(packed.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(size);
    // Input and output are both complete, so one call has to reach the end of the stream; a
    // truncated member does not.
    int rc = inflate(&zs, Z_FINISH);
    bool ok = rc == Z_STREAM_END && zs.total_out == size;
    if (rc == Z_BUF_ERROR && zs.avail_out == 0) ok = false;   // it holds more than announced
    inflateEnd(&zs);
    return ok;
}
}  // namespace

// The second signature is the end record, with which an archive without members begins. Input
// shorter than four bytes compares unequal.
bool LooksLikeZip(std::string_view bytes) {
    return bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4) ||
           bytes.substr(0, 4) == std::string_view("PK\x05\x06", 4);
}

std::string ReadZip(std::string_view b, std::vector<ZipMember>& out) {
    constexpr size_t EndSize = 22;
    if (b.size() < EndSize) return "ist kein vollst\x84ndiges ZIP-Archiv";
    size_t end = std::string_view::npos;
    // Searches backwards because a comment of up to 65535 bytes may follow the end record. The
    // test comes before the decrement, so with exactly 22 bytes `at` starts at 1 and offset 0 is
    // still examined.
    for (size_t at = b.size() - EndSize + 1; at-- > 0 && b.size() - at <= EndSize + 0xFFFF;)
        if (Le(b, at, 4) == 0x06054b50) {
            end = at;
            break;
        }
    if (end == std::string_view::npos) return "ist kein vollst\x84ndiges ZIP-Archiv";
    uint32_t count = Le(b, end + 10, 2), dirSize = Le(b, end + 12, 4), dirAt = Le(b, end + 16, 4);
    if (Le(b, end + 4, 2) != 0 || Le(b, end + 6, 2) != 0 || Le(b, end + 8, 2) != count)
        return "ist ein mehrteiliges ZIP-Archiv (nicht unterst\x81tzt)";
    // In ZIP, fields with all bits set mean that the real value stands in a ZIP64 record.
    if (count == 0xFFFF || dirAt == 0xFFFFFFFF || dirSize == 0xFFFFFFFF)
        return "ist ein ZIP64-Archiv (nicht unterst\x81tzt)";
    if (count > MaxZipMembers) return "enth\x84lt mehr als " + std::to_string(MaxZipMembers) + " Dateien";
    // Added in 64 bits, since two 32-bit values could wrap around and pass.
    if (static_cast<uint64_t>(dirAt) + dirSize > end) return "ist ein besch\x84" "digtes ZIP-Archiv";
    std::vector<ZipMember> members;
    size_t total = 0;
    size_t at = dirAt;
    for (uint32_t k = 0; k < count; ++k) {
        if (at + 46 > end || Le(b, at, 4) != 0x02014b50) return "ist ein besch\x84" "digtes ZIP-Archiv";
        uint32_t flags = Le(b, at + 8, 2), method = Le(b, at + 10, 2), crc = Le(b, at + 16, 4);
        uint32_t packedSize = Le(b, at + 20, 4), size = Le(b, at + 24, 4);
        uint32_t nameLength = Le(b, at + 28, 2), extra = Le(b, at + 30, 2), comment = Le(b, at + 32, 2);
        uint32_t local = Le(b, at + 42, 4);
        if (at + 46 + nameLength + extra + comment > end) return "ist ein besch\x84" "digtes ZIP-Archiv";
        std::string_view rawName = b.substr(at + 46, nameLength);
        // Moves on before the checks below, so that `continue` lands on the next entry.
        at += 46 + nameLength + extra + comment;
        // Names are cp437 unless the archive marks them as UTF-8.
        std::string name = flags & 0x800 ? Utf8ToCp437(rawName) : std::string(rawName);
        // Tests the raw name, since the conversion drops characters cp437 lacks. It also
        // guarantees a non-empty name for back() below, and applies to directory entries too.
        if (UnsafeName(rawName)) return "enth\x84lt den unzul\x84ssigen Pfad \"" + name + "\"";
        if (rawName.back() == '/' || rawName.substr(0, 9) == "__MACOSX/") continue;
        std::string member = "\"" + name + "\" ";
        if (flags & 0x41) return member + "ist verschl\x81sselt (nicht unterst\x81tzt)";
        if (method != 0 && method != 8)
            return member + "ist mit einem nicht unterst\x81tzten Verfahren gepackt (" + std::to_string(method) + ")";
        if (packedSize == 0xFFFFFFFF || size == 0xFFFFFFFF || local == 0xFFFFFFFF)
            return "ist ein ZIP64-Archiv (nicht unterst\x81tzt)";
        // For example, 2 MiB from 10000 bytes is a ratio of 209 and is refused; at 1 MiB or less
        // the ratio is not tested. The max avoids a division by zero.
        if (size > MaxZipMemberBytes || total + size > MaxZipTotalBytes ||
            (size > (1u << 20) && size / std::max<uint32_t>(packedSize, 1) > MaxZipRatio))
            return member + "entpackt sich zu gro\xE1 (vermutlich eine ZIP-Bombe)";
        if (method == 0 && packedSize != size) return member + "ist besch\x84" "digt";
        if (static_cast<uint64_t>(local) + 30 > end || Le(b, local, 4) != 0x04034b50)
            return member + "ist besch\x84" "digt";
        // The local header has its own name and extra lengths, which may differ from the
        // directory's, so the data's start is computed from these.
        size_t data = local + 30 + Le(b, local + 26, 2) + Le(b, local + 28, 2);
        if (data + packedSize > end) return member + "ist unvollst\x84ndig";
        std::string_view packed = b.substr(data, packedSize);
        ZipMember m;
        m.Name = name;
        if (method == 0) m.Bytes = std::string(packed);
        else if (!Inflate(packed, size, m.Bytes)) return member + "ist besch\x84" "digt";
        // The checksum covers the unpacked bytes, for stored members as well.
        uLong check = crc32(0L, reinterpret_cast<const Bytef*>(m.Bytes.data()), static_cast<uInt>(m.Bytes.size()));
        if (check != crc) return member + "ist besch\x84" "digt (Pr\x81" "fsumme)";
        total += size;
        members.push_back(std::move(m));
    }
    for (ZipMember& m : members) out.push_back(std::move(m));
    return "";
}
