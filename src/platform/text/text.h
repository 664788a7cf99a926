// The BIOS text screen: 80x25 cells of character and attribute on page 0, the
// cursor's position and shape, and the video mode number.
#pragma once
#include <cstdint>

#include "platform/video/video.h"

inline constexpr int16_t ScreenRows = video::TextRows;
inline constexpr int16_t ScreenColumns = video::TextColumns;
inline constexpr int16_t TextMode = 3;  // 80x25 colour text

// Cursor position and shape on page 0.
void readcur(int16_t* row, int16_t* column);
void getcursz(int16_t* start, int16_t* end);
void setcursz(int16_t start, int16_t end);
void gotoxy_(int16_t row, int16_t column);
void hidecur();

// The video mode number, and setting a text mode (which clears the screen).
int16_t vidmode();
void mode(int16_t number);

// Whole-screen and rectangle operations; coordinates inclusive, clipped to the screen.
void clrscrn();
void fill_(int16_t top, int16_t left, int16_t bottom, int16_t right, uint8_t ch, uint8_t attr);

// A copy of every cell, row by row, each as character | attribute << 8; null when
// memory is short. srestore puts it back and releases it (null puts nothing back).
uint16_t* ssave();
void srestore(uint16_t* buffer);

// Single cells, for the window kit; writes outside the screen are ignored.
uint16_t readcell(int16_t row, int16_t column);  // character | attribute << 8
void printc(int16_t row, int16_t column, uint8_t attr, uint8_t ch);
void prints(int16_t row, int16_t column, uint8_t attr, const char* text);
