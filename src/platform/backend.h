// The one virtual seam of the program: a real terminal or the headless test platform.
// Everything in platform/ that needs the outside world goes through the installed backend.
#pragma once
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/sound.h"

class Backend {
public:
    virtual ~Backend() = default;
    // Show the screen memory and cursor (only what changed since the last frame).
    virtual void Present(const Cell* cells, int cursorCol, int cursorRow, bool cursorVisible) = 0;
    // Blocks until an event or the timeout (-1: none); false on timeout.
    virtual bool WaitEvent(KeyEvent& event, int timeoutMs) = 0;
    virtual bool EventPending() = 0;
    virtual DateTime Now() = 0;
    virtual void Pause(int pauseMs) = 0;
    virtual void Sound(int hz) = 0;
    virtual void NoSound() = 0;
    virtual void Bell() = 0;
    virtual bool Monochrome() = 0;
    // Hand the terminal to a child process and take it back (the next Present redraws all).
    // Suspend is true when there is a terminal to hand over; it then shows the last frame
    // in the terminal's normal mode, the cursor where the program had it.
    virtual bool Suspend() = 0;
    virtual void Resume() = 0;
    // While a child runs: blocks until `fd` is readable, still handling the program's own
    // signals (SIGHUP and SIGTERM end it through the termination actions).
    virtual void WaitChild(int fd) = 0;
    // Give the terminal back for good (termination action); must be safe to call twice.
    virtual void Shutdown() = 0;
};

void InstallBackend(Backend* backend);    // not owned
Backend& CurrentBackend();
void PresentScreen();                      // Present the screen memory through the backend
