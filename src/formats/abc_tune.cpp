#include "formats/abc_tune.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "formats/abc_fields.h"
#include "formats/failure.h"
#include "formats/pitch.h"

namespace formats::abc {

namespace {

using Kind = Written::Kind;

constexpr int MiddleCKey = 60;  // C; c is the octave above
constexpr int Semitones[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int8_t Unset = 127;         // a letter with no accidental in the bar so far
constexpr int GraceDivider = 4;       // a grace note lasts a quarter of the unit length, as abc2midi plays it
constexpr double BrokenLonger = 1.5;  // a>b: a dotted, b halved
constexpr int HighestEnding = 30;     // the passes of a section, a bit each

// The text up to a '%' that starts a comment ("\%" is a percent sign).
std::string_view uncommented(std::string_view s)
{
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == '%' && (i == 0 || s[i - 1] != '\\'))
            return s.substr(0, i);
    return s;
}

// A note's written pitch, to carry a tie's accidental into the next bar.
struct Pitch {
    int letter;  // C 0 to B 6
    int octave;  // 0 for C to B, 1 for c to b, moved by ' and ,
    int key;
};

struct VoiceState {
    Voice voice;
    KeySignature key{};
    double unit = 1.0 / 8;
    std::array<int8_t, 7> bar{};  // the accidentals written in the bar so far, by letter
    size_t group = 0;             // where the last note, chord or rest begins in voice.written
    bool haveGroup = false;
    std::vector<Pitch> groupPitches;  // the last note's or chord's
    std::vector<Pitch> ties;          // tied from the last note or chord, awaiting the next
    double broken = 1;                // the next note's share of a broken rhythm
    int octaves = 0;                  // from the clef (treble-8) or octave=
    int transpose = 0;                // semitones, from %%MIDI transpose
    int tupletLeft = 0;
    double tuplet = 1;
};

class Reader {
public:
    // `expected`: how many things the first voice may write, to make room for at once.
    Reader(bool keepGrace, size_t mostNotes, size_t expected)
        : keepGrace(keepGrace),
          mostNotes(mostNotes),
          expected(expected)
    {
    }

    void line(std::string_view text)
    {
        std::string_view bare = trimmed(text);
        if (inTextBlock) {
            inTextBlock = bare.rfind("%%end", 0) != 0;
            return;
        }
        if (bare.rfind("%%begin", 0) == 0) {
            inTextBlock = true;  // text, PostScript or SVG for the page, to its %%end
            return;
        }
        if (bare.rfind("%%MIDI", 0) == 0) {
            directive(bare.substr(6));
            return;
        }
        if (bare.empty() || bare[0] == '%')
            return;
        if (isField(text))
            field(text[0], text.substr(2));
        else if (!inHeader)  // text in the header, before its K:, is passed over as abc2midi does
            music(text);
    }

    // %%MIDI directives of abc2midi's that change which notes sound when;
    // the others (programs, volumes, drums, chords) are its own to perform.
    void directive(std::string_view text)
    {
        std::string_view rest = trimmed(uncommented(text));
        size_t space = rest.find_first_of(" \t");
        std::string_view name = rest.substr(0, space);
        std::string_view args = space == std::string_view::npos ? std::string_view() : trimmed(rest.substr(space));
        const char* at = args.data();
        const char* end = at + args.size();
        auto integer = [&]() {
            while (at != end && isSpace(*at))
                ++at;
            int sign = 1;
            if (at != end && *at == '-') {
                sign = -1;
                ++at;
            }
            if (at == end || !isDigit(*at))
                fault(at, "%%MIDI " + std::string(name) + " needs a number");
            return sign * int(number(at, end));
        };
        if (name == "ratio") {
            int a = integer(), b = integer();
            if (a <= 0 || b <= 0)
                fault(args.data(), "%%MIDI ratio needs two numbers from 1");
            brokenLonger = 2.0 * a / (a + b);
        } else if (name == "gracedivider") {
            graceDivider = integer();
            if (graceDivider <= 0)
                fault(args.data(), "%%MIDI gracedivider needs a number from 1");
        } else if (name == "transpose") {
            int semitones = integer();
            if (std::abs(semitones) > 127)
                fault(args.data(), "%%MIDI transpose past 127 semitones");
            if (inBody())
                voice().transpose = semitones;
            else
                transpose = semitones;
        } else if (name == "channel") {
            int channel = integer();
            if (channel < 1 || channel > 16)
                fault(args.data(), "%%MIDI channel needs a channel from 1 to 16");
            if (inBody())
                voice().voice.channel = channel;
            else
                this->channel = channel;
        }
    }

