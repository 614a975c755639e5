// What the evaluations share: they read the open account as it lies in its file and never
// change it, and they start from the same choice window.
#pragma once
#include <string>
#include <vector>
#include "account/booking_record.h"

// Every whole record, in file order; a trailing piece is no record. An I/O error ends the
// program with the run-time error report.
std::vector<BookingRecord> ReadAccountRecords();

// The window (13, 13)-(67, 16) in white on red with " » NAME « " in yellow centred on its top
// line, for the first choice of an evaluation.
void OpenEvaluationWindow();
