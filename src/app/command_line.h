// The command line: what the program is asked to do before any screen opens. Each option is
// one entry of the table in command_line.cpp, so a new command is added in one place.
#pragma once
#include <string>
#include <vector>

enum class CommandAction { Run, Help, Version, Usage };

struct CommandLine {
    CommandAction Action = CommandAction::Run;
    std::vector<std::string> Words;  // the words that are no options, as given
    std::string BadOption;           // CommandAction::Usage: the option not understood
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);
const char* UsageText();    // UTF-8, German, ends with a newline
const char* VersionText();  // "Finoza Version 1.5"
