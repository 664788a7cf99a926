// The speaker's timeline as the tones make it. mbeep's steps are written
// once, here, and run on the speaker itself (mbeep, playrecord) or on a model
// of it that keeps the time and what sounds (ToneTimeline), for those who
// work a timeline out without playing it, as the MIDI import does.
#pragma once
#include <cstdint>

#include "music/musiclib.h"
#include "platform/console/console.h"

namespace music {

// The silence mbeep puts before a tone of `freq` after one of `last`.
inline uint16_t gapBefore(int16_t last, uint16_t freq) { return static_cast<uint16_t>(last) == freq ? RepeatGapMs : 0; }

// mbeep's steps on a speaker with nosound(), sound(freq) and delay(ms);
// `last` is mbeep's memory of the frequency before.
template <class Speaker>
void beep(Speaker& speaker, int16_t& last, uint16_t freq, uint16_t length)
{
    if (uint16_t gap = gapBefore(last, freq)) {
        speaker.nosound();
        speaker.delay(gap);
    }
    speaker.sound(freq);
    speaker.delay(length);
    last = static_cast<int16_t>(freq);
}

// A record as the presentations play it: beep(frequency, time), then its
// end_delay with the speaker left as beep left it.
template <class Speaker>
void playRecord(Speaker& speaker, int16_t& last, const SOUNDREC& sound)
{
    beep(speaker, last, sound.frequency, sound.time);
    speaker.delay(sound.end_delay);
}

// The speaker as a run of records leaves it, from a silent start with no
// frequency before, on a clock of milliseconds.
class ToneTimeline {
public:
    void play(const SOUNDREC& sound) { playRecord(*this, last, sound); }

    uint16_t gapBefore(uint16_t freq) const { return music::gapBefore(last, freq); }
    uint16_t lastFrequency() const { return static_cast<uint16_t>(last); }
    uint16_t sounding() const { return tone; }  // 0: silent
    int64_t atMs() const { return ms; }

    // The speaker's operations as the console has them: a frequency too low
    // to sound changes nothing, so a rest rings the tone before on.
    void nosound() { tone = 0; }
    void sound(uint16_t freq)
    {
        if (freq >= LowestFrequencyHz)
            tone = freq;
    }
    void delay(uint16_t length) { ms += length; }

private:
    int16_t last = 0;
    uint16_t tone = 0;
    int64_t ms = 0;
};

}  // namespace music
