/*
 * Gives the evaluations their common start: the account's bookings decoded into memory, and the
 * window for the first choice.
 */
#include "reports/evaluation.h"
#include "account/account_file.h"
#include "account/current_account.h"
#include "platform/files.h"
#include "platform/runtime.h"
#include "winkit/dialog_window.h"
#include "winkit/direct_write.h"
#include "winkit/key_reader.h"

std::vector<BookingRecord> ReadAccountRecords() {
    int count = CountAccountRecords();
    std::vector<uint8_t> bytes;
    size_t wanted = static_cast<size_t>(count) * BookingRecordSize;
    if (IoStatus st = ReadFileRange(AccountFileName(), 0, wanted, bytes); !st)
        RuntimeError(st.code, "ReadAccountRecords", AccountFileName());
    // Fewer bytes than the count asked for is an error too; decoding would otherwise run past the
    // end of the buffer.
    if (bytes.size() < wanted) RuntimeError(100, "ReadAccountRecords", AccountFileName());
    std::vector<BookingRecord> records;
    records.reserve(static_cast<size_t>(count));
    // With no records wanted is 0, so the empty buffer is never indexed.
    for (size_t at = 0; at < wanted; at += BookingRecordSize) records.push_back(DecodeBooking(&bytes[at]));
    return records;
}

// Leaves the window open; the caller closes it with CloseDialogWindow.
void OpenEvaluationWindow() {
    OpenDialogWindow({.X1 = 13, .Y1 = 13, .X2 = 67, .Y2 = 16, .Fg = 15, .Bg = 4, .Border = 1,
                      .Shadow = true});
    WriteCentered(13, 1, 80, 14, 4, " \xAF " + ShownAccountName() + " \xAE ");
}

