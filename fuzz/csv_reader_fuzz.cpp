// A mapping file and a bank CSV of any bytes, split at the first NUL: the mapping is read or
// refused, the CSV read or refused, never more, and what is read is in range.
#include <cstdint>
#include <string_view>
#include "import/csv_reader.h"
#include "statement_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    size_t split = bytes.find('\0');
    ImportMapping mapping;
    if (split != std::string_view::npos) {
        MappingResult m = ParseImportMapping(bytes.substr(0, split));
        if (m.Error.empty()) mapping = m.Mapping;
        bytes.remove_prefix(split + 1);
    }
    std::vector<Statement> out;
    std::string error = ReadCsv(bytes, "F.CSV", mapping, out);
    CheckStatements(error, out);
    return 0;
}
