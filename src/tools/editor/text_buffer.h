// The editor's text: an ordered list of lines, each a HeapString of at most 255 characters
// without line ends. A line holds screen cells, one byte per column in cp437; the text
// remembers how its file wrote characters and line ends, and writes them back that way.
// Lines are addressed by 0-based index (line number − 1). A loaded file stays in one block
// (its arena) and its lines point into it; a changed line gets a heap string of its own, and
// an arena goes once none of its lines is left. The index of lines is a gap buffer, so
// inserting and deleting near the last edit costs no more than at line 1.
#pragma once
#include <array>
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

// What follows a line in its file. Soft: nothing, the line goes on in the next one (a file's
// line longer than 255 characters is shown as pieces and written back whole).
enum class LineEnd : uint8_t { Lf, CrLf, Cr, Soft };
enum class TextEncoding : uint8_t { Cp437, Utf8, Locale };

struct EditorText {
    std::vector<HeapString> Slots;         // lines, with the gap [GapStart, GapEnd) inside
    std::vector<LineEnd> Ends;             // each line's end, the same places as Slots
    uint32_t GapStart = 0, GapEnd = 0;
    std::vector<TextArena> Arenas;
    TextEncoding Encoding = TextEncoding::Utf8;
    LineEnd NewEnd = LineEnd::Lf;          // for the lines the user makes
    // Cells that stand for characters cp437 lacks (0: the cell is its cp437 character).
    std::array<char32_t, 256> Foreign{};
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
// The new line takes over the end of the line before it, which gets a line end of the text's.
void InsertLineAfter(EditorText& text, uint32_t& index, std::string_view line);
LineEnd EndOf(const EditorText& text, uint32_t index);
void SetEndOf(EditorText& text, uint32_t index, LineEnd end);
// A line in front of deleted ones that went on in them ends as the last of them did.
void DeleteLine(EditorText& text, uint32_t index);
void DeleteLines(EditorText& text, uint32_t first, uint32_t count);
// Moves all lines of `from` into `text` in front of line `at` (LineCount: at the end);
// `from` ends empty and its arenas belong to `text` afterwards.
void InsertLines(EditorText& text, uint32_t at, EditorText& from);
// Takes lines [first, first + count) out of `text` into a new text (their order kept).
EditorText TakeLines(EditorText& text, uint32_t first, uint32_t count);
void FreeText(EditorText& text);
// A new text's form: LF and the locale's character set.
void SetPlatformForm(EditorText& text);
// The same encoding, line ends and stand-ins as `like` (an empty text, a block's lines).
void CopyForm(EditorText& text, const EditorText& like);
// The character a cell stands for in the text; 0-31 and 127 are the control characters.
char32_t CellCharacter(const EditorText& text, uint8_t cell);
// Makes the lines of `from` cells of `text` and gives them the line ends `text` makes (a
// piece of a long line stays one): characters `text` has no cell for get one that is free,
// or a '?' when none is left.
void RecodeInto(EditorText& text, EditorText& from);
bool IsStandIn(const EditorText& text, uint8_t cell);   // a character the screen cannot show
// Characters of the text its file's character set cannot hold (written as '?').
bool HasUnwritable(const EditorText& text);

struct LoadResult {
    IoStatus Status;                       // not ok: the file could not be opened or read
    bool Complete = true;                  // false: memory ran short and the rest was not read
    bool CutAtCtrlZ = false;               // bytes after a Ctrl-Z were not read
};
// The file into a new text: LF, CR LF or a lone CR ends a line; UTF-8 when the file is valid
// UTF-8, else cp437; a Ctrl-Z ends the file; longer lines are shown as pieces of 255.
// A file that is not there gives an empty text of the platform's form.
LoadResult LoadText(const std::string& name, EditorText& text);
// Every line with its own end, the last without, in the text's character set; written to a
// temporary file that replaces the old one only when all of it is on disk.
IoStatus SaveText(const std::string& name, const EditorText& text);
// Appends the bytes the text's file holds for these cells.
void AppendEncoded(const EditorText& text, std::string_view cells, std::string& out);
std::string_view EndBytes(LineEnd end);

// The memory still available to the process, reported as at most 32767 bytes.
long MaxFree();
// Tests: pretend the process may use at most `bytes` more than the editor holds now
// (negative: the real figure again).
void SetMemoryLimitForTest(long long bytes);
