/*
 * Reads a search term, a replacement and option letters in window row 1, and moves the cursor
 * through the text from one occurrence to the next. FindNext does the moving for both commands: it
 * stores the edited line, searches line by line from the cursor and loads the line it stops on
 * into LineBuffer. A replacement changes only LineBuffer, so it reaches the text with the
 * StoreLine of the next search or of the command's end. Terms and options stay in file-level
 * variables, which is what a repeat works with.
 */
#include "tools/editor/editor_find.h"
#include <algorithm>
#include "platform/console.h"
#include "tools/editor/editor_motions.h"
#include "tools/editor/editor_view.h"
#include "ui/editor_key.h"
#include "ui/wordstar_keys.h"

using namespace WordStar;

namespace {
constexpr size_t TermLength = 32;

std::string SearchTerm, ReplaceTerm, SearchOptions;
SearchOptionSet Options;
SearchKind LastKind = SearchKind::Find;
// False only while a run without questions goes on after a key was pressed; FindNext then still
// tracks row and column but draws nothing.
bool ShowReplacements = true;

uint8_t Upper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 0x20) : c; }

// The first key decides: one of the five keys below empties the term, ^R keeps the previous one
// for editing, and any other key starts a new term. Input ends with Enter or by itself at 32
// characters.
void ReadTerm(std::string& s) {
    uint8_t k = ReadEditorKey();
    if (k == CtrlG || k == Backspace || k == CtrlJ || k == Enter || k == CtrlZ) {
        s.clear();
        return;
    }
    if (k != CtrlR) s.assign(1, static_cast<char>(k));
    ConsoleWrite(s);
    // At least one key more, so that a recalled full term can still be shortened.
    do {
        k = ReadEditorKey();
        if (k >= 0x20 && s.size() < TermLength) {
            s.push_back(static_cast<char>(k));
            ConsoleWriteChar(k);
        } else if (k == Backspace && !s.empty()) {
            s.pop_back();
            ConsoleWrite("\b \b");
        }
    } while (k != Enter && s.size() < TermLength);
    // The echo ran past row 1 and overwrote text rows, so the window is drawn again. RedrawFrom
    // reads the stored text, hence StoreLine first.
    if (WhereY() != 1) {
        StoreLine();
        RedrawFrom(1, TopLine());
    }
}

// The letters are kept as typed so that ^R can bring them back here too; an empty answer switches
// all options off.
void ReadOptions() {
    StatusText(1, "Options: ", false, true);
    ReadTerm(SearchOptions);
    Options = DecodeOptions(SearchOptions);
}

void NotFound() {
    StatusText(1, "Suchbegriff nicht gefunden <ESC> ", false, true);
    while (ReadEditorKey() != Esc) {
    }
}

// The position must be a real one: callers test for 0 before they ask.
bool Whole(std::string_view line, int at) {
    return !Options.WholeWords || IsWholeWord(line, at, static_cast<int>(SearchTerm.size()));
}

// On failure it returns false and leaves the cursor and the view where they were.
bool FindNext() {
    EditorState& s = Editor();
    StoreLine();
    const EditorText& text = *s.Text;
    uint32_t p = CurIndex(), count = LineCount(text);
    int r = s.Row;
    // Forward, an occurrence at the cursor itself counts; backwards it must end before the cursor.
    // With "abc" in "abcabc" and the cursor in column 4, forward finds 4 and backwards finds 1.
    int a = Options.Backwards ? s.Col - 1 : s.Col;
    bool found = false;
    for (;;) {
        std::string_view line = LineView(text, p);
        if (Options.Backwards) {
            a = FindLast(SearchTerm, line, a, Options.IgnoreCase);
            found = a > 0 && Whole(line, a);
            if (a == 0) {
                if (p == 0) break;
                --p;
                // No line is longer than 255, so this limit admits the whole previous line.
                a = 255;
                // Above the window the row stays at 1, and the view scrolls with the line number.
                if (r > 1) --r;
            } else if (!found) {
                // The occurrence was part of a longer word: the next one has to end before it.
                // From column 1 the limit becomes 0, which finds nothing and leads on to the
                // previous line.
                --a;
            }
        } else {
            a = FindFrom(SearchTerm, line, a, Options.IgnoreCase);
            found = a > 0 && Whole(line, a);
            if (a == 0) {
                if (p + 1 >= count) break;
                a = 1;
                ++p;
                ++r;
            } else if (!found) {
                ++a;
            }
        }
        if (found) break;
    }
    if (!found) return false;
    s.Col = a;
    s.Row = std::min(r, s.LastCursorRow);
    s.LineNo = p + 1;
    // LineBuffer has to change together with LineNo, or the next StoreLine would write the old
    // line over this one.
    s.LineBuffer = std::string(LineView(text, p));
    // Scrolls sideways just far enough: with 73 columns and nothing scrolled out, column 80 gives
    // LeftCol 7 and stands at the right edge.
    if (s.Col > s.LeftCol + s.Width) s.LeftCol = s.Col - s.Width;
    else if (s.Col <= s.LeftCol) s.LeftCol = s.Col - 1;
    if (ShowReplacements) RedrawFrom(1, TopLine());
    return true;
}


