// Any bytes through the whole recognition, ZIP archives included: read or refused, never
// more, and a member's unpacked bytes stay within the limits.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include "import/zip_reader.h"
#include "statement_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<ZipMember> members;
    std::string error = ReadZip(bytes, members);
    size_t total = 0;
    for (const ZipMember& m : members) {
        if (m.Bytes.size() > MaxZipMemberBytes) std::abort();
        total += m.Bytes.size();
    }
    if (total > MaxZipTotalBytes || (!error.empty() && !members.empty())) std::abort();
    ImportResult r = ReadStatements(bytes, "F.ZIP");
    CheckStatements(r.Error, r.Statements);
    return 0;
}