    // Before any tune, for the file's header.
    void fileHeader(std::string_view text)
    {
        forEachLine(text, [&](std::string_view l, int) {
            std::string_view bare = trimmed(l);
            if (bare.rfind("%%MIDI", 0) == 0)
                directive(bare.substr(6));
            return true;
        });
        fromFile = false;
    }

    Tune finish(const char* start)
    {
        if (inHeader)
            fault(start, "no K: field, which ends a tune's header and starts its music");
        for (VoiceState& v : voices)
            tune.voices.push_back(std::move(v.voice));
        return std::move(tune);
    }

private:
    bool keepGrace;
    size_t mostNotes;
    size_t expected;
    size_t written = 0;
    Tune tune;
    bool inHeader = true, haveTitle = false, unitGiven = false;
    Meter meter;
    double unit = 1.0 / 8;
    KeySignature key{};
    std::vector<VoiceState> voices;
    size_t current = 0;
    bool haveCurrent = false;
    bool inTextBlock = false, fromFile = true;
    double brokenLonger = BrokenLonger;
    int graceDivider = GraceDivider;
    int transpose = 0, channel = 1, octaves = 0;

    bool inBody() const { return !fromFile && !inHeader; }

    char part = 0;  // the body's part so far: every voice starts its music there

    void markPart(VoiceState& v)
    {
        Written w;
        w.kind = Kind::Part;
        w.value = uint32_t(part);
        push(v, w);
    }

    VoiceState& voice()
    {
        if (!haveCurrent) {
            if (voices.empty())
                newVoice("");
            current = 0;
            haveCurrent = true;
        }
        return voices[current];
    }

    size_t newVoice(std::string_view id)
    {
        VoiceState v;
        v.voice.id = std::string(id);
        v.key = key;
        v.unit = unit;
        v.bar.fill(Unset);
        v.transpose = transpose;
        v.octaves = octaves;
        v.voice.channel = channel;
        if (voices.empty())
            v.voice.written.reserve(expected);
        if (part)
            markPart(v);
        voices.push_back(std::move(v));
        return voices.size() - 1;
    }

    void startBody()
    {
        inHeader = false;
        if (!unitGiven)
            unit = defaultUnitLength(meter);
        for (VoiceState& v : voices) {
            v.key = key;
            v.unit = unit;
        }
    }

    [[noreturn]] void tooMany() const
    {
        throw Failure("the tune has more than " + std::to_string(mostNotes) + " notes (or rests and bars)");
    }

    // Notes count against the cap, and so do rests and bars, four of them
    // a note, so that a text of nothing else is bounded too.
    void push(VoiceState& v, const Written& w)
    {
        written += w.kind == Kind::Note || w.kind == Kind::Grace ? 4 : 1;
        if (written > 4 * mostNotes)
            tooMany();
        // Copied a field at a time, as the caller has just written them: a
        // copy of the whole would wait on those stores.
        static_assert(sizeof(Written) == 24, "a field added to Written is copied here too");
        Written& to = v.voice.written.emplace_back();
        to.kind = w.kind;
        to.tie = w.tie;
        to.chordNext = w.chordNext;
        to.key = w.key;
        to.value = w.value;
        to.length = w.length;
        to.advance = w.advance;
    }

    // A field from a field line or an inline field ([K:G]); the value is a
    // view into the text.
    void field(char letter, std::string_view value)
    {
        std::string_view bare = trimmed(uncommented(value));
        switch (letter) {
        case 'T':
            if (!haveTitle) {
                tune.title = std::string(bare);
                haveTitle = true;
            }
            break;
        case 'M': meter = parseMeter(bare); break;
        case 'L':
            if (inHeader) {
                unit = parseUnitLength(bare);
                unitGiven = true;
            } else {
                voice().unit = parseUnitLength(bare);
            }
            break;
        case 'Q': {
            std::optional<uint32_t> us = parseTempo(bare, inHeader ? (unitGiven ? unit : defaultUnitLength(meter))
                                                                   : voice().unit);
            if (!us)
                break;
            if (inHeader) {
                tune.usPerQuarter = *us;
            } else {
                Written w;
                w.kind = Kind::Tempo;
                w.value = *us;
                push(voice(), w);
            }
            break;
        }
        case 'K': {
            OctaveShift shift;
            if (inHeader) {
                parseKey(bare, key, shift);
                if (shift.given) {
                    octaves = shift.octaves;
                    for (VoiceState& v : voices)
                        v.octaves = octaves;
                }
                startBody();
            } else {
                parseKey(bare, voice().key, shift);
                if (shift.given)
                    voice().octaves = shift.octaves;
            }
            break;
        }
        case 'V': voiceField(bare); break;
        case 'P':
            if (inHeader) {
                tune.partOrder = parsePartOrder(bare);
            } else if (!bare.empty() && bare[0] >= 'A' && bare[0] <= 'Z') {
                part = bare[0];
                for (VoiceState& v : voices)
                    markPart(v);
            }
            break;
        default: break;  // read and ignored: titles of parts, lyrics, notes, directives
        }
    }

