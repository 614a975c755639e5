#include "tools/shell.h"
#include <sstream>
#include <vector>
#include "platform/process.h"
#include "platform/runtime.h"
#include "platform/screen.h"
#include "ui/window_stack.h"
#include "winkit/direct_write.h"

namespace {
const char* const ReturnHint = "Mit \"exit\" kommen Sie zur\x81" "ck";
}  // namespace

std::string ShellPath() {
    for (const char* name : {"COMSPEC", "SHELL"})
        if (std::string value = GetEnv(name); !value.empty()) return value;
    return "/bin/sh";
}

int RunChild(const std::string& path, const std::string& commandLine) {
    std::vector<std::string> words;
    std::istringstream in(commandLine);
    for (std::string word; in >> word;) words.push_back(word);
    return RunProgram(path, words);
}

void RunDosShell() {
    OpenWindow(1, 1, 80, 25, 0x0F, 0x0F, std::string(8, ' '), "");
    WriteAtAttr(40 - 28 / 2, 2, 0x0B, ReturnHint);
    // A Unix prompt is longer than C:\>: it starts below the hint instead of beside it.
    SetCursorPos(1, 3);
    RunChild(ShellPath(), "");             // a shell that cannot start just brings the menu back
    CloseWindow();
}
