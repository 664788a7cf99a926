/*
 * Picks one tune out of an ABC text and turns it into MIDI tracks, one for each voice. The tune is
 * cut out as a view of the text, read together with the file's header, and each voice is then
 * played out into notes and tempo changes, whose times in whole notes become ticks. Keeping to
 * views of the one text matters: header and faults are located by comparing pointers into it. A
 * separate walk lists the tunes with their numbers and titles, without reading their music.
 */
#include "formats/abc.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>

#include "formats/abc_fields.h"
#include "formats/abc_tune.h"
#include "formats/midi.h"
#include "formats/smf.h"
#include "formats/source_error.h"

namespace formats {

namespace {

// Times come in whole notes, so one whole note is 4 * 480 = 1920 ticks.
constexpr uint16_t TicksPerQuarter = 480;  // abc2midi's
constexpr uint8_t TrackName = 0x03;
constexpr uint8_t Velocity = 80;
constexpr uint32_t StartUsPerQuarter = 500000;  // 120 quarter notes a minute, abc2midi's without Q:
// Far more than a note file holds; bounds what a tune of repeats unfolds to.
constexpr size_t MostNotes = 1 << 20;
// Past this the writer would bridge the silence with ever more empty events.
constexpr double LatestTick = double(uint64_t(1) << 40);

bool isBlank(std::string_view line)
{
    // An empty line counts as blank, and so does one holding just the '\r' of a CRLF line end;
    // without that, tunes in such files would run on past their blank lines.
    return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r'; });
}

// Reads the leading digits and stops at the first other character, so "12a" is 12 and no digits
// give 0. The bound is tested before each step, which keeps n within an int: 12345678901 stops at
// 123456789.
int referenceNumber(std::string_view line)
{
    std::string_view value = abc::fieldValue(line);
    int n = 0;
    for (char c : value) {
        if (c < '0' || c > '9' || n > 100000000)
            break;
        n = n * 10 + (c - '0');
    }
    return n;
}

bool isReference(std::string_view line) { return line.size() >= 2 && line[0] == 'X' && line[1] == ':'; }

// The text of the tune asked for: from its X: line up to the blank line or
// the X: that ends it.
std::string_view tuneText(std::string_view text, int tune)
{
    const char* start = nullptr;
    const char* stop = text.data() + text.size();
    abc::forEachLine(text, [&](std::string_view line, int) {
        // The end is tested before the start; the other way round, the X: line that starts the
        // tune would end it at once. Of two tunes with one number the first is taken, and a tune
        // that nothing ends runs to the end of the text.
        if (start && (isBlank(line) || isReference(line))) {
            stop = line.data();
            return false;
        }
        if (!start && isReference(line) && (tune == 0 || referenceNumber(line) == tune))
            start = line.data();
        return true;
    });
    if (!start)
        throw Failure(tune == 0 ? "no tune: a tune starts with an X: line"
                                : "no tune X:" + std::to_string(tune) + " in the file");
    return std::string_view(start, size_t(stop - start));
}

// Where the first tune starts: the file's header is what stands before.
size_t firstTune(std::string_view text)
{
    size_t at = text.size();
    abc::forEachLine(text, [&](std::string_view line, int) {
        if (!isReference(line))
            return true;
        at = size_t(line.data() - text.data());
        return false;
    });
    return at;
}

// Counts lines and columns from the start of the whole text, so that the place is the one in the
// file and not in the tune. fault.at must point into text.
SourceError placed(std::string_view text, const abc::Fault& fault)
{
    int line = 1, column = 1;
    for (const char* at = text.data(); at < fault.at && at < text.data() + text.size(); ++at)
        stepPlace(*at, line, column);
    return SourceError(line, column, fault.what);
}

uint64_t tickOf(double wholeNotes)
{
    // Rounds to the nearest tick: a twelfth of a whole note is 160, and 1/256, which is 7.5,
    // becomes 8. The limit is tested before the conversion, since a double too large for uint64_t
    // has no defined result.
    double tick = std::floor(wholeNotes * 4 * TicksPerQuarter + 0.5);
    if (tick > LatestTick)
        throw Failure("the tune lasts too long for a MIDI file");
    return uint64_t(tick);
}

// The voice's track: its name, its tempo changes, its notes.
smf::HeldTrack trackOf(const abc::Played& played, std::string_view name, int channel, std::deque<std::string>& texts)
{
    std::vector<smf::Event> others;
    smf::Event e;
    e.status = smf::Meta;
    e.metaType = TrackName;
    e.payload = name;
    others.push_back(e);
    for (const abc::TempoChange& t : played.tempos) {
        e.tick = tickOf(t.at);
        e.metaType = smf::TempoChange;
        // The tempo is three bytes, the highest first: 500000 is 07 A1 20. The deque leaves its
        // strings in place as more are pushed, so name, a view of one of them, stays good while
        // these are added.
        texts.push_back({char(t.usPerQuarter >> 16), char(t.usPerQuarter >> 8), char(t.usPerQuarter)});
        e.payload = texts.back();
        others.push_back(e);
    }
    // A tempo in an overlay stands before the ones of its bar that came first.
    std::stable_sort(others.begin(), others.end(),
                     [](const smf::Event& a, const smf::Event& b) { return a.tick < b.tick; });
    std::vector<smf::HeldNote> notes;
    notes.reserve(played.notes.size());
    for (const abc::Sounded& n : played.notes)
        if (uint64_t on = tickOf(n.start), off = tickOf(n.end); off > on) {  // else it sounds for no time
            smf::HeldNote& note = notes.emplace_back();                      // filled in place, a field at a time
            note.on = on;
            note.off = off;
            // Channels count from 1 in the voice and from 0 in the event: 10 becomes 9.
            note.channel = uint8_t(channel - 1);
            note.key = uint8_t(n.key);
            note.velocity = Velocity;
        }
    return {std::move(others), std::move(notes)};
}

}  // namespace

void forEachAbcTune(std::string_view text, const std::function<bool(const AbcTune&)>& each)
{
    // A tune is handed over only when the next X: or the end of the text is reached, because its
    // title comes after its X: line. A blank line clears inTune, so a T: in the text between tunes
    // is not taken for a title.
    AbcTune tune;
    bool have = false, inTune = false, titled = false, going = true;
    abc::forEachLine(text, [&](std::string_view line, int number) {
        if (isReference(line)) {
            // The answer is kept in going, so that the call after the loop does not hand over a
            // tune once each has said to stop.
            if (have && !(going = each(tune)))
                return false;
            tune = {referenceNumber(line), "", number};
            have = inTune = true;
            titled = false;
        } else if (isBlank(line)) {
            inTune = false;
        } else if (inTune && !titled && line.size() >= 2 && line[0] == 'T' && line[1] == ':') {
            tune.title = textOf(abc::fieldValue(line));
            titled = true;
        }
        return true;
    });
    if (have && going)
        each(tune);
}

std::vector<AbcTune> abcTunes(std::string_view text)
{
    std::vector<AbcTune> tunes;
    forEachAbcTune(text, [&](const AbcTune& t) {
        tunes.push_back(t);
        return true;
    });
    return tunes;
}

smf::Tracks abcTracks(std::string_view text, int tune, bool keepGrace)
{
    std::string_view chosen = tuneText(text, tune);
    abc::Tune read;
    try {
        // The header is what stands before the file's first X:, even when a later tune is chosen;
        // the tunes between them are left out.
        read = abc::readTune(text.substr(0, size_t(chosen.data() - text.data())).substr(0, firstTune(text)), chosen,
                             keepGrace, MostNotes);
    } catch (const abc::Fault& fault) {
        throw placed(text, fault);
    }
    // A tune without voices still gives one track, to carry its title and tempo.
    if (read.voices.empty())
        read.voices.push_back({});
    smf::Tracks held;
    held.ticksPerQuarter = TicksPerQuarter;
    // Declared outside the loop, so that one count serves the voices together.
    size_t notes = 0;
    for (abc::Voice& voice : read.voices) {
        abc::Played played = abc::play(voice.written, read.partOrder, MostNotes, notes);
        std::vector<abc::Written>().swap(voice.written);  // its room is the track's
        // The first track alone gets the starting tempo. It goes in front, and the stable sort in
        // trackOf keeps it there, so a change at tick 0 comes after it and takes effect.
        if (held.tracks.empty())
            played.tempos.insert(played.tempos.begin(), {0, read.usPerQuarter ? read.usPerQuarter : StartUsPerQuarter});
        // The name is stored before trackOf is called, which takes a view of it.
        held.payloads.push_back(read.voices.size() == 1 ? read.title
                                : voice.name.empty()    ? "V:" + voice.id
                                                        : voice.name);
        held.tracks.push_back(trackOf(played, held.payloads.back(), voice.channel, held.payloads));
    }
    return held;
}

std::string abcToMidi(std::string_view text, int tune, bool keepGrace)
{
    return smf::writeTracks(abcTracks(text, tune, keepGrace));
}

}  // namespace formats
