// Time of day, pauses and tones. A terminal has no speaker: a tone rings the bell once.
#pragma once

struct DateTime {
    int Year = 0, Month = 0, Day = 0;
    int DayOfWeek = 0;                     // 0 Sunday .. 6 Saturday
    int Hour = 0, Minute = 0, Second = 0;
};

DateTime Now();
void Delay(int pauseMs);                   // presents the screen, then pauses
void Sound(int hz);                        // starts a tone
void NoSound();
void Bell();                               // the BEL character on the console