    // V:ID [name="..."|nm="..."] [other settings]: that voice from here on.
    void voiceField(std::string_view value)
    {
        size_t idEnd = 0;
        while (idEnd < value.size() && !isSpace(value[idEnd]))
            ++idEnd;
        std::string_view id = value.substr(0, idEnd);
        if (id.empty())
            fault(value.data(), "a voice's name expected after V:");
        size_t index = voices.size();
        for (size_t i = 0; i < voices.size(); ++i)
            if (voices[i].voice.id == id)
                index = i;
        if (index == voices.size())
            index = newVoice(id);
        std::string_view rest = value.substr(idEnd);
        if (OctaveShift shift = octaveShiftOf(rest); shift.given)
            voices[index].octaves = shift.octaves;
        for (std::string_view setting : {std::string_view("name="), std::string_view("nm=")}) {
            size_t at = rest.find(setting);
            while (at != std::string_view::npos && at > 0 && !isSpace(rest[at - 1]))
                at = rest.find(setting, at + 1);
            if (at == std::string_view::npos)
                continue;
            std::string_view named = rest.substr(at + setting.size());
            if (!named.empty() && named[0] == '"') {
                size_t close = named.find('"', 1);
                named = named.substr(1, close == std::string_view::npos ? named.npos : close - 1);
            } else {
                size_t space = named.find_first_of(" \t");
                named = named.substr(0, space);
            }
            voices[index].voice.name = std::string(named);
            break;
        }
        if (!inHeader) {
            current = index;
            haveCurrent = true;
        }
    }

    // Digits and slashes after a note: 2, /2, /, //, 3/2, 3/.
    static double lengthFactor(const char*& at, const char* end)
    {
        double factor = at != end && isDigit(*at) ? double(number(at, end)) : 1;
        while (at != end && *at == '/') {
            ++at;
            if (at != end && isDigit(*at)) {
                const char* place = at;
                int64_t below = number(at, end);
                if (below == 0)
                    fault(place, "a division by 0");
                factor /= double(below);
            } else {
                factor /= 2;
            }
        }
        return factor;
    }

    static bool startsNote(char c) { return letterIndex(c) >= 0 || c == '^' || c == '_' || c == '='; }

    // A note at `at` (its accidentals, letter, octave marks and length),
    // moved past: its key, and its length in units.
    struct Note {
        Pitch pitch;
        double units;
    };
    Note note(VoiceState& v, const char*& at, const char* end, bool grace)
    {
        const char* start = at;
        int accidental = 0;
        bool explicitly = false;
        if (*at == '=') {
            explicitly = true;
            ++at;
        } else {
            while (at != end && (*at == '^' || *at == '_') && std::abs(accidental) < 2) {
                accidental += *at == '^' ? 1 : -1;
                explicitly = true;
                ++at;
            }
        }
        // A microtone (^/, _3/2) bends the natural note, which is what a key
        // can say of it; as abc2midi plays it, the natural holds to the bar's end.
        bool microtone = explicitly && at != end && (*at == '/' || isDigit(*at));
        if (microtone) {
            lengthFactor(at, end);
            accidental = 0;
        }
        if (at == end || letterIndex(*at) < 0)
            fault(at, "a note's letter expected");
        int letter = letterIndex(*at);
        int octave = *at >= 'a' ? 1 : 0;
        ++at;
        while (at != end && (*at == '\'' || *at == ',')) {
            octave += *at == '\'' ? 1 : -1;
            ++at;
        }
        std::optional<int> carried;
        if (!explicitly)
            for (const Pitch& p : v.ties)
                if (p.letter == letter && p.octave == octave)
                    carried = p.key;
        // A grace note's accidental holds in the bar when grace notes are
        // played, as in abc2midi, which passes over them all otherwise.
        if (explicitly && (!grace || keepGrace))
            v.bar[size_t(letter)] = int8_t(accidental);
        int alteration = explicitly                       ? accidental
                         : v.bar[size_t(letter)] != Unset ? v.bar[size_t(letter)]
                                                          : v.key[size_t(letter)];
        int key = carried ? *carried
                          : MiddleCKey + 12 * (octave + v.octaves) + Semitones[letter] + alteration + v.transpose;
        if (key < 0 || key >= MidiKeys)
            fault(start, "a note outside MIDI's keys");
        double units = lengthFactor(at, end);
        return {{letter, octave, key}, units};
    }