// The question blinks: the cursor changes between it and the occurrence until J, N or ^U.
uint8_t AskReplace() {
    StatusText(1, "Ersetzen (J/N)? ", false, true);
    bool atQuestion = true;
    for (;;) {
        // Column 17 is the one just behind the 16 characters of the question.
        if (atQuestion) GotoXY(17, 1);
        else PlaceCursor();
        // No key within the time: the cursor changes sides. Keys other than the three answers are
        // read and dropped.
        if (!ConsoleWaitKey(ReplaceBlinkMs)) {
            atQuestion = !atQuestion;
            continue;
        }
        uint8_t k = Upper(ReadEditorKey());
        if (k == 'J' || k == 'N' || k == CtrlU) return k;
    }
}
}  // namespace

int FindFrom(std::string_view pattern, std::string_view s, int start, bool ignoreCase) {
    if (start < 1) start = 1;
    int length = static_cast<int>(s.size()), plen = static_cast<int>(pattern.size());
    // An empty pattern matches at every column up to the one just after the line.
    if (plen == 0) return start <= length + 1 ? start : 0;
    // Also covers a pattern longer than the line, where the last possible start is below 1.
    if (start > length - plen + 1) return 0;
    if (!ignoreCase) {
        size_t at = s.find(pattern, static_cast<size_t>(start - 1));
        return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
    }
    uint8_t first = Upper(static_cast<uint8_t>(pattern[0]));
    for (int a = start; a <= length - plen + 1; ++a) {
        if (Upper(static_cast<uint8_t>(s[static_cast<size_t>(a - 1)])) != first) continue;
        int i = 1;
        while (i < plen && Upper(static_cast<uint8_t>(s[static_cast<size_t>(a - 1 + i)])) ==
                               Upper(static_cast<uint8_t>(pattern[static_cast<size_t>(i)])))
            ++i;
        if (i == plen) return a;
    }
    return 0;
}

// Walks forward through all occurrences, overlapping ones included, and keeps the last that fits.
// "aa" in "aaaa" with limit 3 gives 2, as the one at 3 ends in column 4.
int FindLast(std::string_view pattern, std::string_view s, int limit, bool ignoreCase) {
    if (limit <= 0) return 0;
    int plen = static_cast<int>(pattern.size());
    int last = 0;
    for (int a = FindFrom(pattern, s, 1, ignoreCase); a > 0 && a + plen - 1 <= limit;
         a = FindFrom(pattern, s, a + 1, ignoreCase))
        last = a;
    return last;
}

// Both ends of the line count as word borders. For "cat" at 5 in "the cat." the characters looked
// at are the blank in column 4 and the full stop in column 8.
bool IsWholeWord(std::string_view line, int at, int length) {
    if (at > 1 && IsWordChar(static_cast<uint8_t>(line[static_cast<size_t>(at - 2)]))) return false;
    size_t after = static_cast<size_t>(at - 1 + length);
    return after >= line.size() || !IsWordChar(static_cast<uint8_t>(line[after]));
}

