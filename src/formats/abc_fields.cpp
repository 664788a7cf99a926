/*
 * Parses the text values of a tune's header and body fields into numbers: meters, unit lengths,
 * tempos, part orders, key signatures and octave shifts. The parsers walk a value with a pair of
 * pointers, and number() and fraction() move the first one past what they read, so each step
 * starts where the last ended. Text that doesn't fit goes to fault(), which throws with a pointer
 * to the offending place; that is why words and trimmed pieces are kept as views and not copied.
 * Nothing is remembered between calls: parseKey starts from the key its caller passes in.
 */
#include "formats/abc_fields.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "base/visible.h"

namespace formats::abc {

namespace {

constexpr uint32_t LargestTempo = 0xFFFFFF;  // a tempo meta event's three bytes
constexpr double MicrosecondsAMinute = 60e6;

// The words of a value, split at white space.
std::vector<std::string_view> words(std::string_view value)
{
    std::vector<std::string_view> out;
    size_t at = 0;
    while (at < value.size()) {
        while (at < value.size() && isSpace(value[at]))
            ++at;
        size_t start = at;
        while (at < value.size() && !isSpace(value[at]))
            ++at;
        // False only when the value ends in white space, which would otherwise add an empty word;
        // callers read a word's first character unchecked.
        if (at > start)
            out.push_back(value.substr(start, at - start));
    }
    return out;
}

std::string lower(std::string_view s)
{
    std::string out(s);
    // The cast matters for bytes past 0x7F: as a negative char they would be outside what tolower
    // accepts.
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// N/D or N at `at`, moved past; a fraction of whole notes.
double fraction(const char*& at, const char* end)
{
    // number() returns 0 when there is no digit, so a missing number has to be caught before the
    // call.
    if (at == end || !isDigit(*at))
        fault(at, "a number expected");
    double value = double(number(at, end));
    if (at != end && *at == '/') {
        ++at;
        if (at == end || !isDigit(*at))
            fault(at, "a number expected after '/'");
        // Kept because number() moves `at` past the digits, and the fault should point at the
        // divisor itself.
        const char* place = at;
        int64_t below = number(at, end);
        if (below == 0)
            fault(place, "a division by 0");
        value /= double(below);
    }
    return value;
}

// The key signature's sharps (negative: flats) a tonic gives in major.
constexpr int MajorSharps[7] = {0, 2, 4, -1, 1, 3, 5};  // C D E F G A B
// The letters in the order sharps are added (flats the other way round).
constexpr int SharpOrder[7] = {3, 0, 4, 1, 5, 2, 6};  // F C G D A E B

struct Mode {
    const char* name;  // its first three letters
    int sharps;        // against major on the same tonic
};
// Added to the tonic's major count: D dorian is 2 - 2 = 0, A minor 3 - 3 = 0, F lydian -1 + 1 = 0.
constexpr Mode Modes[] = {{"maj", 0},  {"ion", 0},  {"mix", -1}, {"dor", -2}, {"aeo", -3},
                          {"min", -3}, {"phr", -4}, {"lyd", 1},  {"loc", -5}};

// Only the first three letters count, in either case, so "Dorian" and "dor" are the same; a lone
// "m" is minor. `sharps` is left alone when the word is no mode.
bool isMode(std::string_view word, int& sharps)
{
    std::string w = lower(word);
    if (w == "m") {
        sharps = -3;
        return true;
    }
    if (w.size() < 3)
        return false;
    for (const Mode& m : Modes)
        if (w.compare(0, 3, m.name) == 0) {
            sharps = m.sharps;
            return true;
        }
    return false;
}

// Walks the order of sharps once per sharp, or backwards once per flat, and goes round again past
// seven. For -2 it lowers B, then E; for 8 (G sharp major) it raises all seven letters and then F
// a second time.
KeySignature signatureOf(int sharps)
{
    KeySignature key{};
    for (int i = 0; i < std::abs(sharps); ++i) {
        int letter = sharps > 0 ? SharpOrder[i % 7] : SharpOrder[6 - i % 7];
        key[letter] = int8_t(key[letter] + (sharps > 0 ? 1 : -1));
    }
    return key;
}

// ^f, _b, =c, ^^f, __b, any run of them (^f^c), either case, octave marks
// allowed: letters' alterations in a key.
bool explicitAccidentals(std::string_view word, KeySignature& key)
{
    // Worked out on a copy, so a word that turns out not to be accidentals leaves `key` untouched.
    // parseKey relies on this when it tries a word here before taking it as a setting.
    KeySignature changed = key;
    size_t at = 0;
    while (at < word.size()) {
        size_t marks = 0;
        while (at + marks < word.size() &&
               (word[at + marks] == '^' || word[at + marks] == '_' || word[at + marks] == '='))
            ++marks;
        // Each turn needs one or two marks and then a letter from A to G; a plain word such as
        // "treble" fails at once with no marks.
        if (marks == 0 || marks > 2 || at + marks >= word.size() || letterIndex(word[at + marks]) < 0)
            return false;
        if (word[at] == '=' && marks > 1)
            return false;
        int alteration = word[at] == '=' ? 0 : (word[at] == '^' ? 1 : -1) * int(marks);
        changed[size_t(letterIndex(word[at + marks]))] = int8_t(alteration);
        at += marks + 1;
        while (at < word.size() && (word[at] == ',' || word[at] == '\''))
            ++at;
    }
    key = changed;
    return true;
}

// Expects lower case. The one-letter clefs must be the whole word, while the named ones match as a
// prefix, so that "treble-8" still counts.
bool isClef(const std::string& word)
{
    if (word == "c" || word == "f" || word == "g")
        return true;
    for (const char* clef : {"treble", "bass", "alto", "tenor", "perc", "none", "soprano", "mezzosoprano", "baritone",
                             "subbass", "french"})
        if (word.rfind(clef, 0) == 0)
            return true;
    return false;
}

// The octave shift of one word of a key or voice: clef=treble-8, bass+8, octave=-1.
void shiftOf(std::string_view word, OctaveShift& shift)
{
    std::string w = lower(word);
    if (w.rfind("octave=", 0) == 0) {
        // The match was made on the lower-case copy, but the digits are read from `word` itself,
        // so a fault points into the text. 7 is the length of "octave=".
        const char* at = word.data() + 7;
        const char* end = word.data() + word.size();
        int sign = 1;
        if (at != end && (*at == '-' || *at == '+'))
            sign = *at++ == '-' ? -1 : 1;
        if (at == end || !isDigit(*at))
            fault(at, "octave= needs a whole number");
        shift = {true, sign * int(number(at, end))};
        return;
    }
    if (w.rfind("clef=", 0) == 0)
        w = w.substr(5);
    else if (!isClef(w))
        return;
    // Only a clef that says -8 or +8 moves the octave; another keeps it.
    bool down = w.size() > 2 && w.compare(w.size() - 2, 2, "-8") == 0;
    // The size test comes first because size() - 2 would wrap round for a shorter word.
    bool up = w.size() > 2 && w.compare(w.size() - 2, 2, "+8") == 0;
    if (down || up)
        shift = {true, down ? -1 : 1};
}

}  // namespace

void fault(const char* at, std::string what) { throw Fault{at, std::move(what)}; }

// The result is a view into the same text even when nothing is left, so callers can still use its
// data() as a place.
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// `at` must not be the end, since its byte is read to tell the sequence's length: 0xC3 leads two
// bytes, 0xE2 three. A sequence cut short by the end is shown as far as it goes.
std::string shown(const char* at, const char* end)
{
    auto lead = static_cast<unsigned char>(*at);
    size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return "'" + base::visible(std::string_view(at, std::min(length, size_t(end - at)))) + "'";
}

int64_t number(const char*& at, const char* end)
{
    const char* start = at;
    int64_t value = 0;
    while (at != end && isDigit(*at)) {
        value = value * 10 + (*at++ - '0');
        // Tested after each digit, so the value never grows past about ten times the limit however
        // long the run of digits, and callers may narrow the result to int.
        if (value > LargestNumber)
            fault(start, "a number past " + std::to_string(LargestNumber));
    }
    return value;
}

Meter parseMeter(std::string_view value)
{
    value = trimmed(value);
    Meter meter;
    value = value.substr(0, std::min(value.find_first_of(" \t"), value.size()));  // M:2/4 3/4 alternates: the first
    if (value.empty() || lower(value) == "none") {
        meter.free = true;
        return meter;
    }
    // A new Meter is already 4/4, which is what C stands for.
    if (value == "C")
        return meter;
    if (value == "C|") {
        meter.beats = meter.unit = 2;
        return meter;
    }
    const char* at = value.data();
    const char* end = at + value.size();
    bool bracketed = *at == '(';
    if (bracketed)
        ++at;
    int beats = 0;
    for (;;) {
        if (at == end || !isDigit(*at))
            fault(at, "not a meter: C, C|, none or beats/unit");
        beats += int(number(at, end));
        // Tested after each part is added: the sum was within the limit before and a part is
        // within it too, so the int cannot overflow. (2+3)/8 comes to 5 beats.
        if (beats > LargestNumber)
            fault(value.data(), "a meter past " + std::to_string(LargestNumber) + " beats");
        if (at == end || *at != '+')
            break;
        ++at;
    }
    if (bracketed) {
        if (at == end || *at != ')')
            fault(at, "')' expected");
        ++at;
    }
    if (at == end && !bracketed) {  // M:2, as abc2midi reads it: of whole notes
        meter.beats = beats;
        meter.unit = 1;
        return meter;
    }
    // A bracketed sum without a unit ends up here as well, since only a bare number may go without
    // one.
    if (at == end || *at != '/')
        fault(at, "'/' expected in the meter");
    ++at;
    if (at == end || !isDigit(*at))
        fault(at, "the meter's unit expected");
    const char* unitAt = at;
    int unit = int(number(at, end));
    // Meter::bar() divides by the unit.
    if (unit == 0)
        fault(unitAt, "a meter of 0 units");
    if (at != end)
        fault(at, "unexpected text after the meter");
    meter.beats = beats;
    meter.unit = unit;
    return meter;
}

double parseUnitLength(std::string_view value)
{
    value = trimmed(value);
    const char* at = value.data();
    const char* end = at + value.size();
    double length = fraction(at, end);
    if (at != end)
        fault(at, "unexpected text after the unit length");
    // Reached with a numerator of 0, as in 0/8. `at` is already at the end, so the fault points to
    // the value's start.
    if (length <= 0)
        fault(value.data(), "a unit length of 0");
    return length;
}

// 2/4 is a bar of 0.5 and gives 1/16; 3/4 and 6/8 are exactly 0.75 and give 1/8, as does a free
// meter.
double defaultUnitLength(const Meter& meter) { return !meter.free && meter.bar() < 0.75 ? 1.0 / 16 : 1.0 / 8; }

// Copies the value without its quoted text into `bare`, splits that at '=' into the beat and the
// beats a minute, and turns the two into microseconds. An empty result means no number was asked
// for; a tempo that is begun but malformed is a fault.
std::optional<uint32_t> parseTempo(std::string_view value, double unitLength)
{
    // The quoted text goes; what is left is the tempo proper.
    std::string bare;
    std::vector<const char*> places;  // of each byte of `bare` in the text
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '"') {
            size_t close = value.find('"', i + 1);
            if (close == std::string_view::npos)
                fault(value.data() + i, "a '\"' without its end");
            i = close;
            // A space stands in for the quoted text, so that the numbers on either side of it
            // don't run together.
            bare += ' ';
            places.push_back(value.data() + i);
            continue;
        }
        bare += value[i];
        places.push_back(value.data() + i);
    }
    // Turns an index into `bare` back into a place in the value, which works because `places` gets
    // one entry for each byte added to `bare`. An index past the last gives the value's end.
    auto at = [&](size_t i) { return i < places.size() ? places[i] : value.data() + value.size(); };
    size_t equals = bare.find('=');
    std::string_view text = bare;
    double beat = 0.25;
    size_t bpmFrom = 0;
    if (equals != std::string::npos) {
        std::string_view beats = trimmed(text.substr(0, equals));
        size_t beatsFrom = size_t(beats.data() - bare.data());
        if (beats.empty())
            fault(at(equals), "the beat expected before '='");
        if (beats[0] == 'C' || beats[0] == 'c') {
            // The old form: C is the unit length, Cn n of them.
            const char* p = beats.data() + 1;
            const char* e = beats.data() + beats.size();
            // With a unit length of 1/8, C3 is a beat of 0.375 and C alone one of 0.125.
            beat = unitLength * (p != e && isDigit(*p) ? double(number(p, e)) : 1);
            if (p != e)
                fault(at(beatsFrom + size_t(p - beats.data())), "unexpected text in the beat");
        } else {
            beat = 0;
            // The fractions add up: "1/4 1/8" is a beat of 0.375.
            for (std::string_view w : words(beats)) {
                const char* p = w.data();
                const char* e = p + w.size();
                size_t from = size_t(p - bare.data());
                // fraction() reads from `bare`, which is gone once this function is left, so its
                // fault is thrown again with the matching place in the value.
                try {
                    beat += fraction(p, e);
                } catch (const Fault& f) {
                    fault(at(from + size_t(f.at - w.data())), f.what);
                }
                if (p != e)
                    fault(at(from + size_t(p - w.data())), "not a beat: a fraction such as 1/4 expected");
            }
        }
        bpmFrom = equals + 1;
    }
    std::string_view bpmText = trimmed(text.substr(bpmFrom));
    if (bpmText.empty()) {
        if (equals != std::string::npos)
            fault(at(equals), "beats a minute expected after '='");
        return std::nullopt;  // words only
    }
    // Words before the number are passed over only after an '='; without one, unquoted words fail
    // the digit test below.
    if (equals != std::string::npos)  // 1/4=ca. 80
        while (!bpmText.empty() && !isDigit(bpmText[0]) &&
               (std::isalpha(static_cast<unsigned char>(bpmText[0])) || bpmText[0] == '.' || bpmText[0] == ' '))
            bpmText.remove_prefix(1);
    if (bpmText.empty())
        fault(at(equals), "beats a minute expected after '='");
    size_t from = size_t(bpmText.data() - bare.data());
    if (!isDigit(bpmText[0]))
        fault(at(from), "not a tempo: beats a minute expected");
    const char* p = bpmText.data();
    const char* e = p + bpmText.size();
    double bpm = double(number(p, e));
    if (p != e && *p == '.') {  // a decimal fraction of a beat
        ++p;
        double scale = 0.1;
        while (p != e && isDigit(*p)) {
            bpm += (*p++ - '0') * scale;
            scale /= 10;
        }
    }
    if (p != e)
        fault(at(from + size_t(p - bpmText.data())), "unexpected text after the tempo");
    // beat * 4 is the beat in quarter notes: 3/8=80 is 80 * 1.5 = 120 quarters a minute, so 500000
    // microseconds.
    double us = MicrosecondsAMinute / (bpm * beat * 4);
    // Written as negated conditions so that a NaN fails too. Very slow tempos are refused: 1/4=3
    // would need 20000000, more than three bytes hold.
    if (!(bpm > 0 && beat > 0) || !(us >= 1 && us <= LargestTempo))
        fault(at(from), "a tempo MIDI cannot hold");
    return uint32_t(std::lround(us));
}

