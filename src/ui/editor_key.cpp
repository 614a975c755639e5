/*
 * Delivers one byte per call from the console, translating extended keys by table. A key that
 * needs two bytes returns the first at once and leaves the second in a small buffer, which the
 * next call empties before it reads the console again. Cursor keys and typed control keys give the
 * same codes, so callers cannot tell them apart.
 */
#include "ui/editor_key.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "ui/wordstar_keys.h"

namespace {
// Delivered before the keyboard is read again; only ever filled while empty, with one code.
struct {
    uint8_t Length = 0;
    uint8_t Chars[80] = {};
} PendingKeys;
uint8_t LastKeyCode = 0;

using namespace WordStar;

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

// Overwrites the front slot, so it may run only while the buffer is empty. ReadEditorKey ensures
// this by translating only when nothing is pending.
void Push(uint8_t code) {
    PendingKeys.Chars[0] = code;
    PendingKeys.Length = 1;
}

// Needs at least one pending code: at Length 0 the decrement would wrap to 255.
uint8_t Pop() {
    uint8_t code = PendingKeys.Chars[0];
    for (int i = 1; i < PendingKeys.Length; ++i) PendingKeys.Chars[i - 1] = PendingKeys.Chars[i];
    --PendingKeys.Length;
    return code;
}

// Home returns CtrlQ now and leaves CtrlS for the next call. A scan code not in the table returns
// ExtendedPrefix and is itself left pending, so it arrives untranslated.
uint8_t Translate(uint8_t scan) {
    for (const Translation& t : Table) {
        if (t.Scan != scan) continue;
        if (t.Second != 0) Push(t.Second);
        return t.First;
    }
    Push(scan);
    return ExtendedPrefix;
}
}  // namespace

void InitEditorKey() { PendingKeys.Length = 0; }

uint8_t ReadEditorKey() {
    uint8_t code;
    if (PendingKeys.Length > 0) {
        code = Pop();
    } else {
        code = ConsoleReadKey();
        if (code == ExtendedPrefix) code = Translate(ConsoleReadKey());
    }
    LastKeyCode = code;
    return code;
}

uint8_t LastKey() { return LastKeyCode; }
void SetLastKey(uint8_t key) { LastKeyCode = key; }
