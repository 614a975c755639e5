// The bar chart: income against expense of one month or one year, as two bars of text
// characters on a scale of 0 to 60 with the totals beneath.
#pragma once
#include <string>
#include <vector>

// Scale step 1..6 (1, 10, ... 100000 DM a cell) of a sum, 0 below 1 or above 6 000 000, and
// the bar length taken to the nearest cell, halves away from zero.
struct ChartBar {
    int Step = 0;
    int Length = 0;
};
ChartBar ScaleSum(double sum);
// Both bars on the coarser step: the finer one is divided by ten per step between them and
// made whole again. A bar of step 0 changes nothing for the other.
void ScaleBars(double income, double expense, ChartBar& incomeBar, ChartBar& expenseBar);

// The year list: the twelve years that end with the later of 2001 and the current year.
int ChartFirstYear(int currentYear);
std::vector<std::string> ChartYearItems(int currentYear);   // "  1990 " ... (cp437)
int ChartYearPreselect(int currentYear);   // item of the current year; outside 1..12 before 1990

void ShowBarChart();
