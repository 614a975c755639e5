/*
 * Runs three kinds of menu on the text screen, each by reading a key, moving a highlight and
 * redrawing until something is picked or the user leaves. The pull-down menu parses its definition
 * into headings, lays out the bar once, then passes each key to the open drop-down or, when none
 * is open, to the bar; either handler fills in the result and returns true to end the loop. The
 * horizontal choice and the list menu loop over a plain string and an item list. Positions count
 * from 0 inside and from 1 in results.
 */
#include "winkit/menu.h"
#include <algorithm>
#include "platform/screen.h"
#include "winkit/direct_write.h"
#include "winkit/fields.h"
#include "winkit/key_reader.h"

namespace {
// Shared by all pull-down runs and called only from PullDown::Run; the horizontal choice and the
// list menu do not consult it.
MenuKeyHookFn Hook = nullptr;

constexpr size_t MaxEntryLength = 30;

int Len(const std::string& s) { return static_cast<int>(s.size()); }

// Folds a-z only, so umlauts and other codes pass through unchanged.
char Upper(int key) { return static_cast<char>(key >= 'a' && key <= 'z' ? key - 32 : key); }

bool IsLetter(int key) { return (key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z'); }

// The index doubles as the column offset of the hot letter, one character per cell. An entry
// without a capital A-Z gives -1 and can be reached only by moving the highlight.
int HotIndex(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] >= 'A' && text[i] <= 'Z') return static_cast<int>(i);
    return -1;
}

// A typed character from 127 up is neither a mouse action nor an extended key.
int ReadMenuKey() { return ReadKey().Meaning(); }

// An entry in its colours; the hot letter takes HotAttr's foreground on the normal background.
void DrawEntry(int col, int row, const std::string& text, uint8_t normal, uint8_t hot) {
    WriteAtAttr(col, row, normal, text);
    int h = HotIndex(text);
    if (h < 0) return;
    // Background from `normal`, foreground from `hot`: 0x47 with 0x1E gives 0x4E.
    auto attr = static_cast<uint8_t>((normal & 0xF0) | (hot & 0x0F));
    WriteAtAttr(col + h, row, attr, text.substr(static_cast<size_t>(h), 1));
}

// Index of the next entry after `from` (wrapping, `from` itself last) whose hot letter is `key`.
int FindHot(const std::vector<std::string>& texts, int from, int key) {
    int n = static_cast<int>(texts.size());
    // Starting one past `from` lets entries that share a letter take turns: with 3 entries and
    // from = 1 the order is 2, 0, 1. An empty list skips the loop, so the modulo never sees n = 0.
    for (int step = 1; step <= n; ++step) {
        int i = (from + step) % n;
        int h = HotIndex(texts[static_cast<size_t>(i)]);
        if (h >= 0 && texts[static_cast<size_t>(i)][static_cast<size_t>(h)] == Upper(key)) return i;
    }
    return -1;
}

struct Heading {
    std::string Text;
    std::vector<std::string> Items;
    int Col = 0;                           // screen column of the heading's first character
};

// One run of the pull-down menu. Parse must come before Layout, which needs the heading texts; Run
// then relies on both. At most one drop-down is open at a time, and it belongs to the heading in
// Current.
class PullDown {
public:
    PullDown(const std::vector<std::string>& definition, const MenuSettings& settings)
        : S(settings) {
        Parse(definition);
        Layout();
    }

    MenuPickResult Run(int major, int minor);

private:
    void Parse(const std::vector<std::string>& definition);
    void Layout();
    void DrawBar() const;
    void OpenDrop(int item);
    void DrawDrop() const;
    void CloseDrop();
    void MoveHeading(int to);
    bool ActInBar(int key, MenuPickResult& pick);
    bool ActInDrop(int key, MenuPickResult& pick);
    std::vector<std::string> HeadingTexts() const;
    const Heading& Cur() const { return Headings[static_cast<size_t>(Current)]; }
    int Count() const { return static_cast<int>(Headings.size()); }

