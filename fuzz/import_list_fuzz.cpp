// An import list of any bytes: read or refused naming a line, never more; what is read writes
// back to a list that reads the same, and a pending list settles to one of its two halves.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include "account/import_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    ImportListReading r = ParseImportList(text, {});
    if (r.BadLine != 0) return 0;
    ImportListReading again = ParseImportList(EncodeImportList(r.List), {});
    if (again.BadLine != 0 || again.Pending || !(again.List == r.List)) std::abort();
    std::vector<uint8_t> account(data, data + size % 64);
    std::string pending = EncodePendingImportList({}, account, r.List);
    if (!(ParseImportList(pending, account).List == r.List)) std::abort();
    return 0;
}
