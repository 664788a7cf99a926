/*
 * Picks the reader for an input and words what was imported. The table's rows are tried in order
 * against the first bytes and the file name, and readMusic does this from inside the read. MIDI
 * bytes and the tracks made from ABC meet in importAsAsked for importing and in partsListing for
 * listing. The ABC functions then rework the text these return, so its wording and line ends
 * matter to them.
 */
#include "formats/open.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "base/visible.h"
#include "formats/abc.h"
#include "formats/input.h"
#include "formats/midi.h"
#include "formats/musicxml.h"
#include "formats/pitch.h"
#include "formats/smf.h"
#include "music/format.h"

namespace formats {

namespace {

bool isMidi(std::string_view head, std::string_view fileName)
{
    // Either test is enough, so a file named .mid is claimed here whatever its first bytes are.
    return head.starts_with("MThd") || hasExtension(fileName, {"mid", "midi"});
}

Imported importMidiFile(std::string_view bytes, const ImportOptions& options) { return importSmf(bytes, options); }

std::string listMidiFile(std::string_view bytes, const ImportOptions&) { return listSmf(bytes); }

// An ABC file by its name, or text whose first line (after a byte order
// mark and blank lines) is an X: field or the %abc that starts a file.
bool isAbc(std::string_view head, std::string_view fileName)
{
    if (hasExtension(fileName, {"abc"}))
        return true;
    if (head.starts_with("\xEF\xBB\xBF"))
        head.remove_prefix(3);
    // Only line breaks are skipped; a space before X: leaves the text unrecognised.
    while (!head.empty() && (head[0] == '\n' || head[0] == '\r'))
        head.remove_prefix(1);
    return head.starts_with("X:") || head.starts_with("%abc");
}

// The tune of a file that the options ask for, as abcToMidi takes it.
AbcTune tuneOf(std::string_view bytes, const ImportOptions& options)
{
    AbcTune found;  // none: abcToMidi says so
    forEachAbcTune(bytes, [&](const AbcTune& t) {
        // Returning true goes on to the next tune and false stops. Tune 0 therefore takes the
        // first in the file, and of several tunes with the same number the first wins.
        if (options.tune != 0 && t.number != options.tune)
            return true;
        found = t;
        return false;
    });
    return found;
}

std::string tuneName(const AbcTune& t)
{
    return "X:" + std::to_string(t.number) + (t.title.empty() ? "" : " \"" + t.title + "\"");
}

// A tune's voices are the parts of its MIDI file; a tune of one voice is
// named by its tune alone.
Imported importAbcFile(std::string_view bytes, const ImportOptions& options)
{
    smf::Tracks tracks = abcTracks(bytes, options.tune, options.keepGrace);
    Imported imported = importSmf(tracks, options);
    std::string tune = tuneName(tuneOf(bytes, options));
    if (tracks.tracks.size() == 1) {
        imported.title = tune;
        // Keeps only the note count that importAsAsked puts last. Searching from the end passes
        // over a " (" inside a track name: 'track 1 "Air (slow)", channel 1 (24 notes)' becomes
        // 'X:2 "Air" (24 notes)'.
        imported.took = tune + imported.took.substr(imported.took.rfind(" ("));
    } else {
        imported.title = tune + ", " + imported.title;
        imported.took = tune + ", " + imported.took;
    }
    return imported;
}

// Each tune, a line; under the one the options ask for, its voices.
std::string listAbcFile(std::string_view bytes, const ImportOptions& options)
{
    std::string listing;
    // The tune is matched by its line, as two tunes may bear the same number and only one is
    // taken.
    int asked = tuneOf(bytes, options).line;
    std::string parts = listSmf(abcTracks(bytes, options.tune, options.keepGrace));
    forEachAbcTune(bytes, [&](const AbcTune& t) {
        listing += base::visible(tuneName(t)) + (t.line == asked ? " (taken):\n" : "\n");
        if (t.line == asked)
            for (size_t at = 0; at < parts.size();) {
                // partsListing ends each row with a line break, so the search always finds one.
                size_t end = parts.find('\n', at);
                listing += "  " + parts.substr(at, end - at + 1);
                at = end + 1;
            }
        return true;
    });
    return listing;
}

// Asked in this order: a signature before a name, where a row has both.
const Reader Readers[] = {
    {"MIDI", isMidi, importMidiFile, listMidiFile},
    {"ABC", isAbc, importAbcFile, listAbcFile},
#ifndef __EMSCRIPTEN__  // the page has no XML parser nor inflater
    {"MusicXML", isMusicXml, importMusicXml, listMusicXml},
#endif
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
    // A key that pitchOf turns down is listed as "?".
    return pitchOf(key - MidiKeyOfC0, pitch) ? pitchName(pitch.note, pitch.octave) : "?";
}

// Past this many parts, a skyline's title counts them.
constexpr size_t NamedInTitle = 3;

}  // namespace

std::span<const Reader> readers() { return Readers; }

const Reader* readerOf(std::string_view head, std::string_view fileName)
{
    // The first row to match wins, and the pointer stays valid because the table is static.
    for (const Reader& r : Readers)
        if (r.recognise(head, fileName))
            return &r;
    return nullptr;
}

std::string readerNames()
{
    std::string names;
    // Three rows read "MIDI, ABC or MusicXML", and two read "MIDI or ABC".
    for (size_t i = 0; i < std::size(Readers); ++i)
        names += (i == 0 ? "" : i + 1 == std::size(Readers) ? " or " : ", ") + std::string(Readers[i].name);
    return names;
}

const Reader& readerFor(std::string_view head, std::string_view fileName)
{
    if (const Reader* r = readerOf(head, fileName))
        return *r;
    // Reached only when no row claims the input. An empty head is reported as such, ahead of
    // whatever otherFormat makes of it.
    std::string other = otherFormat(head, Expected::NoteFile);
    throw Failure("not a " + readerNames() + " file" +
                  (head.empty()    ? ": it is empty"
                   : other.empty() ? ""
                                   : ": " + other));
}

Input readMusic(int fd, std::string_view fileName)
{
    Input input{nullptr, ""};
    // The callback sets the reader from the head, and a Failure from readerFor passes out through
    // readInput.
    input.bytes = readInput(fd, [&](std::string_view head) { input.reader = &readerFor(head, fileName); });
    return input;
}

// The extensions are given in lower case and without the dot, since only the file's own is
// lowered.
bool hasExtension(std::string_view fileName, std::initializer_list<std::string_view> extensions)
{
    size_t dot = fileName.rfind('.');
    // A slash after the last dot means the dot belongs to a directory: "scores.d/tune" has no
    // extension.
    if (dot == std::string_view::npos || fileName.find('/', dot) != std::string_view::npos)
        return false;
    std::string extension(fileName.substr(dot + 1));
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

namespace {

// The part the options ask for, or the skyline of the parts, with what was taken.
template <class Midi>
Imported importAsAsked(const Midi& smf, const ImportOptions& options)
{
    // Without the skyline only the first track and channel asked for count, 0 standing for none
    // given; the skyline gets both lists whole.
    auto first = [](const std::vector<int>& values) { return values.empty() ? 0 : values.front(); };
    ImportedPart part = options.skyline ? importSkyline(smf, options.tracks, options.channels, options)
                                        : importMidi(smf, {first(options.tracks), first(options.channels)}, options);
    // Only the piece is moved from; the parts taken are still read below.
    Imported imported{std::move(part.piece), "", "", part.droppedMs};
    int notes = 0;
    for (const PartSummary& s : part.taken) {
        imported.took += (imported.took.empty() ? "" : "; ") + trackName(s, true);
        if (part.taken.size() <= NamedInTitle)
            imported.title += (imported.title.empty() ? "" : "; ") + trackName(s, false);
        notes += s.notes;
    }
    // With four parts the title is "the highest voice of 4 parts", while took still names each of
    // them.
    if (part.taken.size() > 1) {
        imported.took = "the highest voice of " + imported.took;
        imported.title = "the highest voice of " + (part.taken.size() <= NamedInTitle
                                                        ? imported.title
                                                        : std::to_string(part.taken.size()) + " parts");
    }
    // The count goes on last, since importAbcFile cuts took at its last " (".
    imported.took += " (" + std::to_string(notes) + (notes == 1 ? " note)" : " notes)");
    return imported;
}

std::string partsListing(const std::vector<PartSummary>& parts)
{
    std::string listing;
    for (const PartSummary& s : parts) {
        // Programs are held from 0 and shown from 1, so 0 reads "program 1"; a negative one means
        // none was set.
        std::string program = isDrums(s)      ? "drums"
                              : s.program < 0 ? "no program"
                                              : "program " + std::to_string(s.program + 1);
        char figures[160];
        // The fixed buffer takes only short text and numbers; the track name, which can be of any
        // length, is joined as a string. A polyphonic share of 0.25 prints as "25% chords".
        std::snprintf(figures, sizeof figures, ": %s, %d %s, %s to %s, %.0f%% chords", program.c_str(), s.notes,
                      s.notes == 1 ? "note" : "notes", keyName(s.lowestKey).c_str(), keyName(s.highestKey).c_str(),
                      s.polyphonic * 100);
        listing += base::visible(trackName(s, true)) + figures;
        // Drum parts get no melody score. The buffer can be used again because its first text is
        // already in the listing.
        if (!isDrums(s)) {
            std::snprintf(figures, sizeof figures, ", melody score %.2f%s", s.score, s.taken ? " (taken)" : "");
            listing += figures;
        }
        listing += '\n';
    }
    return listing;
}

}  // namespace

// Both overloads lead to the same template, so a file's bytes and ready-made tracks are described
// alike.
Imported importSmf(std::string_view smf, const ImportOptions& options) { return importAsAsked(smf, options); }

Imported importSmf(const smf::Tracks& smf, const ImportOptions& options) { return importAsAsked(smf, options); }

std::string listSmf(std::string_view smf) { return partsListing(listParts(smf)); }

std::string listSmf(const smf::Tracks& smf) { return partsListing(listParts(smf)); }

}  // namespace formats
