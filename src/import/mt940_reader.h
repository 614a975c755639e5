// SWIFT MT940 account statements in the German banks' flavour: :86: with ?nn subfields and
// SEPA keywords (EREF+, MREF+, CRED+, SVWZ+), one or several statements per file.
#pragma once
#include <string>
#include <string_view>
#include <vector>
#include "import/statement.h"

bool LooksLikeMt940(std::string_view text);
// `text` is UTF-8. Appends the statements; on failure returns a cp437 message, appends nothing.
std::string ReadMt940(std::string_view text, const std::string& source, std::vector<Statement>& out);
