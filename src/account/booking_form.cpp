/*
 * Draws the booking screen and the one-line form below it, and runs the editing of a booking's
 * fields. OpenBookingScreen stores the numbers of its two windows, and ShowLastBookings relies on
 * them, so the screen must be open before the list is drawn. Fields are named by digit characters,
 * and that digit selects the column, the help text, the reader and the way the value is shown.
 * Edits go straight into the caller's record; adding it to the table and saving are left to the
 * caller.
 */
#include "account/booking_form.h"
#include <algorithm>
#include <cmath>
#include "account/booking_entry.h"
#include "account/booking_table.h"
#include "account/current_account.h"
#include "account/standing_orders.h"
#include "platform/console.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "ui/dialogs.h"
#include "ui/window_stack.h"
#include "winkit/dialog_window.h"
#include "winkit/date_field.h"
#include "winkit/direct_write.h"
#include "winkit/dos.h"
#include "winkit/fields.h"
#include "winkit/key_reader.h"

namespace {
// Meaningful only between OpenBookingScreen and CloseBookingScreen.
uint8_t OuterWindow = 0, ListWindow = 0;
int FormFg = 14, FormBg = 1;
int HelpFg = 10, HelpBg = 4;

constexpr int FormCol = 2, FormRow = 21;   // the form window's top-left corner
constexpr int FieldRow = FormRow + 1;
constexpr uint8_t FieldAttr = MakeAttr(0, 7);
constexpr int PurposeWidth = 25;

const char* const ColumnHeader =
    " NR    DATUM        VERWENDUNGSZWECK        EINNAHMEN   AUSGABEN  KONTOSTAND";

// Columns inside the form window, by field number.
int FieldCol(char field) {
    // Counted from 1 at the window's left edge, so WriteField adds FormCol - 1: field 4 lands on
    // screen column 2 - 1 + 46 = 47. DrawBookingLine puts the same value at 2 + 45 = 47, so the
    // form lines up with the list; a column moved here has to move there too.
    switch (field) {
    case '1': return 2;
    case '2': return 7;
    case '3': return 18;
    case '4': return 46;
    case '5': return 57;
    default: return 68;
    }
}

void WriteField(char field, std::string_view text) {
    WriteAtAttr(FormCol - 1 + FieldCol(field), FieldRow, FieldAttr, text);
}

std::string DatumShown(const ShortString<6>& datum) {
    std::string d = datum.Text();
    if (d == "000000") return "__.__.__";
    // Padded to six characters so that the cuts below stay in range; a stored "0103" shows as
    // "01.03." and two blanks.
    d.resize(6, ' ');
    return d.substr(0, 2) + "." + d.substr(2, 2) + "." + d.substr(4, 2);
}

const char* HelpText(char field) {
    switch (field) {
    case '2': return "Datum in der Form TT.MM.JJ eingeben";
    case '3': return "Beliebiger Text ( 25 Zeichen )";
    case '4': return "Jeweilige Einnahmen eintragen";
    default: return "Jeweilige Ausgaben eintragen";
    }
}

void BlankHelpRow() { WriteAt(1, 25, 7, 0, std::string(ScreenCols, ' ')); }

KeyPress EditDate(int col, int row, ShortString<6>& datum, bool upLeaves) {
    std::string text = datum.Text();
    CursorOn();
    KeyPress key = ReadDateField(col, row, FieldAttr, text, upLeaves, IsDatum);
    CursorOff();
    // Stored whichever key ended the field, whereas the purpose and the amounts are taken over
    // only when the key does not cancel.
    datum = text;
    return key;
}

// ---- purpose and amounts -------------------------------------------------------------------

KeyPress EditPurpose(BookingRecord& booking) {
    std::string text = booking.VERWENDUNGSZWECK.Text();
    // Filled up to the width of the picture, which has one X for each of the 25 places.
    text.resize(PurposeWidth, ' ');
    KeyPress key = ReadPictureField(FormCol - 1 + FieldCol('3'), FieldRow, std::string(PurposeWidth, 'X'), text, true);
    if (!key.Cancels()) {
        // The filling goes again, while leading blanks stay; a field of blanks only becomes an
        // empty text.
        size_t end = text.find_last_not_of(' ');
        booking.VERWENDUNGSZWECK = end == std::string::npos ? std::string() : text.substr(0, end + 1);
    }
    return key;
}

KeyPress EditAmount(Real48& amount, char field) {
    double value = amount.Value();
    KeyPress key = ReadAmountField(FormCol - 1 + FieldCol(field), FieldRow, 5, 2, value, true);
    // Rounded to whole cents, because the double may lie just below the amount: 1.15 * 100 gives
    // 114.99999999999999, which cutting off would turn into 114 cents instead of 115.
    if (!key.Cancels()) amount = Real48::FromCents(std::llround(value * 100.0));
    return key;
}

KeyPress EditField(BookingRecord& booking, char field, bool upLeaves) {
    switch (field) {
    case '2': return EditDate(FormCol - 1 + FieldCol('2'), FieldRow, booking.DATUM, upLeaves);
    case '3': return EditPurpose(booking);
    case '4': return EditAmount(booking.EINNAHMEN, '4');
    case '5': return EditAmount(booking.AUSGABEN, '5');
    // A digit without a reader counts as finished with Enter, so EditBookingFields moves past it.
    default: return KeyPress::Of(Key::Enter);
    }
}
}  // namespace

