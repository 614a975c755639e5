// The editor's text: an ordered list of lines, each a HeapString of at most 255 characters
// without line ends. Lines are addressed by 0-based index (line number − 1). A loaded file
// stays in one block (its arena) and its lines point into it; a changed line gets a heap
// string of its own, and an arena goes once none of its lines is left. The index of lines is
// a gap buffer, so inserting and deleting near the last edit costs no more than at line 1.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include "platform/files.h"
#include "ui/heap_string.h"

constexpr uint32_t NoLine = 0xFFFFFFFFu;
constexpr int MaxLineLength = 255;
constexpr long LowMemoryLimit = 10000;     // loading stops and the editor warns below it

struct TextArena {
    uint8_t* Begin = nullptr;
    size_t Size = 0;
    uint32_t Live = 0;                     // lines of the text still pointing into it
};

struct EditorText {
    std::vector<HeapString> Slots;         // lines, with the gap [GapStart, GapEnd) inside
    uint32_t GapStart = 0, GapEnd = 0;
    std::vector<TextArena> Arenas;
    EditorText() = default;
    EditorText(const EditorText&) = delete;
    EditorText& operator=(const EditorText&) = delete;
    EditorText(EditorText&& other) noexcept;
    EditorText& operator=(EditorText&& other) noexcept;
    ~EditorText();
};

uint32_t LineCount(const EditorText& text);
bool TextEmpty(const EditorText& text);                      // no line at all, not even an empty one
HeapString LineAt(const EditorText& text, uint32_t index);
std::string_view LineView(const EditorText& text, uint32_t index);
// Gives the line a new text (cut to 255) and releases the old one.
void SetLineText(EditorText& text, uint32_t index, std::string_view line);
// Inserts a line after `index` (NoLine: before the first); `index` then names the new line.
void InsertLineAfter(EditorText& text, uint32_t& index, std::string_view line);
void DeleteLine(EditorText& text, uint32_t index);
void DeleteLines(EditorText& text, uint32_t first, uint32_t count);
// Moves all lines of `from` into `text` in front of line `at` (LineCount: at the end);
// `from` ends empty and its arenas belong to `text` afterwards.
void InsertLines(EditorText& text, uint32_t at, EditorText& from);
// Takes lines [first, first + count) out of `text` into a new text (their order kept).
EditorText TakeLines(EditorText& text, uint32_t first, uint32_t count);
void FreeText(EditorText& text);

struct LoadResult {
    IoStatus Status;                       // not ok: the file could not be opened or read
    bool Complete = true;                  // false: memory ran short and the rest was not read
};
// The file into a new text: CR ends a line, an LF right after it belongs to the line end,
// a Ctrl-Z ends the file, longer lines are split at 255 characters.
LoadResult LoadText(const std::string& name, EditorText& text);
// Every line but the last followed by CR LF, the last without; written to a temporary file
// that replaces the old one only when all of it is on disk.
IoStatus SaveText(const std::string& name, const EditorText& text);

// The memory still available to the process, reported as at most 32767 bytes.
long MaxFree();
// Tests: pretend the process may use at most `bytes` more than the editor holds now
// (negative: the real figure again).
void SetMemoryLimitForTest(long long bytes);
