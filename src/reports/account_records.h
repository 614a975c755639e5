// The evaluations read the open account as it lies in its file and never change it.
#pragma once
#include <string>
#include <vector>
#include "account/booking_record.h"

// Every whole record, in file order; a trailing piece is no record. An I/O error ends the
// program with the run-time error report.
std::vector<BookingRecord> ReadAccountRecords();
// Texts the evaluation screens share.
std::string FramedAccountName();           // " » NAME « " (cp437)
