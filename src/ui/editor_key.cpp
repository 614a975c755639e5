#include "ui/editor_key.h"
#include "platform/console.h"
#include "platform/keyboard.h"

namespace {
// Delivered before the keyboard is read again; only ever filled while empty, with one code.
struct {
    uint8_t Length = 0;
    uint8_t Chars[80] = {};
} PendingKeys;
uint8_t LastKeyCode = 0;

constexpr uint8_t CtrlA = 0x01, CtrlC = 0x03, CtrlD = 0x04, CtrlE = 0x05, CtrlF = 0x06,
                  CtrlG = 0x07, CtrlQ = 0x11, CtrlR = 0x12, CtrlS = 0x13, CtrlV = 0x16, CtrlX = 0x18;

struct Translation {
    uint8_t Scan, First, Second;           // Second 0: a single code
};
constexpr Translation Table[] = {
    {Scan::Up, CtrlE, 0},        {Scan::Down, CtrlX, 0},       {Scan::Left, CtrlS, 0},
    {Scan::Right, CtrlD, 0},     {Scan::PgUp, CtrlR, 0},       {Scan::PgDn, CtrlC, 0},
    {Scan::Ins, CtrlV, 0},       {Scan::Del, CtrlG, 0},        {Scan::CtrlLeft, CtrlA, 0},
    {Scan::CtrlRight, CtrlF, 0}, {Scan::Home, CtrlQ, CtrlS},   {Scan::End, CtrlQ, CtrlD},
    {Scan::CtrlPgUp, CtrlQ, CtrlR}, {Scan::CtrlPgDn, CtrlQ, CtrlC},
    {Scan::CtrlHome, CtrlQ, CtrlE}, {Scan::CtrlEnd, CtrlQ, CtrlX},
};

void Push(uint8_t code) {
    PendingKeys.Chars[0] = code;
    PendingKeys.Length = 1;
}

uint8_t Pop() {
    uint8_t code = PendingKeys.Chars[0];
    for (int i = 1; i < PendingKeys.Length; ++i) PendingKeys.Chars[i - 1] = PendingKeys.Chars[i];
    --PendingKeys.Length;
    return code;
}

uint8_t Translate(uint8_t scan) {
    for (const Translation& t : Table) {
        if (t.Scan != scan) continue;
        if (t.Second != 0) Push(t.Second);
        return t.First;
    }
    Push(scan);
    return 0;
}
}  // namespace

void InitEditorKey() { PendingKeys.Length = 0; }

uint8_t ReadEditorKey() {
    uint8_t code;
    if (PendingKeys.Length > 0) {
        code = Pop();
    } else {
        code = ConsoleReadKey();
        if (code == 0) code = Translate(ConsoleReadKey());
    }
    LastKeyCode = code;
    return code;
}

uint8_t LastKey() { return LastKeyCode; }
void SetLastKey(uint8_t key) { LastKeyCode = key; }
