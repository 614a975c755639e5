// Bank statement entries as bookings: which are new, which the account holds already, the text
// each gets, and what booking the chosen ones makes of the account and its import list.
//
// An entry is new when its key occurs more often in its statement than the list has seen it:
// two equal card payments on one day are two bookings, a statement read twice or overlapping
// the last one brings nothing twice. A new entry that a booking no import made (typed by hand,
// booked by the debiting) may stand for, same amount on the same side within 3 days, is only
// suspected: it is offered with that booking's number and not ticked.
#pragma once
#include <array>
#include <string>
#include <vector>
#include "account/booking_record.h"
#include "account/booking_table.h"
#include "account/import_list.h"
#include "account/standing_orders.h"
#include "import/statement.h"

enum class EntryState { New, Seen, InBook };

struct ImportRow {
    const Statement* From = nullptr;
    StatementEntry Entry;
    std::string Key;
    int Occurrence = 0;                    // 1-based: the how-manieth entry of its key in its statement
    EntryState State = EntryState::New;
    int BookNr = 0;                        // InBook: the booking it may be
    bool Ticked = false;
    std::string Datum;                     // TTMMJJ
    std::string Text;                      // cp437, at most 25 columns: the first suggestion
    std::vector<std::string> Suggestions;  // cp437, distinct, the first is Text's start value
    bool TextEdited = false;               // the user chose Text: it is remembered
};

// "neu", "schon gesehen", "schon im Buch? (NR n)"
std::string StateText(const ImportRow& row);

// The rows of every statement in order. `book` is the account's bookings, `slots` its standing
// orders; `year` the current year for the book's two-digit years.
std::vector<ImportRow> PlanImport(const std::vector<Statement>& statements, const std::vector<BookingRecord>& book,
                                  const ImportList& list,
                                  const std::array<StandingOrderEntry, StandingOrderSlots>& slots);

// The ticked rows as bookings, in order, and the list after booking them: each booked key seen
// once more (a row the list had seen before it raises nothing), each booking recorded, each
// text the user chose remembered for its counterparty.
std::vector<PlannedBooking> BookingsOf(const std::vector<ImportRow>& rows);
ImportList ListAfter(const ImportList& list, const std::vector<ImportRow>& rows);

// The counterparty as the list remembers a text for it.
std::string CounterpartyKey(const StatementEntry& entry);
