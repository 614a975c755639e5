// The command-line companion on a full account: process time (user + system) and wall time of
// finoza --status, --check and --export csv on 600 bookings, each started many times.
// Usage: companion_bench_tool path/to/finoza [runs]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include "account/booking_record.h"
#include "account/standing_orders.h"
#include "platform/files.h"
#include "pty_child.h"

// Builds a synthetic account in a fresh temporary directory and times separate starts of the given
// program against it. The children inherit the tool's working directory, so WriteAccount must run
// after main has changed into the new directory, and the binary's path must be made absolute
// before that change. Measure runs the children one after another; a child that fails ends the
// tool, so a printed row covers only starts that exited with 0.
extern char** environ;

namespace {
double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// Each balance is built on the one before, so the bookings form a chain: booking 1 spends 650.01,
// booking 2 spends 650.02 on top of it.
void WriteAccount() {
    std::vector<uint8_t> kon(600 * BookingRecordSize);
    Real48 balance;
    for (int i = 1; i <= 600; ++i) {
        BookingRecord r;
        r.NR = static_cast<int16_t>(i);
        r.DATUM = "150495";
        r.VERWENDUNGSZWECK = "Miete Wohnung " + std::to_string(i);
        r.AUSGABEN = Real48::FromCents(65000 + i);
        balance = (r.EINNAHMEN - r.AUSGABEN) + balance;
        r.KONTOSTAND = balance;
        EncodeBooking(r, &kon[static_cast<size_t>(i - 1) * BookingRecordSize]);
    }
    std::vector<uint8_t> dat(size_t{StandingOrderSlots} * StandingOrderRecordSize);
    for (int k = 0; k < StandingOrderSlots; ++k) {
        StandingOrderEntry e;
        e.KLARTEXT = "Auftrag " + std::to_string(k + 1);
        e.AUSGABEN = Real48::FromCents(1000);
        // Slots 0 to 9 get a date, which is where the 10 due orders in main's heading come from;
        // later slots keep an empty WANN.
        e.WANN = k < 10 ? "01.01.2020" : "";
        EncodeStandingOrder(e, &dat[static_cast<size_t>(k) * StandingOrderRecordSize]);
    }
    if (!ReplaceFile("FULL.KON", kon) || !ReplaceFile("FULL.DAT", dat)) std::exit(1);
}

// Median and largest process time of `runs` starts, and the median wall time, in ms.
void Measure(const std::string& binary, const std::vector<std::string>& args, int runs) {
    std::vector<double> cpu, wall;
    for (int i = 0; i < runs; ++i) {
        std::vector<char*> argv{const_cast<char*>(binary.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Output goes to /dev/null, so the speed of a terminal does not enter the wall time;
        // stderr stays visible.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        Clock::time_point t0 = Clock::now();
        pid_t pid = -1;
        if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0) std::exit(1);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        rusage usage{};
        // wait4 blocks until this child ends and fills in the usage of this child alone, so no
        // subtraction of earlier runs is needed.
        wait4(pid, &status, 0, &usage);
        Clock::time_point t1 = Clock::now();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "%s failed\n", args[0].c_str());
            std::exit(1);
        }
        cpu.push_back((Seconds(usage.ru_utime) + Seconds(usage.ru_stime)) * 1000);
        wall.push_back(Ms(t1 - t0));
    }
    std::string name;
    for (const std::string& a : args) name += a + " ";
    std::printf("%-28s cpu median %6.2f ms  max %6.2f ms   wall median %6.2f ms\n", name.c_str(),
                Median(cpu), *std::max_element(cpu.begin(), cpu.end()), Median(wall));
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s path/to/finoza [runs]\n", argv[0]);
        return 2;
    }
    std::string binary = std::filesystem::absolute(argv[1]).string();
    // atoi yields 0 for text that is no number, and max lifts that to 1: Median and max_element in
    // Measure need at least one sample.
    int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100;
    char pattern[] = "/tmp/finoza-companion-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    std::filesystem::current_path(pattern);
    WriteAccount();
    std::printf("600 bookings, 10 standing orders due, %d starts each\n", runs);
    Measure(binary, {"--version"}, runs);    // the start alone, for comparison
    Measure(binary, {"--status", "FULL"}, runs);
    Measure(binary, {"--check", "FULL"}, runs);
    Measure(binary, {"--export", "csv", "FULL"}, runs);
    // The tool steps out of the directory before deleting it; pattern is an absolute path and
    // still resolves from here.
    std::filesystem::current_path("/");
    std::filesystem::remove_all(pattern);
    return 0;
}
