/*
 * Keeps a numbered stack of text windows by exchanging blocks of screen cells. OpenWindow stores
 * the covered cells before it draws and CloseWindow copies them back, which is right only in stack
 * order, so both first call SwitchWindow when another window is in front. The console has one
 * cursor and one colour; they are saved in the record of the window being left and set again from
 * the record of the one becoming current. InitWindowStack has to run first, because it creates
 * window 0, the whole screen.
 */
#include "ui/window_stack.h"
#include <cassert>
#include <cstring>
#include "platform/console.h"
#include "platform/runtime.h"
#include "platform/screen.h"

namespace {
// Indexes FrameChars, so this order fixes how a caller's string is read: four corners, then the
// top, bottom, left and right edges.
enum FrameIndex { TopLeft, TopRight, BottomLeft, BottomRight, TopEdge, BottomEdge, LeftEdge, RightEdge };

struct WindowRecord {
    uint8_t Left, Top, Right, Bottom;      // screen corners, inclusive
    uint8_t CursorX, CursorY;              // console cursor, saved when the window stops being current
    uint8_t TextAttr;
    uint8_t FrameAttr;                     // 0: neither frame nor title
    uint8_t FrameChars[8];
    HeapString Title;                      // never null; empty for window 0
    // While SwitchWindow has a window taken off the image, this block holds the window's own cells
    // instead.
    Cell* Saved;                           // the covered cells, row by row; null for window 0
};

constexpr int MaxWindow = 255;
WindowRecord* Windows[MaxWindow + 1];
// Windows 0 to TopN exist without gaps. CurrentN equals TopN in plain stack order; a smaller
// number means that window was brought to the front, and 0 with windows open means all of them are
// hidden.
uint8_t TopN = 0, CurrentN = 0;
Cell* Screen = nullptr;
Cell Image[ScreenCellCount];               // the off-screen ScreenImage of SwitchWindow

Cell& At(Cell* cells, int col, int row) { return cells[(row - 1) * ScreenCols + (col - 1)]; }

int Width(const WindowRecord& w) { return w.Right - w.Left + 1; }
int Height(const WindowRecord& w) { return w.Bottom - w.Top + 1; }

int PrintableCount(std::string_view title) {
    int n = 0;
    for (char c : title)
        if (static_cast<uint8_t>(c) >= 32) ++n;
    return n;
}

void FreeRecord(WindowRecord* w) {
    if (w == nullptr) return;
    FreeHeapString(w->Title);
    delete[] w->Saved;
    delete w;
}

// Rectangle of window w in `cells` to and from a block of its size, row by row.
void CopyOut(const WindowRecord& w, Cell* cells, Cell* block) {
    for (int row = 0; row < Height(w); ++row)
        std::memcpy(block + row * Width(w), &At(cells, w.Left, w.Top + row), Width(w) * sizeof(Cell));
}
void CopyIn(const WindowRecord& w, Cell* cells, const Cell* block) {
    for (int row = 0; row < Height(w); ++row)
        std::memcpy(&At(cells, w.Left, w.Top + row), block + row * Width(w), Width(w) * sizeof(Cell));
}

// Toggles a window: if it is on the image, it goes into Saved and the cells beneath come back; if
// it is off, the reverse happens. It is right only for the frontmost window or for one being laid
// on top. Window 0 has no Saved block and must not be passed.
void Swap(int i) {
    WindowRecord& w = *Windows[i];
    size_t count = static_cast<size_t>(Width(w) * Height(w));
    Cell* temp = new Cell[count];
    CopyOut(w, Image, temp);
    CopyIn(w, Image, w.Saved);
    std::memcpy(w.Saved, temp, count * sizeof(Cell));
    delete[] temp;
}

// Writes into the record of CurrentN, so it must run before CurrentN changes.
void SaveConsoleState() {
    WindowRecord& w = *Windows[CurrentN];
    w.CursorX = static_cast<uint8_t>(WhereX());
    w.CursorY = static_cast<uint8_t>(WhereY());
    w.TextAttr = GetTextAttr();
}

void MakeCurrentForConsole(int n) {
    const WindowRecord& w = *Windows[n];
    SetTextAttr(w.TextAttr);
    if (w.FrameAttr != 0) SetConsoleRegion(w.Left + 1, w.Top + 1, w.Right - 1, w.Bottom - 1);
    else SetConsoleRegion(w.Left, w.Top, w.Right, w.Bottom);
    GotoXY(w.CursorX, w.CursorY);
}

void DrawFrame(const WindowRecord& w) {
    if (w.FrameAttr == 0) return;
    auto put = [](int col, int row, uint8_t ch, uint8_t attr) { At(Screen, col, row) = Cell{ch, attr}; };
    const uint8_t* fc = w.FrameChars;
    const uint8_t attr = w.FrameAttr;
    std::string title = HeapStringText(w.Title);
    int n = PrintableCount(title);
    // The title fills columns s + 1 to s + n. With Left 10, Right 30 and 6 printable characters, s
    // is 10 + (20 − 6) / 2 = 17, so the title covers 18 to 23 and the edge is drawn on 11 to 17
    // and 24 to 29.
    int s = w.Left + (w.Right - w.Left - n) / 2;

    put(w.Left, w.Top, fc[TopLeft], attr);
    for (int x = w.Left + 1; x <= s; ++x) put(x, w.Top, fc[TopEdge], attr);
    for (int x = s + n + 1; x <= w.Right - 1; ++x) put(x, w.Top, fc[TopEdge], attr);
    put(w.Right, w.Top, fc[TopRight], attr);
    for (int y = w.Top + 1; y <= w.Bottom - 1; ++y) {
        put(w.Left, y, fc[LeftEdge], attr);
        put(w.Right, y, fc[RightEdge], attr);
    }
    put(w.Left, w.Bottom, fc[BottomLeft], attr);
    for (int x = w.Left + 1; x <= w.Right - 1; ++x) put(x, w.Bottom, fc[BottomEdge], attr);
    put(w.Right, w.Bottom, fc[BottomRight], attr);

    // Bytes 0-15 in a title set the foreground, 16-31 a background (black text) for what follows.
    uint8_t titleAttr = attr;
    int x = s;
    for (char ch : title) {
        auto c = static_cast<uint8_t>(ch);
        // Byte 20, for example, gives (20 − 16) · 16 = 0x40. Colour bytes do not advance x, which
        // is why PrintableCount leaves them out.
        if (c <= 15) titleAttr = c;
        else if (c <= 31) titleAttr = static_cast<uint8_t>((c - 16) * 16);
        else put(++x, w.Top, c, titleAttr);
    }
}
}  // namespace

