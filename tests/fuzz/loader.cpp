// The viewer's note-file loader on any file: it loads the whole records of a
// file of 1 to MaxRecords records and refuses anything else, with both tables
// absent.
#include <cstdlib>
#include <cstring>

#include "fuzz.h"
#include "music/musiclib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SOUNDREC* sounds = nullptr;
    NOTEREC* notes = nullptr;
    uint16_t count = 0;
    NoteFileLoad load;
    read_note_file_2(fuzz::asFile(data, size), &sounds, &notes, &count, &load);
    size_t records = size / sizeof(NOTEREC);
    fuzz::expect(!refusal_text(load).empty(), "a load without a reason in words");
    if (records == 0 || records > MaxRecords) {
        LoadRefusal why = size == 0      ? LoadRefusal::Empty
                          : records == 0 ? LoadRefusal::ShorterThanRecord
                                         : LoadRefusal::TooManyRecords;
        fuzz::expect(load.refusal == why, "refused for the wrong reason");
        fuzz::expect(!sounds && !notes, "a refused file left its tables behind");  // the count means nothing then
        return 0;
    }
    fuzz::expect(load.refusal == LoadRefusal::None && sounds && notes, "a loadable file was refused");
    fuzz::expect(count == records && load.records == long(records), "the count is not the file's records");
    fuzz::expect(std::memcmp(notes, data, records * sizeof(NOTEREC)) == 0, "the records are not the file's bytes");
    for (size_t i = 0; i < records; ++i)
        fuzz::expect(sounds[i].frequency == get_note_freq(notes[i].note, notes[i].octave),
                     "a tone is not its record's");
    std::free(sounds);
    std::free(notes);
    return 0;
}
