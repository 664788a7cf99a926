#include "formats/pitch.h"

#include "base/arith.h"
#include "music/musiclib.h"

namespace formats {

using base::floorDiv;

bool pitchOf(int semitone, Pitch& pitch)
{
    int steps = semitone - ConcertA + ConcertAStep;
    int octave = floorDiv(steps - 1, 12);
    if (octave < INT8_MIN || octave > INT8_MAX)
        return false;
    pitch.octave = static_cast<int8_t>(octave);
    pitch.note = static_cast<int8_t>(steps - 12 * octave);
    return true;
}

int semitoneOf(int8_t note, int8_t octave) { return note + 12 * octave - ConcertAStep + ConcertA; }

std::string pitchName(int8_t note, int8_t octave)
{
    static const char* const names[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    if (note == RestNote)
        return "rest";
    int semitone = semitoneOf(note, octave);
    int pitchOctave = floorDiv(semitone, 12);
    return names[semitone - 12 * pitchOctave] + std::to_string(pitchOctave);
}

}  // namespace formats
