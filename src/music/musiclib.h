// The music library: the note file's records, the tones derived from them at
// load time, and tone output on the speaker.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// One record of a .MUS file, 5 bytes as stored: note 13 is a rest.
#pragma pack(push, 1)
struct NOTEREC {
    int8_t octave;
    int8_t note;
    int8_t staccato;
    uint16_t length;  // milliseconds, little-endian in the file
};
#pragma pack(pop)
static_assert(sizeof(NOTEREC) == 5);

// One tone, played as mbeep(frequency, time) followed by delay(end_delay).
// A rest's frequency, 0, is too low to sound, so mbeep leaves the speaker as it
// was: a single rest lets the tone before it ring on, and only a second rest in
// a row (mbeep's silence between two equal frequencies) silences it.
struct SOUNDREC {
    uint16_t frequency;  // hertz, 0 for a rest
    uint16_t time;       // not a moment: how long mbeep holds the tone, in milliseconds
    uint16_t end_delay;  // milliseconds waited after it, the speaker left as it is
};

inline constexpr int8_t RestNote = 13;

// The largest piece that loads: its sound table must fit one 64 KB block.
inline constexpr uint16_t MaxRecords = 65535 / sizeof(SOUNDREC);

// The frequency rule's exponent counts note + 12 * octave from this step,
// 440 Hz: note 11 of octave 3.
inline constexpr int16_t ConcertAStep = 47;

uint16_t get_note_freq(int16_t note, int16_t octave);

// The duration rule: q = staccato / 10, time = (1 - q) * length, end_delay = q * length.
// The division is an integer one: staccato 0 to 9 gives q = 0 (the whole length
// held), 10 to 19 gives q = 1 (all of it waited, the tone ringing on), and so on.
// Both products wrap at 16 bits.
inline void set_durations(SOUNDREC* sound, int8_t staccato, uint16_t length)
{
    int q = staccato / 10;
    sound->time = static_cast<uint16_t>((1 - q) * length);
    sound->end_delay = static_cast<uint16_t>(q * length);
}

// The tone of a record whose frequency (get_note_freq) is known already.
inline SOUNDREC sound_at(const NOTEREC& note, uint16_t frequency)
{
    SOUNDREC sound{frequency, 0, 0};
    set_durations(&sound, note.staccato, note.length);
    return sound;
}

// The tone the loader makes of a record: its frequency and the duration rule.
SOUNDREC sound_of(const NOTEREC& note);

// Why a note file did not load, for those who tell the user more than the
// pick list does.
// NotRegular: a FIFO, device or socket, which the loader does not open.
enum class LoadRefusal { None, Unreadable, NotRegular, Empty, ShorterThanRecord, TooManyRecords };
struct NoteFileLoad {
    LoadRefusal refusal;
    int error;     // errno, when unreadable
    long records;  // the whole records the file holds; with TooManyRecords 0 when the input was not read to its end
};

// Loads a note file into a sound table and a note-record table; on failure both
// are null. The result is the sound table; the reason of a refusal goes to
// `load` when one is given.
SOUNDREC* read_note_file_2(const char* fname, SOUNDREC** notebuf, NOTEREC** noterecbuf, uint16_t* buf_size,
                           NoteFileLoad* load = nullptr);

// The loader's rules over a note file's bytes, wherever they came from.
NoteFileLoad load_note_bytes(const void* bytes, size_t size, SOUNDREC** notebuf, NOTEREC** noterecbuf,
                             uint16_t* buf_size);

// The loader's verdict on a note file of `bytes` bytes from its size alone:
// Empty, ShorterThanRecord or TooManyRecords, else None; with the whole records.
NoteFileLoad note_file_size_check(size_t bytes);

// The reason in words, e.g. "not a note file: shorter than one 5-byte record".
std::string refusal_text(const NoteFileLoad& load);

// Sounds a tone for `length` ms and leaves it sounding; a repeated frequency is
// set apart by 10 ms of silence.
void mbeep(uint16_t freq, uint16_t length);
inline constexpr uint16_t RepeatGapMs = 10;
extern int16_t lastfreq;

namespace music {
// mbeep's memory as at start-up, for a run that must sound as the first one
// after start-up does (mus's runs, the tests); the viewer never resets it.
void resetLastfreq();
}  // namespace music

// A record's tone as the presentations play it: mbeep(frequency, time), then
// its end_delay with the speaker left as mbeep left it.
void playrecord(const SOUNDREC& sound);
