/*
 * Turns a range of bookings into a list with fixed columns and sends it to a text file or to the
 * background print. PrintBookings asks for target and range, then WriteBookingList reads the
 * account and writes the list. The file gets one finished text, while the printer gets heading and
 * lines one by one through the print queue, between BeginPrintJob and EndPrintJob. Both ways share
 * HeadingText and ListLine, whose plain flag chooses between locale text and cp437 with printer
 * codes.
 */
#include "reports/print.h"
#include <algorithm>
#include "account/account_file.h"
#include "base/real48.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/printer.h"
#include "platform/runtime.h"
#include "platform/terminal_locale.h"
#include "reports/evaluation.h"
#include "reports/print_queue.h"
#include "ui/dialogs.h"
#include "winkit/dialog_window.h"
#include "winkit/direct_write.h"
#include "winkit/fields.h"
#include "winkit/key_reader.h"
#include "winkit/menu.h"

namespace {
constexpr char Esc = 27;
const char* const LineEnd = "\r\n";

// Fills up on the right, so columns are left-aligned, amounts included. A longer text is not cut.
void AppendPadded(std::string& line, const std::string& text, size_t width) {
    line += text;
    if (text.size() < width) line.append(width - text.size(), ' ');
}

void PrintWarning(const std::string& line1, const std::string& line2) {
    CursorOff();
    WarningText text;
    text.Line1 = line1;
    text.Line2 = line2;
    WarningBox(14, 12, 66, 15, 15, 1, true, text, 300);
}

// TakePrinterFailure clears the failure as it hands it over, so one failure is shown once.
void ShowPrinterFailure() {
    std::string line1, line2;
    if (TakePrinterFailure(line1, line2)) PrintWarning(line1, line2);
}

// Before the range is asked: a printer that is missing or cannot work is reported, and the
// print does not start. A failure of an earlier print is told first.
bool PrinterReady() {
    ShowPrinterFailure();
    if (!PrinterInstalled()) {
        PrintWarning("Es ist kein Drucker eingerichtet.", "FINOZA_PRINTER: Ger\x84t, Datei oder |Befehl");
        return false;
    }
    std::string target = PrinterTarget();
    std::vector<std::string> words;
    std::string why;
    // A target that begins with | is a command. It is split here just to find out whether that
    // works; the words are dropped. Reading target[0] relies on the PrinterInstalled test above,
    // which rules out an empty target.
    if (target[0] == '|' && !SplitPrinterCommand(target.substr(1), words, why)) {
        std::string shown = "Drucker " + Utf8ToCp437(target) + ":";
        PrintWarning(shown.substr(0, 48), why);
        return false;
    }
    return true;
}

}  // namespace

// The number is right-aligned in three places: 7 becomes "  7", while 1234 shifts the rest by one.
// Apart from the date, the columns and gaps add up to 70 characters.
std::string FormatBookingLine(int i, const BookingRecord& r) {
    std::string line;
    line.reserve(80);
    std::string number = std::to_string(i);
    line += ' ';
    if (number.size() < 3) line.append(3 - number.size(), ' ');
    line += number;
    line += "  ";
    line += FormatDatum(r.DATUM);
    line += "   ";
    AppendPadded(line, r.VERWENDUNGSZWECK.Text(), 25);
    line += "  ";
    AppendPadded(line, FormatFixed(r.EINNAHMEN, 0, 2), 10);
    line += "  ";
    AppendPadded(line, FormatFixed(r.AUSGABEN, 0, 2), 10);
    line += ' ';
    AppendPadded(line, FormatFixed(r.KONTOSTAND, 0, 2), 11);
    return line;
}

std::string ExportFileName(const std::string& accountFile) {
    // Without a slash find_last_of returns npos, and npos + 1 is 0, so the whole name is kept. The
    // directory goes first, so that a dot in it is not taken for the extension: "a.b/GIRO" gives
    // "GIRO.TXT".
    std::string base = accountFile.substr(accountFile.find_last_of('/') + 1);
    size_t dot = base.find_last_of('.');
    if (dot != std::string::npos) base.resize(dot);
    return base + ".TXT";
}

namespace {
const char* const Heading = "  NR   DATUM         VERWENDUNGSZWECK       EINNAHMEN   AUSGABEN   KONTOSTAND ";

// One line as a text file of this system holds it: the locale's character set, LF.
std::string PlainLine(const std::string& cp437) { return Utf8ToLocale(Cp437ToUtf8(cp437)) + '\n'; }

std::string HeadingText(bool plain) {
    // The rule is 80 characters wide: 2 blanks, 75 signs, 3 blanks. The last '\n' adds an empty
    // line.
    if (plain) return PlainLine(Heading + std::string("  ")) + PlainLine("  " + std::string(75, '=') + "   ") + '\n';
    // HP PCL: letter quality and underline on, the heading, underline off.
    return std::string(1, Esc) + "(s2Q" + Esc + "&d2D" + Heading + LineEnd + Esc + "&d@" + LineEnd;
}

std::string ListLine(bool plain, int i, const BookingRecord& record) {
    return plain ? PlainLine(FormatBookingLine(i, record)) : FormatBookingLine(i, record) + LineEnd;
}
}  // namespace

