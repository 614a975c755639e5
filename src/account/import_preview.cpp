/*
 * Lists statement entries full screen and lets the user tick, retext and confirm them.
 * RunImportPreview holds the key loop and works on the caller's rows through the reference in
 * Preview, so ticks and texts stay changed even when it returns false. MoveTo keeps the bar inside
 * the visible part of the list, which DrawLine relies on to turn an index into a screen row. F10
 * and the choice on the status row both pass MayBook before the result becomes true.
 */
#include "account/import_preview.h"
#include <algorithm>
#include "platform/console.h"
#include "platform/sound.h"
#include "ui/dialogs.h"
#include "winkit/dialog_window.h"
#include "winkit/direct_write.h"
#include "winkit/fields.h"
#include "winkit/key_reader.h"
#include "winkit/menu.h"

namespace {
constexpr int ListY1 = 4, ListLines = 18, ListX1 = 2, ListX2 = 79;
// TextCol must match the line DrawLine builds, as the edit field is laid over it: column 2, plus 5
// for the tick box, 8 for the date and 2 blanks, gives 17.
constexpr int TextCol = 17, StatusRow = 23, HelpRow = 24;
constexpr uint8_t LineAttr = 0x1F, BarAttr = 0x4F, HeadAttr = 0x1E;
// The literal is split because c is a hexadecimal digit: written in one piece, the escape would
// take in the c as well.
const std::string Choices = "Buchen   Zur\x81" "ck   Abbrechen";

struct Preview {
    std::vector<ImportRow>& Rows;
    int Room;
    int Current = 0;                       // 0-based
    int Top = 0;
};

// Cuts before it pads, so the subtraction cannot fall below zero. One byte counts as one column,
// which holds for cp437 but not for UTF-8.
std::string Padded(const std::string& text, size_t width) {
    std::string t = text.substr(0, width);
    return t + std::string(width - t.size(), ' ');
}

// Takes 11 columns at most. A longer amount keeps its right end, so the state column behind it
// does not move.
std::string Euro(int64_t cents) {
    std::string s = FormatAmountComma(static_cast<double>(cents) / 100.0, 11, 2);
    return s.size() > 11 ? s.substr(s.size() - 11) : s;
}

uint8_t StateAttr(const ImportRow& r) {
    switch (r.State) {
    case EntryState::New: return 0x1A;
    case EntryState::Seen: return 0x17;
    case EntryState::InBook: return 0x1E;
    }
    return LineAttr;
}

void DrawLine(const Preview& p, int i) {
    int row = ListY1 + i - p.Top;
    // An index past the last row paints a blank line; DrawList counts on this when there are fewer
    // rows than ListLines.
    if (i >= static_cast<int>(p.Rows.size())) {
        ClearRect(ListX1, row, ListX2, row, LineAttr);
        return;
    }
    const ImportRow& r = p.Rows[static_cast<size_t>(i)];
    bool bar = i == p.Current;
    uint8_t attr = bar ? BarAttr : LineAttr;
    std::string line = std::string(" [") + (r.Ticked ? "\xFB" : " ") + "] " + FormatDatum(ShortString<6>(r.Datum)) +
                       "  " + Padded(r.Text, 25) + "  " + Euro(r.Entry.Cents) + "  ";
    WriteAtAttr(ListX1, row, attr, line);
    // The state fills what the line leaves of the 78 columns: 5 + 8 + 2 + 25 + 2 + 11 + 2 = 55 are
    // used, so 23 remain. The subtraction is unsigned, so the line must never grow beyond 78.
    WriteAtAttr(ListX1 + static_cast<int>(line.size()), row, bar ? BarAttr : StateAttr(r),
                Padded(StateText(r), static_cast<size_t>(ListX2 - ListX1 + 1) - line.size()));
}

void DrawList(const Preview& p) {
    for (int i = p.Top; i < p.Top + ListLines; ++i) DrawLine(p, i);
}

int Ticked(const Preview& p) {
    return static_cast<int>(std::count_if(p.Rows.begin(), p.Rows.end(), [](const ImportRow& r) { return r.Ticked; }));
}

void DrawStatus(const Preview& p) {
    int n = Ticked(p);
    std::string s = " " + std::to_string(n) + " von " + std::to_string(p.Rows.size()) + " angekreuzt, Platz f\x81r " +
                    std::to_string(p.Room) + " Buchungen";
    // The count turns red as soon as more is ticked than fits, before MayBook refuses it. The 46
    // columns end at 47, clear of the choices at 49.
    WriteAtAttr(ListX1, StatusRow, n > p.Room ? 0x1C : LineAttr, Padded(s, 46));
    WriteAtAttr(49, StatusRow, LineAttr, Padded(" " + Choices, 31));
}

void DrawScreen(const Preview& p, const std::string& accountFile, const std::string& note) {
    OpenDialogWindow({.X1 = 1, .Y1 = 1, .X2 = 80, .Y2 = 25, .Fg = 15, .Bg = 1, .Border = 2,
                      .Title = "M/ \xAF Kontoauszug einlesen: " + accountFile + " \xAE "});
    WriteAtAttr(ListX1, 2, HeadAttr, Padded(" An  Datum     Verwendungszweck                Betrag  Zustand", 78));
    WriteAtAttr(ListX1, 3, LineAttr, std::string(78, '\xC4'));
    WriteAtAttr(ListX1, 22, LineAttr, std::string(78, '\xC4'));
    // Written after the rule on row 22, because it replaces part of it.
    if (!note.empty()) WriteAtAttr(ListX1 + 1, 22, 0x1E, " " + note.substr(0, 74) + " ");
    WriteAtAttr(ListX1, HelpRow, HeadAttr,
                Padded(" Leertaste an/aus  Return Text  Tab Auswahl  F10 Buchen  Esc ohne Buchen", 78));
    DrawList(p);
    DrawStatus(p);
}

// A message on the bottom row until a key.
void Message(const std::string& text) {
    SavedRect saved = SaveRect(1, 25, 80, 25);
    Bell();
    WriteAtAttr(1, 25, 0x4F, Padded(text + " - weiter beliebige Taste ", 80));
    ReadKeyWithoutIdle();
    RestoreRect(saved);
}

void MoveTo(Preview& p, int i) {
    int last = static_cast<int>(p.Rows.size()) - 1;
    // Callers may pass any index, as paging does. With no rows last is -1, and the inner max keeps
    // the upper bound from falling below the lower one.
    i = std::clamp(i, 0, std::max(last, 0));
    int old = p.Current;
    p.Current = i;
    if (i < p.Top) p.Top = i;
    if (i >= p.Top + ListLines) p.Top = i - ListLines + 1;
    if (old >= p.Top && old < p.Top + ListLines) DrawLine(p, old);
    DrawList(p);
}

// Return on a line: the text in the toolkit's field; Up and Down in it take the next suggestion.
void EditText(Preview& p) {
    // Needs at least one row; the key loop lets no Return through on an empty list.
    ImportRow& r = p.Rows[static_cast<size_t>(p.Current)];
    int row = ListY1 + p.Current - p.Top;
    std::string value = r.Text;
    size_t suggestion = 0;
    for (;;) {
        KeyPress k = ReadTextField(TextCol, row, "", 25, value, false, true);
        // Typing and suggestions have gone into value alone so far, so leaving here keeps the
        // row's text.
        if (k.Cancels()) break;
        if (k == Key::Up || k == Key::Down) {
            if (r.Suggestions.empty()) continue;
            size_t n = r.Suggestions.size();
            // Adding n - 1 steps back without the unsigned index going below zero. Of three
            // suggestions the first Down shows index 1 and the first Up index 2; index 0 comes
            // when the steps wrap round.
            suggestion = k == Key::Down ? (suggestion + 1) % n : (suggestion + n - 1) % n;
            value = r.Suggestions[suggestion];
            continue;
        }
        // Return on an unchanged text does not mark the row as edited.
        if (value != r.Text) {
            r.Text = value;
            r.TextEdited = true;
        }
        break;
    }
    CursorOff();
    DrawLine(p, p.Current);
}

// True: book. The ticked lines must fit into the account.
bool MayBook(const Preview& p) {
    if (Ticked(p) <= p.Room) return true;
    Message("Zu viele angekreuzt: das Konto nimmt noch " + std::to_string(p.Room) + " Buchungen");
    return false;
}
}  // namespace

