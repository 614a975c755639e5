// The program's spine: start-up in module order, the main menu loop and shutdown.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "base/real48.h"

// Every module's start-up action in the program's start-up order: a fresh program.
void ResetProgramState();
void StartUp(const std::vector<std::string>& args);   // the backend is installed before
void MainLoop();                                       // until "Quit"
void ShutDown();                                       // after MainLoop: screen given back

struct MenuPickValue {
    uint8_t Major = 0, Minor = 0;
};
MenuPickValue MenuPick();
Real48& CalcResult();
void DrawClock();                          // the idle hook: row 1, column 67