    // The factor the group just written takes from a broken rhythm and a tuplet.
    void finishGroup(VoiceState& v, size_t begin, bool tupletApplies)
    {
        double factor = v.broken;
        v.broken = 1;
        if (tupletApplies && v.tupletLeft > 0) {
            factor *= v.tuplet;
            --v.tupletLeft;
        }
        scaleGroup(v, begin, factor);
        v.group = begin;
        v.haveGroup = true;
    }

    static void scaleGroup(VoiceState& v, size_t begin, double factor)
    {
        if (factor == 1)
            return;  // as most groups are
        for (size_t i = begin; i < v.voice.written.size(); ++i) {
            Written& w = v.voice.written[i];
            if (w.kind == Kind::Note || w.kind == Kind::Rest) {
                w.length *= factor;
                w.advance *= factor;
            }
        }
    }

    // `>` or `<` after a note, run of n: the one before takes 2 - 1/2^n of
    // its length, the next 1/2^n, or the other way round.
    void broken(VoiceState& v, const char*& at, const char* end)
    {
        char sign = *at;
        const char* start = at;
        int run = 0;
        while (at != end && *at == sign && run < 3) {
            ++run;
            ++at;
        }
        if (!v.haveGroup)
            fault(start, "a broken rhythm without a note before it");
        double small = run == 1 ? 2 - brokenLonger : 1.0 / (1 << run), large = 2 - small;
        scaleGroup(v, v.group, sign == '>' ? large : small);
        v.broken = sign == '>' ? small : large;
    }

    void singleNote(VoiceState& v, const char*& at, const char* end)
    {
        Note n = note(v, at, end, false);
        v.ties.clear();
        Written w;
        w.kind = Kind::Note;
        w.key = int8_t(n.pitch.key);
        w.length = w.advance = n.units * v.unit;
        size_t begin = v.voice.written.size();
        push(v, w);
        v.groupPitches = {n.pitch};
        finishGroup(v, begin, true);
    }

    void chord(VoiceState& v, const char*& at, const char* end)
    {
        const char* open = at++;
        size_t begin = v.voice.written.size();
        std::vector<Pitch> pitches, tied;
        double first = -1;
        for (;;) {
            if (at == end)
                fault(open, "a chord without its ']'");
            char c = *at;
            if (c == ']') {
                ++at;
                break;
            }
            if (startsNote(c)) {
                Note n = note(v, at, end, false);
                Written w;
                w.kind = Kind::Note;
                w.key = int8_t(n.pitch.key);
                w.length = n.units * v.unit;
                w.chordNext = true;
                if (first < 0)
                    first = w.length;
                push(v, w);
                pitches.push_back(n.pitch);
            } else if (c == '-' && !pitches.empty()) {
                v.voice.written.back().tie = true;
                tied.push_back(pitches.back());
                ++at;
            } else if (c == ' ' || c == ',' || c == '(' || c == ')') {
                ++at;  // a space or a stray mark that abc2midi passes over too
            } else if (!skipDecoration(at, end)) {
                fault(at, "unexpected " + shown(at, end) + " in a chord");
            }
        }
        if (pitches.empty()) {
            lengthFactor(at, end);
            return;  // [] holds nothing, as an invisible chord
        }
        v.ties.clear();
        double factor = lengthFactor(at, end);
        for (size_t i = begin; i < v.voice.written.size(); ++i) {
            Written& w = v.voice.written[i];
            w.length *= factor;
            w.advance = first * factor;
        }
        v.voice.written.back().chordNext = false;
        v.groupPitches = pitches;
        finishGroup(v, begin, true);
        v.ties = tied;
    }

