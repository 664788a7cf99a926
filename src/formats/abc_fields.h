// The values of the ABC fields that set how a tune's notes sound: the meter
// (M:), the unit note length (L:), the tempo (Q:) and the key (K:).
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace formats::abc {

// A fault at a place in the text (a pointer into it); the reader turns it
// into a line and column.
struct Fault {
    const char* at;
    std::string what;
};

[[noreturn]] void fault(const char* at, std::string what);

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
inline bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Without the white space at either end.
std::string_view trimmed(std::string_view s);

// The character at `at` (a whole UTF-8 sequence), quoted and made safe to show.
std::string shown(const char* at, const char* end);

// Each line of the text with its number, counted from 1, until `each` says false.
template <typename Each>
void forEachLine(std::string_view text, Each each)
{
    int number = 1;
    for (size_t at = 0; at < text.size(); ++number) {
        size_t eol = text.find('\n', at);
        if (eol == std::string_view::npos)
            eol = text.size();
        if (!each(text.substr(at, eol - at), number))
            return;
        at = eol + 1;
    }
}

// The largest number a length, a count or a tempo may hold: far past music,
// short of any overflow.
inline constexpr int64_t LargestNumber = 1 << 20;

// The whole number at `at` (which must be a digit), moved past; a Fault
// past LargestNumber.
int64_t number(const char*& at, const char* end);

struct Meter {
    int beats = 4;  // of the numerator, the sum of its parts for (2+3)/8
    int unit = 4;
    bool free = false;  // M:none

    // A bar's length in whole notes (one whole note when the meter is free).
    double bar() const { return free ? 1.0 : double(beats) / unit; }
    // Whether the beat divides in three (6/8, 9/8, 12/8), which sets a
    // tuplet's default time.
    bool compound() const { return !free && beats % 3 == 0 && beats > 3; }
};

// C, C|, none, N/D and (A+B+...)/D.
Meter parseMeter(std::string_view value);

// The unit note length: 1/N, N/D or N, in whole notes.
double parseUnitLength(std::string_view value);

// The unit length a tune takes without L:, from its meter.
double defaultUnitLength(const Meter& meter);

// Microseconds a quarter note from a tempo: [beats=]bpm with any quoted text
// around it, beats a sum of fractions, or C (the unit length); a bare number
// counts quarter notes, as abc2midi reads it. Nothing for a tempo in words only.
std::optional<uint32_t> parseTempo(std::string_view value, double unitLength);

// The order a header's P: plays the parts in, written out: "(AB)2C" is
// "ABABC"; empty for a value that is no order (a part named in words). A
// Fault past MostParts.
inline constexpr size_t MostParts = 1024;
std::string parsePartOrder(std::string_view value);

// The alteration, in semitones, that the key gives each letter, C to B.
using KeySignature = std::array<int8_t, 7>;

// The letter's place, C 0 to B 6, of A to G in either case; -1 for another.
// Inline, as the reader asks it of every character of the music.
inline int letterIndex(char letter)
{
    auto lower = char(letter | 0x20);  // only A to G and a to g land on a to g
    return lower >= 'a' && lower <= 'g' ? (lower - 'a' + 5) % 7 : -1;
}

// The octaves a clef or setting moves the notes by, as abc2midi plays them:
// a clef ending in -8 or +8 (treble-8), or octave=N; another clef keeps them.
struct OctaveShift {
    bool given = false;
    int octaves = 0;
};

// A key (tonic, mode, explicit accidentals, `exp` for those alone) into
// `key`; a value without a tonic leaves the key as it was. The clef and the
// other settings are read and ignored, but for what moves the octave.
void parseKey(std::string_view value, KeySignature& key, OctaveShift& shift);

// The octave shift of a V: or K: value's clef and settings.
OctaveShift octaveShiftOf(std::string_view value);

}  // namespace formats::abc
