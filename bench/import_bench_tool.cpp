// The bank import on a full statement: process time (user + system, from wait4) and wall time of
// finoza --import --yes with a 600-entry CAMT.053 and a 600-line bank CSV into an empty account,
// and of the same import again (everything seen before). Beside it, on the same files, where they
// are installed: aqbanking-cli import + listtrans (the CAMT.053 with the nearest profile it has,
// the CSV with a profile file written here) and hledger import of the CSV with a rules file,
// each in a scratch directory of its own. A missing or failing tool is reported, never fatal.
// Usage: import_bench_tool path/to/finoza [runs]
#include <fcntl.h>
#include <pwd.h>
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
#include <optional>
#include <sstream>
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
}

bool Installed(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The environment for the other tools: the files are UTF-8, and hledger refuses them in the C locale.
std::vector<char*> Utf8Environment() {
    static std::vector<std::string> owned;
    if (owned.empty()) {
        for (char** e = environ; *e != nullptr; ++e)
            if (std::string(*e).rfind("LC_ALL=", 0) != 0) owned.emplace_back(*e);
        owned.emplace_back("LC_ALL=C.UTF-8");
    }
    std::vector<char*> out;
    for (std::string& e : owned) out.push_back(e.data());
    out.push_back(nullptr);
    return out;
}

struct Step {
    std::vector<std::string> Args;
    std::string Out;                       // file for standard output; empty: /dev/null
};

// Runs the steps one after the other, standard error into "stderr.txt"; adds their process time
// (the children's user + system from wait4) and the wall time, and each step's process time to
// `perStep` when given. False, with what went wrong, when one cannot start or does not exit with 0.
bool RunSteps(const std::vector<Step>& steps, bool utf8, double& cpuMs, double& wallMs, std::string& error,
              std::vector<std::vector<double>>* perStep = nullptr) {
    for (size_t k = 0; k < steps.size(); ++k) {
        const Step& step = steps[k];
        std::vector<char*> argv;
        for (const std::string& a : step.Args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> env = utf8 ? Utf8Environment() : std::vector<char*>{};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, step.Out.empty() ? "/dev/null" : step.Out.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, "stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        Clock::time_point t0 = Clock::now();
        pid_t pid = -1;
        int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), utf8 ? env.data() : environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            error = step.Args[0] + " could not be started";
            return false;
        }
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) != pid) {
            error = "wait4 failed";
            return false;
        }
        wallMs += Ms(Clock::now() - t0);
        double cpu = (Seconds(usage.ru_utime) + Seconds(usage.ru_stime)) * 1000;
        cpuMs += cpu;
        if (perStep != nullptr) (*perStep)[k].push_back(cpu);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::ifstream in("stderr.txt");
            std::string line, last;
            while (std::getline(in, line))
                if (!line.empty()) last = line;
            std::string command;
            for (const std::string& arg : step.Args) command += (command.empty() ? "" : " ") + arg;
            error = command + " failed" +
                    (WIFEXITED(status) ? " with " + std::to_string(WEXITSTATUS(status)) : std::string()) +
                    (last.empty() ? "" : ": " + last);
            return false;
        }
    }
    return true;
}

// Median and largest process time of `runs` runs, each after `setup`, and the median wall time;
// with `reference` also the ratio of the medians. The median process time, or nothing when a run
// failed (said on the line).
std::optional<double> Measure(const std::string& title, const std::vector<Step>& steps, int runs,
                              const std::function<void()>& setup, std::optional<double> reference = {},
                              bool utf8 = false) {
    std::vector<double> cpu, wall;
    std::vector<std::vector<double>> perStep(steps.size());
    for (int i = 0; i < runs; ++i) {
        setup();
        double c = 0, w = 0;
        std::string error;
        if (!RunSteps(steps, utf8, c, w, error, &perStep)) {
            std::printf("%-34s not measured: %s\n", title.c_str(), error.c_str());
            return {};
        }
        cpu.push_back(c);
        wall.push_back(w);
    }
    std::printf("%-34s cpu median %7.2f ms  max %7.2f ms   wall median %7.2f ms", title.c_str(), Median(cpu),
                *std::max_element(cpu.begin(), cpu.end()), Median(wall));
    if (reference && *reference > 0) std::printf("   %5.2f x finoza", Median(cpu) / *reference);
    std::printf("\n");
    if (steps.size() > 1) {
        std::printf("    of it, cpu medians:");
        for (size_t k = 0; k < steps.size(); ++k)
            std::printf("%s %s %.2f ms", k > 0 ? "," : "", steps[k].Args[3].c_str(), Median(perStep[k]));
        std::printf("\n");
    }
    return Median(cpu);
}

