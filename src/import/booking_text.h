// What a statement entry becomes in a booking's 25 cp437 columns, and the key that recognises
// an entry in a later statement again. Pure functions of the entry.
#pragma once
#include <string>
#include <string_view>
#include "import/statement.h"

// UTF-8 to cp437: what cp437 has stays, the rest is spelled out (€ → EUR, „ → ", – → -,
// ł → l, Ő → O) or becomes '?'. Control characters become blanks.
std::string TransliterateToCp437(std::string_view utf8);

// The name without a trailing legal form ("Stadtwerke GmbH & Co. KG" → "Stadtwerke").
std::string WithoutLegalForm(std::string_view cp437Name);

// "Name: Zweck" in at most 25 cp437 columns, "Storno " first for a reversal; the name in whole
// words within 13 columns, or more when the purpose leaves room.
std::string BuildPurpose(const StatementEntry& entry);

// Booking date, signed cents and the bank's reference (with the batch part), or without a
// reference the normalised name and purpose. Printable UTF-8 on one line.
std::string DuplicateKey(const StatementEntry& entry);