    // Held by reference, so the settings must outlive the menu object.
    const MenuSettings& S;
    std::vector<Heading> Headings;
    int BarX2 = 0, BarY2 = 0, BarRow = 0;  // the bar's right and bottom edge, its text row
    int Current = 0;                       // highlighted heading, 0-based
    bool DropOpen = false;
    int Item = 0;                          // highlighted item of the open drop-down, 0-based
    int DropX1 = 0, DropY1 = 0, DropX2 = 0, DropY2 = 0;
    // What lay beneath the open drop-down; meaningful only while DropOpen is set.
    SavedRect UnderDrop;
};

void PullDown::Parse(const std::vector<std::string>& definition) {
    for (const std::string& raw : definition) {
        // Two backslashes in memory. The test must come before the heading test, which would
        // otherwise take the end mark for a heading named "\".
        if (raw == "\\\\") break;
        // The cut counts the leading backslash, so a heading keeps at most 29 characters and an
        // item 30.
        std::string entry = raw.substr(0, MaxEntryLength);
        if (!entry.empty() && entry[0] == '\\') Headings.push_back(Heading{entry.substr(1), {}, 0});
        else if (!Headings.empty()) Headings.back().Items.push_back(entry);
    }
}

// Places headings from left to right. With Col 1, a frame and Gap 2, a five-letter first heading
// covers columns 4-8 and the next starts at 11.
void PullDown::Layout() {
    bool framed = S.Frame != 0;
    int gap = std::max(S.Gap, 0);
    int col = S.Col + (framed ? 1 : 0) + gap;
    for (Heading& h : Headings) {
        h.Col = col;
        col += Len(h.Text) + gap;
    }
    // After the loop `col` is the first column behind the last gap. The right frame goes there;
    // without a frame the bar ends one column earlier.
    BarX2 = framed ? col : col - 1;
    BarRow = S.Row + (framed ? 1 : 0);
    BarY2 = S.Row + (framed ? 2 : 0);
}

void PullDown::DrawBar() const {
    if (S.Frame != 0) {
        DrawFrame(S.Col, S.Row, BarX2, BarY2, S.Frame, S.FrameAttr);
        ClearRect(S.Col + 1, BarRow, BarX2 - 1, BarRow, S.NormalAttr);
    } else {
        ClearRect(S.Col, BarRow, BarX2, BarRow, S.NormalAttr);
    }
    for (int i = 0; i < Count(); ++i) {
        const Heading& h = Headings[static_cast<size_t>(i)];
        if (i == Current) WriteAtAttr(h.Col, BarRow, S.SelectedAttr, h.Text);
        else DrawEntry(h.Col, BarRow, h.Text, S.NormalAttr, S.HotAttr);
    }
}

// The drop-down hangs below the heading, its left frame one column left of the heading.
void PullDown::OpenDrop(int item) {
    // The current heading must have items, since the clamp below needs rows of at least 1; the
    // callers check this first.
    const Heading& h = Cur();
    bool framed = S.Frame != 0;
    int longest = 0;
    for (const std::string& it : h.Items) longest = std::max(longest, Len(it));
    // One blank on each side of the longest item. With a frame, a heading at column 4 and a
    // longest item of 6, the box runs from 3 to 12 and the texts start at 5.
    int innerWidth = longest + 2;
    int rows = static_cast<int>(h.Items.size());
    DropX1 = framed ? h.Col - 1 : h.Col;
    DropX2 = DropX1 + innerWidth - 1 + (framed ? 2 : 0);
    // A box that would pass the right edge slides left by the excess and keeps its width.
    if (DropX2 > ScreenCols) {
        DropX1 -= DropX2 - ScreenCols;
        DropX2 = ScreenCols;
    }
    DropX1 = std::max(DropX1, 1);
    DropY1 = BarY2 + 1;
    DropY2 = DropY1 + rows - 1 + (framed ? 2 : 0);
    // Must happen before DrawDrop, or CloseDrop would put back the menu's own picture.
    UnderDrop = SaveRect(DropX1, DropY1, DropX2, DropY2);
    DropOpen = true;
    Item = std::clamp(item, 0, rows - 1);
    DrawDrop();
}

void PullDown::DrawDrop() const {
    const Heading& h = Cur();
    int inset = S.Frame != 0 ? 1 : 0;
    if (inset) DrawFrame(DropX1, DropY1, DropX2, DropY2, S.Frame, S.FrameAttr);
    int x1 = DropX1 + inset, x2 = DropX2 - inset;
    for (int i = 0; i < static_cast<int>(h.Items.size()); ++i) {
        int row = DropY1 + inset + i;
        const std::string& text = h.Items[static_cast<size_t>(i)];
        if (i == Item) {
            ClearRect(x1, row, x2, row, S.SelectedAttr);
            WriteAtAttr(x1 + 1, row, S.SelectedAttr, text);
        } else {
            ClearRect(x1, row, x2, row, S.NormalAttr);
            DrawEntry(x1 + 1, row, text, S.NormalAttr, S.HotAttr);
        }
    }
}

void PullDown::CloseDrop() {
    // Run calls this at the end whether or not a drop-down is open, and a second restore would put
    // back an outdated picture.
    if (!DropOpen) return;
    RestoreRect(UnderDrop);
    DropOpen = false;
    Item = 0;
}

void PullDown::MoveHeading(int to) {
    // Wraps at both ends: with 4 headings, -1 becomes 3 and 4 becomes 0. Adding Count() is needed
    // because % keeps the sign of a negative number.
    Current = (to % Count() + Count()) % Count();
    DrawBar();
}

std::vector<std::string> PullDown::HeadingTexts() const {
    std::vector<std::string> texts;
    for (const Heading& h : Headings) texts.push_back(h.Text);
    return texts;
}

// Handles a key while no drop-down is open. Returns true only when `pick` is final; opening a
// drop-down returns false so that the loop goes on in ActInDrop.
bool PullDown::ActInBar(int key, MenuPickResult& pick) {
    auto openOrPick = [&](bool mayPick) {
        if (!Cur().Items.empty()) {
            OpenDrop(0);
            return false;
        }
        // Down only opens: on a heading without items it does nothing, while Return, the left
        // button or a hot letter picks that heading with item 0.
        if (!mayPick) return false;
        pick = MenuPickResult{Current + 1, 0};
        return true;
    };
    switch (key) {
    case Key::Left:
    case Key::MouseLeftward: MoveHeading(Current - 1); return false;
    case Key::Right:
    case Key::MouseRightward: MoveHeading(Current + 1); return false;
    case Key::Home: MoveHeading(0); return false;
    case Key::End: MoveHeading(Count() - 1); return false;
    case Key::Enter:
    case Key::MouseLeft: return openOrPick(true);
    case Key::Down: return openOrPick(false);
    case Key::Esc:
    case Key::MouseRight:
        if (!S.EscLeaves) return false;
        pick = MenuPickResult{0, 0};
        return true;
    default: break;
    }
    if (!IsLetter(key)) return false;
    // The search starts behind the highlighted heading, so a letter shared by two headings reaches
    // the other one first.
    int found = FindHot(HeadingTexts(), Current, key);
    if (found < 0) return false;
    MoveHeading(found);
    return openOrPick(true);
}

// Handles a key while a drop-down is open, which guarantees n >= 1 for the modulo in moveItem.
bool PullDown::ActInDrop(int key, MenuPickResult& pick) {
    int n = static_cast<int>(Cur().Items.size());
    auto moveItem = [&](int to) {
        Item = (to % n + n) % n;
        DrawDrop();
        return false;
    };
    auto toNeighbour = [&](int step) {
        // Close first: the saved rectangle belongs to the old box, and OpenDrop overwrites it. If
        // the neighbour has no items, the drop-down stays closed and the bar takes the next key.
        CloseDrop();
        MoveHeading(Current + step);
        if (!Cur().Items.empty()) OpenDrop(0);
        return false;
    };
    switch (key) {
    case Key::Up:
    case Key::MouseUp: return moveItem(Item - 1);
    case Key::Down:
    case Key::MouseDown: return moveItem(Item + 1);
    case Key::Home: return moveItem(0);
    case Key::End: return moveItem(n - 1);
    case Key::Left:
    case Key::MouseLeftward: return toNeighbour(-1);
    case Key::Right:
    case Key::MouseRightward: return toNeighbour(1);
    case Key::Enter:
    case Key::MouseLeft: pick = MenuPickResult{Current + 1, Item + 1}; return true;
    case Key::Esc:
    // Goes back to the bar whatever EscLeaves says; that setting counts only there.
    case Key::MouseRight: CloseDrop(); return false;
    default: break;
    }
    if (!IsLetter(key)) return false;
    // Only the open list is searched, so heading letters have no effect here. A match picks at
    // once, without Return.
    int found = FindHot(Cur().Items, Item, key);
    if (found < 0) return false;
    Item = found;
    DrawDrop();
    pick = MenuPickResult{Current + 1, Item + 1};
    return true;
}

MenuPickResult PullDown::Run(int major, int minor) {
    // A definition without headings returns (0, 0) without drawing or reading a key; MoveHeading
    // could not wrap over zero headings.
    if (Headings.empty()) return {};
    SavedRect underBar = SaveRect(S.Col, S.Row, BarX2, BarY2);
    Current = major >= 1 && major <= Count() ? major - 1 : 0;
    DrawBar();
    // OpenDrop clamps the item, so a `minor` beyond the list opens on the last one.
    if (minor > 0 && !Cur().Items.empty()) OpenDrop(minor - 1);
    MenuPickResult pick;
    for (;;) {
        KeyPress key = ReadKey();
        if (Hook) {
            // The hook sees the position before the key acts, with minor 0 while no drop-down is
            // open. The redraw after it covers anything it wrote over the menu.
            Hook(key, static_cast<uint8_t>(Current + 1), static_cast<uint8_t>(DropOpen ? Item + 1 : 0));
            DrawBar();
            if (DropOpen) DrawDrop();
        }
        if (DropOpen ? ActInDrop(key.Meaning(), pick) : ActInBar(key.Meaning(), pick)) break;
    }
    CloseDrop();
    if (S.RemoveWhenDone) RestoreRect(underBar);
    return pick;
}

struct ChoiceItem {
    int Offset;                            // within the items string
    std::string Text;                      // as shown
};

// Replacing "_" keeps the length, so offsets stay valid as screen columns: "Ja  Nein_danke" gives
// "Ja" at 0 and "Nein danke" at 4. Item texts are never empty.
std::vector<ChoiceItem> ParseChoice(const std::string& items) {
    std::vector<ChoiceItem> out;
    for (size_t i = 0; i < items.size();) {
        if (items[i] == ' ') {
            ++i;
            continue;
        }
        size_t end = items.find(' ', i);
        if (end == std::string::npos) end = items.size();
        std::string text = items.substr(i, end - i);
        std::replace(text.begin(), text.end(), '_', ' ');
        out.push_back(ChoiceItem{static_cast<int>(i), text});
        i = end;
    }
    return out;
}

// Swaps the three colour bits of foreground and background and drops the intensity and blink bits:
// 0x4F becomes 0x74.
uint8_t Inverse(uint8_t a) { return static_cast<uint8_t>(((a & 0x07) << 4) | ((a & 0x70) >> 4)); }
}  // namespace