std::string BookingListText(PrintTarget target, const std::vector<BookingRecord>& records, int from, int to) {
    const bool plain = target == PrintTarget::File;
    std::string out = HeadingText(plain);
    // An estimate of 82 bytes a line; longer lines just make the string grow. The max keeps a
    // reversed range from becoming a huge size.
    out.reserve(out.size() + 82 * static_cast<size_t>(std::max(0, to - from + 1)));
    // Records count from 1, so from must be at least 1; a to beyond the last record is cut off
    // there.
    for (int i = from; i <= to && i <= static_cast<int>(records.size()); ++i)
        out += ListLine(plain, i, records[static_cast<size_t>(i - 1)]);
    return out;
}

void WriteBookingList(PrintTarget target, int from, int to) {
    std::vector<BookingRecord> records = ReadAccountRecords();
    if (target == PrintTarget::File) {
        std::string name = ExportFileName(AccountFileName());
        std::string text = BookingListText(target, records, from, to);
        // Through a temporary file and a rename: a failed export leaves no half list behind.
        // A new list is as private as the account; a planted link or a device is refused.
        WriteTargetCheck check = CheckWriteTarget(name);
        IoStatus st = WriteTarget(check, name, {reinterpret_cast<const uint8_t*>(text.data()), text.size()},
                                  {.KeepBackup = false, .ModeLike = AccountFileName(), .ModeOnly = true});
        // The box has 51 columns inside its frame: 20 for the name and 31 for the rest of the
        // sentence. The second line tells why the target was refused or, if it was accepted, the
        // I/O error.
        if (!st) PrintWarning(Utf8ToCp437(name).substr(0, 20) + " kann nicht geschrieben werden:",
                              check ? IoErrorText(st.code) : check.Refused);
        return;
    }
    // A spooler's filters print text as it stands: PCL codes would come out as letters.
    const bool plain = PrinterFormatFor(PrinterTarget()) == PrinterFormat::Text;
    // Starts the print thread if none runs and clears the cut-off of an earlier print. Queuing may
    // then wait for room when the ring is full; once this print is given up, the remaining calls
    // queue nothing.
    BeginPrintJob();
    QueuePrinterText(HeadingText(plain));
    for (int i = from; i <= to && i <= static_cast<int>(records.size()); ++i)
        QueuePrinterText(ListLine(plain, i, records[static_cast<size_t>(i - 1)]));
    // Tells the print thread that no more text follows; until then it keeps the printer open even
    // when the ring is empty.
    EndPrintJob();
    // Waits up to a second for the attempt to open the printer, so that a failure there is
    // reported at once. A later one is told before the next print or at the end of the program.
    AwaitPrinterOpen(1000);
    ShowPrinterFailure();
}

void PrintBookings() {
    CursorOff();
    SetFieldStyle();
    FieldStyle style = FieldReaderStyle();
    style.PromptAttr = style.FieldAttr = MakeAttr(0, 7);
    SetFieldReaderStyle(style);
    int count = CountAccountRecords();
    std::string n = std::to_string(count);
    // The number of digits in the count sets the width of the fields and of their window: 250
    // records give d = 3 and a right edge at column 64.
    int d = static_cast<int>(n.size());

    OpenEvaluationWindow();
    int target = HorizontalChoice(25, 15, "  Auf_Drucker    In_Datei  ", 1);
    CloseDialogWindow();
    if (target == 0) return;
    if (target == 1 && !PrinterReady()) return;

    OpenEvaluationWindow();
    int range = HorizontalChoice(21, 15, "  Von_-_Bis    Ab_Datensatznummer    Alles  ", 1);
    if (range == 0) {
        CloseDialogWindow();
        return;
    }
    long from = 1, to = count;             // Alles
    if (range == 1 || range == 2) {
        from = to = 0;                     // nothing offered in the fields
        OpenDialogWindow({.X1 = 20, .Y1 = 19, .X2 = 61 + d, .Y2 = 22, .Fg = 15, .Bg = 4,
                          .Border = 1, .Shadow = true});
        WriteCentered(19, 20, 61 + d, 15, 4, " \xAF " + n + " Datens\x84tze \xAE ");
        KeyPress key = ReadNumberField(28, 21, range == 1 ? "Von DatensatzNummer ==> " : "Ab DatensatzNummer ==> ",
                                  d, 1, count, from);
        // The lower bound is the number just entered, so the range cannot run backwards. "Ab"
        // skips this question and goes to the last record.
        if (!key.Cancels() && range == 1)
            key = ReadNumberField(28, 21, "Bis DatensatzNummer ==> ", d, from, count, to);
        else
            to = count;
        CloseDialogWindow();
        // Two windows are open here, the number fields and the choice beneath them, so Esc has to
        // close both.
        if (key.Cancels()) {
            CloseDialogWindow();
            CursorOff();
            return;
        }
    }
    CloseDialogWindow();
    CursorOff();
    WriteBookingList(target == 1 ? PrintTarget::Printer : PrintTarget::File, static_cast<int>(from),
                     static_cast<int>(to));
}