// Keeps a stack of strings, one for each open bracket, with the whole order at the bottom. For
// "(AB)2C" the group collects "AB", the ')' appends it twice to the string below, and C makes it
// "ABABC".
std::string parsePartOrder(std::string_view value)
{
    std::vector<std::string> open{""};  // the groups begun and not yet closed
    const char* at = value.data();
    const char* end = at + value.size();
    auto repeat = [&](const std::string& group) {
        int64_t times = at != end && isDigit(*at) ? number(at, end) : 1;
        std::string& into = open.back();
        for (int64_t i = 0; i < times; ++i) {
            // Tested before each copy is added and for inner groups too, so nested counts cannot
            // multiply into a huge string.
            if (into.size() + group.size() > MostParts)
                fault(value.data(), "a part order of more than " + std::to_string(MostParts) + " parts");
            into += group;
        }
    };
    while (at != end) {
        char c = *at++;
        if (c >= 'A' && c <= 'Z') {
            repeat(std::string(1, c));
        } else if (c == '(') {
            open.emplace_back();
        } else if (c == ')' && open.size() > 1) {
            std::string group = std::move(open.back());
            // The group comes off the stack before repeat() runs, because repeat() appends to
            // whatever is then on top.
            open.pop_back();
            repeat(group);
        } else if (c != '.' && !isSpace(c)) {
            // Counts are taken up by repeat(), so a digit seen here follows neither a part nor a
            // group; it makes the value no order, as does a ')' that closes nothing.
            return "";
        }
    }
    return open.size() == 1 ? open.front() : "";
}

