// The background print: the foreground puts characters into a ring of 4096 bytes and a print
// thread hands them to the printer, so printing never holds the user up. The ring is the one
// thing the two threads share; its lock lives in print_queue.cpp only.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

constexpr int PrintQueueSize = 4096;

// Empty when QueueHead = QueueTail, full when QueueHead + 1 (4095 wraps to 0) = QueueTail, so
// at most 4095 characters wait. Only the writer moves QueueHead, only the printer QueueTail.
struct PrintQueue {
    uint8_t Bytes[PrintQueueSize] = {};
    uint16_t QueueHead = 0;                // where the next character goes
    uint16_t QueueTail = 0;                // the next character to print
};
bool QueueEmpty(const PrintQueue& q);
bool QueueFull(const PrintQueue& q);
int QueueCount(const PrintQueue& q);
void QueuePut(PrintQueue& q, uint8_t c);   // the queue is not full
uint8_t QueueTake(PrintQueue& q);          // the queue is not empty

// Start-up: chooses the printer target (an empty ring, no failure). Registers the end of the
// print as a termination action: program end waits until the ring has drained.
void InstallBackgroundPrint();
// Tests: ends the print thread (an open printer is closed, what waits is dropped), forgets
// every print and resets the stand-in printer; the next print starts a new thread.
void ResetBackgroundPrint();
bool PrinterInstalled();                   // a target was found
std::string PrinterTarget();               // as named, "" for none

// A print: its characters follow those of a print still running. Queuing waits while the
// ring is full; after a printer failure the rest of the print is dropped.
void BeginPrintJob();
void QueuePrinterText(std::string_view text);
void EndPrintJob();
// After EndPrintJob: waits until the printer has been opened or has failed, at most maxMs,
// so a target that cannot be opened is reported while the user still looks at the print.
void AwaitPrinterOpen(int maxMs);
int QueuedPrintChars();

// The last printer failure as two lines for a warning box (cp437), once: false when there is
// none since the last call. The next print tries the printer again.
bool TakePrinterFailure(std::string& line1, std::string& line2);

// Program end: waits until the ring has drained, showing how much is left, at most maxMs
// (-1: no limit). Esc gives up the rest. False when characters were left behind.
bool DrainPrintQueue(int maxMs);
