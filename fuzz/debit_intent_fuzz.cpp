// A debiting note and an account of any bytes: reading never goes outside either, a note is
// only taken for the very account it was made for, and a note made for an account is taken.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>
#include "account/account_pair.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    size_t split = (data[0] | data[1] << 8) % size;
    std::span<const uint8_t> rest(data + 2, size - 2);
    split = split > rest.size() ? rest.size() : split;
    std::span<const uint8_t> note = rest.first(split), account = rest.subspan(split);
    std::vector<uint8_t> slots;
    if (DebitIntentMatches(note, account, slots)) {
        std::vector<uint8_t> again = EncodeDebitIntent(account, slots);
        if (!std::equal(again.begin(), again.end(), note.begin(), note.end())) std::abort();
    }
    // Made for this account with the bytes as standing orders: taken, and given back whole.
    std::vector<uint8_t> made = EncodeDebitIntent(account, note), back;
    if (!DebitIntentMatches(made, account, back) || !std::equal(back.begin(), back.end(), note.begin(), note.end()))
        std::abort();
    return 0;
}
