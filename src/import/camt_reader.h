// ISO 20022 account statements, reports and notifications (camt.052, .053, .054, every version
// in circulation), read by local element names so that any namespace version is accepted.
#pragma once
#include <string>
#include <string_view>
#include <vector>
#include "import/statement.h"

bool LooksLikeXml(std::string_view bytes);
// Appends the file's statements; on failure returns a cp437 message and appends nothing.
std::string ReadCamt(std::string_view bytes, const std::string& source, std::vector<Statement>& out);
