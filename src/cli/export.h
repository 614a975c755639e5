// --export: the bookings for other programs, texts in UTF-8.
//  csv      what a German spreadsheet opens directly: BOM, ";" between fields, CR LF, a header
//           row, decimal comma, TT.MM.JJJJ, fields quoted as RFC 4180 asks.
//  qif      !Type:Bank; D as MM/DD/YYYY, T with a decimal point and negative for expenses,
//           P the purpose, M the booking number, ^ after each booking.
//  journal  one transaction per booking for the plain-text accounting tools: the account as
//           Aktiva:Konto:NAME, the other side Einnahmen / Ausgaben, amounts as 12.34 and
//           the account's currency (CurrencyLabel).
#pragma once
#include <string>
#include "cli/cli_account.h"

enum class ExportFormat { Csv, Qif, Journal };

// Bookings `from`..`to` (1-based, inclusive, within the account). A booking without a valid
// date gets the date of the booking before it (or 01.01.1900) in qif and journal, which need
// one, and an empty date field in csv.
std::string ExportBookings(const CliAccount& account, ExportFormat format, int from, int to, int currentYear);
