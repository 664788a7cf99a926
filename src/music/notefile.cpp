// The .MUS note file: a flat run of 5-byte records, turned into tones at load time.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "music/musiclib.h"
#include "platform/console/runtime.h"

// Each semitone is 1.0595 times the one below; note 11 of octave 3 is 440 Hz.
uint16_t get_note_freq(int16_t note, int16_t octave)
{
    if (note == RestNote)
        return 0;
    auto diff = static_cast<int16_t>(note + 12 * octave - 47);
    double x = std::pow(1.0595, diff) * static_cast<double>(440.0f);
    return static_cast<uint16_t>(std::fmod(x, 65536.0));  // truncated, low 16 bits
}

// Both products wrap at 16 bits.
void set_durations(SOUNDREC* sound, int8_t staccato, uint16_t length)
{
    int q = staccato / 10;
    sound->time = static_cast<uint16_t>((1 - q) * length);
    sound->end_delay = static_cast<uint16_t>(q * length);
}

SOUNDREC* read_note_file_2(const char* fname, SOUNDREC** notebuf, NOTEREC** noterecbuf, uint16_t* buf_size)
{
    *notebuf = nullptr;
    *noterecbuf = nullptr;
    FILE* fp = std::fopen(fname, "rb");
    if (!fp) {
        *buf_size = 0;
        return nullptr;
    }
    long records = filelength(fileno(fp)) / static_cast<long>(sizeof(NOTEREC));
    *buf_size = static_cast<uint16_t>(records);
    if (records <= 0 || records > MaxRecords) {
        std::fclose(fp);
        return nullptr;
    }
    auto count = static_cast<uint16_t>(records);
    auto* sounds = static_cast<SOUNDREC*>(std::calloc(count, sizeof(SOUNDREC)));
    if (!sounds) {
        std::fclose(fp);
        return nullptr;
    }
    auto* notes = static_cast<NOTEREC*>(std::calloc(count, sizeof(NOTEREC)));
    if (!notes) {
        std::free(sounds);
        std::fclose(fp);
        return nullptr;
    }

    // A file that shrinks while it is read gives fewer records: the count is what
    // actually arrived, so no zero records pass for music.
    NOTEREC current_note;
    uint16_t i = 0;
    while (i < count && std::fread(&current_note, sizeof current_note, 1, fp) == 1) {
        notes[i] = current_note;
        sounds[i].frequency = get_note_freq(current_note.note, current_note.octave);
        set_durations(&sounds[i], current_note.staccato, current_note.length);
        ++i;
    }
    std::fclose(fp);
    *buf_size = i;
    if (i == 0) {
        std::free(notes);
        std::free(sounds);
        return nullptr;
    }
    *notebuf = sounds;
    *noterecbuf = notes;
    return sounds;
}
