// Any text as a date: a valid date survives FormatDate and ParseDate again, errors come with
// no date, and the day count never reads outside the month table.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include "base/dates.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    ParsedDate p = ParseDate(text);
    if (p.Error != 0 && p.Date != 0) std::abort();
    if (p.Error > 256) std::abort();
    if (p.Error == 0 && p.Date != 0) {
        ParsedDate again = ParseDate(FormatDate(p.Date));
        if (again.Error != 0 || again.Date != p.Date) std::abort();
        (void)DayNumber(p.Date);
    }
    if (size >= 4) {
        uint32_t packed = 0;
        std::memcpy(&packed, data, 4);
        (void)FormatDate(packed);
        (void)DayNumber(packed);
    }
    return 0;
}
