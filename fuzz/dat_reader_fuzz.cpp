// A standing-order file of any bytes: every record decodes, writing an unchanged entry back
// keeps every byte, and debiting the slots ends, books within the table and leaves each
// periodic slot due after today, with its anchor day stored beside the new due date.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "account/booking_table.h"
#include "base/dates.h"
#include "account/debiting.h"
#include "account/standing_orders.h"
#include "platform/runtime.h"

namespace {
struct ProgramStopped {};
[[noreturn]] void Stop(int) { throw ProgramStopped{}; }
void Ignore() {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    SetExitHook(Stop);                     // an amount overflow is a run-time error
    SetDebitHooks({Ignore, Ignore});
    ResetBookingTable();
    uint32_t year = 1900 + (data[0] | data[1] << 8) % 300;
    uint32_t today = DayNumber(PackDate(year, 1 + data[2] % 12, 1 + data[3] % 28));
    data += 4;
    size -= 4;
    for (size_t k = 0; k < StandingOrderSlots && (k + 1) * StandingOrderRecordSize <= size; ++k) {
        const uint8_t* raw = data + k * StandingOrderRecordSize;
        StandingOrderEntry e = DecodeStandingOrder(raw);
        std::vector<uint8_t> record(raw, raw + StandingOrderRecordSize);
        UpdateStandingOrderRecord(e, record.data());
        if (std::memcmp(record.data(), raw, StandingOrderRecordSize) != 0) std::abort();

        std::string before = e.WANN.Text();
        bool going = true;
        try {
            going = DebitStandingOrder(e, today);
        } catch (const ProgramStopped&) {
            break;
        }
        if (BookingCount() > BookingCapacity) std::abort();
        if (!going) break;
        const std::string& art = e.ART.Text();
        if (e.WANN.Text() != before && !e.WANN.Empty() && art != "J") {
            ParsedDate next = ParseDate(e.WANN.Text());
            if (next.Error != 0 || DayNumber(next.Date) <= today) std::abort();
        }
        // A WANN the pass wrote carries its anchor.
        if (e.WANN.Text() != before && !e.WANN.Empty() && !AnchorDay(e)) std::abort();
    }
    return 0;
}
