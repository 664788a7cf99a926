// GRAPH: text pictures, one-colour bitmaps written as rows of "X" (lit) and
// blanks, and the graphics start-up.
#pragma once
#include <cstdint>

// Draws rows x columns of the picture with its top-left corner at (x, y): every
// "X" becomes a pixel in colour 8, everything else stays as it was.
void putpicture(int16_t x, int16_t y, const char* const* picture, int16_t rows, int16_t columns);

// Starts the graphics library, or ends the process with its message.
void graphinit();
