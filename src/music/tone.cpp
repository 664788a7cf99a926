// Tone output on the speaker itself: mbeep's steps (music/timeline.h) with
// the console's sound, nosound and delay.
#include "music/musiclib.h"
#include "music/timeline.h"
#include "platform/console/console.h"

int16_t lastfreq = 0;

namespace {

struct Console {
    static void nosound() { ::nosound(); }
    static void sound(uint16_t freq) { ::sound(freq); }
    static void delay(uint16_t ms) { ::delay(ms); }
};

}  // namespace

void mbeep(uint16_t freq, uint16_t length)
{
    Console speaker;
    music::beep(speaker, lastfreq, freq, length);
}

void playrecord(const SOUNDREC& sound)
{
    Console speaker;
    music::playRecord(speaker, lastfreq, sound);
}

void music::resetLastfreq() { lastfreq = 0; }
