#include "formats/open.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "base/visible.h"
#include "formats/input.h"
#include "formats/midi.h"
#include "formats/pitch.h"
#include "music/format.h"

namespace formats {

namespace {

bool isMidi(std::string_view head, std::string_view fileName)
{
    return head.starts_with("MThd") || hasExtension(fileName, {"mid", "midi"});
}

Imported importMidiFile(std::string_view bytes, const ImportOptions& options) { return importSmf(bytes, options); }

std::string listMidiFile(std::string_view bytes, const ImportOptions&) { return listSmf(bytes); }

// Asked in this order: a signature before a name, where a row has both.
const Reader Readers[] = {
    {"MIDI", isMidi, importMidiFile, listMidiFile},
};

// "track 3 "Flute"", and the channel as well when asked or the track has no name.
std::string trackName(const PartSummary& s, bool withChannel)
{
    std::string text = "track " + std::to_string(s.part.track) + (s.name.empty() ? "" : " \"" + s.name + "\"");
    return withChannel || s.name.empty() ? text + ", channel " + std::to_string(s.part.channel) : text;
}

std::string keyName(int key)
{
    Pitch pitch;
    return pitchOf(key - MidiKeyOfC0, pitch) ? pitchName(pitch.note, pitch.octave) : "?";
}

// Past this many parts, a skyline's title counts them.
constexpr size_t NamedInTitle = 3;

}  // namespace

std::span<const Reader> readers() { return Readers; }

const Reader* readerOf(std::string_view head, std::string_view fileName)
{
    for (const Reader& r : Readers)
        if (r.recognise(head, fileName))
            return &r;
    return nullptr;
}

std::string readerNames()
{
    std::string names;
    for (size_t i = 0; i < std::size(Readers); ++i)
        names += (i == 0 ? "" : i + 1 == std::size(Readers) ? " or " : ", ") + std::string(Readers[i].name);
    return names;
}

const Reader& readerFor(std::string_view head, std::string_view fileName)
{
    if (const Reader* r = readerOf(head, fileName))
        return *r;
    std::string other = otherFormat(head, Expected::NoteFile);
    throw Failure("not a " + readerNames() + " file" +
                  (head.empty()    ? ": it is empty"
                   : other.empty() ? ""
                                   : ": " + other));
}

Input readMusic(int fd, std::string_view fileName)
{
    Input input{nullptr, ""};
    input.bytes = readInput(fd, [&](std::string_view head) { input.reader = &readerFor(head, fileName); });
    return input;
}

bool hasExtension(std::string_view fileName, std::initializer_list<std::string_view> extensions)
{
    size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos || fileName.find('/', dot) != std::string_view::npos)
        return false;
    std::string extension(fileName.substr(dot + 1));
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

Imported importSmf(std::string_view smf, const ImportOptions& options)
{
    auto first = [](const std::vector<int>& values) { return values.empty() ? 0 : values.front(); };
    ImportedPart part = options.skyline ? importSkyline(smf, options.tracks, options.channels, options)
                                        : importMidi(smf, {first(options.tracks), first(options.channels)}, options);
    Imported imported{std::move(part.piece), "", "", part.droppedMs};
    int notes = 0;
    for (const PartSummary& s : part.taken) {
        imported.took += (imported.took.empty() ? "" : "; ") + trackName(s, true);
        if (part.taken.size() <= NamedInTitle)
            imported.title += (imported.title.empty() ? "" : "; ") + trackName(s, false);
        notes += s.notes;
    }
    if (part.taken.size() > 1) {
        imported.took = "the highest voice of " + imported.took;
        imported.title = "the highest voice of " + (part.taken.size() <= NamedInTitle
                                                        ? imported.title
                                                        : std::to_string(part.taken.size()) + " parts");
    }
    imported.took += " (" + std::to_string(notes) + (notes == 1 ? " note)" : " notes)");
    return imported;
}

std::string listSmf(std::string_view smf)
{
    std::string listing;
    for (const PartSummary& s : listParts(smf)) {
        std::string program = s.part.channel == DrumChannel ? "drums"
                              : s.program < 0               ? "no program"
                                                            : "program " + std::to_string(s.program + 1);
        char figures[160];
        std::snprintf(figures, sizeof figures, ": %s, %d %s, %s to %s, %.0f%% chords", program.c_str(), s.notes,
                      s.notes == 1 ? "note" : "notes", keyName(s.lowestKey).c_str(), keyName(s.highestKey).c_str(),
                      s.polyphonic * 100);
        listing += base::visible(trackName(s, true)) + figures;
        if (s.part.channel != DrumChannel) {
            std::snprintf(figures, sizeof figures, ", melody score %.2f%s", s.score, s.taken ? " (taken)" : "");
            listing += figures;
        }
        listing += '\n';
    }
    return listing;
}

}  // namespace formats
