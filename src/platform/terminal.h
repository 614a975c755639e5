// The real terminal behind the platform seam (ncursesw). The only code that sees ncurses.
#pragma once
#include <string>
#include "platform/backend.h"

// Starts the terminal: raw mode, keypad, mouse, colours. Returns nullptr and sets `error`
// when no usable terminal is there. Also installs the signal handlers that run the
// termination actions on SIGTERM, SIGHUP and crash signals.
Backend* StartTerminal(std::string& error);
