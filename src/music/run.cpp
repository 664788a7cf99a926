/*
 * Tells a run whether to play on; zero records never start.
 */
#include "music/run.h"

#include "platform/console/console.h"

bool music::runGoesOn(uint16_t next, uint16_t count) { return next < count && !kbhit(); }
