// Pitch names in scientific notation (A4 = 440 Hz) against the note file's
// octave and note. An octave of the file starts on B: note 1 of octave 3 is
// B3, note 2 is C4 and note 11 is A4.
#pragma once
#include <cstdint>
#include <string>

namespace formats {

struct Pitch {
    int8_t octave;
    int8_t note;
};

// Semitones above C0 of C4 and of A4.
inline constexpr int MiddleC = 48;
inline constexpr int ConcertA = 57;
// The MIDI key of C0: a MIDI key is its semitone above C0 plus this (A4 is key 69).
inline constexpr int MidiKeyOfC0 = 12;
// MIDI's keys are 0 to 127.
inline constexpr int MidiKeys = 128;

// The octave and note of the pitch `semitone` steps above C0; false when the
// octave does not fit the file's byte.
bool pitchOf(int semitone, Pitch& pitch);

// The octave and note of a MIDI key, 0 to 127 (every one fits), and the
// frequency the note file's rule gives it: from tables made once, for the
// import's moments and records.
Pitch pitchOfKey(int key);
uint16_t frequencyOfKey(int key);

// The semitone above C0 a note and octave sound at, by the frequency rule's
// exponent (so note 0 or 14 count from the neighbouring octaves).
int semitoneOf(int8_t note, int8_t octave);

// "A4", "C#5", "B-1"; "rest" for the rest.
std::string pitchName(int8_t note, int8_t octave);

}  // namespace formats
