// Find (^Q F), find and replace (^Q A) and their repeat (^L). The terms and options are
// kept for the whole program run, also when the editor is left and entered again.
#pragma once
#include <string>
#include <string_view>

enum class SearchKind { Find, Replace };

struct SearchOptionSet {
    bool IgnoreCase = false, WholeWords = false, Backwards = false, Global = false, NoAsk = false;
};

// 1-based positions, 0 for none; capitals only for a-z.
int FindFrom(std::string_view pattern, std::string_view s, int start, bool ignoreCase);
// The last occurrence that ends at or before `limit`.
int FindLast(std::string_view pattern, std::string_view s, int limit, bool ignoreCase);
// The occurrence of `length` characters at `at` stands alone: no word character touches it.
bool IsWholeWord(std::string_view line, int at, int length);
SearchOptionSet DecodeOptions(std::string_view letters);   // G N U W B, any case

void FindCommand(bool ask);
void ReplaceCommand(bool ask);
void RepeatSearch();
void SetLastSearchKind(SearchKind kind);
void ResetSearch();                        // start-up: empty terms, no options, find

// How long the cursor stays on each side of the replace question.
constexpr int ReplaceBlinkMs = 300;
