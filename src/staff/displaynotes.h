// The note presentation's screen and run over the loaded music.
#pragma once
#include <cstdint>

#include "music/musiclib.h"

namespace staff {
// The run's screen, in the graphics mode just entered: dark grey (8) on light
// grey (7), the empty page drawn.
void setupNotePage();
}  // namespace staff

// Places each record on the staves, then sounds it, until the records are used
// up or a key waits before one. The key is left waiting and the speaker as the
// last tone left it: the presentation's caller takes both.
void displaynotes(const NOTEREC* nrecbuf, const SOUNDREC* sbuf, uint16_t ncount);
