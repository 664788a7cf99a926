// The note presentation's run over the loaded music.
#pragma once
#include <cstdint>

#include "music/musiclib.h"

void displaynotes(const NOTEREC* nrecbuf, const SOUNDREC* sbuf, uint16_t ncount);
