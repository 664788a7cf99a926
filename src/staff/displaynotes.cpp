// The note presentation's run: each record placed on the staves, then sounded.
#include "staff/displaynotes.h"
#include "music/run.h"
#include "platform/graph/graphics.h"
#include "staff/notepic.h"

void staff::setupNotePage()
{
    setcolor(8);
    setbkcolor(7);
    cleardevice();
    displaylines();
}

void displaynotes(const NOTEREC* nrecbuf, const SOUNDREC* sbuf, uint16_t ncount)
{
    int16_t currentnotex = StaffStartX;
    int16_t currentnotey = FirstStaffY;
    for (uint16_t i = 0; music::runGoesOn(i, ncount); ++i) {
        putnote(&currentnotex, &currentnotey, &nrecbuf[i]);
        playrecord(sbuf[i]);
    }
}
