// While the entry, the browser or the standing-order editor is open, a save that fails says
// what failed and in which file, and offers to try again once the user has made room, instead
// of ending the program at once and dropping what was typed.
#pragma once
#include <string>

// The warning box; true when the user wants another try.
bool AskToRetrySave(int code, const std::string& file);

// Installs AskToRetrySave for the life of a screen.
struct SaveRetryScope {
    SaveRetryScope();
    ~SaveRetryScope();
    SaveRetryScope(const SaveRetryScope&) = delete;
    SaveRetryScope& operator=(const SaveRetryScope&) = delete;
};