void SetMenuKeyHook(MenuKeyHookFn hook) { Hook = hook; }
void ResetMenus() { Hook = nullptr; }

MenuPickResult RunPullDownMenu(const std::vector<std::string>& definition,
                               const MenuSettings& settings, int major, int minor) {
    PullDown menu(definition, settings);
    return menu.Run(major, minor);
}

std::vector<std::string> ChoiceItems(const std::string& items) {
    std::vector<std::string> texts;
    for (const ChoiceItem& it : ParseChoice(items)) texts.push_back(it.Text);
    return texts;
}

std::vector<int> ChoiceColumns(int col, const std::string& items) {
    std::vector<int> cols;
    for (const ChoiceItem& it : ParseChoice(items)) cols.push_back(col + it.Offset);
    return cols;
}

int HorizontalChoice(int col, int row, const std::string& items, int preselect) {
    std::vector<ChoiceItem> choice = ParseChoice(items);
    int n = static_cast<int>(choice.size());
    if (n == 0) return 0;
    uint8_t attr = FieldReaderStyle().FieldAttr;
    int current = preselect >= 1 && preselect <= n ? preselect - 1 : 0;
    std::string shown = items;
    std::replace(shown.begin(), shown.end(), '_', ' ');
    auto draw = [&] {
        // Repainting the whole line first wipes the previous highlight.
        WriteAtAttr(col, row, attr, shown);
        const ChoiceItem& it = choice[static_cast<size_t>(current)];
        WriteAtAttr(col + it.Offset, row, Inverse(attr), it.Text);
    };
    auto move = [&](int to) { current = (to % n + n) % n; };
    for (;;) {
        draw();
        int key = ReadMenuKey();
        switch (key) {
        case Key::Left:
        case Key::MouseLeftward: move(current - 1); continue;
        case Key::Right:
        case Key::MouseRightward: move(current + 1); continue;
        case Key::Home: move(0); continue;
        case Key::End: move(n - 1); continue;
        case Key::Enter:
        case Key::MouseLeft: return current + 1;
        case Key::Esc:
        case Key::MouseRight: return 0;
        default: break;
        }
        if (!IsLetter(key)) continue;
        for (int step = 1; step <= n; ++step) {
            int i = (current + step) % n;
            // Compares the first character in either case, not the first capital as the pull-down
            // menu does. The cast keeps characters from 128 up from turning negative.
            if (Upper(static_cast<uint8_t>(choice[static_cast<size_t>(i)].Text[0])) == Upper(key)) {
                current = i;
                // The line is not restored on return, so this last draw leaves the picked item
                // highlighted.
                draw();
                return i + 1;
            }
        }
    }
}