// The lines of a file, split at tabs.
std::vector<std::vector<std::string>> Rows(const std::string& name) {
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(name);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream s(line);
        std::string f;
        while (std::getline(s, f, '\t')) fields.push_back(f);
        rows.push_back(fields);
    }
    return rows;
}

// What listtrans gave: how many entries, and how many kept the counterparty and the purpose.
void SayListed(const std::string& name) {
    std::vector<std::vector<std::string>> rows = Rows(name);
    int named = 0, purposed = 0;
    for (const auto& r : rows) {
        named += r.size() > 2 && !r[2].empty();
        purposed += r.size() > 3 && !r[3].empty();
    }
    std::printf("    listtrans gave %zu entries, %d with the counterparty's name, %d with the purpose\n", rows.size(),
                named, purposed);
}

// The aqbanking profile for a CAMT.053 of the version in `want` ("001_08"): the xml importer's
// profile of that version, else its closest camt_053 one (the highest version below, else the
// lowest above). Empty when it has none.
std::string CamtProfile(const std::string& listing, const std::string& want, bool& exact) {
    std::vector<std::string> names;
    for (const auto& r : Rows(listing))
        if (!r.empty() && r[0].rfind("camt_053_", 0) == 0) names.push_back(r[0]);
    std::sort(names.begin(), names.end());
    std::string target = "camt_053_" + want, best;
    exact = std::find(names.begin(), names.end(), target) != names.end();
    if (exact) return target;
    for (const std::string& n : names)
        if (n < target) best = n;
    if (best.empty() && !names.empty()) best = names.front();
    return best;
}

// aqbanking-cli with its configuration in a scratch folder. It still creates empty folders in the
// user's home on each start (it looks there for an old configuration to take over); removed
// again at the end when they were not there before, and only when empty.
void BenchAqbanking(int runs, double camtFinoza, double csvFinoza) {
    if (!Installed("aqbanking-cli")) {
        std::printf("aqbanking-cli is not installed: skipped\n");
        return;
    }
    const passwd* pw = getpwuid(getuid());
    fs::path home = pw != nullptr && pw->pw_dir != nullptr ? fs::path(pw->pw_dir) / ".aqbanking" : fs::path();
    std::error_code ec;
    bool hadHome = home.empty() || fs::exists(home, ec);
    fs::create_directory("aqbanking");
    std::string cfg = fs::absolute("aqbanking/cfg").string();
    std::string ctx = "aqbanking/umsaetze.ctx", list = "aqbanking/list.txt";
    // The configuration's first setup is not part of an import; and the profiles the importer has.
    double c = 0, w = 0;
    std::string error, listing = "aqbanking/profiles.txt";
    if (!RunSteps({{{"aqbanking-cli", "-D", cfg, "listprofiles", "--importer=xml"}, listing}}, true, c, w, error)) {
        std::printf("aqbanking-cli: %s: skipped\n", error.c_str());
    } else {
        Measure("aqbanking-cli versions (the start)", {{{"aqbanking-cli", "-D", cfg, "versions"}, ""}}, runs, [] {},
                {}, true);
        std::vector<std::string> listArgs{"aqbanking-cli", "-D", cfg, "listtrans", "-c", ctx, "-T",
                                          "$(dateAsString)\t$(valueAsString)\t$(remoteName)\t$(purposeInOneLine)"};
        auto fresh = [&] { fs::remove(ctx); };
        bool exact = false;
        std::string profile = CamtProfile(listing, "001_08", exact);
        if (profile.empty()) {
            std::printf("aqbanking-cli has no profile for a CAMT.053: auszug.xml skipped\n");
        } else {
            if (exact) std::printf("aqbanking-cli: xml importer, profile %s\n", profile.c_str());
            else
                std::printf("aqbanking-cli: no profile for camt.053.001.08; the closest: xml importer, profile %s\n",
                            profile.c_str());
            if (Measure("aqbanking import+listtrans xml",
                        {{{"aqbanking-cli", "-D", cfg, "import", "--importer=xml", "--profile=" + profile, "-f",
                           "auszug.xml", "-c", ctx}, ""},
                         {listArgs, list}},
                        runs, fresh, camtFinoza, true))
                SayListed(list);
        }
        // No profile it ships has these columns: one written for them, as hledger's rules file.
        Write("aqbanking/umsaetze.conf",
              "char name=\"umsaetze\"\nchar shortDescr=\"600-line bank CSV\"\nint import=\"1\"\nint export=\"0\"\n"
              "char type=\"csv\"\nchar groupNames=\"transaction\", \"transfer\", \"debitnote\", \"line\"\n"
              "char dateFormat=\"DD.MM.YYYY\"\nint utc=\"0\"\nint usePosNegField=\"0\"\nint defaultIsPositive=\"1\"\n"
              "char commaThousands=\".\"\nchar commaDecimal=\",\"\nchar valueFormat=\"rational\"\n"
              "params {\n  quote=\"1\"\n  title=\"1\"\n  delimiter=\";\"\n  columns {\n    1=\"date\"\n"
              "    2=\"valutaDate\"\n    3=\"remoteName\"\n    4=\"purpose\"\n    5=\"value/value\"\n"
              "    6=\"value/currency\"\n  }\n}\n");
        std::printf("aqbanking-cli: csv importer, profile file aqbanking/umsaetze.conf written here\n");
        if (Measure("aqbanking import+listtrans csv",
                    {{{"aqbanking-cli", "-D", cfg, "import", "--importer=csv", "--profile=umsaetze",
                       "--profile-file=aqbanking/umsaetze.conf", "-f", "umsaetze.csv", "-c", ctx}, ""},
                     {listArgs, list}},
                    runs, fresh, csvFinoza, true))
            SayListed(list);
    }
    if (!hadHome) {
        fs::remove(home / "settings6", ec);
        fs::remove(home / "settings", ec);
        fs::remove(home, ec);
        if (fs::exists(home, ec)) std::printf("aqbanking-cli left %s behind, not empty: kept\n", home.c_str());
    }
}

