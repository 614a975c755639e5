// A follow-on note of any bytes: reading never goes outside it, a note that reads names only
// files beside ALT and encodes back to the very same bytes.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>
#include "account/follow_on.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> note(data, size);
    FollowOnPlan plan;
    if (!DecodeFollowOnNote(note, plan)) return 0;
    for (const std::string* name : {&plan.OldAccount, &plan.NewAccount, &plan.OldSlots.Name, &plan.NewSlots.Name,
                                    &plan.NewBookings.Name, &plan.NewImport.Name})
        if (name->find('/') != std::string::npos) std::abort();
    std::vector<uint8_t> again = EncodeFollowOnNote(plan);
    if (!std::equal(again.begin(), again.end(), note.begin(), note.end())) std::abort();
    return 0;
}