void InitWindowStack() {
    // A previous run's records are dropped without touching the screen.
    for (WindowRecord*& w : Windows) {
        FreeRecord(w);
        w = nullptr;
    }
    // One screen memory on every platform; the backend decides colour or monochrome.
    Screen = ScreenCells();
    CurrentN = TopN = 0;
    Windows[0] = new WindowRecord{1, 1, ScreenCols, ScreenRows, 1, 1, NormalAttr, 0,
                                  {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}, NewHeapString(""), nullptr};
    SetTextAttr(NormalAttr);
    // CloseAllWindows copes with running more than once: with no window open it skips the loop,
    // and FreeRecord accepts null.
    AddTerminationAction(CloseAllWindows);
}

void OpenWindow(int left, int top, int right, int bottom, uint8_t textAttr, uint8_t frameAttr,
                const std::string& frameChars, const std::string& title) {
    assert(Windows[0] != nullptr && "InitWindowStack runs first");
    // A framed window needs two more columns and rows than its inside. The limits below therefore
    // leave at least one cell within the frame, and at least one cell in all without a frame.
    const int f = frameAttr != 0 ? 2 : 0;
    if (left < 1) left = 1;
    if (top < 1) top = 1;
    if (left > ScreenCols - f) left = ScreenCols - f;
    if (top > ScreenRows - f) top = ScreenRows - f;
    if (right > ScreenCols) right = ScreenCols;
    if (bottom > ScreenRows) bottom = ScreenRows;
    if (right < left + f) right = left + f;
    if (bottom < top + f) bottom = top + f;

    std::string shown;
    if (frameAttr != 0) {
        shown = title.substr(0, 255);
        // A title wider than the space between the corners is replaced by asterisks filling that
        // space, and its colour bytes go with it.
        if (PrintableCount(shown) > right - left - 1) shown.assign(static_cast<size_t>(right - left - 1), '*');
    }

    if (CurrentN != TopN) SwitchWindow(TopN);
    // Window numbers are single bytes, so one more window would wrap the number to 0.
    if (TopN == MaxWindow) FatalError("WindowStack: more than 255 windows");
    SaveConsoleState();
    ++CurrentN;
    auto* w = new WindowRecord{static_cast<uint8_t>(left), static_cast<uint8_t>(top),
                               static_cast<uint8_t>(right), static_cast<uint8_t>(bottom),
                               1, 1, textAttr, frameAttr, {}, NewHeapString(shown), nullptr};
    // A short string is filled up with blanks; characters past the eighth are ignored.
    for (size_t i = 0; i < 8; ++i)
        w->FrameChars[i] = i < frameChars.size() ? static_cast<uint8_t>(frameChars[i]) : ' ';
    Windows[CurrentN] = w;

    w->Saved = new Cell[static_cast<size_t>(Width(*w) * Height(*w))];
    // Has to come before DrawFrame, or closing the window would bring back its own frame.
    CopyOut(*w, Screen, w->Saved);
    DrawFrame(*w);
    // Narrows the console to the inside before ClrScr, so that the frame just drawn is not cleared
    // with it.
    MakeCurrentForConsole(CurrentN);
    ClrScr();
    TopN = CurrentN;
}

