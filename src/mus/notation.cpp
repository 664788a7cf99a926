/*
 * Turns notation text into a list of note records in one pass from front to back. The parser cuts
 * the source into words and takes each as a tempo, a raw record or else a note. The tempo and the
 * last written length carry over from word to word, so the order of the source matters; raw
 * records neither read nor change them. An error throws at once with its line and column, so no
 * partial piece is returned.
 */
#include "mus/notation.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "formats/pitch.h"

namespace mus {

namespace {

constexpr int StartTempo = 120;
constexpr int MaxTempo = 60000;
constexpr double WholeNoteBeats = 4;
constexpr double MsPerMinute = 60000;
constexpr int8_t StaccatoMark = 10;
constexpr int64_t FarSemitones = 1 << 20;  // far beyond every octave a file can hold

// A length as written: a 1/N note with dots at the tempo, or milliseconds.
struct Length {
    bool milliseconds = false;
    // N of the 1/N note, or the count of milliseconds. A note before any written length is a
    // quarter: 500 ms at the starting tempo.
    int64_t value = 4;
    int dots = 0;
};

// One word of the source: a run of characters up to white space, a bar line
// or a comment, with the place it starts.
struct Word {
    std::string_view text;
    int line = 0, column = 0;
};

class Parser {
public:
    explicit Parser(std::string_view text) : text(text) {}
    formats::Piece run();

private:
    std::string_view text;
    size_t at = 0;
    int line = 1, column = 1;
    int tempo = StartTempo;
    // Kept as written, not as milliseconds, so a later tempo also changes the notes that inherit
    // it: in C4/4 tempo 60 D4 the first lasts 500 ms and the second 1000.
    Length lastLength;
    formats::Piece piece;

