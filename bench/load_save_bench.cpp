// Loading and saving a full account of 600 bookings: the whole round trip through the file
// (the save writes a temporary file, fsyncs it and renames it), and the record coding alone.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>
#include "account/account_file.h"
#include "account/booking_table.h"
#include "platform/files.h"

namespace {
// A temporary directory holding FULL.KON with 600 chained bookings, entered once.
class FullAccount {
public:
    // The change of directory comes before the first file call, because FULL.KON is a relative
    // name here and in the benchmarks' later saves.
    FullAccount() {
        char pattern[] = "/tmp/finoza-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) std::abort();
        Dir = pattern;
        Old = std::filesystem::current_path();
        std::filesystem::current_path(Dir);
        CreateAccountFile("FULL.KON");
        Real48 balance;
        for (int i = 1; i <= BookingCapacity; ++i) {
            // A reference into the table, so the assignments below fill the booking in place,
            // without a separate insert.
            BookingRecord& r = BookingAt(i);
            r.NR = static_cast<int16_t>(i);
            r.DATUM = "150495";
            r.VERWENDUNGSZWECK = "Miete Wohnung " + std::to_string(i);
            r.AUSGABEN = Real48::FromCents(65000 + i);
            balance -= r.AUSGABEN;
            r.KONTOSTAND = balance;
        }
        // Filling the records through references does not pass a count along, so it is set here,
        // before the save.
        SetBookingCount(BookingCapacity);
        SaveBookings();
        // Keeps the saved file's image in memory, so DecodeTable and EncodeTable can work without
        // reading the disk.
        ReadWholeFile("FULL.KON", Bytes);
    }
    ~FullAccount() {
        // The error_code overloads report failure without throwing, which matters in a destructor,
        // where an escaping exception would end the program.
        std::error_code ec;
        std::filesystem::current_path(Old, ec);
        std::filesystem::remove_all(Dir, ec);
    }
    std::vector<uint8_t> Bytes;

private:
    std::string Dir;
    std::filesystem::path Old;
};

// The static is built on the first call and lives until the program exits, so all benchmarks share
// one account, and its setup stays outside their timed loops.
FullAccount& Account() {
    static FullAccount account;
    return account;
}

void LoadSaveRoundTrip(benchmark::State& state) {
    Account();
    for (auto _ : state) {
        LoadBookings();
        SaveBookings();
    }
}
BENCHMARK(LoadSaveRoundTrip)->Unit(benchmark::kMicrosecond);

void LoadOnly(benchmark::State& state) {
    Account();
    for (auto _ : state) {
        LoadBookings();
        benchmark::DoNotOptimize(BookingCount());
    }
}
BENCHMARK(LoadOnly)->Unit(benchmark::kMicrosecond);

void SaveOnly(benchmark::State& state) {
    Account();
    // Fills the table from the file before timing starts, so the saved content does not depend on
    // which benchmark ran before.
    LoadBookings();
    for (auto _ : state) SaveBookings();
}
BENCHMARK(SaveOnly)->Unit(benchmark::kMicrosecond);

void DecodeTable(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = Account().Bytes;
    for (auto _ : state) {
        LoadBookingsFrom(bytes);
        benchmark::DoNotOptimize(BookingAt(BookingCapacity).KONTOSTAND);
    }
}
BENCHMARK(DecodeTable)->Unit(benchmark::kMicrosecond);

void EncodeTable(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = Account().Bytes;
    LoadBookingsFrom(bytes);
    for (auto _ : state) {
        // The result is a new vector in each pass, so its creation and release count towards the
        // figure.
        std::vector<uint8_t> out = SavedFileBytes(bytes, false);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(EncodeTable)->Unit(benchmark::kMicrosecond);
}  // namespace
