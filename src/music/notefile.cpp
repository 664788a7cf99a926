// The .MUS note file: a flat run of 5-byte records, turned into tones at load time.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "music/musiclib.h"
#include "platform/console/runtime.h"

// Each semitone is 1.0595 times the one below; note 11 of octave 3 is 440 Hz.
uint16_t get_note_freq(int16_t note, int16_t octave)
{
    if (note == RestNote)
        return 0;
    auto diff = static_cast<int16_t>(note + 12 * octave - ConcertAStep);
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
    load_note_file(fname, notebuf, noterecbuf, buf_size);
    return *notebuf;
}

NoteFileLoad load_note_file(const char* fname, SOUNDREC** notebuf, NOTEREC** noterecbuf, uint16_t* buf_size)
{
    *notebuf = nullptr;
    *noterecbuf = nullptr;
    *buf_size = 0;
    FILE* fp = std::fopen(fname, "rb");
    if (!fp)
        return {LoadRefusal::Unreadable, errno, 0};
    long bytes = filelength(fileno(fp));
    if (bytes < 0) {
        int error = errno;
        std::fclose(fp);
        return {LoadRefusal::Unreadable, error, 0};
    }
    long records = bytes / static_cast<long>(sizeof(NOTEREC));
    *buf_size = static_cast<uint16_t>(records);
    if (records > MaxRecords) {
        std::fclose(fp);
        return {LoadRefusal::TooManyRecords, 0, records};
    }
    if (records <= 0) {
        std::fclose(fp);
        *buf_size = 0;
        return {bytes == 0 ? LoadRefusal::Empty : LoadRefusal::ShorterThanRecord, 0, 0};
    }
    auto count = static_cast<uint16_t>(records);
    auto* sounds = static_cast<SOUNDREC*>(std::calloc(count, sizeof(SOUNDREC)));
    auto* notes = static_cast<NOTEREC*>(std::calloc(count, sizeof(NOTEREC)));
    if (!sounds || !notes) {
        std::free(sounds);
        std::free(notes);
        std::fclose(fp);
        return {LoadRefusal::Unreadable, ENOMEM, records};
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
    int error = std::ferror(fp) ? errno : 0;
    std::fclose(fp);
    *buf_size = i;
    if (i == 0) {
        std::free(notes);
        std::free(sounds);
        return {error ? LoadRefusal::Unreadable : LoadRefusal::ShorterThanRecord, error, 0};
    }
    *notebuf = sounds;
    *noterecbuf = notes;
    return {LoadRefusal::None, 0, i};
}

std::string refusal_text(const NoteFileLoad& load)
{
    switch (load.refusal) {
    case LoadRefusal::None: return "loaded";
    case LoadRefusal::Unreadable: return std::string("cannot open: ") + std::strerror(load.error);
    case LoadRefusal::Empty:
    case LoadRefusal::ShorterThanRecord: return "not a note file: shorter than one 5-byte record";
    case LoadRefusal::TooManyRecords:
        return std::to_string(load.records) + " records; the viewer loads at most " + std::to_string(MaxRecords);
    }
    return "not loaded";
}
