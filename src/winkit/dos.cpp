/*
 * Thin calls into the platform layer; GetDate and GetTime each read the clock once, so their own
 * values agree, but a pair of calls may straddle midnight.
 */
#include "winkit/dos.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "platform/sound.h"

bool IsMonochromeDisplay() { return CurrentBackend().Monochrome(); }

bool Exist(const std::string& name) { return FileExists(name); }

void GetDate(int& year, int& month, int& day, int& dayOfWeek) {
    DateTime now = Now();
    year = now.Year;
    month = now.Month;
    day = now.Day;
    dayOfWeek = now.DayOfWeek;
}

void GetTime(int& hour, int& minute, int& second) {
    DateTime now = Now();
    hour = now.Hour;
    minute = now.Minute;
    second = now.Second;
}
