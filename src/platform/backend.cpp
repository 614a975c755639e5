/*
 * Forwards the platform's free functions to one installed backend. InstallBackend must come before
 * the first forwarded call. WaitEvent and Delay present the screen first, so what was drawn is
 * visible during the wait; EventPending does not.
 */
#include "platform/backend.h"
#include <cassert>

namespace {
Backend* Installed = nullptr;
}

void InstallBackend(Backend* backend) { Installed = backend; }

Backend& CurrentBackend() {
    assert(Installed != nullptr);
    return *Installed;
}

void PresentScreen() {
    CurrentBackend().Present(ScreenCells(), CursorCol(), CursorRow(), CursorVisible());
}

bool WaitEvent(KeyEvent& event, int timeoutMs) {
    PresentScreen();
    return CurrentBackend().WaitEvent(event, timeoutMs);
}

bool EventPending() { return CurrentBackend().EventPending(); }

DateTime Now() { return CurrentBackend().Now(); }

void Delay(int pauseMs) {
    PresentScreen();
    CurrentBackend().Pause(pauseMs);
}

void Sound(int hz) { CurrentBackend().Sound(hz); }
void NoSound() { CurrentBackend().NoSound(); }
void Bell() { CurrentBackend().Bell(); }

namespace Scan {
uint8_t AltLetter(char letter) {
    // Indexed by distance from A, so the order must stay alphabetical: 'c' and 'C' both pick entry
    // 2, AltC. Other characters, digits included, give 0.
    static const uint8_t codes[26] = {AltA, AltB, AltC, AltD, AltE, AltF, AltG, AltH, AltI,
                                      AltJ, AltK, AltL, AltM, AltN, AltO, AltP, AltQ, AltR,
                                      AltS, AltT, AltU, AltV, AltW, AltX, AltY, AltZ};
    if (letter >= 'a' && letter <= 'z') return codes[letter - 'a'];
    if (letter >= 'A' && letter <= 'Z') return codes[letter - 'A'];
    return 0;
}
}  // namespace Scan
