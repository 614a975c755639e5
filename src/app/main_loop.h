// The program's spine: start-up in module order, the main menu loop and shutdown.
#pragma once
#include <string>
#include <vector>

void StartUp(const std::vector<std::string>& args);   // the backend is installed before
void MainLoop();                                       // until "Quit"
void ShutDown();                                       // after MainLoop: screen given back
