// An account file of any bytes through --check, --repair and the exports: nothing reads
// outside the file, the repair changes no byte but NR and KONTOSTAND, and an account the
// commands accept exports in every format.
#include <cstdint>
#include <cstdlib>
#include <vector>
#include "cli/check.h"
#include "cli/export.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CliAccount account;
    account.File = "FUZZ.KON";
    account.Name = "FUZZ";
    DecodeCliAccount(std::vector<uint8_t>(data, data + size), account);
    CheckResult result = CheckAccountRecords(account, 2026);
    if (!result.UnusableAmounts) {
        std::vector<uint8_t> repaired = RepairedAccountBytes(account, result);
        if (repaired.size() != account.Bytes.size()) std::abort();
        for (size_t i = 0; i < repaired.size(); ++i) {
            size_t at = i % 53;
            bool mayChange = i < account.Records.size() * 53 && (at < 2 || at >= 47);
            if (!mayChange && repaired[i] != account.Bytes[i]) std::abort();
        }
        int count = static_cast<int>(account.Records.size());
        for (ExportFormat f : {ExportFormat::Csv, ExportFormat::Qif, ExportFormat::Journal})
            ExportBookings(account, f, 1, count, 2026);
    }
    return 0;
}
