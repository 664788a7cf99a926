/*
 * Turns semitones above C0 into the note file's octave and note, and back, and names them. The
 * lookups by MIDI key read tables that pitchOf and get_note_freq fill on first use.
 */
#include "formats/pitch.h"

#include "base/arith.h"
#include "music/musiclib.h"

namespace formats {

using base::floorDiv;

bool pitchOf(int semitone, Pitch& pitch)
{
    // The 1 taken off before dividing makes notes run from 1 to 12, not 0 to 11: A4 is 47 steps,
    // 46 / 12 gives octave 3, and note 11 is left.
    int steps = semitone - ConcertA + ConcertAStep;
    int octave = floorDiv(steps - 1, 12);
    if (octave < INT8_MIN || octave > INT8_MAX)
        return false;
    pitch.octave = static_cast<int8_t>(octave);
    pitch.note = static_cast<int8_t>(steps - 12 * octave);
    return true;
}

namespace {

struct KeyTables {
    Pitch pitches[MidiKeys];
    uint16_t frequencies[MidiKeys];

    KeyTables()
    {
        for (int key = 0; key < MidiKeys; ++key) {
            // Keys 0 to 127 give octaves -2 to 8, so the result needs no check.
            pitchOf(key - MidiKeyOfC0, pitches[key]);
            frequencies[key] = get_note_freq(pitches[key].note, pitches[key].octave);
        }
    }
};

const KeyTables& keyTables()
{
    static const KeyTables tables;
    return tables;
}

}  // namespace

Pitch pitchOfKey(int key) { return keyTables().pitches[key]; }

uint16_t frequencyOfKey(int key) { return keyTables().frequencies[key]; }

int semitoneOf(int8_t note, int8_t octave) { return note + 12 * octave - ConcertAStep + ConcertA; }

std::string pitchName(int8_t note, int8_t octave)
{
    static const char* const names[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    if (note == RestNote)
        return "rest";
    int semitone = semitoneOf(note, octave);
    // Rounding down keeps the index at 0 to 11 below C0 too: semitone -1 is "B-1".
    int pitchOctave = floorDiv(semitone, 12);
    return names[semitone - 12 * pitchOctave] + std::to_string(pitchOctave);
}

}  // namespace formats
