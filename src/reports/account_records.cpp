/*
 * Reads the open account's records in one block and decodes them one by one, and frames the
 * account name for headings.
 */
#include "reports/account_records.h"
#include "account/account_file.h"
#include "account/current_account.h"
#include "platform/files.h"
#include "platform/runtime.h"

std::vector<BookingRecord> ReadAccountRecords() {
    int count = CountAccountRecords();
    std::vector<uint8_t> bytes;
    size_t wanted = static_cast<size_t>(count) * BookingRecordSize;
    if (IoStatus st = ReadFileRange(AccountFileName(), 0, wanted, bytes); !st)
        RuntimeError(st.code, "ReadAccountRecords", AccountFileName());
    // A read can succeed and still come back short; stopping here keeps DecodeBooking from reading
    // past the buffer.
    if (bytes.size() < wanted) RuntimeError(100, "ReadAccountRecords", AccountFileName());
    std::vector<BookingRecord> records;
    records.reserve(static_cast<size_t>(count));
    for (size_t at = 0; at < wanted; at += BookingRecordSize) records.push_back(DecodeBooking(&bytes[at]));
    return records;
}

std::string FramedAccountName() { return " \xAF " + ShownAccountName() + " \xAE "; }