void OpenStyledWindow(int left, int top, int right, int bottom, const WindowStyle& style) {
    OpenWindow(left, top, right, bottom, style.TextAttr, style.FrameAttr, style.FrameChars, style.Title);
}

// Reorders in two steps, first back to stack order and then window n to the front, so each step
// needs to handle only one window out of place. A number outside 0 to TopN is ignored.
void SwitchWindow(int n) {
    if (n < 0 || n > TopN) return;
    assert(Windows[0] != nullptr && "InitWindowStack runs first");
    SaveConsoleState();
    // The swaps work on this copy, so the screen changes once, from the old order to the finished
    // new one.
    std::memcpy(Image, Screen, sizeof Image);

    // Back to stack order first ...
    if (CurrentN == 0) {
        // All windows are hidden here; laying them down from the bottom up lets each one save the
        // cells really beneath it.
        for (int i = 1; i <= TopN; ++i) Swap(i);
    } else if (CurrentN != TopN) {
        // The front window comes off first, then those above its proper place from the top down;
        // after that they go back on in numerical order.
        Swap(CurrentN);
        for (int i = TopN; i >= CurrentN + 1; --i) Swap(i);
        for (int i = CurrentN; i <= TopN; ++i) Swap(i);
    }
    // ... then window n to the front.
    if (n == 0) {
        for (int i = TopN; i >= 1; --i) Swap(i);
    } else if (n != TopN) {
        // With TopN 3 and n 2, windows 3 and 2 come off, 3 goes back on, and 2 follows on top.
        // Saved of window 2 then includes the parts of window 3 that it covers.
        for (int i = TopN; i >= n; --i) Swap(i);
        for (int i = n + 1; i <= TopN; ++i) Swap(i);
        Swap(n);
    }

    CurrentN = static_cast<uint8_t>(n);
    std::memcpy(Screen, Image, sizeof Image);
    MakeCurrentForConsole(n);
}

void CloseWindow() {
    if (TopN == 0) return;
    // Restores stack order, so that Saved again holds what lies under the top window when it is
    // copied back.
    if (CurrentN != TopN) SwitchWindow(TopN);
    WindowRecord* w = Windows[TopN];
    CopyIn(*w, Screen, w->Saved);
    FreeRecord(w);
    Windows[TopN] = nullptr;
    --CurrentN;
    MakeCurrentForConsole(CurrentN);
    TopN = CurrentN;
}

void CloseAllWindows() {
    while (TopN != 0) CloseWindow();
    // Window 0 goes too, so InitWindowStack must run again before another window is opened.
    FreeRecord(Windows[0]);
    Windows[0] = nullptr;
}

uint8_t CurrentWindow() { return CurrentN; }
uint8_t TopWindow() { return TopN; }

void SetNormalColour() { SetTextAttr(NormalAttr); }
void SetHighColour() { SetTextAttr(HighAttr); }
void SetLowColour() { SetTextAttr(LowAttr); }

WindowInfo WindowAt(int n) {
    // An unused number gives zeros and an empty title.
    if (n < 0 || n > MaxWindow || Windows[n] == nullptr) return WindowInfo{};
    const WindowRecord& w = *Windows[n];
    return WindowInfo{w.Left, w.Top, w.Right, w.Bottom, w.FrameAttr, HeapStringText(w.Title)};
}
