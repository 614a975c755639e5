// Reads a key from the console and turns the PC cursor and editing keys into WordStar
// control codes; two-key commands arrive as two codes through a push-back buffer.
#pragma once
#include <cstdint>

void InitEditorKey();                      // empties the push-back buffer
uint8_t ReadEditorKey();
uint8_t LastKey();
void SetLastKey(uint8_t key);
