/*
 * Opens framed boxes over the screen and undoes them in reverse order. Opening records the cells
 * under box and shadow together with the console region, position, colour and cursor, then draws
 * and makes the inside the console's region. Closing takes the newest record off the stack and
 * puts all of that back, so each open needs its own close.
 */
#include "winkit/dialog_window.h"
#include <algorithm>
#include <vector>
#include "platform/console.h"
#include "platform/runtime.h"
#include "platform/screen.h"
#include "winkit/direct_write.h"

namespace {
// A default Rect is the whole screen.
struct Rect {
    int X1 = 1, Y1 = 1, X2 = ScreenCols, Y2 = ScreenRows;
    bool Empty() const { return X1 > X2 || Y1 > Y2; }
};

struct SavedWindow {
    SavedRect Cells;                       // window and shadow
    Rect Interior;
    ConsoleRegion Region;
    int ConsoleX = 1, ConsoleY = 1;
    uint8_t TextAttr = 0x07;
    int CursorCol = 1, CursorRow = 1;
    uint8_t CursorStart = 6, CursorEnd = 7;    // shape: showing or hiding it inside is undone
};

std::vector<SavedWindow> Open;

// A rectangle lying wholly off the screen comes out with its corners crossed, which Empty reports.
Rect ClipToScreen(Rect r) {
    return Rect{std::max(r.X1, 1), std::max(r.Y1, 1), std::min(r.X2, ScreenCols), std::min(r.Y2, ScreenRows)};
}

// The shadow keeps the characters it falls on and shows them dark grey on black.
void DrawShadow(const Rect& w) {
    // Two columns on the right and one row below, both set off from the box's corner. A box from
    // 22, 17 to 58, 19 shades columns 59 to 60 on rows 18 to 20 and columns 24 to 60 on row 20.
    RecolourRect(w.X2 + 1, w.Y1 + 1, w.X2 + 2, w.Y2 + 1, 0x08);
    RecolourRect(w.X1 + 2, w.Y2 + 1, w.X2 + 2, w.Y2 + 1, 0x08);
}

void DrawTitle(const Rect& w, bool framed, const std::string& title, uint8_t attr) {
    int left = framed ? w.X1 + 1 : w.X1;
    int right = framed ? w.X2 - 1 : w.X2;
    int room = right - left + 1;
    if (title.empty() || room <= 0) return;
    // A leading "M/" asks for centring and is not shown; other titles start at the left. In a
    // framed box from column 30 to 52 the room is 21, so a 21-character title starts at 31 and
    // fills it. Longer titles lose their right end.
    bool centred = title.compare(0, 2, "M/") == 0;
    std::string text = centred ? title.substr(2) : title;
    if (static_cast<int>(text.size()) > room) text.resize(static_cast<size_t>(room));
    int col = centred ? left + (room - static_cast<int>(text.size())) / 2 : left;
    WriteAtAttr(col, w.Y1, attr, text);
}
}  // namespace

void OpenDialogWindow(const DialogWindow& window) {
    if (static_cast<int>(Open.size()) >= MaxDialogWindows)
        FatalError("WinKit: zu viele Fenster ge\x94" "ffnet");
    // An unknown border style still gets a frame: the caller asked for one.
    int border = window.Border >= 0 && window.Border <= 4 ? window.Border : 1;
    Rect w{window.X1, window.Y1, window.X2, window.Y2};
    Rect interior = border ? Rect{w.X1 + 1, w.Y1 + 1, w.X2 - 1, w.Y2 - 1} : w;
    // A framed box under three columns or rows has no inside, so the whole box serves as the
    // interior.
    if (interior.Empty()) interior = w;

    SavedWindow saved;
    int shadow = window.Shadow ? 1 : 0;
    // Must cover the shadow as well, and must be taken before anything is drawn, since closing
    // restores exactly this rectangle.
    saved.Cells = SaveRect(w.X1, w.Y1, w.X2 + 2 * shadow, w.Y2 + shadow);
    saved.Interior = ClipToScreen(interior);
    saved.Region = GetConsoleRegion();
    saved.ConsoleX = WhereX();
    saved.ConsoleY = WhereY();
    saved.TextAttr = GetTextAttr();
    saved.CursorCol = CursorCol();
    saved.CursorRow = CursorRow();
    saved.CursorStart = CursorStartLine();
    saved.CursorEnd = CursorEndLine();

    uint8_t attr = MakeAttr(window.Fg, window.Bg);
    if (window.Shadow) DrawShadow(w);
    DrawFrame(w.X1, w.Y1, w.X2, w.Y2, border, attr);
    const Rect& in = saved.Interior;
    if (window.Clear) ClearRect(in.X1, in.Y1, in.X2, in.Y2, attr);
    DrawTitle(w, border != 0, window.Title, attr);

    // `in` still refers to `saved` after the move; its coordinates are plain integers, which a
    // move only copies.
    Open.push_back(std::move(saved));
    SetTextAttr(attr);
    SetConsoleRegion(in.X1, in.Y1, in.X2, in.Y2);
}

void CloseDialogWindow() {
    if (Open.empty()) return;
    SavedWindow saved = std::move(Open.back());
    Open.pop_back();
    RestoreRect(saved.Cells);
    const ConsoleRegion& r = saved.Region;
    // The region comes before GotoXY because the saved position was read while that region was in
    // force. The cursor's own place and shape are set last, so the console calls cannot disturb
    // them.
    SetConsoleRegion(r.X1, r.Y1, r.X2, r.Y2);
    GotoXY(saved.ConsoleX, saved.ConsoleY);
    SetTextAttr(saved.TextAttr);
    SetCursorPos(saved.CursorCol, saved.CursorRow);
    SetCursorShape(saved.CursorStart, saved.CursorEnd);
}

int OpenDialogWindowCount() { return static_cast<int>(Open.size()); }

void TopDialogWindowInterior(int& x1, int& y1, int& x2, int& y2) {
    // With no window open, the whole screen counts as the interior.
    Rect r = Open.empty() ? Rect{} : Open.back().Interior;
    x1 = r.X1;
    y1 = r.Y1;
    x2 = r.X2;
    y2 = r.Y2;
}

// Forgets the records without restoring cells, region or cursor; the screen stays as it is.
void ResetDialogWindows() { Open.clear(); }
