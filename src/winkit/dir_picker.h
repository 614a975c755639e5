// The directory picker: a list of the entries of a directory that match a mask (DOS
// wildcards, case ignored), directories first, one per line with size, date and time.
#pragma once
#include <string>

struct PickResult {
    int Status = 1;                        // 0 a file was picked; otherwise none
    std::string Path;                      // absolute, cp437, as stored on disk
};

// Starts in the current directory; Return on a directory (also "..") enters it; a first
// letter jumps; arrows, PgUp/PgDn, Home/End and the mouse move; Esc or the right button
// leave without a choice. A directory that cannot be read shows an empty list.
PickResult PickFile(const std::string& mask, int topRow = 7, int listRows = 11);
bool MatchesMask(const std::string& name, const std::string& mask);   // DOS semantics
