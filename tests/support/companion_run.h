// The command-line companion run in-process, as the tests of its commands run it, and the
// directory's files to show what a command wrote.
#pragma once
#include <map>
#include <string>
#include <vector>
#include "base/dates.h"
#include "support/scenario.h"

struct Result {
    int Code = -1;                         // -100: no command, the screens would start
    std::string Out, Err;
};

Result Companion(const std::vector<std::string>& args, PackedDate today = PackDate(1995, 4, 15));
// The lines of the text that begin with `prefix`.
std::vector<std::string> Lines(const std::string& text, const std::string& prefix = "");
// Every file of the directory and its bytes, to show that nothing was written.
std::map<std::string, std::vector<uint8_t>> Snapshot(const Scenario& s);