void SetBookingFormColours(bool monochrome) {
    FormFg = monochrome ? 7 : 14;
    FormBg = monochrome ? 0 : 1;
    HelpFg = monochrome ? 0 : 10;
    HelpBg = monochrome ? 7 : 4;
}

void OpenBookingScreen() {
    WindowStyle style;
    style.TextAttr = 0x1E;
    style.FrameAttr = 0x1E;
    style.FrameChars = "\xDA\xBF\xC0\xD9\xC4\xC4\xB3\xB3";
    style.Title = " \xAF " + ShownAccountName() + " \xAE ";
    OpenStyledWindow(1, 6, 80, 24, style);
    OuterWindow = CurrentWindow();
    // Eight blanks make the inner frame invisible, yet it still takes up the border: rows 9 to 20
    // remain for the twelve lines.
    style.FrameChars = std::string(8, ' ');
    style.Title.clear();
    OpenStyledWindow(2, 8, 79, 21, style);
    ListWindow = CurrentWindow();
    // The list window was opened last and is current, so the header would land there without this
    // switch. ShowLastBookings then makes the list window current again.
    SwitchWindow(OuterWindow);
    GotoXY(1, 1);
    ConsoleWrite(ColumnHeader);
    ShowLastBookings();
}

void CloseBookingScreen() {
    CloseWindow();
    CloseWindow();
}

uint8_t BookingListWindow() { return ListWindow; }
uint8_t BookingOuterWindow() { return OuterWindow; }

void DrawBookingLine(int line, const BookingRecord& booking) {
    int row = 8 + line;
    ClearRect(2, row, 79, row, MakeAttr(15, 1));
    // Positions count inside the list window, whose interior starts at screen column 3; a
    // text that would run into the frame is cut there.
    auto put = [row](int col, std::string text) {
        int screenCol = 2 + col;
        // Column 78 is the last one usable. The balance starts at 2 + 67 = 69, so at most 79 - 69
        // = 10 characters of it remain. The max keeps a start beyond the edge from turning a
        // negative length into a huge size.
        if (screenCol + static_cast<int>(text.size()) - 1 > 78) text.resize(static_cast<size_t>(std::max(0, 79 - screenCol)));
        WriteAt(screenCol, row, 15, 1, text);
    };
    put(1, std::to_string(booking.NR));
    put(6, FormatDatum(booking.DATUM));
    put(17, booking.VERWENDUNGSZWECK.Text());
    put(45, FormatFixed(booking.EINNAHMEN, 5, 2));
    put(56, FormatFixed(booking.AUSGABEN, 5, 2));
    put(67, FormatFixed(booking.KONTOSTAND, 5, 2));
}

void ShowLastBookings() {
    SwitchWindow(ListWindow);
    int count = BookingCount();
    int first = std::max(1, count - 11);
    int line = 1;
    for (int i = first; i <= count; ++i, ++line) DrawBookingLine(line, BookingAt(i));
    // Lines below the last booking are emptied, so a shorter table leaves nothing behind.
    for (; line <= 12; ++line) ClearRect(2, 8 + line, 79, 8 + line, 0x1E);
}

