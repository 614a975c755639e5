// "OS-Shell": the command interpreter as a child process on a blank screen, left with its
// own exit command; the screen comes back as it was.
#pragma once
#include <string>

void RunDosShell();
// Starts `path` with the words of `commandLine` as its arguments (split at blanks; no shell
// sees them) and waits for it. Returns 0 when it started, else the start's DOS error.
int RunChild(const std::string& path, const std::string& commandLine);
// COMSPEC, else SHELL, else /bin/sh; an empty variable counts as unset.
std::string ShellPath();
