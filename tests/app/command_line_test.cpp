/*
 * Checks how ParseCommandLine splits arguments into an action, the plain words and a rejected
 * option, one table row per rule.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "app/command_line.h"

TEST(CommandLine, OptionsAndWords) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        CommandAction action;
        std::vector<std::string> words;
        // The default lets rows without a rejected option leave this out.
        const char* bad = "";
    };
    // An unknown option beats a help request that came before it, while between help and version
    // the earlier one decides. After "--" even "--help" is a word, and words are collected in
    // their order whatever the action.
    const Case cases[] = {
        {"nothing", {}, CommandAction::Run, {}},
        {"a name", {"Haushalt"}, CommandAction::Run, {"Haushalt"}},
        {"-h", {"-h"}, CommandAction::Help, {}},
        {"--help after a name", {"Haushalt", "--help"}, CommandAction::Help, {"Haushalt"}},
        {"-V", {"-V"}, CommandAction::Version, {}},
        {"the first of help and version wins", {"--version", "-h"}, CommandAction::Version, {}},
        {"unknown short option", {"-x"}, CommandAction::Usage, {}, "-x"},
        {"unknown long option after help", {"-h", "--status"}, CommandAction::Usage, {}, "--status"},
        {"-v is not -V", {"-v"}, CommandAction::Usage, {}, "-v"},
        {"a lone dash is a name", {"-"}, CommandAction::Run, {"-"}},
        {"-- ends the options", {"--", "-x", "--help"}, CommandAction::Run, {"-x", "--help"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandLine line = ParseCommandLine(c.args);
        EXPECT_EQ(line.Action, c.action);
        EXPECT_EQ(line.Words, c.words);
        EXPECT_EQ(line.BadOption, c.bad);
    }
}
