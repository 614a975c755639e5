// The import's preview: every statement entry on one line of a full screen, with its date, text,
// amount and state, to tick, untick and retext before anything is booked.
//   Space        ticks or unticks the line          Return, left button  edits the text (25
//   Up/Down, PgUp/PgDn, Home/End, mouse  move       columns; Up/Down in the field offer
//   F10          books the ticked lines             the other suggestions)
//   Tab          the choice Buchen / Zurück / Abbrechen at the bottom
//   Esc, right button  leaves without booking
#pragma once
#include <string>
#include <vector>
#include "account/statement_booking.h"

// True when the ticked rows are to be booked; `room` is how many bookings the account takes.
// Texts the user changes are marked TextEdited. `note` (cp437), when not empty, stands above
// the status line: what the checks before found.
bool RunImportPreview(std::vector<ImportRow>& rows, const std::string& accountFile, int room,
                      const std::string& note = "");
