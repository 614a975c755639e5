/*
 * Tests the booking list on its two ways out: the export to a text file and the print through a
 * background queue to a file, FIFO, command or simulated printer. Most tests choose the target,
 * start the program on an account, walk the print dialog and compare the bytes that arrived with
 * lines built by the same FormatBookingLine the first test pins down. The writer fills a ring that
 * a print thread empties, so output is complete only once the program has quit or the reader has
 * seen the end. Stalls, failures and giving up are tested on that ring.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>
#include "platform/files.h"
#include "platform/printer.h"
#include "reports/print.h"
#include "reports/print_queue.h"
#include "reports/report_fixture.h"

namespace {
const std::string FileHeader =
    "  NR   DATUM         VERWENDUNGSZWECK       EINNAHMEN   AUSGABEN   KONTOSTAND   \n"
    "  ===========================================================================   \n"
    "\n";
// For a printer the heading is underlined by PCL sequences instead of a row of "=", and \x1B&d@
// ends the underline. Lines end in \r\n here, but in \n in the text form.
const std::string PrinterHeader =
    "\x1B(s2Q\x1B&d2D  NR   DATUM         VERWENDUNGSZWECK       EINNAHMEN   AUSGABEN   KONTOSTAND \r\n"
    "\x1B&d@\r\n";

// Numbers run from 1 and both ends are included, so number i is records[i - 1]. A range starting
// at 4 still prints 4 on its first line.
std::string Lines(const std::vector<BookingRecord>& records, int from, int to, const char* lineEnd = "\r\n") {
    std::string out;
    for (int i = from; i <= to; ++i) out += FormatBookingLine(i, records[static_cast<size_t>(i - 1)]) + lineEnd;
    return out;
}

std::vector<BookingRecord> Three() {
    return Bookings({{"010295", "Gehalt", 2500, 0}, {"020295", "Miete", 0, 850}, {"030295", "Strom", 0, 45.5}});
}

// Drucken, then the target (1 printer, 2 file) and the range (1, 2, 3) by moving right.
void PickPrint(Scenario& s, int target, int range) {
    // Press takes a repeat count, so target or range 1 presses Right zero times. Ranges 1 and 2 go
    // on to ask for numbers, which the caller has to type; range 3 starts at once.
    s.Pick(3, 4);
    s.Press(K::Right, target - 1);
    s.Press(K::Enter);
    s.Press(K::Right, range - 1);
    s.Press(K::Enter);
}

PrinterStandIn& FreshStandIn() {
    PrinterStandIn& printer = UsePrinterStandIn();
    // Leaves no recorded bytes and no failures set by an earlier test or case.
    printer.Clear();
    printer.FailOpens(0);
    printer.FailWrites(0);
    return printer;
}

// Opens the FIFO as its reader and reads until the printer closes it; the program runs on
// meanwhile on its own thread.
std::string ReadToEnd(const std::string& fifo) {
    std::string received;
    // Opening a FIFO for reading blocks until a writer opens it, and read returns 0 only when the
    // last writer has closed. The result is therefore everything sent up to that close.
    int fd = open(fifo.c_str(), O_RDONLY);
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) received.append(buf, static_cast<size_t>(n));
    close(fd);
    return received;
}

// A stalled printer and a print of 100 bookings, which holds the writer on the full ring.
PrinterStandIn& StalledPrintOf100(Scenario& s) {
    PrinterStandIn& printer = FreshStandIn();
    // The stall has to be in place before the print starts, or part of it would get through. A
    // line has at least 78 characters plus \r\n, so 100 lines are 8000 or more, against the 4095
    // the ring holds.
    printer.SetStalled(true);
    StartOn(s, NumberedBookings(100));
    PickPrint(s, 1, 3);
    s.WaitIdle();
    return printer;
}

void Quit(Scenario& s) {
    // Does not check that the program ended: with a print still pending it stays and shows a
    // waiting message, which some callers test for.
    s.Pick(5, 0);
    s.WaitIdle();
}

// A real command ends in its own time, and a wait on it counts as idle once it has taken
// nothing for a while: look again until the text shows, at most 5 s.
bool ShowsSoon(Scenario& s, std::string_view text) {
    for (int i = 0; i < 100 && !s.AnyRowContains(text) && !s.Ended(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        s.WaitIdle();
    }
    return s.AnyRowContains(text);
}
}  // namespace

TEST(FormatBookingLine, ColumnsAsListed) {
    // EINNAHMEN is left unset and prints as 0.00. The purpose is padded to 25 characters, the two
    // amounts to 10 and the balance to 11, which makes 78 in all. The printed number is the
    // argument, not NR: below, 1234 is printed for a record whose NR is 7.
    BookingRecord r;
    r.NR = 7;
    r.DATUM = "010295";
    r.VERWENDUNGSZWECK = "Miete";
    r.AUSGABEN = Real48::FromDouble(850);
    r.KONTOSTAND = Real48::FromDouble(1234.50);
    EXPECT_EQ(FormatBookingLine(7, r), std::string(" ") + "  7" + "  " + "01.02.95" + "   " + "Miete" +
                                           std::string(20, ' ') + "  " + "0.00      " + "  " + "850.00    " +
                                           " " + "1234.50    ");
    // Longer than its column: written whole, the rest of the line moves right.
    r.EINNAHMEN = Real48::FromDouble(123456789.5);
    r.KONTOSTAND = Real48::FromDouble(-98765432.25);
    EXPECT_EQ(FormatBookingLine(1234, r),
              " 1234  01.02.95   Miete                      123456789.50  850.00     -98765432.25");
}

TEST(ExportFileName, NameWithoutDirectoryAndExtension) {
    EXPECT_EQ(ExportFileName("KONTO.KON"), "KONTO.TXT");
    EXPECT_EQ(ExportFileName("/home/ich/Konten/haus.kon"), "haus.TXT");
    // The dot in the directory name must not be taken for the start of an extension.
    EXPECT_EQ(ExportFileName("a.b/OHNE"), "OHNE.TXT");
}

TEST(Export, WritesEachRangeByteForByteAndReplacesTheFile) {
    std::vector<BookingRecord> records = NumberedBookings(12);
    // numbers holds the keys typed into the range dialog, each number closed by Enter; from and to
    // are the lines expected in the file.
    struct Case { const char* name; int range; std::string numbers; int from, to; };
    const Case cases[] = {
        {"all", 3, "", 1, 12},
        {"from-to", 1, "4\r11\r", 4, 11},
        {"from N", 2, "9\r", 9, 12},
    };
    Scenario s;
    StartOn(s, records);
    // Much longer than the roughly 1100 bytes of the longest list here, so a file overwritten but
    // not shortened would keep a tail of x.
    s.WriteFile("KONTO.TXT", std::vector<uint8_t>(10000, 'x'));   // replaced without asking
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PickPrint(s, 2, c.range);
        s.Type(c.numbers);
        s.WaitIdle();
        EXPECT_EQ(AsText(s.ReadFile("KONTO.TXT")), FileHeader + Lines(records, c.from, c.to, "\n"));
        EXPECT_TRUE(s.AnyRowContains("Abk\x81rzungen")) << s.Dump();   // back in the menu
    }
    EXPECT_EQ(s.ReadFile("KONTO.KON"), KonFile(records));
}

TEST(Export, UmlautsAreWrittenAsTheLocaleWritesText) {
    Scenario s;
    // The literal is split after \x84 because the c of "cker" is a hex digit and would be read as
    // part of the escape.
    StartOn(s, Bookings({{"010295", "B\x84" "cker M\x81ller \xE1", 0, 12.5}}));
    PickPrint(s, 2, 3);
    s.WaitIdle();
    std::string file = AsText(s.ReadFile("KONTO.TXT"));
    EXPECT_NE(file.find("   1  01.02.95   B\xC3\xA4" "cker M\xC3\xBCller \xC3\x9F   "), std::string::npos) << file;
    EXPECT_EQ(file.find('\r'), std::string::npos);
    EXPECT_EQ(file.back(), '\n');
}

// The list is as private as the account; a FIFO at its name is told and stays a FIFO.
TEST(Export, ANewListTakesTheAccountsModeAndNoFifoIsReplaced) {
    Scenario s;
    StartOn(s, NumberedBookings(2));
    // 0600 is narrower than the modes new files usually get, so a list created without regard to
    // the account would show here.
    chmod(s.Path("KONTO.KON").c_str(), 0600);
    PickPrint(s, 2, 3);
    s.WaitIdle();
    struct stat st {};
    ASSERT_EQ(stat(s.Path("KONTO.TXT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // mkfifo fails on an existing name, so the list just written has to go first. Nobody reads the
    // FIFO, so a plain blocking open for writing would hang.
    ASSERT_EQ(unlink(s.Path("KONTO.TXT").c_str()), 0);
    ASSERT_EQ(mkfifo(s.Path("KONTO.TXT").c_str(), 0644), 0);
    PickPrint(s, 2, 3);
    s.WaitIdle();
    EXPECT_TRUE(s.AnyRowContains("Keine gew\x94hnliche Datei")) << s.Dump();
    // lstat looks at the name itself and does not follow a link put in its place.
    ASSERT_EQ(lstat(s.Path("KONTO.TXT").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(Export, DialogPlacesAndRefusesToBelowFrom) {
    Scenario s;
    StartOn(s, NumberedBookings(12));
    s.Pick(3, 4);
    s.WaitIdle();
    EXPECT_EQ(s.Text(25, 15, 27), "  Auf Drucker    In Datei  ");
    // The first item covers columns 25 to 39 and the second starts at 40, so columns 27 and 42
    // each lie inside one item.
    EXPECT_EQ(s.Attr(27, 15), 0x07);       // the highlighted item inverted from 0 on 7
    EXPECT_EQ(s.Attr(42, 15), 0x70);
    s.Press(K::Right);
    s.Press(K::Enter);
    s.WaitIdle();
    EXPECT_EQ(s.Text(21, 15, 44), "  Von - Bis    Ab Datensatznummer    Alles  ");
    s.Press(K::Enter);
    s.WaitIdle();
    EXPECT_EQ(s.Text(20, 19, 44), Cp("┌─────────── » 12 Datensätze « ────────────┐"));
    EXPECT_EQ(s.Text(28, 21, 24), "Von DatensatzNummer ==> ");
    EXPECT_EQ(s.Attr(28, 21), 0x70);
    s.Type("5\r");
    s.WaitIdle();
    EXPECT_EQ(s.Text(28, 21, 24), "Bis DatensatzNummer ==> ");
    // The lower limit of the second question is the first answer: after 5, the 4 is refused and
    // the box names 5 to 12.
    s.Type("4\r");
    s.WaitIdle();
    EXPECT_TRUE(s.AnyRowContains(Cp("Fehler: Wert muß zwischen 5 und 12 sein"))) << s.Dump();
    s.Press(K::Enter);
    s.Press(K::Esc);
    s.WaitIdle();
    EXPECT_FALSE(s.FileExists("KONTO.TXT"));
    EXPECT_TRUE(s.AnyRowContains("Abk\x81rzungen")) << s.Dump();
}

TEST(Export, AFailedWriteSaysSoAndLeavesNoList) {
    const struct {
        int Code;
        const char* Shown;                 // cp437, as the box holds it
    } cases[] = {{101, "Datentr\x84ger voll"}, {150, "Datentr\x84ger schreibgesch\x81tzt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Code);
        Scenario s;
        // A static can be used in the hook without being captured, so the lambda stays free of
        // captures; each case sets it anew.
        static int code;
        code = c.Code;
        // Only the "replace" step fails, with the code of the case; 0 lets every other file
        // operation run normally.
        SetFileFaultHook([](const char* op, const std::string&) { return std::string(op) == "replace" ? code : 0; });
        StartOn(s, Three());
        PickPrint(s, 2, 3);
        s.WaitIdle();
        EXPECT_TRUE(s.AnyRowContains("KONTO.TXT kann nicht geschrieben werden:")) << s.Dump();
        EXPECT_TRUE(s.AnyRowContains(c.Shown)) << s.Dump();
        s.Press(K::Enter);
        s.WaitIdle();
        // The hook would otherwise stay in force for the next case and later tests.
        SetFileFaultHook(nullptr);
        EXPECT_FALSE(s.FileExists("KONTO.TXT"));
        EXPECT_EQ(s.ReadFile("KONTO.KON"), KonFile(Three()));
        EXPECT_FALSE(s.Ended());
    }
}

TEST(Printer, ToAFileTargetWithThePclSequences) {
    Scenario s;
    setenv("FINOZA_PRINTER", s.Path("druck.prn").c_str(), 1);
    StartOn(s, Three());
    PickPrint(s, 1, 3);
    s.WaitIdle();
    EXPECT_TRUE(s.AnyRowContains("Abk\x81rzungen")) << s.Dump();
    PickPrint(s, 1, 2);                    // a second print follows the first
    s.Type("3\r");
    s.WaitIdle();
    // Quitting waits for the print thread, so the target file is complete when it is read below.
    Quit(s);
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(AsText(s.ReadFile("druck.prn")),
              PrinterHeader + Lines(Three(), 1, 3) + PrinterHeader + Lines(Three(), 3, 3));
}

TEST(Printer, ToACommandWithItsWordsOrThroughTheShellAsTextUnlessPclIsAsked) {
    const std::string text = FileHeader + Lines(Three(), 1, 3, "\n");
    const std::string pcl = PrinterHeader + Lines(Three(), 1, 3);
    // want refers to text or pcl above, which outlive the table. With an empty or unknown format a
    // command gets the text form and a file gets PCL; a known format overrides this, in upper or
    // lower case.
    struct Case { const char* target; const char* format; const char* file; const std::string& want; };
    const Case cases[] = {
        {"|tee 'aus druck.prn'", "", "aus druck.prn", text},   // started directly, the quotes hold the blank
        {"|cat > out.prn", "", "out.prn", text},               // a redirection is the shell's
        {"|cat > out.prn", "pcl", "out.prn", pcl},
        {"|cat > out.prn", "PCL", "out.prn", pcl},
        {"|cat > out.prn", "Bild", "out.prn", text},          // unknown: as the target would have it
        {"out.prn", "text", "out.prn", text},
        {"out.prn", "", "out.prn", pcl},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target + std::string(" ") + c.format);
        Scenario s;
        // A command is passed on unchanged, and the relative names in it end up in the scenario's
        // directory; a file target gets its full path.
        std::string target = c.target[0] == '|' ? c.target : s.Path(c.target);
        setenv("FINOZA_PRINTER", target.c_str(), 1);
        setenv("FINOZA_PRINTER_FORMAT", c.format, 1);
        InstallBackgroundPrint();          // the target is chosen at start-up
        StartOn(s, Three());
        PickPrint(s, 1, 3);
        s.WaitIdle();
        Quit(s);
        ASSERT_TRUE(s.Ended()) << s.Dump();
        EXPECT_EQ(s.ExitCode(), 0);
        EXPECT_EQ(AsText(s.ReadFile(c.file)), c.want);
    }
    // Later tests expect the form that goes with their target, so the setting must not remain.
    unsetenv("FINOZA_PRINTER_FORMAT");
}

TEST(Printer, ProblemsAreToldOnceAndLoseNothing) {
    // beforeRange marks a problem found as soon as the printer is chosen: the range is never
    // asked, so the walk stops after one Enter.
    struct Case { const char* name; std::string target; const char* line2; bool beforeRange; };
    const Case cases[] = {
        {"a directory", "DIR", "ist ein Verzeichnis - Druck abgebrochen", false},
        {"a command that does not exist", "|finoza-kein-solcher-befehl -x", "nicht gefunden - Druck abgebrochen", false},
        {"a command that fails", "|sh -c 'cat >/dev/null; exit 3'", "Befehl endete mit Code 3 - Druck abgebrochen", false},
        {"a quote left open", "|tee 'out.prn", "Befehl: Anf\x81hrungszeichen nicht geschlossen", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        mkdir(s.Path("DIR").c_str(), 0755);
        std::string target = c.target == "DIR" ? s.Path("DIR") : c.target;
        setenv("FINOZA_PRINTER", target.c_str(), 1);
        InstallBackgroundPrint();          // the target is chosen at start-up
        StartOn(s, Three());
        if (c.beforeRange) {
            s.Pick(3, 4);
            s.Press(K::Enter);
        } else {
            PickPrint(s, 1, 3);
        }
        s.WaitIdle();
        if (std::string(c.name) == "a command that fails" && !s.AnyRowContains(c.line2)) {
            // The command ends only after its input: unless it has ended while the print
            // waited on it, the failure shows at the end.
            Quit(s);
        }
        EXPECT_TRUE(ShowsSoon(s, c.line2)) << s.Dump();
        s.Press(K::Enter);
        s.WaitIdle();
        // Told once: after Enter the message must not come up again.
        EXPECT_FALSE(s.AnyRowContains(c.line2)) << s.Dump();
        EXPECT_EQ(s.ReadFile("KONTO.KON"), KonFile(Three()));
        // The command with the open quote names out.prn, so a missing file shows that it was not
        // run.
        EXPECT_FALSE(s.FileExists("out.prn"));
    }
}

// Told in the warning box after the print or in the box at the end of the program: either
// way the whole reason shows, and a long target name stays inside the frame.
TEST(Printer, AFailureIsToldInFullInsideItsBox) {
    // A writeErr other than 0 makes the simulated printer fail with that errno; 0 runs target as a
    // real command. The last word of that command does nothing for sh but lengthen the name shown
    // in the box.
    struct Case { const char* name; std::string target; int writeErr; const char* line2; };
    const Case cases[] = {
        {"a command that stops reading", "", EPIPE, "Befehl liest nicht mehr - Druck abgebrochen"},
        {"a read-only target", "", EROFS, "Datentr\x84ger schreibgesch\x81tzt - abgebrochen"},
        {"a command ended by a signal",
         "|sh -c 'cat >/dev/null; kill -TERM $$' ein-recht-langer-name-des-druckers", 0,
         "Befehl endete: Signal 15 - Druck abgebrochen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        if (c.writeErr) {
            FreshStandIn().FailWrites(c.writeErr);
        } else {
            // The cases before this one installed the simulated printer, which has to go before a
            // real command can be the target.
            RemovePrinterStandIn();
            setenv("FINOZA_PRINTER", c.target.c_str(), 1);
        }
        InstallBackgroundPrint();          // the target is chosen at start-up
        StartOn(s, Three());
        PickPrint(s, 1, 3);
        s.WaitIdle();
        // A command may fail only after its input has ended, so quitting brings out a failure that
        // has not shown yet.
        if (!s.AnyRowContains(c.line2)) Quit(s);
        ASSERT_TRUE(ShowsSoon(s, c.line2)) << s.Dump();
        int row = s.FindRow(c.line2);
        // The reason and the row above it must each hold exactly two frame characters; a text too
        // long for the box would overwrite the right one.
        for (int r : {row - 1, row}) {
            std::string text = s.Row(r);
            EXPECT_EQ(std::count(text.begin(), text.end(), '\xBA'), 2) << s.Dump();   // both sides of the frame
        }
        s.Press(K::Enter);
        s.WaitIdle();
    }
}

TEST(Printer, ACommandFailingAtItsEndCostsNoPrintQueuedMeanwhile) {
    Scenario s;
    // The first run takes its whole print, says so once its input has ended (the print thread
    // is closing it), waits long enough for the second print to queue behind it and fails;
    // later runs succeed.
    setenv("FINOZA_PRINTER",
           "|sh -c 'if [ -e erster ]; then cat >> out.prn; else : > erster; cat >/dev/null; : > gelesen; "
           "sleep 2; exit 3; fi'", 1);
    StartOn(s, Three());
    PickPrint(s, 1, 3);
    s.WaitIdle();
    // A print started before that would still go to the first run, as one stream.
    for (int look = 0; look < 200 && !s.FileExists("gelesen"); ++look)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    // Without the marker the second print could join the first run, and the test would prove
    // nothing about queueing.
    ASSERT_TRUE(s.FileExists("gelesen"));
    PickPrint(s, 1, 3);                    // queued while the first run still ends
    s.WaitIdle();
    Quit(s);
    const std::string failure = "Befehl endete mit Code 3 - Druck abgebrochen";
    for (int look = 0; look < 100 && !s.AnyRowContains(failure); ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        s.WaitIdle();
    }
    EXPECT_TRUE(s.AnyRowContains(failure)) << s.Dump();
    s.Press(K::Enter);
    s.WaitIdle();
    ASSERT_TRUE(s.Ended()) << s.Dump();
    // Exactly one list: the second print arrived whole, and the failed first one was not repeated.
    EXPECT_EQ(AsText(s.ReadFile("out.prn")), FileHeader + Lines(Three(), 1, 3, "\n"));
}

// A process that may start no more threads cannot print: that is told like a failing
// printer, and the account and the program stay as they were.
TEST(Printer, NoThreadToBeHadIsToldLikeAFailingPrinter) {
    // The limit is lowered in a child because it stays with the process and would hamper the tests
    // that follow. Assertions in the child would not reach the parent, so the result travels as
    // exit code: 0 passed, 1 failed, 3 could not be set up.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // As root the limit holds only for another user.
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        int result = 1;
        {
            // The block ends before _exit, which runs no destructors, so the scenario is still
            // cleaned up.
            Scenario s;
            setenv("FINOZA_PRINTER", s.Path("druck.prn").c_str(), 1);
            StartOn(s, Three());
            // Set only after the start, so that the threads the program needs to run already exist
            // and just the print's own thread is refused.
            rlimit none{1, 1};
            if (setrlimit(RLIMIT_NPROC, &none) != 0) _exit(3);
            PickPrint(s, 1, 3);
            s.WaitIdle();
            bool told = s.AnyRowContains("- Druck abgebrochen");
            s.Press(K::Enter);
            s.WaitIdle();
            bool kept = s.ReadFile("KONTO.KON") == KonFile(Three()) && !s.Ended();
            result = told && kept ? 0 : 1;
        }
        _exit(result);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit code means something only after a normal end, so this is checked first.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "no other user or limit to be had";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Printer, NoPrinterSaysSoInAWarningBox) {
    // Such a port could serve as the printer when FINOZA_PRINTER is not set, and the warning would
    // not come.
    if (access("/dev/lp0", W_OK) == 0) GTEST_SKIP() << "this machine has a printer port";
    Scenario s;
    unsetenv("FINOZA_PRINTER");
    StartOn(s, Three());
    s.Pick(3, 4);
    s.Press(K::Enter);
    s.WaitIdle();
    EXPECT_TRUE(s.AnyRowContains("Es ist kein Drucker eingerichtet.")) << s.Dump();
    EXPECT_TRUE(s.AnyRowContains(Cp("FINOZA_PRINTER: Gerät, Datei oder |Befehl")));
    EXPECT_TRUE(s.AnyRowContains(Cp(" » ACHTUNG « ")));
    // Exactly one tone for the whole test, the one of the warning box.
    EXPECT_EQ(s.Tones(), std::vector<int>{300});
    s.Press(K::Enter);
    s.WaitIdle();
    EXPECT_FALSE(s.AnyRowContains("Von - Bis")) << s.Dump();
    EXPECT_TRUE(s.AnyRowContains("Abk\x81rzungen"));
}

TEST(Printer, AStalledTargetHoldsTheWriterOnlyOnceTheRingIsFull) {
    Scenario s;
    std::string fifo = s.Path("drucker.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    setenv("FINOZA_PRINTER", fifo.c_str(), 1);
    std::vector<BookingRecord> records = NumberedBookings(600);
    StartOn(s, records);
    PickPrint(s, 1, 1);                    // a short print: back at once, nobody reads yet
    s.Type("1\r3\r");
    s.WaitIdle();
    EXPECT_TRUE(s.AnyRowContains("Abk\x81rzungen")) << s.Dump();
    int shortPrint = static_cast<int>((PrinterHeader + Lines(records, 1, 3)).size());
    EXPECT_EQ(QueuedPrintChars(), shortPrint);
    PickPrint(s, 1, 3);                    // 600 lines queue behind it and fill the ring
    s.WaitIdle();
    // The ring holds one character less than its size. The 600 lines need at least 48000, so the
    // writer is still waiting and the menu does not come back.
    EXPECT_EQ(QueuedPrintChars(), PrintQueueSize - 1);
    EXPECT_FALSE(s.AnyRowContains("Abk\x81rzungen"));
    EXPECT_FALSE(s.Ended());

    // Both prints arrive before the first end of input, so the target was not closed between them.
    std::string received = ReadToEnd(fifo);   // everything printed, the target closed
    s.WaitIdle();
    EXPECT_TRUE(s.AnyRowContains("Abk\x81rzungen")) << s.Dump();
    EXPECT_EQ(received, PrinterHeader + Lines(records, 1, 3) + PrinterHeader + Lines(records, 1, 600));
}

TEST(Printer, QuitWaitsUntilTheFifoReaderHasDrainedIt) {
    Scenario s;
    std::string fifo = s.Path("drucker.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    setenv("FINOZA_PRINTER", fifo.c_str(), 1);
    StartOn(s, Three());
    PickPrint(s, 1, 3);
    s.WaitIdle();
    Quit(s);
    EXPECT_FALSE(s.Ended());
    EXPECT_TRUE(s.AnyRowContains("Der Drucker arbeitet noch: ")) << s.Dump();
    // Reading happens on the test's thread while the program waits to quit; once the FIFO is
    // drained and closed, it ends by itself.
    std::string received = ReadToEnd(fifo);
    s.WaitIdle();
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(s.ExitCode(), 0);
    EXPECT_EQ(received, PrinterHeader + Lines(Three(), 1, 3));
}

TEST(Printer, QuitWaitsUntilTheStalledPrinterHasTakenEverything) {
    Scenario s;
    PrinterStandIn& printer = FreshStandIn();
    printer.SetStalled(true);
    StartOn(s, Three());
    PickPrint(s, 1, 3);
    s.WaitIdle();
    EXPECT_TRUE(s.AnyRowContains("Abk\x81rzungen")) << s.Dump();
    Quit(s);
    EXPECT_FALSE(s.Ended());
    EXPECT_TRUE(s.AnyRowContains("Der Drucker arbeitet noch: ")) << s.Dump();
    EXPECT_TRUE(s.AnyRowContains("ESC = den Rest nicht mehr drucken"));
    printer.SetStalled(false);
    s.WaitIdle();
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(s.ExitCode(), 0);
    EXPECT_EQ(AsText(printer.Bytes()), PrinterHeader + Lines(Three(), 1, 3));
    // One print, one opening: the target is closed exactly once, after the last byte.
    EXPECT_EQ(printer.Closes(), 1);
}

TEST(Printer, EscWhileQuitWaitsGivesUpTheRest) {
    Scenario s;
    PrinterStandIn& printer = FreshStandIn();
    printer.SetStalled(true);
    StartOn(s, Three());
    PickPrint(s, 1, 3);
    Quit(s);
    ASSERT_TRUE(s.AnyRowContains("Der Drucker arbeitet noch: ")) << s.Dump();
    s.Press(K::Esc);
    s.WaitIdle();
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(s.ExitCode(), 0);
    // The stalled write had taken nothing, so after giving up not even the heading arrives.
    EXPECT_TRUE(printer.Bytes().empty());
}

TEST(Printer, APrinterThatTakesNothingShowsWhyTheWriterWaitsAndEscGivesThePrintUp) {
    Scenario s;
    PrinterStandIn& printer = StalledPrintOf100(s);
    // 4095 is the full ring, PrintQueueSize - 1; the rest of the 100 lines is still with the
    // waiting writer.
    EXPECT_TRUE(s.AnyRowContains("Der Drucker arbeitet noch: 4095 Zeichen")) << s.Dump();
    EXPECT_TRUE(s.AnyRowContains("ESC = den Rest nicht mehr drucken"));
    s.Press(K::Esc);
    s.WaitIdle();
    EXPECT_FALSE(s.AnyRowContains("Der Drucker arbeitet noch")) << s.Dump();
    EXPECT_TRUE(s.AnyRowContains("Abk\x81rzungen"));
    PickPrint(s, 1, 2);                    // queued behind what was given up, and kept
    s.Type("100\r");
    s.WaitIdle();
    printer.SetStalled(false);             // the write that hung takes its piece, nothing more
    Quit(s);
    ASSERT_TRUE(s.Ended());
    std::string bytes = AsText(printer.Bytes());
    std::string last = PrinterHeader + Lines(NumberedBookings(100), 100, 100);
    // Keeps the subtraction below from wrapping around, since size() is unsigned.
    ASSERT_GE(bytes.size(), last.size());
    // Fewer than 1024 characters of the abandoned print may come before the new one. Its full
    // length is over 8000, so the bound shows that the rest was dropped.
    EXPECT_LT(bytes.size(), 1024u + last.size());
    EXPECT_EQ(bytes.substr(bytes.size() - last.size()), last);
}

TEST(Printer, AWriteFailureFreesABlockedWriter) {
    Scenario s;
    PrinterStandIn& printer = StalledPrintOf100(s);
    EXPECT_EQ(QueuedPrintChars(), PrintQueueSize - 1);
    // The failure is switched on while a write hangs and the ring is full, so both the print
    // thread and the waiting writer have to be released by it.
    printer.FailWrites(EIO);
    s.WaitIdle();
    EXPECT_TRUE(s.AnyRowContains("Ein-/Ausgabefehler - Druck abgebrochen")) << s.Dump();
    s.Press(K::Enter);
    s.WaitIdle();
    EXPECT_TRUE(s.AnyRowContains("Abk\x81rzungen")) << s.Dump();
    // What was queued is thrown away with the failed print, so it cannot run into the next one.
    EXPECT_EQ(QueuedPrintChars(), 0);
    printer.FailWrites(0);                 // the next print tries again
    printer.SetStalled(false);
    PickPrint(s, 1, 2);
    s.Type("100\r");
    s.WaitIdle();
    Quit(s);
    ASSERT_TRUE(s.Ended());
    // Equality, not just a matching end: no byte of the failed print has reached the printer.
    EXPECT_EQ(AsText(printer.Bytes()), PrinterHeader + Lines(NumberedBookings(100), 100, 100));
}
