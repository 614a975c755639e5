/*
 * Connects the editor with files: the window that loads, edits and saves a whole text, and the
 * block commands that write a block to a file or insert a file at the cursor. RunTextEditor
 * alternates between EditText and the question about saving until the text is saved or given up.
 * WriteBlock and ReadFile run inside that editor, take their name from the small line editor
 * ReadFileName on the status row, and rely on MarkBlock and InsertText. Both ways of writing ask
 * Refusal about the name first.
 */
#include "tools/editor/editor_files.h"
#include <string>
#include "platform/console.h"
#include "platform/keyboard.h"
#include "tools/editor/editor_blocks.h"
#include "tools/editor/editor_commands.h"
#include "tools/editor/editor_find.h"
#include "tools/editor/editor_view.h"
#include "ui/dialogs.h"
#include "ui/window_stack.h"
#include "ui/wordstar_keys.h"
#include "winkit/dialog_window.h"
#include "winkit/direct_write.h"
#include "winkit/fields.h"
#include "winkit/key_reader.h"

namespace {
std::string PreviousInput;                 // the template ^D and ^F bring back

// Height 13 leaves rows 14 and 15 of the window for the warning and the question about saving.
constexpr int EditorWidth = 73, EditorHeight = 13;

// A missing file is a new text, so what is missing behind 2 and 3 is its directory.
std::string Reason(int code) {
    return code == 2 || code == 3 ? "Verzeichnis nicht gefunden" : IoErrorText(code);
}

// A device or pipe is never replaced by a text, and a link another user planted in a shared
// directory is not followed.
const char* Refusal(const std::string& name) { return CheckWriteTarget(name).Refused; }

void Warn(const std::string& line1, const std::string& line2) {
    WarningText text;
    text.Line1 = line1;
    text.Line2 = line2;
    WarningBox(12, 11, 68, 14, 15, 1, true, text, 300);
}

// A block goes out in pieces, so a block of a whole large text needs no copy of it.
IoStatus WriteBlockFile(const std::string& name, const BlockMarks& m, bool& created) {
    // Sends the block through a save stream: after BeginSave succeeds, a failed write ends in
    // CancelSave and a complete block in CommitSave. `created` tells the caller whether the stream
    // was opened at all, which decides if a failure is reported.
    const EditorText& text = *Editor().Text;
    SaveStream stream;
    created = false;
    if (IoStatus st = BeginSave(name, stream); !st) return st;
    created = true;
    std::string chunk;
    auto flush = [&](bool force) -> IoStatus {
        // Called after each whole middle line, so a piece is written once it has reached 65,536
        // bytes and may exceed that by part of a line. The last call forces out the rest.
        if (chunk.size() < (1u << 16) && !force) return {};
        IoStatus st = WriteSave(stream, std::span(reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size()));
        chunk.clear();
        return st;
    };
    auto line = [&](uint32_t lineNo) { return LineView(text, lineNo - 1); };
    // Cuts columns [from, to) like the block commands do, but returns a view, so nothing is copied
    // before encoding.
    auto part = [](std::string_view l, int from, int to) {
        size_t a = std::min(static_cast<size_t>(from - 1), l.size());
        size_t b = std::min(static_cast<size_t>(to - 1), l.size());
        return a < b ? l.substr(a, b - a) : std::string_view();
    };
    // The block's lines keep their ends and characters as the text's file writes them.
    auto cells = [&](std::string_view l) { AppendEncoded(text, l, chunk); };
    auto end = [&](uint32_t lineNo) { chunk.append(EndBytes(EndOf(text, lineNo - 1))); };
    IoStatus st;
    if (m.Begin.LineNo == m.End.LineNo) {
        cells(part(line(m.Begin.LineNo), m.Begin.Col, m.End.Col));
    } else {
        cells(part(line(m.Begin.LineNo), m.Begin.Col, 1 << 20));
        end(m.Begin.LineNo);
        for (uint32_t n = m.Begin.LineNo + 1; n < m.End.LineNo && st; ++n) {
            cells(line(n));
            end(n);
            st = flush(false);
        }
        cells(part(line(m.End.LineNo), 1, m.End.Col));
    }
    if (st) st = flush(true);
    if (!st) {
        CancelSave(stream);
        return st;
    }
    return CommitSave(stream);
}

void PromptOnStatus(const char* prompt) { StatusText(1, prompt, false, true); }

// Only a file that is not there at all starts a new text; one that is there but cannot be
// read would be replaced by the new text on saving.
bool Missing(const std::string& name, const LoadResult& r) {
    return r.Status.code == 2 || r.Status.code == 3 || !FileExists(name);
}

bool ConfirmShortSave() {
    OpenDialogWindow({.X1 = 12, .Y1 = 10, .X2 = 68, .Y2 = 15, .Fg = 15, .Bg = 1, .Border = 2,
                      .Title = AchtungTitle, .Shadow = true});
    WriteInWindow(3, 1, 15, 1, "Der Text wurde wegen Speichermangel nur zum Teil");
    WriteInWindow(3, 2, 15, 1, "geladen; Speichern k\x81rzt die Datei.");
    Beep(300);
    // The answer starts as no, and cancelling the field counts as no too, so shortening the file
    // takes a deliberate yes.
    bool yes = false;
    KeyPress end = ReadYesNoField(15, 14, " Trotzdem speichern (J/N) ==> ", yes);
    CloseDialogWindow();
    return yes && !end.Cancels();
}

// What saving would not write back, said on the row above the question.
void SayWhatSavingLoses(bool shortLoad, bool afterCtrlZ, bool unwritable) {
    // The shortened load loses the most; the question after J says it again.
    const char* text = shortLoad                  ? "Nur der Anfang der Datei ist geladen; Speichern k\x81rzt sie."
                       : afterCtrlZ && unwritable ? "Die Bytes hinter dem Strg-Z und fremde Zeichen gehen verloren."
                       : afterCtrlZ               ? "Die Bytes hinter dem Strg-Z (1Ah) gehen verloren."
                       : unwritable               ? "Zeichen, die die Datei nicht fassen kann, werden zu \"?\"."
                                                  : nullptr;
    // The row is cleared before the test, so a warning from an earlier round disappears when there
    // is nothing to say now.
    GotoXY(1, 14);
    ClrEol();
    if (text == nullptr) return;
    uint8_t attr = GetTextAttr();
    SetTextAttr(0x0E);
    GotoXY(3, 14);
    ConsoleWrite(std::string("Achtung: ") + text);
    SetTextAttr(attr);
}

// Removes the last echoed character, also when it stands at the end of the row above (the
// input wrapped there).
void EraseEcho() {
    // Backspace, blank, backspace wipes a cell within a row but cannot step back over a wrap. At
    // column 1 of a lower row the cursor is therefore set to the last column of the row above; it
    // is set there again after the blank, which moves it on.
    if (WhereX() > 1 || WhereY() == 1) {
        ConsoleWrite("\b \b");
        return;
    }
    ConsoleRegion r = GetConsoleRegion();
    int x = r.X2 - r.X1 + 1, y = WhereY() - 1;
    GotoXY(x, y);
    ConsoleWriteChar(' ');
    GotoXY(x, y);
}
}  // namespace

