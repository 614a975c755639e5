/*
 * Runs companion commands with their output caught in strings, and collects lines and directory
 * contents for comparison.
 */
#include "support/companion_run.h"
#include <filesystem>
#include <sstream>
#include "cli/companion.h"

namespace fs = std::filesystem;

Result Companion(const std::vector<std::string>& args, PackedDate today) {
    std::ostringstream out, err;
    std::optional<int> code = RunCompanion(args, out, err, today);
    return {code ? *code : -100, out.str(), err.str()};
}

// Compares the beginning of a line only; the empty prefix takes each line.
std::vector<std::string> Lines(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
}

// The keys are the entries' paths, while ReadFile is given the name relative to the scenario's
// directory.
std::map<std::string, std::vector<uint8_t>> Snapshot(const Scenario& s) {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& e : fs::recursive_directory_iterator(s.Dir()))
        if (e.is_regular_file()) files[e.path().string()] = s.ReadFile(fs::relative(e.path(), s.Dir()).string());
    return files;
}