// hledger import of the CSV with a rules file, into an empty journal; then again, when its
// record of the last import makes it find nothing new.
void BenchHledger(int runs, double csvFinoza, double againFinoza) {
    if (!Installed("hledger")) {
        std::printf("hledger is not installed: skipped\n");
        return;
    }
    Measure("hledger --version (the start)", {{{"hledger", "--version"}, ""}}, runs, [] {}, {}, true);
    fs::create_directory("hledger");
    fs::copy_file("umsaetze.csv", "hledger/umsaetze.csv", fs::copy_options::overwrite_existing);
    Write("hledger/umsaetze.csv.rules",
          "skip 1\nseparator ;\nfields date, date2, description, comment, amount, currency\n"
          "date-format %d.%m.%Y\ndecimal-mark ,\naccount1 Aktiva:Girokonto\n");
    std::vector<Step> steps{{{"hledger", "-f", "hledger/bench.journal", "import", "hledger/umsaetze.csv"}, ""}};
    auto empty = [] {
        fs::remove("hledger/.latest.umsaetze.csv");
        Write("hledger/bench.journal", "");
    };
    if (Measure("hledger import umsaetze.csv", steps, runs, empty, csvFinoza, true)) {
        // The journal holds a transaction per line, each with a blank line before it.
        std::ifstream in("hledger/bench.journal");
        std::string line;
        int transactions = 0;
        while (std::getline(in, line)) transactions += !line.empty() && line[0] >= '0' && line[0] <= '9';
        std::printf("    the journal holds %d transactions\n", transactions);
        Measure("  again, all seen before", steps, runs, [] {}, againFinoza, true);
    }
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
    std::printf("600 entries into an empty account, %d runs each; process time = user + system\n", runs);
    Measure("finoza --version (the start)", {{{binary, "--version"}, ""}}, runs, [] {});
    double finoza[2][2] = {};              // [xml, csv][first, again]
    int k = 0;
    for (const char* file : {"auszug.xml", "umsaetze.csv"}) {
        std::vector<Step> steps{{{binary, "--import", "FULL", file, "--yes"}, ""}};
        std::optional<double> first = Measure(std::string("finoza --import ") + file, steps, runs, FreshAccount);
        std::optional<double> again = Measure("  again, all seen before", steps, runs, [] {});
        if (!first || !again) return 1;
        finoza[k][0] = *first;
        finoza[k++][1] = *again;
    }
    BenchAqbanking(runs, finoza[0][0], finoza[1][0]);
    BenchHledger(runs, finoza[1][0], finoza[1][1]);
    fs::current_path("/");
    fs::remove_all(pattern);
    return 0;
}
