// Standing orders opened on several dates, one pass each, with the dates a person expects them
// booked on: an order keeps the day it was given across passes. Shared by the screens' debiting
// and the companion's --due / --book-due, which must agree.
#pragma once
#include <string>
#include <vector>

struct AnchorPass {
    const char* Today;                     // TT.MM.JJJJ, the day the account is opened
    std::vector<std::string> Booked;       // TT.MM.JJJJ, in order
};

struct AnchorCase {
    const char* Name;
    const char* Wann;                      // as stored, with no anchor (a file of today's version)
    const char* Art;
    std::vector<AnchorPass> Passes;
    const char* Next;                      // WANN after the last pass
};

inline const std::vector<AnchorCase> AnchorCases = {
    {"monthly on the 31st, opened every month", "31.01.1995", "M",
     {{"15.02.1995", {"31.01.1995"}}, {"20.02.1995", {}}, {"01.03.1995", {"28.02.1995"}},
      {"01.04.1995", {"31.03.1995"}}, {"15.05.1995", {"30.04.1995"}}, {"01.06.1995", {"31.05.1995"}}},
     "30.06.1995"},
    {"monthly on the 30th", "30.01.1995", "M",
     {{"01.02.1995", {"30.01.1995"}}, {"01.03.1995", {"28.02.1995"}}, {"01.04.1995", {"30.03.1995"}}},
     "30.04.1995"},
    {"monthly on the 29th, a leap February counting 28", "29.01.1996", "M",
     {{"01.02.1996", {"29.01.1996"}}, {"01.03.1996", {"28.02.1996"}}, {"01.04.1996", {"29.03.1996"}}},
     "29.04.1996"},
    {"quarterly on the 31st", "31.08.1995", "V",
     {{"01.09.1995", {"31.08.1995"}}, {"01.12.1995", {"30.11.1995"}}, {"01.03.1996", {"28.02.1996"}},
      {"01.06.1996", {"31.05.1996"}}},
     "31.08.1996"},
    {"quarterly on the 29th", "29.11.1995", "V",
     {{"01.12.1995", {"29.11.1995"}}, {"01.03.1996", {"28.02.1996"}}, {"01.06.1996", {"29.05.1996"}}},
     "29.08.1996"},
    {"half-yearly on the 30th", "30.08.1995", "H",
     {{"01.09.1995", {"30.08.1995"}}, {"01.03.1996", {"28.02.1996"}}, {"01.09.1996", {"30.08.1996"}}},
     "28.02.1997"},
    {"half-yearly on the 31st into 30-day months", "31.12.1994", "H",
     {{"01.01.1995", {"31.12.1994"}}, {"01.07.1995", {"30.06.1995"}}, {"01.01.1996", {"31.12.1995"}}},
     "30.06.1996"},
    {"one long catch-up pass", "31.01.1995", "M",
     {{"15.07.1995", {"31.01.1995", "28.02.1995", "31.03.1995", "30.04.1995", "31.05.1995", "30.06.1995"}}},
     "31.07.1995"},
    {"a drift an older version stored is kept", "28.03.1995", "M",
     {{"01.04.1995", {"28.03.1995"}}, {"01.05.1995", {"28.04.1995"}}},
     "28.05.1995"},
    {"yearly keeps day and month", "29.02.1996", "J",
     {{"01.03.1996", {"29.02.1996"}}, {"01.03.1997", {"28.02.1997"}}, {"01.03.2000", {"28.02.1998"}}},
     "28.02.1999"},
};
