#include <cstddef>
#include <vector>
#include "account/account_file.h"
#include "account/standing_orders.h"
#include "platform/files.h"

// Only a lookup table for shortcuts and the currency: a missing, unreadable or short file leaves
// the slots it does not hold empty instead of stopping the program, and nothing is ever written.
void LoadStandingOrdersReadOnly(const std::string& accountFile) {
    ResetStandingOrders();
    if (StandingOrdersAmbiguous(accountFile) || StandingOrdersOfATwin(accountFile)) return;
    std::string name = StandingOrderPartner(accountFile);
    std::vector<uint8_t> bytes;
    if (!FileExists(name) || !ReadWholeFile(name, bytes)) return;
    for (int k = 1; k <= StandingOrderSlots; ++k) {
        size_t at = static_cast<size_t>(k - 1) * StandingOrderRecordSize;
        if (at + StandingOrderRecordSize > bytes.size()) break;
        StandingOrder(k) = DecodeStandingOrder(&bytes[at]);
    }
}

void LoadStandingOrdersReadOnly() { LoadStandingOrdersReadOnly(AccountFileName()); }
