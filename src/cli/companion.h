// The command-line companion: finoza --status, --due, --book-due, --check [--repair],
// --export, --restore and --import work on an account without a terminal, through the same code the
// screens use (debiting, booking table, standing orders, saves and the account lock).
// Exit codes: 0 done; 1 refused, findings, or the account cannot be read; 2 usage (and
// --check on an account it cannot read).
#pragma once
#include <optional>
#include <ostream>
#include <string>
#include <vector>
#include "base/dates.h"

// Called by main before any terminal starts. No companion command among the arguments, or
// --help / --version among them: nothing happens (nullopt). Otherwise runs it on stdout / stderr and gives the exit code.
std::optional<int> RunCompanionCommand(const std::vector<std::string>& args);

// The same with the streams and today's date given, for tests.
std::optional<int> RunCompanion(const std::vector<std::string>& args, std::ostream& out,
                                std::ostream& err, PackedDate today, bool terminal = false);

// The commands' part of --help, in the locale's encoding.
std::string CompanionHelp();
