// The program's own stack of text windows. Each window saves the cells it covers; the
// current window is the console's output region. Open and close in stack order; any open
// window can be brought to the front with SwitchWindow.
#pragma once
#include <cstdint>
#include <string>
#include "ui/heap_string.h"

struct WindowStyle {
    uint8_t TextAttr = 0x1E;
    uint8_t FrameAttr = 0x1E;
    std::string FrameChars = "\xDA\xBF\xC0\xD9\xC4\xC4\xB3\xB3";   // ┌┐└┘──││ (cp437)
    std::string Title;
};

constexpr uint8_t NormalAttr = 0x07, LowAttr = 0x07, HighAttr = 0x0F;
constexpr uint8_t DefaultTextAttr = 0x07, DefaultFrameAttr = 0x0F;

void InitWindowStack();
void OpenWindow(int left, int top, int right, int bottom, uint8_t textAttr, uint8_t frameAttr,
                const std::string& frameChars, const std::string& title);
void OpenStyledWindow(int left, int top, int right, int bottom, const WindowStyle& style);
void CloseWindow();
void SwitchWindow(int n);
void CloseAllWindows();
uint8_t CurrentWindow();
uint8_t TopWindow();
void SetNormalColour();
void SetHighColour();
void SetLowColour();

struct WindowInfo {                        // for tests
    int Left, Top, Right, Bottom;
    uint8_t FrameAttr;
    std::string Title;
};
WindowInfo WindowAt(int n);
