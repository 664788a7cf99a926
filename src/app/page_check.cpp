// What the browser page asks before it keeps or hands on a file the user
// gave it: the verdict of the format check and of the loader on the bytes,
// or of the import on a file of another format, in their own words, so that
// the page holds no copy of their rules.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "formats/import.h"
#include "music/format.h"
#include "music/musiclib.h"

namespace {

// The reason the program would not open a file of this name and these
// bytes, as a note file or as an import; empty when it would.
std::string refusal(const char* name, std::string_view bytes)
{
    std::string_view head = bytes.substr(0, FormatHeadBytes);
    if (formats::readerOf(head, name))
        return formats::importBytes(bytes, name, {}).refusal;
    // The page holds no XML reader nor inflater.
    if (formats::hasExtension(name, {"musicxml", "mxl", "xml"}))
        return "MusicXML opens in the desktop program or in mus, not in the browser";
    if (!formats::hasExtension(name, {"mus"}))
        return "not a .MUS note file, nor a " + formats::readerNames() + " file";
    if (std::string reason = noteFileFormatRefusal(head); !reason.empty())
        return reason;
    SOUNDREC* sounds;
    NOTEREC* notes;
    uint16_t count;
    NoteFileLoad load = load_note_bytes(bytes.data(), bytes.size(), &sounds, &notes, &count);
    std::free(sounds);
    std::free(notes);
    return load.refusal == LoadRefusal::None ? "" : refusal_text(load);
}

}  // namespace

// Empty when the file opens, else the reason it does not.
extern "C" const char* klangoscope_refusal(const char* name, const uint8_t* bytes, size_t size)
{
    static std::string reason;
    reason = refusal(name, {reinterpret_cast<const char*>(bytes), size});
    return reason.c_str();
}