    void graces(VoiceState& v, const char*& at, const char* end)
    {
        const char* open = at++;
        for (;;) {
            if (at == end)
                fault(open, "grace notes without their '}'");
            char c = *at;
            if (c == '}') {
                ++at;
                return;
            }
            if (startsNote(c)) {
                Note n = note(v, at, end, true);
                if (keepGrace) {
                    Written w;
                    w.kind = Kind::Grace;
                    w.key = int8_t(n.pitch.key);
                    w.length = n.units * v.unit / graceDivider;
                    push(v, w);
                }
            } else if (c == '/' || c == '[' || c == ']' || c == ' ' || c == '-' || c == '(' || c == ')' || c == ',') {
                ++at;
            } else if (!skipDecoration(at, end)) {
                fault(at, "unexpected " + shown(at, end) + " among grace notes");
            }
        }
    }

    void rest(VoiceState& v, const char*& at, const char* end)
    {
        char c = *at++;
        Written w;
        w.kind = Kind::Rest;
        bool bars = c == 'Z' || c == 'X';
        if (bars)
            w.length = (at != end && isDigit(*at) ? double(number(at, end)) : 1) * meter.bar();
        else
            w.length = lengthFactor(at, end) * v.unit;
        w.advance = w.length;
        v.ties.clear();
        size_t begin = v.voice.written.size();
        push(v, w);
        v.groupPitches.clear();
        finishGroup(v, begin, !bars);
    }

    // (p:q:r: the next r notes take the time of q, p of them.
    void tuplet(VoiceState& v, const char*& at, const char* end)
    {
        const char* start = at++;
        int p = int(number(at, end));
        if (p < 2)
            fault(start, "a tuplet of fewer than 2 notes");
        int q = 0, r = p;
        if (at != end && *at == ':') {
            ++at;
            if (at != end && isDigit(*at))
                q = int(number(at, end));
            if (at != end && *at == ':') {
                ++at;
                if (at != end && isDigit(*at))
                    r = int(number(at, end));
            }
        }
        if (q == 0)
            q = p == 3 || p == 6 ? 2 : p == 2 || p == 4 || p == 8 ? 3 : meter.compound() ? 3 : 2;
        v.tuplet = double(q) / p;
        v.tupletLeft = r;
    }

    void tie(VoiceState& v, const char*& at)
    {
        ++at;
        if (!v.haveGroup)
            return;  // a tie after a rest or at the start holds nothing
        bool any = false;
        for (size_t i = v.group; i < v.voice.written.size(); ++i)
            if (v.voice.written[i].kind == Kind::Note) {
                v.voice.written[i].tie = true;
                any = true;
            }
        if (any)
            v.ties = v.groupPitches;
    }

    // !name!, +name+, a quoted annotation or chord name, or one of the
    // decoration letters and signs: moved past.
    static bool skipDecoration(const char*& at, const char* end)
    {
        char c = *at;
        if (c == '!' || c == '+' || c == '"') {
            const char* close = std::find(at + 1, end, c);
            if (close == end) {
                if (c == '"')
                    fault(at, "a '\"' without its end on the line");
                ++at;  // an old line break ('!') or a lone '+'
                return true;
            }
            at = close + 1;
            return true;
        }
        if (c == '.' || c == '~' || (c >= 'H' && c <= 'W') || (c >= 'h' && c <= 'w')) {
            ++at;
            return true;
        }
        return false;
    }

    void barAccidentalsEnd(VoiceState& v) { v.bar.fill(Unset); }

    void ending(VoiceState& v, const char*& at, const char* end)
    {
        uint32_t passes = 0;
        for (;;) {
            const char* place = at;
            int from = int(number(at, end));
            int to = from;
            if (at != end && *at == '-') {
                ++at;
                if (at == end || !isDigit(*at))
                    fault(at, "an ending's last number expected after '-'");
                to = int(number(at, end));
            }
            if (from < 1 || to < from || to > HighestEnding)
                fault(place, "endings are numbered 1 to " + std::to_string(HighestEnding));
            for (int n = from; n <= to; ++n)
                passes |= 1u << n;
            if (at + 1 < end && (*at == ',' || *at == '.') && isDigit(at[1]))  // 1,3 and abcm2ps's 1.2
                ++at;
            else
                break;
        }
        Written w;
        w.kind = Kind::Ending;
        w.value = passes;
        push(v, w);
    }

