// NOTEPIC: the page of four treble staves and the placement of notes on it.
#pragma once
#include <cstdint>

#include "music/musiclib.h"

// The staff step (1 to 7 within an octave) of each semitone 1 to 12, at entry note - 1.
extern const int8_t whitenotenum[12];

extern const char* const treble_clef[38];  // 38 rows of 13 columns
extern const char* const notepic[14];      // 14 rows of 8 columns; row 11 is on the pitch

// Draws the four staves with their clefs over what the screen shows.
void displaylines();

// Places one note at the current position and moves the position on, to the
// next staff or a fresh page when this one is full.
void putnote(int16_t* currentnotex, int16_t* currentnotey, const NOTEREC* currentnote);
