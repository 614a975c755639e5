/*
 * Lets the user choose a file by walking through directories in a boxed list, and holds the
 * wildcard matching behind it. PickFile fits the box to the screen and hands over to Picker::Run,
 * which opens the window, loads the current directory and then handles one key at a time until a
 * file is picked or the user leaves. Changing directory goes through Enter, which rereads the
 * entries, while cursor movement goes through Move, which keeps the selection valid and repaints
 * the list. The window is closed on the single way out of the loop, so the screen comes back
 * whatever the result.
 */
#include "winkit/dir_picker.h"
#include <algorithm>
#include <cstdio>
#include <vector>
#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "winkit/dialog_window.h"
#include "winkit/direct_write.h"
#include "winkit/key_reader.h"

namespace {
// The box: columns 15-66; the top border with the directory, a head line with the mask, a
// separator, then the list rows and the bottom border.
constexpr int BoxX1 = 15, BoxX2 = 66;
// A list line is 1+22+1+10+1+8+1+5+1 = 50 columns, exactly the inside of columns 15-66, so
// widening the name means widening the box.
constexpr int NameWidth = 22;
constexpr uint8_t BoxAttr = 0x1F, DirAttr = 0x1E, BarAttr = 0x30;

struct Entry {
    std::string Name;
    bool IsDir = false;
    // Set together with IsDir for the ".." entry; such an entry carries no date, and EntryLine
    // leaves those columns blank.
    bool IsParent = false;
    uint64_t Size = 0;
    DateTime Modified;
};

// The cast to uint8_t comes first because a plain char may be signed, and cp437 codes above 127
// would turn negative.
bool SameChar(char a, char b) {
    return Cp437Upper(static_cast<uint8_t>(a)) == Cp437Upper(static_cast<uint8_t>(b));
}

// Walks name and mask in step and recurses only at a "*". For "ab" against "a*b" the letter a is
// consumed, then the rest "b" is tried at each remaining place of the name.
bool Glob(const char* name, const char* mask) {
    for (; *mask; ++mask) {
        if (*mask == '*') {
            while (mask[1] == '*') ++mask;
            if (!mask[1]) return true;
            // Stopping before the end of the name is enough: the mask after the star is neither
            // empty nor another star, so it needs at least one more character.
            for (const char* n = name; *n; ++n)
                if (Glob(n, mask + 1)) return true;
            return false;
        }
        if (!*name) return false;
        if (*mask != '?' && !SameChar(*name, *mask)) return false;
        ++name;
    }
    return !*name;
}

// Order is by upper-case letters, then length, then raw bytes. The last step gives names that
// differ only in case a fixed order, which std::sort alone would not promise.
bool LessByName(const Entry& a, const Entry& b) {
    size_t n = std::min(a.Name.size(), b.Name.size());
    for (size_t i = 0; i < n; ++i) {
        uint8_t x = Cp437Upper(static_cast<uint8_t>(a.Name[i])), y = Cp437Upper(static_cast<uint8_t>(b.Name[i]));
        if (x != y) return x < y;
    }
    if (a.Name.size() != b.Name.size()) return a.Name.size() < b.Name.size();
    return a.Name < b.Name;
}

std::string Join(const std::string& dir, const std::string& name) {
    return dir == "/" ? "/" + name : dir + "/" + name;
}

// "/a/b" gives "/a"; "/a" has its only slash at 0 and gives "/", not an empty string.
std::string Parent(const std::string& dir) {
    size_t slash = dir.find_last_of('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : dir.substr(0, slash);
}

// Hidden entries (a leading dot) stay hidden, as in any Unix listing. A directory that cannot
// be read still offers the way up.
std::vector<Entry> ReadEntries(const std::string& dir, const std::string& mask) {
    std::vector<DirEntry> raw;
    IoStatus st = ListDirectory(dir, raw);
    std::vector<Entry> dirs, files;
    if (st) {
        for (DirEntry& e : raw) {
            // This also drops "." and ".." should the listing contain them; the way up is added
            // separately below. Skipping empty names lets JumpTo read Name[0].
            if (e.Name.empty() || e.Name[0] == '.') continue;
            // Directories bypass the mask, otherwise "*.txt" would hide the subdirectories and
            // block the way down.
            if (e.IsDir) dirs.push_back(Entry{e.Name, true, false, 0, e.Modified});
            else if (MatchesMask(e.Name, mask))
                files.push_back(Entry{e.Name, false, false, e.Size, e.Modified});
        }
    }
    // Both groups are sorted apart and joined afterwards, so ".." stays first and directories stay
    // ahead of files.
    std::sort(dirs.begin(), dirs.end(), LessByName);
    std::sort(files.begin(), files.end(), LessByName);
    std::vector<Entry> all;
    if (dir != "/") all.push_back(Entry{"..", true, true, 0, {}});
    all.insert(all.end(), dirs.begin(), dirs.end());
    all.insert(all.end(), files.begin(), files.end());
    return all;
}

std::string EntryLine(const Entry& e) {
    std::string name = e.Name;
    // A name of 22 characters fits as it is; a longer one keeps 21 and ends in "~".
    if (static_cast<int>(name.size()) > NameWidth) name = name.substr(0, NameWidth - 1) + "~";
    char size[24], date[16] = "", time[8] = "";
    if (e.IsDir) std::snprintf(size, sizeof size, "%10s", "<DIR>");
    else std::snprintf(size, sizeof size, "%10llu", static_cast<unsigned long long>(e.Size));
    if (!e.IsParent) {
        const DateTime& m = e.Modified;
        // The remainder cuts the year to two digits, so 1998 shows as 98, and bounds the length of
        // the text.
        std::snprintf(date, sizeof date, "%02d.%02d.%02d", m.Day % 100, m.Month % 100, m.Year % 100);
        std::snprintf(time, sizeof time, "%02d:%02d", m.Hour % 100, m.Minute % 100);
    }
    char line[96];
    std::snprintf(line, sizeof line, " %-*s %10s %8s %5s ", NameWidth, name.c_str(), size, date, time);
    return line;
}

// Holds one picking session. Selected and First index Entries and are only meaningful for the list
// loaded last, so Enter resets them whenever it replaces the entries.
class Picker {
public:
    Picker(const std::string& mask, int topRow, int listRows) : Mask(mask), Top(topRow), Rows(listRows) {}
    PickResult Run();

private:
    void Enter(const std::string& dir, const std::string& select);
    void DrawTitle() const;
    void DrawHead() const;
    void DrawList();
    void Move(int to);
    void JumpTo(int key);

    std::string Mask;
    int Top, Rows;
    std::string Dir;
    std::vector<Entry> Entries;
    // Move keeps First <= Selected < First + Rows, so the bar is always among the shown rows; with
    // no entries both are 0.
    int Selected = 0, First = 0;
};

// Loads a directory and puts the bar on the entry named select. An empty or unlisted name, such as
// a hidden directory just left, leaves the bar on the first entry.
void Picker::Enter(const std::string& dir, const std::string& select) {
    Dir = dir;
    Entries = ReadEntries(dir, Mask);
    Selected = First = 0;
    for (size_t i = 0; i < Entries.size(); ++i)
        if (!select.empty() && Entries[i].Name == select) Selected = static_cast<int>(i);
    Move(Selected);
    DrawTitle();
}

void Picker::DrawTitle() const {
    std::string border(static_cast<size_t>(BoxX2 - BoxX1 - 1), '\xCD');
    // The whole top border is redrawn before the title, or the ends of a longer previous title
    // would remain.
    WriteAtAttr(BoxX1, Top, BoxAttr, "\xC9" + border + "\xBB");
    constexpr int MaxDir = BoxX2 - BoxX1 - 1 - 8;
    std::string dir = Dir;
    // The interior is 50 wide, so MaxDir is 42; a longer path shows "..." and its last 39
    // characters.
    if (static_cast<int>(dir.size()) > MaxDir) dir = "..." + dir.substr(dir.size() - (MaxDir - 3));
    std::string title = " \xAF " + dir + " \xAE ";
    WriteCentered(Top, BoxX1 + 1, BoxX2 - 1, BoxAttr & 0x0F, BoxAttr >> 4, title);
}

void Picker::DrawHead() const {
    int width = BoxX2 - BoxX1 - 1;
    std::string hint = "Esc = Abbruch ";
    std::string head = " Maske: " + Mask;
    // Pads a short mask and cuts a long one, so the hint always ends at the right border.
    head.resize(static_cast<size_t>(width) - hint.size(), ' ');
    WriteAtAttr(BoxX1 + 1, Top + 1, BoxAttr, head + hint);
    std::string line(static_cast<size_t>(width), '\xC4');
    WriteAtAttr(BoxX1, Top + 2, BoxAttr, "\xC7" + line + "\xB6");
}

void Picker::DrawList() {
    int width = BoxX2 - BoxX1 - 1;
    for (int r = 0; r < Rows; ++r) {
        int i = First + r, row = Top + 3 + r;
        if (i >= static_cast<int>(Entries.size())) {
            // Rows past the last entry are blanked, since the previous directory may have had a
            // longer list.
            ClearRect(BoxX1 + 1, row, BoxX2 - 1, row, BoxAttr);
            continue;
        }
        const Entry& e = Entries[static_cast<size_t>(i)];
        uint8_t attr = i == Selected ? BarAttr : (e.IsDir ? DirAttr : BoxAttr);
        std::string line = EntryLine(e);
        line.resize(static_cast<size_t>(width), ' ');
        WriteAtAttr(BoxX1 + 1, row, attr, line);
    }
}

// Accepts any target, even -1 or one past the end, and clamps it, so callers need no checks of
// their own. The view scrolls just far enough: with 11 rows and First 0, moving to entry 11 makes
// First 1.
void Picker::Move(int to) {
    int n = static_cast<int>(Entries.size());
    Selected = n == 0 ? 0 : std::clamp(to, 0, n - 1);
    if (Selected < First) First = Selected;
    if (Selected >= First + Rows) First = Selected - Rows + 1;
    DrawList();
}

// The search starts behind the bar and wraps around, ending with the bar's own entry, so repeating
// a letter cycles through its matches. An empty list skips the loop and with it the remainder by
// zero.
void Picker::JumpTo(int key) {
    int n = static_cast<int>(Entries.size());
    for (int step = 1; step <= n; ++step) {
        int i = (Selected + step) % n;
        if (SameChar(Entries[static_cast<size_t>(i)].Name[0], static_cast<char>(key))) {
            Move(i);
            return;
        }
    }
}

PickResult Picker::Run() {
    OpenDialogWindow({.X1 = BoxX1, .Y1 = Top, .X2 = BoxX2, .Y2 = Top + Rows + 3,
                      .Fg = BoxAttr & 0x0F, .Bg = BoxAttr >> 4, .Border = 2, .Shadow = true});
    DrawHead();
    Enter(CurrentDirectory(), {});
    PickResult result;
    for (bool done = false; !done;) {
        KeyPress key = ReadKey();
        if (key.IsChar() && key.Code > 32 && key.Code != 127) {
            JumpTo(key.Code);
            continue;
        }
        switch (key.Meaning()) {
        case Key::Up:
        case Key::MouseUp: Move(Selected - 1); break;
        case Key::Down:
        case Key::MouseDown: Move(Selected + 1); break;
        case Key::PgUp: Move(Selected - Rows); break;
        case Key::PgDn: Move(Selected + Rows); break;
        case Key::Home: Move(0); break;
        case Key::End: Move(static_cast<int>(Entries.size()) - 1); break;
        case Key::Enter:
        case Key::MouseLeft: {
            if (Entries.empty()) break;
            // A copy, because Enter replaces the Entries this element lives in.
            Entry e = Entries[static_cast<size_t>(Selected)];
            if (e.IsParent) {
                // The last part of the path, so after going up from "/home/user" the bar stands on
                // "user" in "/home".
                std::string left = Dir.substr(Dir.find_last_of('/') + 1);
                Enter(Parent(Dir), left);
            } else if (e.IsDir) {
                Enter(Join(Dir, e.Name), {});
            } else {
                result = PickResult{0, Join(Dir, e.Name)};
                done = true;
            }
            break;
        }
        case Key::Esc:
        case Key::MouseRight: done = true; break;
        default: break;
        }
    }
    CloseDialogWindow();
    return result;
}
}  // namespace

PickResult PickFile(const std::string& mask, int topRow, int listRows) {
    // The row is limited first because the list height depends on it. Four rows go to borders,
    // head and separator: on a 25-row screen, row 7 allows 15 list rows, with the bottom border on
    // row 25.
    topRow = std::clamp(topRow, 1, ScreenRows - 4);
    listRows = std::clamp(listRows, 1, ScreenRows - 3 - topRow);
    return Picker(mask, topRow, listRows).Run();
}

// DOS wildcards: "*" any run, "?" one character, letters in either case; "*.*" also takes
// names without an extension, and an empty mask takes everything.
bool MatchesMask(const std::string& name, const std::string& mask) {
    if (mask.empty()) return true;
    if (Glob(name.c_str(), mask.c_str())) return true;
    // "*.*" does not match "README" directly for want of a dot; with ".*" cut off, the remaining
    // "*" does.
    bool anyExtension = mask.size() >= 2 && mask.compare(mask.size() - 2, 2, ".*") == 0;
    if (anyExtension && name.find('.') == std::string::npos)
        return Glob(name.c_str(), mask.substr(0, mask.size() - 2).c_str());
    return false;
}