    void barLine(VoiceState& v, const char*& at, const char* end)
    {
        const char* start = at;
        bool bar = false;
        if (*at == '[')
            ++at;  // [|
        while (at != end && (*at == '|' || *at == ':' || (*at == ']' && at > start && at[-1] == '|'))) {
            bar |= *at == '|';
            ++at;
        }
        std::string_view token(start, size_t(at - start));
        bool closes = token[0] == ':' || token.substr(0, 2) == "[:";
        bool opens = token.back() == ':';
        if (!bar && token.find("::") == std::string_view::npos)
            return;  // a lone ':', which abc2midi passes over
        if (token.size() >= 2 && !bar)
            closes = opens = true;  // ::
        Written w;
        w.kind = Kind::Bar;
        push(v, w);
        barAccidentalsEnd(v);
        if (closes) {
            w.kind = Kind::RepeatEnd;
            push(v, w);
        }
        if (opens) {
            w.kind = Kind::RepeatStart;
            push(v, w);
        }
        if (at != end && isDigit(*at))
            ending(v, at, end);
    }

    // [K:G] and the like; `at` on the '['.
    void inlineField(const char*& at, const char* end)
    {
        const char* close = std::find(at, end, ']');
        if (close == end)
            fault(at, "an inline field without its ']'");
        field(at[1], std::string_view(at + 3, size_t(close - at - 3)));
        at = close + 1;
    }

    void music(std::string_view text)
    {
        const char* at = text.data();
        const char* end = at + text.size();
        while (at != end) {
            VoiceState& v = voice();
            char c = *at;
            if (c == '%')
                return;
            if (isSpace(c) || c == '`' || c == '\\' || c == '$' || c == '*' || c == ')') {
                ++at;
            } else if (startsNote(c)) {
                singleNote(v, at, end);
            } else if (c == 'z' || c == 'x' || c == 'Z' || c == 'X') {
                rest(v, at, end);
            } else if (c == '[') {
                if (at + 2 < end && std::isalpha(static_cast<unsigned char>(at[1])) && at[2] == ':') {
                    inlineField(at, end);
                } else if (at + 1 < end && isDigit(at[1])) {
                    ++at;
                    ending(v, at, end);
                } else if (at + 1 < end && at[1] == '"') {
                    // An ending named in words ("last time"): the second pass's.
                    ++at;
                    skipDecoration(at, end);
                    Written w;
                    w.kind = Kind::Ending;
                    w.value = 1u << 2;
                    push(v, w);
                } else if (at + 1 < end && at[1] == '|') {
                    barLine(v, at, end);
                } else {
                    chord(v, at, end);
                }
            } else if (c == '|' || c == ':') {
                barLine(v, at, end);
            } else if (c == '{') {
                graces(v, at, end);
            } else if (c == '(') {
                if (at + 1 < end && isDigit(at[1]))
                    tuplet(v, at, end);
                else if (++at != end && (*at == '\'' || *at == ','))
                    ++at;  // a slur, placed above or below
            } else if (c == '-') {
                tie(v, at);
            } else if (c == '>' || c == '<') {
                broken(v, at, end);
            } else if (c == '&') {
                Written w;
                w.kind = Kind::Overlay;
                push(v, w);
                ++at;
            } else if (c == 'y') {
                ++at;  // a spacer, with its width
                while (at != end && isDigit(*at))
                    ++at;
            } else if (!skipDecoration(at, end)) {
                fault(at, "unexpected " + shown(at, end));
            }
        }
    }
};

}  // namespace

bool isField(std::string_view line)
{
    // The standard's, and abcm2ps's d: (decorations under the notes).
    static constexpr std::string_view Letters = "ABCDFGHIKLMmNOPQRrSsTUVWwXZd+";
    return line.size() >= 2 && line[1] == ':' && Letters.find(line[0]) != std::string_view::npos;
}

std::string_view fieldValue(std::string_view line) { return trimmed(uncommented(line.substr(2))); }

Tune readTune(std::string_view fileHeader, std::string_view text, bool keepGrace, size_t mostNotes)
{
    // Room for a thing written at each letter, rest or bar line, which most
    // tunes write in one voice.
    size_t expected = size_t(std::count_if(text.begin(), text.end(), [](char c) {
        char lower = char(c | 0x20);
        return (lower >= 'a' && lower <= 'g') || lower == 'z' || lower == 'x' || c == '|' || c == ':';
    }));
    Reader reader(keepGrace, mostNotes, std::min(expected, 4 * mostNotes));
    reader.fileHeader(fileHeader);
    forEachLine(text, [&](std::string_view line, int) {
        reader.line(line);
        return true;
    });
    return reader.finish(text.data());
}

}  // namespace formats::abc
