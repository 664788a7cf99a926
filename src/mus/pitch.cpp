/*
 * Converts between semitone numbers and the note and octave a record stores, and names a stored
 * pitch.
 */
#include "mus/pitch.h"

#include "music/musiclib.h"

namespace mus {

namespace {

// The frequency rule counts note + 12 * octave from 47 at A4.
constexpr int StepsAtConcertA = 47;

// Rounds down where C++ division rounds toward zero: -1 by 12 gives -1, not 0.
int floorDiv(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

bool pitchOf(int semitone, Pitch& pitch)
{
    int steps = semitone - ConcertA + StepsAtConcertA;
    // Subtracting 1 first makes the note run from 1 to 12, not 0 to 11: A4 has 47 steps, so octave
    // 3 and note 11.
    int octave = floorDiv(steps - 1, 12);
    if (octave < INT8_MIN || octave > INT8_MAX)
        return false;
    pitch.octave = static_cast<int8_t>(octave);
    pitch.note = static_cast<int8_t>(steps - 12 * octave);
    return true;
}

int semitoneOf(int8_t note, int8_t octave) { return note + 12 * octave - StepsAtConcertA + ConcertA; }

std::string pitchName(int8_t note, int8_t octave)
{
    static const char* const names[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    if (note == RestNote)
        return "rest";
    int semitone = semitoneOf(note, octave);
    int pitchOctave = floorDiv(semitone, 12);
    return names[semitone - 12 * pitchOctave] + std::to_string(pitchOctave);
}

}  // namespace mus