// Reads a line with echo and simple editing. Esc empties the input but does not leave; callers
// take an empty line as the way out.
std::string ReadFileName() {
    std::string line;
    for (;;) {
        uint8_t ch = ConsoleReadKey();
        // A zero announces an extended key whose scan code follows. The known ones are turned into
        // the control codes handled below, and others are ignored.
        if (ch == 0) {
            switch (ConsoleReadKey()) {   // the PC's line editing keys
            case Scan::Left: ch = WordStar::Backspace; break;
            case Scan::Right: case Scan::F1: ch = WordStar::CtrlD; break;
            case Scan::F3: ch = WordStar::CtrlF; break;
            default: continue;
            }
        }
        if (ch == WordStar::Enter) break;
        if (ch == WordStar::Backspace || ch == WordStar::CtrlS) {
            if (!line.empty()) {
                line.pop_back();
                EraseEcho();
            }
        } else if (ch == WordStar::Esc || ch == WordStar::CtrlA) {
            while (!line.empty()) {
                line.pop_back();
                EraseEcho();
            }
        } else if (ch == WordStar::CtrlD || ch == WordStar::CtrlF) {
            // The template is copied from the position reached so far, one character for ^D and
            // the rest for ^F. After "A.TXT", typing "B" and ^F gives "B.TXT".
            while (line.size() < PreviousInput.size() && line.size() < 126) {
                line.push_back(PreviousInput[line.size()]);
                ConsoleWriteChar(static_cast<uint8_t>(line.back()));
                if (ch == WordStar::CtrlD) break;
            }
        } else if (ch >= 0x20 && line.size() < 126) {
            line.push_back(static_cast<char>(ch));
            ConsoleWriteChar(ch);
        }
    }
    // The whole line becomes the next template, even an empty one, although callers get at most 40
    // characters.
    PreviousInput = line;
    ConsoleWriteLn();
    // Input that stayed on the first row leaves the cursor on row 2. Any other row means it
    // wrapped into the text area, which is drawn again.
    if (WhereY() != 2) RedrawFrom(1, TopLine());
    return line.substr(0, 40);
}

