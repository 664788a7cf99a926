#include "staff/notepic.h"

#include "base/arith.h"
#include "graphics/graph.h"
#include "platform/graph/graphics.h"

const int8_t whitenotenum[12] = {1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6, 7};
const int8_t pitchnotenum[12] = {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};
const int8_t* notesteps = whitenotenum;
const char* const notestepnames = "original or pitch";

const int8_t* notestepsnamed(const std::string& name)
{
    if (name == "original")
        return whitenotenum;
    if (name == "pitch")
        return pitchnotenum;
    return nullptr;
}

// clang-format off
const char* const treble_clef[38] = {
    "      X      ",
    "     XXX     ",
    "    XXXXX    ",
    "   XX  XX    ",
    "   XX   XX   ",
    "   XX    XX  ",
    "   XX    XX  ",
    "   XX    XX  ",
    "   XX    XXX ",
    "   XX    XXX ",
    "    XX   XXX ",
    "    XX   XXX ",
    "    XX  XXXX ",
    "    XXXXXXX  ",
    "    XXXXXX   ",
    "     XXX     ",
    "     XX      ",
    "   XXXX      ",
    "   XX X      ",
    "  XX  X      ",
    " XX   XXXXX  ",
    " X  XXXXXXXX ",
    "XX XXXXXXXXXX",
    "XX XX X   XXX",
    "XX XX X    XX",
    "XX XX X     X",
    "XX  X X     X",
    " XX   XX   XX",
    " XXX   X   XX",
    "  XXX  X  XX ",
    "   XXXXXXXX  ",
    "     XXX     ",
    "       X     ",
    "       X     ",
    "   XXX X     ",
    "   XXX X     ",
    "   XXXXX     ",
    "    XXX      ",
};

const char* const notepic[14] = {
    "      XX",
    "      XX",
    "      XX",
    "      XX",
    "      XX",
    "      XX",
    "      XX",
    "      XX",
    "  XXXXXX",
    "  XXXXXX",
    "XXXXXXXX",
    "XXXXXXXX",
    "XXXXXX  ",
    "XXXXXX  ",
};
// clang-format on

// Staff s has its clef at (1, 100s + 6) and its five lines 10 pixels apart from
// y = 100s + 6 down, across the whole screen.
void displaylines()
{
    int16_t currentset, currentlinenum, i;

    for (currentset = 1; currentset <= 4; currentset++) {
        putpicture(1, static_cast<int16_t>(100 * currentset + 6), treble_clef, 38, 13);
        for (currentlinenum = 1, i = 1; currentlinenum <= 5; currentlinenum++, i += 10)
            line(1, static_cast<int16_t>(100 * currentset + i + 5), getmaxx(),
                 static_cast<int16_t>(100 * currentset + i + 5));
    }
}

// A note beyond 1 to 13 is read as the same pitch counted on from octave's
// semitone 1, so the step table is only ever read at 1 to 12.
static void normalise(int16_t* octave, int16_t* note)
{
    int16_t offset = static_cast<int16_t>(*note - 1);
    auto octaves = base::floorDiv<int16_t>(offset, 12);
    *octave = static_cast<int16_t>(*octave + octaves);
    *note = static_cast<int16_t>(offset - 12 * octaves + 1);
}

// The note's picture top is 5 pixels higher per staff step and 35 per octave;
// low notes get ledger lines every 10 pixels from just under the staff down to
// the head. The position always moves on by 12, after a wrap as well.
void putnote(int16_t* currentnotex, int16_t* currentnotey, const NOTEREC* currentnote)
{
    int16_t x = *currentnotex;
    int16_t octave = currentnote->octave;
    int16_t note = currentnote->note;

    if (note != RestNote) {
        if (note < 1 || note > 12)
            normalise(&octave, &note);
        int16_t step = notesteps[note - 1];
        int16_t notey = static_cast<int16_t>(*currentnotey + 200 - 5 * step - 35 * octave);
        if (octave < 3 || (octave == 3 && step <= 1)) {
            for (int16_t ledger_y = static_cast<int16_t>(*currentnotey + 101); ledger_y <= notey + 14;
                 ledger_y = static_cast<int16_t>(ledger_y + 10))
                line(static_cast<int16_t>(x - 1), ledger_y, static_cast<int16_t>(x + 7), ledger_y);
        }
        putpicture(x, notey, notepic, 14, 8);
    }

    if (*currentnotex > 630) {
        *currentnotex = StaffStartX;
        if (*currentnotey < 300) {
            *currentnotey = static_cast<int16_t>(*currentnotey + 100);
        } else {
            cleardevice();
            displaylines();
            *currentnotey = FirstStaffY;
        }
    }
    *currentnotex = static_cast<int16_t>(*currentnotex + 12);
}
