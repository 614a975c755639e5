// The printer behind the background print: a device or file path, or "|command" fed through
// a pipe, its words started directly or, where it needs one, by the shell. Only the print
// thread opens, writes and closes; tests install a stand-in that records the bytes and can
// stall.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// FINOZA_PRINTER, else /dev/lp0 when it may be written, else "" (no printer). With the
// stand-in installed: "(Test)".
std::string PrinterTargetName();

// What the printer is sent: the printer's own bytes (cp437, CR LF, PCL codes) or plain text in
// the locale's character set. FINOZA_PRINTER_FORMAT=pcl or =text chooses; else a command gets
// text, as a spooler's filters take it, and a device or file the printer's bytes.
enum class PrinterFormat { Pcl, Text };
PrinterFormat PrinterFormatFor(const std::string& target);

// "|lp -o raw" → {"lp", "-o", "raw"}. Blanks separate words, '...' and "..." keep blanks in
// one. A command with redirections, pipes, ; & $ or ` outside quotes is run by /bin/sh -c as
// it stands. False, with the reason in German (cp437) in `why`, for an empty command or an
// open quote.
bool SplitPrinterCommand(const std::string& command, std::vector<std::string>& words, std::string& why);

struct PrinterStatus {
    int Errno = 0;                         // of the failed call
    int ExitCode = 0;                      // of a command that ended unsuccessfully
    std::string Why;                       // set instead for a target that makes no sense
    explicit operator bool() const { return Errno == 0 && ExitCode == 0 && Why.empty(); }
};
// "Zugriff verweigert", "Befehl endete mit Code 1", ... (cp437).
std::string PrinterStatusText(const PrinterStatus& status);

struct PrinterHandle {
    int Fd = -1;
    int Pid = -1;                          // the command's process, for "|command"
    bool StandIn = false;
    bool Open() const { return Fd >= 0 || StandIn; }
};
// Files are appended to, as paper collects in a printer. Opening a FIFO waits for its reader.
PrinterStatus OpenPrinter(const std::string& target, PrinterHandle& printer);
// Blocks until at least one byte is taken; `written` says how many.
PrinterStatus WritePrinter(PrinterHandle& printer, const uint8_t* bytes, size_t count, size_t& written);
// A command gets end of input and is waited for; its exit code counts.
PrinterStatus ClosePrinter(PrinterHandle& printer);

// The print thread takes no signals: SIGTERM and the like stay with the main thread, and a
// command that stops reading gives EPIPE instead of ending the program.
void BlockSignalsInThisThread();

// The stand-in for tests: every open, write and close of the printer goes to it.
class PrinterStandIn {
public:
    std::vector<uint8_t> Bytes() const;
    int Opens() const;
    int Closes() const;
    // While stalled a write takes nothing and waits (a printer switched off). Releasing it
    // also ends the stalled state the headless platform counts as idle.
    void SetStalled(bool stalled);
    void FailOpens(int err);               // 0: opens succeed again
    void FailWrites(int err);
    void Clear();

    PrinterStatus Open();
    PrinterStatus Write(const uint8_t* bytes, size_t count, size_t& written);
    PrinterStatus Close();

private:
    struct State;
    State& S() const;
};
// Installs the process-wide stand-in (it lives until the process ends) and returns it.
PrinterStandIn& UsePrinterStandIn();
void RemovePrinterStandIn();
// Removes it and gives it its first state: not stalled, no failures, nothing recorded. A write
// it holds returns.
void ResetPrinterStandIn();