void WriteBlock() {
    // The marks come before the name, so a cancelled or empty block never asks for a file.
    BlockMarks m = MarkBlock(2);
    if (!m.Cancelled && BlockValid(m)) {
        PromptOnStatus("Datei zum Schreiben: ");
        std::string name = ReadFileName();
        bool created = false;
        // An empty name gives no refusal and also fails the next test, so nothing is written and
        // nothing is said.
        if (const char* refused = name.empty() ? nullptr : Refusal(name)) {
            Warn(std::string("Block nicht geschrieben: ") + refused, "Die Datei bleibt, wie sie war.");
        } else if (!name.empty()) {
            IoStatus st = WriteBlockFile(name, m, created);
            // A name that cannot be created at all is passed over without a word.
            if (!st && created) Warn("Block nicht geschrieben: " + Reason(st.code), "Die Datei bleibt, wie sie war.");
        }
    }
    RestoreStatusRow();
}

void ReadFile() {
    // ReadFileName may redraw rows from the stored text, so the cursor's line has to be in it by
    // then.
    StoreLine();
    for (;;) {
        PromptOnStatus("Datei zum Lesen: ");
        std::string name = ReadFileName();
        if (name.empty()) break;
        EditorText chain;
        // A file that cannot be loaded leads to the question again, with a fresh chain; an empty
        // name ends the loop.
        if (!LoadText(name, chain).Status) continue;
        if (TextEmpty(chain)) break;
        // The loaded lines are brought into the form of the edited text before InsertText joins
        // pieces of both in one line.
        RecodeInto(*Editor().Text, chain);
        InsertText(chain);
        break;
    }
    RestoreStatusRow();
}

void InitTextEditor() {
    InitEditorScreen();
    ResetEditorCommands();
    ResetSearch();
    PreviousInput.clear();
}

void RunTextEditor() {
    SetFieldStyle();
    FieldStyle fields = FieldReaderStyle();
    // The upper half of a screen attribute is the background; clearing it puts the fields on
    // black, like the window's text attribute 0x0F.
    fields.PromptAttr &= 0x0F;
    fields.FieldAttr &= 0x0F;
    SetFieldReaderStyle(fields);
    WindowStyle style;
    style.Title = " \xAF TextEditor \xAE  mit ESC verlassen ";
    style.FrameAttr = 0x1E;
    style.TextAttr = 0x0F;
    // Two windows are opened over the same area, this one for the shadow and the next for title
    // and frame. They are closed in reverse order at the end.
    OpenDialogWindow({.X1 = 3, .Y1 = 6, .X2 = 77, .Y2 = 22, .Fg = 15, .Bg = 1, .Border = 0, .Shadow = true});
    OpenStyledWindow(3, 6, 77, 22, style);

    std::string name;
    KeyPress end = ReadTextField(5, 7, " Dateiname ==>   ", 50, name);
    // A cancelled field, a left click or an empty name goes straight to closing the windows.
    if (!end.Cancels() && end != Key::MouseLeft && !name.empty()) {
        EditorText text;
        LoadResult loaded = LoadText(name, text);
        // A name without a file starts a new text. A file that exists but failed to load is
        // refused, so that saving cannot replace it.
        bool usable = static_cast<bool>(loaded.Status) || Missing(name, loaded);
        if (!usable) {
            Warn("Die Datei kann nicht gelesen werden:",
                 IsDirectory(name) ? "Der Name geh\x94rt einem Verzeichnis." : Reason(loaded.Status.code));
        } else {
            bool shortLoad = loaded.Status && !loaded.Complete;
            int col = 1, row = 1;
            uint32_t lineNo = 1;
            ClrScr();
            for (;;) {
                // Column, row and line number live outside the loop, so returning to the editor
                // after a failed or declined save resumes at the same place.
                EditText(text, col, row, lineNo, EditorWidth, EditorHeight, true, shortLoad);
                GotoXY(4, 15);
                ClrEol();
                // Unwritable characters are looked for in every round, since editing may have
                // added or removed some.
                SayWhatSavingLoses(shortLoad, loaded.CutAtCtrlZ, HasUnwritable(text));
                bool save = true;
                ReadYesNoField(7, 21, "  Speichern (J/N) ==>  ", save);
                GotoXY(1, 15);
                ClrEol();
                GotoXY(1, 14);
                ClrEol();
                // No drops the changes without a further question. Besides this, only a successful
                // save leaves the loop.
                if (!save) break;
                // Declining here goes back to the editor with the text kept, unlike a no to the
                // first question.
                if (shortLoad && !ConfirmShortSave()) continue;
                if (const char* refused = Refusal(name)) {
                    Warn(std::string("Nicht gespeichert: ") + refused, "Die alte Datei und der Text bleiben erhalten.");
                    continue;
                }
                IoStatus st = SaveText(name, text);
                if (st) break;
                Warn("Nicht gespeichert: " + Reason(st.code), "Die alte Datei und der Text bleiben erhalten.");
            }
            FreeText(text);
            ClrScr();
        }
    }
    CloseWindow();
    CloseDialogWindow();
}
