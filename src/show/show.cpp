/*
 * Runs the colour presentation by turning each record's frequency into a square's colour and
 * half-side. setupColorPage must come before do_work, which reads the centre and max_y it stores.
 * The last radius stays in file state so that the next pass can erase it.
 */
#include "show/show.h"

#include "music/run.h"
#include "platform/graph/graphics.h"

int16_t max_x = 0;
int16_t max_y = 0;
int16_t centerx = 0;
int16_t centery = 0;

namespace {
uint16_t radius = 0;
uint16_t oldradius = 0;  // the square on the screen, erased before the next is drawn

void square(uint16_t half)
{
    rectangle(static_cast<int16_t>(centerx - half), static_cast<int16_t>(centery - half),
              static_cast<int16_t>(centerx + half), static_cast<int16_t>(centery + half));
}
}  // namespace

int16_t show::squareColor(uint16_t freq, int16_t maxcolor)
{
    // With maxcolor 15, 105 to 119 Hz gives 7 + 1 = 8, so 10; with maxcolor 1, 65535 + 1 wraps to
    // 0.
    auto color = static_cast<uint16_t>(freq / static_cast<uint16_t>(maxcolor) + 1);
    if (color == 0 || color == 8)
        color = 10;
    return static_cast<int16_t>(color);
}

uint16_t show::squareRadius(uint16_t freq, int16_t max_y)
{
    // With max_y 479, 440 Hz gives 91.86, cut to 91.
    double half = static_cast<double>(freq) / max_y * 100;
    return static_cast<uint16_t>(static_cast<int64_t>(half));
}

// The measures are taken afresh from the mode just entered; the lines are drawn
// three pixels thick.
void show::setupColorPage()
{
    max_x = getmaxx();
    max_y = getmaxy();
    centerx = static_cast<int16_t>(max_x / 2);
    centery = static_cast<int16_t>(max_y / 2);
    cleardevice();
    setlinestyle(0, 0, 3);
}

void do_work(const SOUNDREC* note_buf, uint16_t note_count)
{
    const SOUNDREC* current_sound = note_buf;
    for (uint16_t note_num = 0; music::runGoesOn(note_num, note_count); ++note_num, ++current_sound) {
        // Colour 0 erases the previous outline before oldradius is overwritten.
        setcolor(0);
        square(oldradius);
        uint16_t freq = current_sound->frequency;
        int16_t color = show::squareColor(freq, getmaxcolor());
        radius = show::squareRadius(freq, max_y);
        oldradius = radius;
        setcolor(color);
        square(radius);
        playrecord(*current_sound);
    }
}
