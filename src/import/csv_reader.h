// Bank CSV downloads: the header row is found by its column titles (after any preamble), the
// delimiter, encoding, number and date forms are recognised; an ImportMapping overrides.
#pragma once
#include <string>
#include <string_view>
#include <vector>
#include "import/import_mapping.h"
#include "import/statement.h"

// The longest record read; a longer one is refused instead of being held in memory.
constexpr size_t MaxCsvRecordBytes = 64 * 1024;
// Cells of the whole file: each costs far more memory than the byte of a delimiter it can be.
constexpr size_t MaxCsvCells = 1'000'000;

// Appends one statement per own account; on failure returns a cp437 message, appends nothing.
std::string ReadCsv(std::string_view bytes, const std::string& source, const ImportMapping& mapping,
                    std::vector<Statement>& out);
