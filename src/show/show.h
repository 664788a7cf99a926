// The colour presentation's run: one centred square per tone, coloured by its
// frequency band and sized by its frequency.
#pragma once
#include <cstdint>

#include "music/musiclib.h"

// The graphics screen's measures, set with the run's screen and read by its run.
extern int16_t max_x;
extern int16_t max_y;
extern int16_t centerx;
extern int16_t centery;

// One square per record, erasing the last, then the tone; stops before a
// record when a key waits, leaving it and the speaker for the caller.
void do_work(const SOUNDREC* note_buf, uint16_t note_count);

namespace show {

// The run's screen, in the graphics mode just entered: the measures set,
// cleared, thick lines.
void setupColorPage();

// The colour rule: bands getmaxcolor Hz wide numbered from 1, with 0 and 8 made 10.
int16_t squareColor(uint16_t freq, int16_t maxcolor);

// The half-side rule: freq / max_y * 100 in floating point, truncated to 16 bits.
uint16_t squareRadius(uint16_t freq, int16_t max_y);

}  // namespace show