    void advance();
    void skipSpace();
    std::optional<Word> nextWord();
    void note(const Word& word);
    void raw(const Word& open);
    void setTempo(const Word& word);
    uint16_t milliseconds(const Length& length, const Word& word, size_t at) const;
};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '|'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void fail(const Word& word, size_t offset, const std::string& what)
{
    throw SourceError(word.line, word.column + int(offset), what);
}

// An integer at word.text[at], optionally negative; big values saturate so
// they are reported as out of range, not wrapped into it.
std::optional<int64_t> integer(const Word& word, size_t& at)
{
    size_t start = at;
    bool negative = at < word.text.size() && word.text[at] == '-';
    if (negative)
        ++at;
    if (at >= word.text.size() || !isDigit(word.text[at])) {
        // Put back so that the caller's error points at where the number should begin, before a
        // lone minus sign.
        at = start;
        return std::nullopt;
    }
    int64_t value = 0;
    // Clamping at every digit keeps value * 10 within 64 bits however many digits follow.
    for (; at < word.text.size() && isDigit(word.text[at]); ++at)
        value = std::min<int64_t>(value * 10 + (word.text[at] - '0'), INT32_MAX);
    return negative ? -value : value;
}

void Parser::advance() { stepPlace(text[at++], line, column); }

void Parser::skipSpace()
{
    while (at < text.size()) {
        if (text[at] == '%') {
            while (at < text.size() && text[at] != '\n')
                advance();
        } else if (isSpace(text[at])) {
            advance();
        } else {
            return;
        }
    }
}

std::optional<Word> Parser::nextWord()
{
    skipSpace();
    if (at >= text.size())
        return std::nullopt;
    Word word{{}, line, column};
    size_t start = at;
    // At least one character is taken, since skipSpace stopped on one that is neither space nor
    // '%'; so a word is never empty and callers may read its front().
    while (at < text.size() && !isSpace(text[at]) && text[at] != '%')
        advance();
    word.text = text.substr(start, at - start);
    return word;
}

formats::Piece Parser::run()
{
    while (auto word = nextWord()) {
        if (word->text == "tempo" || word->text == "TEMPO")
            setTempo(*word);
        else if (word->text.front() == '{')
            raw(*word);
        else
            note(*word);
    }
    return piece;
}

void Parser::setTempo(const Word& keyword)
{
    auto word = nextWord();
    size_t offset = 0;
    std::optional<int64_t> value;
    if (word)
        value = integer(*word, offset);
    // The number may stand on a later line. When the source ends first there is no word to blame,
    // so the error points at the keyword.
    if (!word || !value || offset != word->text.size() || *value < 1 || *value > MaxTempo)
        fail(word ? *word : keyword, 0, "tempo needs a number of quarter notes per minute, 1 to 60000");
    tempo = int(*value);
}

uint16_t Parser::milliseconds(const Length& length, const Word& word, size_t offset) const
{
    double ms = double(length.value);
    if (!length.milliseconds) {
        // This is 240000 / (tempo * N): a quarter at 120 is 240000 / 480 = 500 ms. The dots
        // multiply it by 2 - 1/2^dots, so one dot gives 750 and two give 875; without dots the
        // factor is 1.
        ms = WholeNoteBeats * MsPerMinute / (double(tempo) * double(length.value));
        ms *= 2 - std::ldexp(1.0, -length.dots);
    }
    double rounded = std::round(ms);
    // A length can pass the limit without being written in this word: after C4/1, tempo 1 makes an
    // inherited whole note 240000 ms.
    if (rounded > 65535) {
        // Milliseconds given here are told as written: reading saturates what passes int.
        std::string told = std::to_string(int64_t(rounded));
        if (offset < word.text.size() && word.text[offset] == '=') {
            std::string_view digits = word.text.substr(offset + 1);
            told = digits.substr(0, digits.find_first_not_of("0123456789"));
        }
        fail(word, offset, "length " + told + " ms is out of 0 to 65535");
    }
    return static_cast<uint16_t>(rounded);
}

// A note or a rest: name, accidentals and octave, then a length, then the
// staccato mark; nothing may follow.
void Parser::note(const Word& word)
{
    static const int letterSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A to G
    std::string_view t = word.text;
    char letter = t.front();
    bool rest = letter == 'r' || letter == 'R';
    // Counts within the word and hides the parser's own place, which already stands past it. A
    // rest takes no octave, so r4 fails at the 4.
    size_t at = 1;
    NOTEREC record{0, RestNote, 0, 0};
    if (!rest) {
        char upper = letter >= 'a' ? char(letter - 'a' + 'A') : letter;
        if (upper < 'A' || upper > 'G')
            fail(word, 0, "bad note name '" + std::string(t) + "'");
        int semitone = letterSemitone[upper - 'A'];
        // Accidentals add up and may mix; the first letter is already taken, so bb4 is B flat.
        for (; at < t.size() && (t[at] == '#' || t[at] == 'b'); ++at)
            semitone += t[at] == '#' ? 1 : -1;
        auto octave = integer(word, at);
        if (!octave)
            fail(word, at,
                 "bad note name '" + std::string(t) + "': an octave number must follow " +
                     std::string(t.substr(0, at)));
        // An octave far past the file's must not wrap into range on its way to int.
        int64_t semitones = *octave * 12 + semitone;
        formats::Pitch pitch{};
        if (std::abs(semitones) > FarSemitones || !formats::pitchOf(int(semitones), pitch))
            fail(word, 0, "pitch '" + std::string(t.substr(0, at)) + "' is out of range");
        record.octave = pitch.octave;
        record.note = pitch.note;
    }

    Length length = lastLength;
    size_t lengthAt = at;
    if (at < t.size() && (t[at] == '/' || t[at] == '=')) {
        // Starts from no dots, so those of the inherited length are not added to the new one's.
        length = Length{t[at] == '=', 0, 0};
        ++at;
        auto value = integer(word, at);
        // Zero is a valid number of milliseconds but would divide by zero as a note value. N need
        // not be a power of two: /3 at tempo 120 gives 667 ms.
        if (!value || *value < 0 || (!length.milliseconds && *value == 0))
            fail(word, lengthAt,
                 length.milliseconds ? "'=' needs a number of milliseconds, 0 to 65535"
                                     : "'/' needs a note value: 1, 2, 4, 8, 16...");
        length.value = *value;
        for (; !length.milliseconds && at < t.size() && t[at] == '.'; ++at)
            ++length.dots;
    }
    record.length = milliseconds(length, word, lengthAt);
    lastLength = length;
    if (at < t.size() && t[at] == '\'') {
        record.staccato = StaccatoMark;
        ++at;
    }
    if (at < t.size())
        fail(word, at, "unexpected '" + std::string(t.substr(at)) + "' after " + std::string(t.substr(0, at)));
    piece.records.push_back(record);
}

// {octave note staccato length}, stored as given; it may span lines.
void Parser::raw(const Word& open)
{
    static const char* const fields[4] = {"octave", "note", "staccato", "length"};
    int64_t values[4];
    // The brace may stand alone or be glued to the first number.
    at -= open.text.size() - 1;
    // nextWord took the whole word, so reading goes back to just after the brace: for {4 that is
    // one character. A word never crosses a line, so the place can be set from its start.
    column = open.column + 1;
    line = open.line;
    for (int field = 0; field < 4; ++field) {
        skipSpace();
        Word word{{}, line, column};
        size_t start = at;
        // A closing brace ends a number here, unlike in nextWord, so 500} reads as 500 and leaves
        // the brace for the check after the loop.
        while (at < text.size() && !isSpace(text[at]) && text[at] != '%' && text[at] != '}')
            advance();
        word.text = text.substr(start, at - start);
        size_t offset = 0;
        auto value = integer(word, offset);
        int64_t low = field == 3 ? 0 : INT8_MIN, high = field == 3 ? 65535 : INT8_MAX;
        if (word.text.empty())
            fail(open, 0, "a raw record needs four numbers: {octave note staccato length}");
        if (!value || offset != word.text.size())
            fail(word, 0, std::string(fields[field]) + " must be a number");
        // This check makes the narrowing casts below exact; a saturated number is still above both
        // upper limits.
        if (*value < low || *value > high)
            fail(word, 0,
                 std::string(fields[field]) + " " + std::string(word.text) + " is out of " + std::to_string(low) +
                     " to " + std::to_string(high));
        values[field] = *value;
    }
    skipSpace();
    if (at >= text.size() || text[at] != '}')
        fail(open, 0, "a raw record needs four numbers and a closing '}'");
    advance();
    if (at < text.size() && !isSpace(text[at]) && text[at] != '%')
        throw SourceError(line, column, "unexpected text after '}'");
    piece.records.push_back({int8_t(values[0]), int8_t(values[1]), int8_t(values[2]), uint16_t(values[3])});
}

}  // namespace

formats::Piece parseNotation(std::string_view text) { return Parser(text).run(); }

}  // namespace mus
