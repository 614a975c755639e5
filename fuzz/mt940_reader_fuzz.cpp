// An MT940 file of any bytes: read or refused, never more, and what is read is in range.
#include <cstdint>
#include <string_view>
#include "import/mt940_reader.h"
#include "statement_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)LooksLikeMt940(bytes);
    std::vector<Statement> out;
    std::string error = ReadMt940(TextAsUtf8(bytes), "F.STA", out);
    CheckStatements(error, out);
    return 0;
}