void OpenBookingForm(const BookingRecord& booking) {
    OpenDialogWindow({.X1 = FormCol, .Y1 = FormRow, .X2 = 79, .Y2 = 23, .Fg = FormFg, .Bg = FormBg,
                      });
    ShowBookingFields(booking, "1234567");
}

void CloseBookingForm() { CloseDialogWindow(); }

void ShowBookingFields(const BookingRecord& booking, const std::string& fieldList) {
    for (char field : fieldList) {
        switch (field) {
        case '1': {
            std::string nr = std::to_string(booking.NR);
            // Right-aligned to three places, which also overwrites the digits of a longer number
            // shown before.
            if (nr.size() < 3) nr.insert(0, 3 - nr.size(), ' ');
            WriteField(field, nr);
            break;
        }
        case '2': WriteField(field, DatumShown(booking.DATUM)); break;
        case '3':
            // The whole width is blanked first, since a shorter purpose would leave the end of the
            // previous one standing.
            WriteField(field, std::string(PurposeWidth, ' '));
            WriteField(field, booking.VERWENDUNGSZWECK.Text());
            break;
        case '4': WriteField(field, FormatAmountComma(booking.EINNAHMEN.Value(), 8, 2)); break;
        case '5': WriteField(field, FormatAmountComma(booking.AUSGABEN.Value(), 8, 2)); break;
        case '6': WriteField(field, FormatAmountComma(booking.KONTOSTAND.Value(), 9, 2)); break;
        default: break;                    // 7 ends the full list
        }
    }
}

int EditBookingFields(BookingRecord& booking, const std::string& fieldList) {
    IdleHook clock = CurrentIdleHook();
    // The idle hook is off while the fields are edited. The loop is left only by its condition or
    // by break, so the hook and the reader style are put back on both outcomes.
    SetIdleHook(nullptr);
    FieldStyle style = FieldReaderStyle();
    FieldStyle formStyle = style;
    formStyle.PromptAttr = FieldAttr;
    formStyle.FieldAttr = FieldAttr;
    SetFieldReaderStyle(formStyle);

    int state = 0;
    size_t index = 0;
    while (index < fieldList.size()) {
        char field = fieldList[index];
        BlankHelpRow();
        WriteCentered(25, 1, ScreenCols, HelpFg, HelpBg, HelpText(field));
        // Up may leave a field only when there is one before it. The purpose and amount readers do
        // not receive this flag, so the test of index below is needed as well: Up in a first field
        // of that kind just starts it again.
        KeyPress key = EditField(booking, field, index > 0);
        BlankHelpRow();
        // Redrawn from the record, so the line shows the stored value in the form's own format and
        // not what the reader left on screen.
        ShowBookingFields(booking, std::string(1, field));
        if (key.Cancels()) {
            // Fields finished before the cancel keep their new values in the record; the caller
            // has to discard or restore it.
            state = 1;
            break;
        }
        if (key == Key::Up) {
            if (index > 0) --index;
            continue;
        }
        ++index;
    }

    SetFieldReaderStyle(style);
    SetIdleHook(clock);
    CursorOff();
    return state;
}

KeyPress EditDateField(int col, int row, ShortString<6>& datum) { return EditDate(col, row, datum, true); }

void ExpandShortcut(BookingRecord& booking) {
    // Looking backwards from position 0 tests just the first character; an empty purpose does not
    // match and returns too.
    if (booking.VERWENDUNGSZWECK.Text().rfind('-', 0) != 0) return;
    for (int k = 1; k <= 30; ++k) {
        const StandingOrderEntry& entry = StandingOrder(k);
        if (booking.VERWENDUNGSZWECK.Text() != entry.KÜRZEL.Text()) continue;
        booking.VERWENDUNGSZWECK = entry.KLARTEXT.Text();
        // The expense decides the side: above zero it replaces AUSGABEN, otherwise EINNAHMEN is
        // replaced. An amount typed on the other side stays and enters the balance, which
        // BookingLoop works out after this call.
        if (entry.AUSGABEN > Real48()) booking.AUSGABEN = entry.AUSGABEN;
        else booking.EINNAHMEN = entry.EINNAHMEN;
    }
    ShowBookingFields(booking, "345");
}
