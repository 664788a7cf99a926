// The graphics library: adapter detection and start-up, switching between the
// graphics mode (640x480, 16 colours) and text mode, and drawing on the
// framebuffer with clipping at the screen's edges.
#pragma once
#include <cstdint>

inline constexpr int16_t DETECT = 0;
inline constexpr int16_t VGA = 9;
inline constexpr int16_t VGAHI = 2;  // 640x480, 16 colours

// Result codes of the start-up.
inline constexpr int16_t grOk = 0;
inline constexpr int16_t grNotDetected = -2;
inline constexpr int16_t grFileNotFound = -3;
inline constexpr int16_t grInvalidDriver = -4;
inline constexpr int16_t grNoLoadMem = -5;
inline constexpr int16_t grInvalidMode = -10;  // the driver has no such mode

void initgraph(int16_t* driver, int16_t* mode, const char* driverDirectory);
int16_t graphresult();
const char* grapherrormsg(int16_t code);
void closegraph();

// Leaving and re-entering the graphics mode. Entering it clears the screen and
// resets every setting: colour 15 on background 0, solid one-pixel lines.
void restorecrtmode();
int16_t getgraphmode();
void setgraphmode(int16_t mode);

int16_t getmaxx();
int16_t getmaxy();
int16_t getmaxcolor();

void cleardevice();            // the whole screen in the background colour
void setcolor(int16_t color);  // keeps the low 8 bits
void setbkcolor(int16_t color);
void setlinestyle(int16_t style, uint16_t pattern, int16_t thickness);

void putpixel(int16_t x, int16_t y, int16_t color);
uint8_t getpixel(int16_t x, int16_t y);                     // 0 outside the screen
void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);  // both end points included
void rectangle(int16_t left, int16_t top, int16_t right, int16_t bottom);
