// The note presentation's run over the loaded music.
#pragma once
#include <cstdint>

#include "music/musiclib.h"

// The run's screen: the graphics mode entered afresh, dark grey (8) on light
// grey (7), the empty page drawn.
void setupnotepage();

void displaynotes(const NOTEREC* nrecbuf, const SOUNDREC* sbuf, uint16_t ncount);