SearchOptionSet DecodeOptions(std::string_view letters) {
    SearchOptionSet o;
    for (char c : letters) {
        switch (Upper(static_cast<uint8_t>(c))) {
        case 'G': o.Global = true; break;
        case 'N': o.NoAsk = true; break;
        case 'U': o.IgnoreCase = true; break;
        case 'W': o.WholeWords = true; break;
        case 'B': o.Backwards = true; break;
        default: break;
        }
    }
    return o;
}

void FindCommand(bool ask) {
    EditorState& s = Editor();
    bool search = true;
    if (ask) {
        StatusText(1, "Suchen: ", false, true);
        ReadTerm(SearchTerm);
        search = !SearchTerm.empty();
        if (search) ReadOptions();
    }
    if (search) {
        if (FindNext()) {
            // Forward, the cursor goes behind the occurrence so that a repeat does not find it
            // again. Backwards it stays on the first character, which already excludes it.
            if (!Options.Backwards) s.Col += static_cast<int>(SearchTerm.size());
        } else {
            NotFound();
        }
    }
    RestoreStatusRow();
}

void ReplaceCommand(bool ask) {
    EditorState& s = Editor();
    // Also when a replacement finds no memory: the next search draws again.
    struct ShowAgain {
        ~ShowAgain() { ShowReplacements = true; }
    } showAgain;
    auto finish = [&s] {
        ShowReplacements = true;
        StoreLine();
        RedrawFrom(1, TopLine());
        if (s.ShowStatus) StatusLine();
    };
    if (ask) {
        StatusText(1, "Suchen: ", false, true);
        ReadTerm(SearchTerm);
        // An empty search term gives up; an empty replacement is valid and deletes the
        // occurrences.
        if (SearchTerm.empty()) return finish();
        StatusText(1, "Ersetzen durch: ", false, true);
        ReadTerm(ReplaceTerm);
        ReadOptions();
    }
    // ^L after a replace that was given no term: an empty term matches everywhere, and a
    // global run would never end.
    if (SearchTerm.empty()) return finish();
    // A global run starts at the end of the text from which its direction covers everything, and
    // finishes at the opposite end.
    if (Options.Global) {
        if (Options.Backwards) GoTextEnd();
        else GoTextStart();
    }
    bool found = FindNext();
    ShowReplacements = true;
    // Only a first search without result is reported; later the same result just ends the run.
    if (!found) NotFound();
    while (found) {
        uint8_t k = 0;
        if (!Options.NoAsk) {
            k = AskReplace();
        } else if (KeyWaiting()) {
            k = ReadEditorKey();
            ShowReplacements = false;     // the rest of the run goes on without drawing
        }
        // Replacements made before ^U stay.
        if (k == CtrlU) return finish();
        if (Options.NoAsk || k == 'J') {
            // Column and buffer both come from the FindNext just before, so the occurrence lies
            // inside the buffer. Forward, the cursor then passes the replacement, so replacing "a"
            // by "aa" does not find its own output.
            std::string& b = s.LineBuffer;
            b.replace(static_cast<size_t>(s.Col - 1), SearchTerm.size(), ReplaceTerm);
            if (b.size() > MaxLineLength) b.resize(MaxLineLength);
            // Past a cut the cursor stops just after the line, where typing could go on.
            if (!Options.Backwards) s.Col = std::min(s.Col + static_cast<int>(ReplaceTerm.size()), MaxLineLength + 1);
            if (ShowReplacements) ShowLine(s.Row, s.LeftCol + 1, b);
        } else if (!Options.Backwards) {
            // After N the search has to start one column on, or it would find the same occurrence
            // again.
            ++s.Col;
        }
        found = Options.Global && FindNext();
    }
    if (Options.Global) {
        if (Options.Backwards) GoTextStart();
        else GoTextEnd();
    }
    finish();
}

void RepeatSearch() {
    if (LastKind == SearchKind::Find) FindCommand(false);
    else ReplaceCommand(false);
}

// The two commands do not record themselves: without this call a repeat runs the kind set before.
void SetLastSearchKind(SearchKind kind) { LastKind = kind; }

void ResetSearch() {
    SearchTerm.clear();
    ReplaceTerm.clear();
    SearchOptions.clear();
    Options = SearchOptionSet{};
    LastKind = SearchKind::Find;
    ShowReplacements = true;
}
