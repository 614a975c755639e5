// The toolkit's small services: display kind, file-exists test and the date and time.
#pragma once
#include <string>

bool IsMonochromeDisplay();                // a terminal without colours, or NO_COLOR set
bool Exist(const std::string& name);       // any directory entry of that name (case ignored)
void GetDate(int& year, int& month, int& day, int& dayOfWeek);
void GetTime(int& hour, int& minute, int& second);
