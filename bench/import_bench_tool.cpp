// The bank import on a full statement: process time (user + system) and wall time of
// finoza --import --yes with a 600-entry CAMT.053 and a 600-line bank CSV into an empty account,
// and of the same import again (everything seen before). Where hledger is installed, its
// import of the same CSV with a rules file runs beside it; aqbanking-cli the same.
// Usage: import_bench_tool path/to/finoza [runs]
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
#include <fstream>
#include <functional>
#include <string>
#include <vector>
#include "account/standing_orders.h"
#include "platform/files.h"
#include "pty_child.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {
double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

void Write(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
}

struct Posting {
    int Day, Month;
    long Cents;                            // signed
    std::string Name, Purpose;
};

std::vector<Posting> Postings() {
    std::vector<Posting> out;
    const char* names[] = {"Stadtwerke Nord GmbH", "Supermarkt M\xC3\xBCller", "Arbeitgeber AG", "B\xC3\xA4" "ckerei",
                           "Versicherung eG"};
    for (int i = 0; i < 600; ++i) {
        long cents = i % 5 == 2 ? 250000 + i : -(1000 + 37 * i);
        out.push_back({i % 28 + 1, i / 50 + 1, cents, names[i % 5], "Rechnung " + std::to_string(100000 + i) + " Januar"});
    }
    return out;
}

std::string Amount(long cents, char point) {
    long a = std::labs(cents);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld%c%02ld", a / 100, point, a % 100);
    return buf;
}

std::string Date(const Posting& p, bool iso) {
    char buf[16];
    if (iso) std::snprintf(buf, sizeof buf, "2027-%02d-%02d", p.Month, p.Day);
    else std::snprintf(buf, sizeof buf, "%02d.%02d.2027", p.Day, p.Month);
    return buf;
}

void WriteStatements(const std::vector<Posting>& postings) {
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:"
                    "camt.053.001.08\"><BkToCstmrStmt><GrpHdr><MsgId>B1</MsgId></GrpHdr><Stmt><Id>S1</Id>"
                    "<Acct><Id><IBAN>DE89370400440532013000</IBAN></Id><Ccy>EUR</Ccy></Acct>";
    int n = 0;
    for (const Posting& p : postings) {
        std::string side = p.Cents > 0 ? "CRDT" : "DBIT", party = p.Cents > 0 ? "Dbtr" : "Cdtr";
        x += "<Ntry><Amt Ccy=\"EUR\">" + Amount(p.Cents, '.') + "</Amt><CdtDbtInd>" + side +
             "</CdtDbtInd><Sts><Cd>BOOK</Cd></Sts><BookgDt><Dt>" + Date(p, true) + "</Dt></BookgDt><ValDt><Dt>" +
             Date(p, true) + "</Dt></ValDt><AcctSvcrRef>REF" + std::to_string(++n) +
             "</AcctSvcrRef><NtryDtls><TxDtls><RltdPties><" + party + "><Pty><Nm>" + p.Name + "</Nm></Pty></" + party +
             "></RltdPties><RmtInf><Ustrd>" + p.Purpose + "</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>";
    }
    x += "</Stmt></BkToCstmrStmt></Document>\n";
    Write("auszug.xml", x);
    std::string csv = "Buchungstag;Valuta;Beguenstigter/Zahlungspflichtiger;Verwendungszweck;Betrag;Waehrung\r\n";
    for (const Posting& p : postings)
        csv += Date(p, false) + ";" + Date(p, false) + ";" + p.Name + ";" + p.Purpose + ";" + (p.Cents < 0 ? "-" : "") +
               Amount(p.Cents, ',') + ";EUR\r\n";
    Write("umsaetze.csv", csv);
    Write("umsaetze.csv.rules", "skip 1\nseparator ;\nfields date, date2, description, comment, amount, currency\n"
                                "date-format %d.%m.%Y\ndecimal-mark ,\naccount1 Aktiva:Girokonto\n");
}

// An empty account in EUR whose statements are of the IBAN above: nothing to confirm.
void FreshAccount() {
    for (const auto& e : fs::directory_iterator("."))
        if (e.path().filename().string().find("FULL") != std::string::npos) fs::remove(e.path());
    std::vector<uint8_t> dat(size_t{StandingOrderSlots} * StandingOrderRecordSize);
    for (int k = 0; k < StandingOrderSlots; ++k) {
        StandingOrderEntry e;
        if (k == 0) {
            SetAccountCurrency(e, "EUR");
            SetStatementAccount(e, "DE89370400440532013000");
        }
        EncodeStandingOrder(e, &dat[static_cast<size_t>(k) * StandingOrderRecordSize]);
    }
    if (!ReplaceFile("FULL.KON", {}) || !ReplaceFile("FULL.DAT", dat)) std::exit(1);
    fs::remove("bench.journal");
    Write("bench.journal", "");
}

bool Installed(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Median and largest process time of `runs` runs, each after `setup`, and the median wall time.
void Measure(const std::string& title, const std::vector<std::string>& args, int runs,
             const std::function<void()>& setup) {
    std::vector<double> cpu, wall;
    for (int i = 0; i < runs; ++i) {
        setup();
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        Clock::time_point t0 = Clock::now();
        pid_t pid = -1;
        if (posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) std::exit(1);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        Clock::time_point t1 = Clock::now();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "%s failed\n", title.c_str());
            std::exit(1);
        }
        cpu.push_back((Seconds(usage.ru_utime) + Seconds(usage.ru_stime)) * 1000);
        wall.push_back(Ms(t1 - t0));
    }
    std::printf("%-34s cpu median %7.2f ms  max %7.2f ms   wall median %7.2f ms\n", title.c_str(), Median(cpu),
                *std::max_element(cpu.begin(), cpu.end()), Median(wall));
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s path/to/finoza [runs]\n", argv[0]);
        return 2;
    }
    std::string binary = fs::absolute(argv[1]).string();
    int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 30;
    char pattern[] = "/tmp/finoza-import-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    fs::current_path(pattern);
    WriteStatements(Postings());
    std::printf("600 entries into an empty account, %d runs each\n", runs);
    Measure("finoza --version (the start)", {binary, "--version"}, runs, [] {});
    for (const char* file : {"auszug.xml", "umsaetze.csv"}) {
        std::vector<std::string> args{binary, "--import", "FULL", file, "--yes"};
        Measure(std::string("finoza --import ") + file, args, runs, FreshAccount);
        Measure(std::string("  again, all seen before"), args, runs, [] {});
    }
    if (Installed("hledger"))
        Measure("hledger import umsaetze.csv", {"hledger", "-f", "bench.journal", "import", "umsaetze.csv"}, runs,
                FreshAccount);
    else
        std::printf("hledger is not installed: skipped\n");
    if (!Installed("aqbanking-cli")) std::printf("aqbanking-cli is not installed: skipped\n");
    else std::printf("aqbanking-cli is installed, but this tool does not run it: no figure\n");
    fs::current_path("/");
    fs::remove_all(pattern);
    return 0;
}
