// What the browser page asks before it keeps a file the user gave it: the
// verdict of the format check and of the loader on the bytes, in their own
// words, so that the page holds no copy of their rules.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "music/format.h"
#include "music/musiclib.h"

// Empty when the bytes load as a note file, else the reason they do not.
extern "C" const char* klangoscope_refusal(const uint8_t* bytes, size_t size)
{
    static std::string reason;
    reason = noteFileFormatRefusal({reinterpret_cast<const char*>(bytes), std::min(size, FormatHeadBytes)});
    if (!reason.empty())
        return reason.c_str();
    SOUNDREC* sounds;
    NOTEREC* notes;
    uint16_t count;
    NoteFileLoad load = load_note_bytes(bytes, size, &sounds, &notes, &count);
    std::free(sounds);
    std::free(notes);
    reason = load.refusal == LoadRefusal::None ? "" : refusal_text(load);
    return reason.c_str();
}
