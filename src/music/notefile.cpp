// The .MUS note file: a flat run of 5-byte records, turned into tones at load time.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "music/musiclib.h"
#include "platform/console/runtime.h"

namespace {

// Each semitone is 1.0595 times the one below; note 11 of octave 3 is 440 Hz.
uint16_t frequencyOfStep(int16_t diff)
{
    double x = std::pow(1.0595, diff) * static_cast<double>(440.0f);
    return static_cast<uint16_t>(std::fmod(x, 65536.0));  // truncated, low 16 bits
}

// The steps of the pitches music uses, and more, worked out once: a load
// and an import ask for a frequency a record.
constexpr int TabledSteps = 128;  // either way of 440 Hz

}  // namespace

uint16_t get_note_freq(int16_t note, int16_t octave)
{
    if (note == RestNote)
        return 0;
    auto diff = static_cast<int16_t>(note + 12 * octave - ConcertAStep);
    static const auto table = [] {
        std::array<uint16_t, size_t(2 * TabledSteps)> t{};
        int16_t step = -TabledSteps;
        for (uint16_t& frequency : t)
            frequency = frequencyOfStep(step++);
        return t;
    }();
    return diff >= -TabledSteps && diff < TabledSteps ? table[size_t(diff + TabledSteps)] : frequencyOfStep(diff);
}

SOUNDREC sound_of(const NOTEREC& note) { return sound_at(note, get_note_freq(note.note, note.octave)); }

// Opens only a regular file, and never waits to: a FIFO or a device put at
// the name after the pick list showed it would block the whole program in
// open() or read(). Anything else fails as a file that cannot be opened,
// with notRegular set.
static FILE* open_regular_file(const char* fname, bool* notRegular)
{
    *notRegular = false;
    int fd = open(fname, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    bool known = fstat(fd, &st) == 0;
    if (!known || !S_ISREG(st.st_mode)) {
        int error = !known ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        *notRegular = known && !S_ISDIR(st.st_mode);
        close(fd);
        errno = error;
        return nullptr;
    }
    FILE* fp = fdopen(fd, "rb");
    if (!fp) {
        int error = errno;
        close(fd);
        errno = error;
    }
    return fp;
}

NoteFileLoad note_file_size_check(size_t bytes)
{
    size_t records = bytes / sizeof(NOTEREC);
    if (records > MaxRecords)
        return {LoadRefusal::TooManyRecords, 0, static_cast<long>(records)};
    if (records == 0)
        return {bytes == 0 ? LoadRefusal::Empty : LoadRefusal::ShorterThanRecord, 0, 0};
    return {LoadRefusal::None, 0, static_cast<long>(records)};
}

NoteFileLoad load_note_bytes(const void* bytes, size_t size, SOUNDREC** notebuf, NOTEREC** noterecbuf,
                             uint16_t* buf_size)
{
    *notebuf = nullptr;
    *noterecbuf = nullptr;
    *buf_size = 0;
    NoteFileLoad check = note_file_size_check(size);
    if (check.refusal == LoadRefusal::TooManyRecords)
        *buf_size = static_cast<uint16_t>(check.records);
    if (check.refusal != LoadRefusal::None)
        return check;
    auto count = static_cast<uint16_t>(check.records);
    auto* sounds = static_cast<SOUNDREC*>(std::calloc(count, sizeof(SOUNDREC)));
    auto* notes = static_cast<NOTEREC*>(std::calloc(count, sizeof(NOTEREC)));
    if (!sounds || !notes) {
        std::free(sounds);
        std::free(notes);
        return {LoadRefusal::Unreadable, ENOMEM, check.records};
    }
    std::memcpy(notes, bytes, count * sizeof(NOTEREC));
    for (uint16_t i = 0; i < count; ++i)
        sounds[i] = sound_of(notes[i]);
    *notebuf = sounds;
    *noterecbuf = notes;
    *buf_size = count;
    return check;
}

namespace {

// The file's whole records, as load_note_bytes takes them. A file too large
// is refused by its length, before it is read.
NoteFileLoad load_note_file(const char* fname, SOUNDREC** notebuf, NOTEREC** noterecbuf, uint16_t* buf_size)
{
    *notebuf = nullptr;
    *noterecbuf = nullptr;
    *buf_size = 0;
    bool notRegular;
    FILE* fp = open_regular_file(fname, &notRegular);
    if (!fp)
        return {notRegular ? LoadRefusal::NotRegular : LoadRefusal::Unreadable, errno, 0};
    long bytes = filelength(fileno(fp));
    if (bytes < 0) {
        int error = errno;
        std::fclose(fp);
        return {LoadRefusal::Unreadable, error, 0};
    }
    NoteFileLoad check = note_file_size_check(static_cast<size_t>(bytes));
    if (check.refusal != LoadRefusal::None) {
        std::fclose(fp);
        if (check.refusal == LoadRefusal::TooManyRecords)
            *buf_size = static_cast<uint16_t>(check.records);
        return check;
    }
    // A file that shrinks while it is read gives fewer records: the count is what
    // actually arrived, so no zero records pass for music.
    std::vector<NOTEREC> buffer(static_cast<size_t>(check.records));
    size_t got = std::fread(buffer.data(), sizeof(NOTEREC), buffer.size(), fp);
    int error = std::ferror(fp) ? errno : 0;
    std::fclose(fp);
    if (error)
        return {LoadRefusal::Unreadable, error, 0};
    if (got == 0)
        return {LoadRefusal::ShorterThanRecord, 0, 0};
    return load_note_bytes(buffer.data(), got * sizeof(NOTEREC), notebuf, noterecbuf, buf_size);
}

}  // namespace

SOUNDREC* read_note_file_2(const char* fname, SOUNDREC** notebuf, NOTEREC** noterecbuf, uint16_t* buf_size,
                           NoteFileLoad* load)
{
    NoteFileLoad result = load_note_file(fname, notebuf, noterecbuf, buf_size);
    if (load)
        *load = result;
    return *notebuf;
}

std::string refusal_text(const NoteFileLoad& load)
{
    switch (load.refusal) {
    case LoadRefusal::None: return "loaded";
    case LoadRefusal::Unreadable: return std::string("cannot open: ") + std::strerror(load.error);
    case LoadRefusal::NotRegular: return "cannot open: not a regular file";
    case LoadRefusal::Empty:
    case LoadRefusal::ShorterThanRecord: return "not a note file: shorter than one 5-byte record";
    case LoadRefusal::TooManyRecords:
        return (load.records ? std::to_string(load.records) : "more than " + std::to_string(MaxRecords)) +
               " records; the viewer loads at most " + std::to_string(MaxRecords);
    }
    return "not loaded";
}