OctaveShift octaveShiftOf(std::string_view value)
{
    OctaveShift shift;
    // Where several words give a shift, the last one stands.
    for (std::string_view w : words(value))
        shiftOf(w, shift);
    return shift;
}

// Reads an optional tonic with its mode first, then takes the remaining words as accidentals or
// settings. Without a tonic, the accidentals are laid over the key passed in. `key` is written
// only at the end, so a fault leaves it as it was.
void parseKey(std::string_view value, KeySignature& key, OctaveShift& shift)
{
    std::vector<std::string_view> all = words(value);
    size_t next = 0;
    KeySignature signature = key;
    if (!all.empty()) {
        std::string_view first = all[0];
        std::string word = lower(first);
        if (word == "none") {
            signature = {};
            next = 1;
        } else if (first == "HP" || first == "Hp") {
            signature = signatureOf(2);  // the pipes' F sharp and C sharp
            next = 1;
        } else if (first[0] >= 'A' && first[0] <= 'G') {
            int sharps = MajorSharps[letterIndex(first[0])];
            size_t at = 1;
            if (at < first.size() && (first[at] == '#' || first[at] == 'b')) {
                // A sharp on the tonic raises all seven letters, hence 7: F sharp major is -1 + 7
                // = 6 sharps, B flat major 5 - 7 = -2.
                sharps += first[at] == '#' ? 7 : -7;
                ++at;
            }
            std::string_view mode = first.substr(at);
            // Accidentals may follow the tonic and mode unspaced (C^f^c).
            size_t glued = mode.find_first_of("^_=");
            std::string_view accidentals;
            if (glued != std::string_view::npos) {
                accidentals = mode.substr(glued);
                mode = mode.substr(0, glued);
            }
            next = 1;
            bool explicitOnly = false;
            // "A min" has its mode in the next word. That word is used up only if it is a mode or
            // `exp`; otherwise it is left for the loop below, as it may be a clef.
            if (mode.empty() && accidentals.empty() && next < all.size()) {
                int modeSharps = 0;
                if (isMode(all[next], modeSharps) || lower(all[next]) == "exp")
                    mode = all[next++];
            }
            if (!mode.empty()) {
                int modeSharps = 0;
                if (lower(mode) == "exp")
                    explicitOnly = true;
                else if (isMode(mode, modeSharps))
                    sharps += modeSharps;
                else
                    fault(mode.data(), "unknown mode '" + std::string(mode) + "'");
            }
            if (next < all.size() && lower(all[next]) == "exp") {
                explicitOnly = true;
                ++next;
            }
            if (std::abs(sharps) > 14)
                fault(first.data(), "a key of more than 14 sharps or flats");
            // With `exp` the tonic and mode count for nothing, and the accidentals that follow
            // start from a key of naturals.
            signature = explicitOnly ? KeySignature{} : signatureOf(sharps);
            if (!accidentals.empty() && !explicitAccidentals(accidentals, signature))
                fault(accidentals.data(), "not part of a key: '" + std::string(accidentals) + "'");
        }
    }
    for (; next < all.size(); ++next) {
        std::string_view w = all[next];
        // Accidentals are tried before settings because "=c" also contains a '=' and would
        // otherwise be passed over as a setting.
        if (explicitAccidentals(w, signature))
            continue;
        if (w.find('=') != std::string_view::npos || isClef(lower(w))) {
            shiftOf(w, shift);
            continue;
        }
        fault(w.data(), "not part of a key: '" + std::string(w) + "'");
    }
    key = signature;
}
}  // namespace formats::abc