namespace {
constexpr int ListRows = 4, ListColumns = 3, ListColumnGap = 2, MaxListItems = 12;

// Frame style 5: a double frame with the heading centred in its top line, a blank line above
// and below the four item rows.
struct ListLayout {
    int X1, Y1, X2, Y2;
    int ItemWidth;
    int FirstItemCol;
    // Items fill column by column: index 5 lies in the second column, second row.
    int ItemCol(int index) const { return FirstItemCol + (index / ListRows) * (ItemWidth + ListColumnGap); }
    int ItemRow(int index) const { return Y1 + 2 + index % ListRows; }
};

ListLayout LayOutList(const ListMenuSettings& settings, int n) {
    ListLayout l{};
    l.ItemWidth = 1;
    for (int i = 0; i < n; ++i) l.ItemWidth = std::max(l.ItemWidth, Len(settings.Items[static_cast<size_t>(i)]));
    int margin = std::max(settings.Margin, 0);
    // Rounds up: 5 items need 2 columns. Two columns of width 8 take 18 cells, and with margin 5
    // the inner width is 28 unless the heading needs more.
    int columns = std::min(ListColumns, (n + ListRows - 1) / ListRows);
    int itemsWidth = columns * l.ItemWidth + (columns - 1) * ListColumnGap;
    int inner = std::max(itemsWidth + 2 * margin, Len(settings.Heading) + 4);
    // Leaves room for the two frame columns, which `inner` does not count.
    inner = std::min(inner, ScreenCols - 2);
    l.X1 = 1 + (ScreenCols - (inner + 2)) / 2;
    l.X2 = l.X1 + inner + 1;
    l.Y1 = settings.TopRow;
    l.Y2 = l.Y1 + ListRows + 3;
    l.FirstItemCol = l.X1 + 1 + (inner - itemsWidth) / 2;
    return l;
}
}  // namespace