bool RunImportPreview(std::vector<ImportRow>& rows, const std::string& accountFile, int room,
                      const std::string& note) {
    Preview p{rows, room};
    CursorOff();
    DrawScreen(p, accountFile, note);
    bool book = false;
    for (bool done = false; !done;) {
        KeyPress key = ReadKeyMouseAsKeys();
        if (key.Cancels()) break;
        // With no rows just cancelling and Tab get past this point, so the cases below may index
        // rows with Current.
        if (rows.empty() && !key.Is(Key::Tab)) continue;
        switch (key.Meaning()) {
        case ' ':
            rows[static_cast<size_t>(p.Current)].Ticked = !rows[static_cast<size_t>(p.Current)].Ticked;
            DrawLine(p, p.Current);
            DrawStatus(p);
            break;
        case Key::Enter: EditText(p); break;
        case Key::Up: MoveTo(p, p.Current - 1); break;
        case Key::Down: MoveTo(p, p.Current + 1); break;
        case Key::PgUp: MoveTo(p, p.Current - (ListLines - 1)); break;
        case Key::PgDn: MoveTo(p, p.Current + (ListLines - 1)); break;
        case Key::Home: MoveTo(p, 0); break;
        case Key::End: MoveTo(p, static_cast<int>(rows.size()) - 1); break;
        case Key::F10:
            if (MayBook(p)) done = book = true;
            break;
        case Key::Tab: {
            int pick = HorizontalChoice(50, StatusRow, Choices, 1);
            CursorOff();
            // Paints the choices afresh in their plain colours, since HorizontalChoice has worked
            // on the same row.
            DrawStatus(p);
            // A refusal by MayBook leads back to the list with the ticks kept, as does an answer
            // other than 1 or 3.
            if (pick == 1 && MayBook(p)) done = book = true;
            if (pick == 3) done = true;
            break;
        }
        default: break;
        }
    }
    CloseDialogWindow();
    return book;
}
