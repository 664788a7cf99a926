// Tone output: each tone runs straight into the next; only a repeated
// frequency is set apart, by 10 ms of silence.
#include "music/musiclib.h"
#include "platform/console/console.h"

int16_t lastfreq = 0;

void mbeep(uint16_t freq, uint16_t length)
{
    if (static_cast<uint16_t>(lastfreq) == freq) {
        nosound();
        delay(RepeatGapMs);
    }
    sound(freq);
    delay(length);
    lastfreq = static_cast<int16_t>(freq);
}

void playrecord(const SOUNDREC& sound)
{
    mbeep(sound.frequency, sound.time);
    delay(sound.end_delay);
}