int RunListMenu(const ListMenuSettings& settings) {
    int n = std::min(static_cast<int>(settings.Items.size()), MaxListItems);
    if (n == 0) return 0;
    ListLayout l = LayOutList(settings, n);
    SavedRect under = SaveRect(l.X1, l.Y1, l.X2, l.Y2);
    DrawFrame(l.X1, l.Y1, l.X2, l.Y2, 2, settings.NormalAttr);
    ClearRect(l.X1 + 1, l.Y1 + 1, l.X2 - 1, l.Y2 - 1, settings.NormalAttr);
    if (!settings.Heading.empty()) {
        std::string heading = " " + settings.Heading + " ";
        int room = l.X2 - l.X1 - 1;
        // Applies only when the width limit in LayOutList left too little room for the heading.
        if (Len(heading) > room) heading.resize(static_cast<size_t>(room));
        WriteAtAttr(l.X1 + 1 + (room - Len(heading)) / 2, l.Y1, settings.NormalAttr, heading);
    }
    int current = settings.Preselect >= 1 && settings.Preselect <= n ? settings.Preselect - 1 : 0;
    auto draw = [&] {
        for (int i = 0; i < n; ++i) {
            std::string text = settings.Items[static_cast<size_t>(i)];
            // Padding gives every item a highlight of equal width.
            text.resize(static_cast<size_t>(l.ItemWidth), ' ');
            WriteAtAttr(l.ItemCol(i), l.ItemRow(i), i == current ? settings.SelectedAttr : settings.NormalAttr, text);
        }
    };
    int lastColumn = (n - 1) / ListRows;
    // The last column may be short: with 6 items, column 1 holds 2.
    auto columnSize = [&](int column) { return std::min(ListRows, n - column * ListRows); };
    auto moveInColumn = [&](int step) {
        int column = current / ListRows, size = columnSize(column);
        // Wraps within the column: with 6 items, Down from index 5 goes to 4, not to 0.
        current = column * ListRows + ((current % ListRows + step) % size + size) % size;
    };
    auto moveAcross = [&](int step) {
        int column = ((current / ListRows + step) % (lastColumn + 1) + lastColumn + 1) % (lastColumn + 1);
        // Keeps the row where possible, else takes the column's last item: with 6 items, Right
        // from index 3 lands on 5.
        int row = std::min(current % ListRows, columnSize(column) - 1);
        current = column * ListRows + row;
    };
    int result = 0;
    for (bool done = false; !done;) {
        draw();
        switch (ReadMenuKey()) {
        case Key::Up:
        case Key::MouseUp: moveInColumn(-1); break;
        case Key::Down:
        case Key::MouseDown: moveInColumn(1); break;
        case Key::Left:
        case Key::MouseLeftward: moveAcross(-1); break;
        case Key::Right:
        case Key::MouseRightward: moveAcross(1); break;
        case Key::Home: current = 0; break;
        case Key::End: current = n - 1; break;
        case Key::Enter:
        case Key::MouseLeft:
            result = current + 1;
            done = true;
            break;
        case Key::Esc:
        case Key::MouseRight: done = true; break;
        default: break;
        }
    }
    RestoreRect(under);
    return result;
}
