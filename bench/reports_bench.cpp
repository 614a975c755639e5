// The evaluations over a full account of 600 bookings, without their screens: the search with
// a pattern of three *, the statistics, and the export with its one atomic file write.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <filesystem>
#include <string>
#include <vector>
#include "account/account_file.h"
#include "account/booking_table.h"
#include "platform/files.h"
#include "reports/evaluation.h"
#include "reports/print.h"
#include "reports/search.h"
#include "reports/statistics.h"

namespace {
// REPORT.KON in a temporary directory, bound as the open account.
struct ReportAccount {
    // Encodes the records straight into a file image, writes it in one go and opens it; the
    // benchmarks then read through the open account.
    ReportAccount() {
        char pattern[] = "/tmp/finoza-reports-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) std::abort();
        std::filesystem::current_path(pattern);
        std::vector<uint8_t> bytes(BookingCapacity * BookingRecordSize);
        Real48 balance;
        for (int i = 1; i <= BookingCapacity; ++i) {
            BookingRecord r;
            r.NR = static_cast<int16_t>(i);
            // The day is i % 30 + 1, padded to two digits: i = 8 gives 090395, i = 9 gives 100395
            // and i = 30 starts again at 010395. Days stay within 1 to 30, so each exists in month
            // 03.
            r.DATUM = i % 30 < 9 ? "0" + std::to_string(i % 30 + 1) + "0395" : std::to_string(i % 30 + 1) + "0395";
            r.VERWENDUNGSZWECK = (i % 7 ? "Einkauf Markt " : "Miete Wohnung ") + std::to_string(i);
            // Every fifth booking brings in 2500.00, the others nothing. Booking 5 therefore adds
            // 2500.00 - 65.05 = 2434.95 to the balance.
            r.EINNAHMEN = Real48::FromCents(i % 5 ? 0 : 250000);
            r.AUSGABEN = Real48::FromCents(6500 + i);
            balance = (r.EINNAHMEN - r.AUSGABEN) + balance;
            r.KONTOSTAND = balance;
            EncodeBooking(r, &bytes[static_cast<size_t>(i - 1) * BookingRecordSize]);
        }
        if (!ReplaceFile("REPORT.KON", bytes) || !OpenAccountFile("REPORT.KON")) std::abort();
    }
};

// The static's constructor runs on the first call only, so each benchmark can call this first and
// run alone or in any order.
void Once() { static ReportAccount account; }

void SearchThreeStars(benchmark::State& state) {
    Once();
    SearchCriterion c;
    c.Kind = SearchCriterion::By::Purpose;
    // With * standing for any run of characters, "Miete Wohnung 35" fits, while "Einkauf Markt 35"
    // would fail for want of "ung". Hits thus come only from numbers divisible by 7 that contain a
    // 5.
    c.Pattern = "*e*ung*5*";
    for (auto _ : state) {
        int hits = 0;
        for (const BookingRecord& r : ReadAccountRecords()) hits += IsSearchHit(r, c);
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(SearchThreeStars)->Unit(benchmark::kMicrosecond);

void Statistics(benchmark::State& state) {
    Once();
    for (auto _ : state) benchmark::DoNotOptimize(ComputeStatistics(ReadAccountRecords()));
}
BENCHMARK(Statistics)->Unit(benchmark::kMicrosecond);

void ExportAll(benchmark::State& state) {
    Once();
    for (auto _ : state) {
        std::string text = BookingListText(PrintTarget::File, ReadAccountRecords(), 1, BookingCapacity);
        // The text's own memory is handed over as bytes, by pointer and length, without building a
        // second buffer first.
        if (!ReplaceFile(ExportFileName(AccountFileName()), {reinterpret_cast<const uint8_t*>(text.data()), text.size()}))
            state.SkipWithError("export failed");
    }
}
BENCHMARK(ExportAll)->Unit(benchmark::kMicrosecond);

// The two halves of the export: the list text alone, and reading the account.
void ExportTextOnly(benchmark::State& state) {
    Once();
    for (auto _ : state)
        benchmark::DoNotOptimize(BookingListText(PrintTarget::File, ReadAccountRecords(), 1, BookingCapacity));
}
BENCHMARK(ExportTextOnly)->Unit(benchmark::kMicrosecond);
// The other benchmarks here also call ReadAccountRecords inside their timed loops, ExportTextOnly
// included. This figure is the share to subtract from theirs to see the cost of the evaluation or
// the text itself.
void ReadAccount(benchmark::State& state) {
    Once();
    for (auto _ : state) benchmark::DoNotOptimize(ReadAccountRecords());
}
BENCHMARK(ReadAccount)->Unit(benchmark::kMicrosecond);
}  // namespace
