// NOTEPIC: the page of four treble staves and the placement of notes on it.
#pragma once
#include <cstdint>
#include <string>

#include "music/musiclib.h"

// The staff step (1 to 7 within an octave) of each semitone 1 to 12, at entry
// note - 1, as the program has always placed notes: counted as if note 1 were
// a C, so each B stands at the next C's height and each E at F's.
extern const int8_t whitenotenum[12];

// The steps at the pitch each note sounds (note 1 is a B, one step below the
// C of note 2); a sharp stands at the step of the natural below it.
extern const int8_t pitchnotenum[12];

// The step table putnote places notes by: whitenotenum unless chosen otherwise.
extern const int8_t* notesteps;

// The step tables by the names the command lines choose them with: "original"
// (whitenotenum) and "pitch" (pitchnotenum); null for any other name.
const int8_t* notestepsnamed(const std::string& name);
extern const char* const notestepnames;  // "original or pitch", for messages

extern const char* const treble_clef[38];  // 38 rows of 13 columns
extern const char* const notepic[14];      // 14 rows of 8 columns; row 11 is on the pitch

// Draws the four staves with their clefs over what the screen shows.
void displaylines();

// Where notes are placed from: every staff's first across, the first staff down.
inline constexpr int16_t StaffStartX = 15, FirstStaffY = 55;

// Places one note at the current position and moves the position on, to the
// next staff or a fresh page when this one is full.
void putnote(int16_t* currentnotex, int16_t* currentnotey, const NOTEREC* currentnote);
