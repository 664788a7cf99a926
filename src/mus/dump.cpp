/*
 * Prints a loaded piece and its sounds as a text table or as JSON, and reads such JSON back into a
 * piece. Both writers pair each sound with the record at the same index, so there must be at least
 * as many records as sounds. For reading, the JSON library calls back into a reader that tracks
 * the level it is at and the field whose value is due, checks values against the field tables and
 * fills the piece as it goes. A callback returning false stops the parse; the fault it left is
 * then thrown, with a line and column if a byte position came with it.
 */
#include "mus/dump.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>

#include "formats/pitch.h"
#include "mus/notation.h"
#include "mus/perform.h"

namespace mus {

namespace {

using Json = nlohmann::ordered_json;

// A field of a dump and what it holds. Only the note record's four fields
// are read back into the file; the others are shown, and checked, not read.
struct Field {
    enum Kind { Number, Text, Records, Bytes };
    const char* name;
    Kind kind;
    int64_t low = 0, high = 0;  // of a number
};

// The reader's `seen` flags run parallel to this table. The ranges of the stored fields match
// their types, so the narrowing casts in store() lose nothing.
constexpr Field RecordFields[] = {
    {"index", Field::Number, 0, INT64_MAX},
    {"octave", Field::Number, INT8_MIN, INT8_MAX},
    {"note", Field::Number, INT8_MIN, INT8_MAX},
    {"staccato", Field::Number, INT8_MIN, INT8_MAX},
    {"length", Field::Number, 0, UINT16_MAX},
    {"frequency", Field::Number, 0, UINT16_MAX},
    {"time", Field::Number, 0, UINT16_MAX},
    {"end_delay", Field::Number, 0, UINT16_MAX},
    {"pitch", Field::Text},
};
// Each name must also stand in RecordFields: end_object() uses the position found there as an
// index into `seen`, and a name not found would index past its end.
constexpr const char* NeededFields[] = {"octave", "note", "staccato", "length"};
// The order matters: end_object() looks up "records" by its position, seenTop[2].
constexpr Field TopFields[] = {
    {"count", Field::Number, 0, INT64_MAX},
    {"playing_ms", Field::Number, 0, INT64_MAX},
    {"records", Field::Records},
    {"trailing", Field::Bytes},
};
// Stands in as the current field for each element of the "trailing" list, so that a bad element is
// range-checked and reported under the list's name.
constexpr Field TrailingByte{"trailing", Field::Number, 0, UINT8_MAX};

// A fault, and the byte after where the parser found it (0: not told).
struct DumpFault {
    std::string what;
    size_t at = 0;
};

// Reads a dump as the parser walks it, so that a fault is told at the first
// value that breaks the dump's shape, whatever follows (a value nested a
// million deep is refused at its first bracket). Every field is checked: its
// type and range, none missing that a record needs, none unknown, none twice.
class DumpReader : public nlohmann::json_sax<Json> {
public:
    // Filled while parsing, so after a fault it holds a partial piece; parseDump() takes it only
    // when the whole parse succeeded.
    formats::Piece piece;
    DumpFault fault;

    bool null() override { return wrongType(); }
    bool boolean(bool) override { return wrongType(); }
    bool binary(binary_t&) override { return wrongType(); }
    bool string(string_t&) override { return field && field->kind == Field::Text ? taken() : wrongType(); }
    bool number_integer(number_integer_t n) override { return number(n, std::to_string(n)); }
    bool number_unsigned(number_unsigned_t n) override
    {
        // Above INT64_MAX the cast would turn negative, so such a number is passed on as "no
        // value" and reported as out of range with its own digits.
        return number(n <= uint64_t(INT64_MAX) ? std::optional<int64_t>(int64_t(n)) : std::nullopt, std::to_string(n));
    }
    bool number_float(number_float_t, const string_t& text) override
    {
        // A whole number too large for 64 bits comes as a float.
        if (text.find_first_of(".eE") == std::string::npos)
            return number(std::nullopt, text);
        // A point or an exponent makes it no whole number, even if its value is one: 3.0 and 1e2
        // are both refused.
        return wrongType();
    }

    bool start_object(size_t) override
    {
        if (level == Level::Start) {
            level = Level::Top;
            return true;
        }
        if (level != Level::Records)
            return wrongType();
        level = Level::Record;
        // The flags are per record, while seenTop is not reset, as there is a single top object.
        seen = {};
        piece.records.push_back({});
        return true;
    }
    bool start_array(size_t) override
    {
        if (field && field->kind == Field::Records) {
            level = Level::Records;
            // Between records no field is due; a value here that is not an object is told by the
            // level instead.
            field = nullptr;
            return true;
        }
        if (field && field->kind == Field::Bytes) {
            level = Level::Trailing;
            field = &TrailingByte;
            return true;
        }
        return wrongType();
    }
    bool key(string_t& name) override
    {
        bool inRecord = level == Level::Record;
        const Field* fields = inRecord ? RecordFields : TopFields;
        size_t count = inRecord ? std::size(RecordFields) : std::size(TopFields);
        bool* seenHere = inRecord ? seen.data() : seenTop.data();
        for (size_t i = 0; i < count; ++i)
            if (name == fields[i].name) {
                if (seenHere[i])
                    return fail("\"" + name + "\" given twice");
                seenHere[i] = true;
                field = &fields[i];
                return true;
            }
        return fail("unknown field \"" + name + "\"");
    }
    bool end_object() override
    {
        // Of the top fields "records" alone is required; a dump without "count", "playing_ms" or
        // "trailing" is accepted.
        if (level == Level::Top)
            return seenTop[2] || fail("not a dump: no \"records\" list");
        for (const char* name : NeededFields)
            if (!seen[size_t(std::find_if(std::begin(RecordFields), std::end(RecordFields),
                                          [&](const Field& f) { return std::string_view(f.name) == name; }) -
                             std::begin(RecordFields))])
                return fail(std::string("no \"") + name + "\"");
        // Changed after the check above, so that a missing field is reported with the number of
        // the record just closed.
        level = Level::Records;
        return true;
    }
    bool end_array() override
    {
        // Both kinds of list sit directly in the top object, so closing either leads back there.
        level = Level::Top;
        field = nullptr;
        return true;
    }
    bool parse_error(size_t position, const std::string& token, const nlohmann::detail::exception& e) override
    {
        if (e.id == NumberOverflow) {
            // The position is that of the token's last byte, counted from 1; this steps back to
            // its first. For 1e999 ending at byte 12, 12 - 5 + 1 = 8.
            fault = {where() + quoted() + token + " is out of range", position - token.size() + 1};
        } else {
            // The library's text after its own "parse error at line L, column C: ".
            std::string text = e.what();
            size_t column = text.find("column ");
            size_t from = column == std::string::npos ? text.find("] ") + 2 : text.find(": ", column) + 2;
            fault = {"not JSON: " + text.substr(from), position};
        }
        return false;
    }

private:
    static constexpr int NumberOverflow = 406;  // the library's number for a number past a double's range
    enum class Level { Start, Top, Records, Record, Trailing };
    Level level = Level::Start;
    const Field* field = nullptr;  // the field whose value comes next
    std::array<bool, std::size(RecordFields)> seen{};
    std::array<bool, std::size(TopFields)> seenTop{};

    // "record 3: " at or inside a record, "" elsewhere.
    std::string where() const
    {
        // start_object() has already added the open record, hence the - 1. Between records the
        // size is itself the next index: after records 0 to 2, a stray value is in "record 3".
        if (level == Level::Record)
            return "record " + std::to_string(piece.records.size() - 1) + ": ";
        if (level == Level::Records)
            return "record " + std::to_string(piece.records.size()) + ": ";
        return "";
    }
    std::string quoted() const { return field ? std::string("\"") + field->name + "\" " : ""; }

    bool fail(const std::string& what)
    {
        // Leaves `at` at 0, so parseDump() reports the fault without a line and column.
        fault = {where() + what};
        return false;
    }

    bool taken()
    {
        // Inside "trailing" the field stays, as the next element is checked against it too.
        if (level != Level::Trailing)
            field = nullptr;
        return true;
    }

    bool wrongType()
    {
        // At these two levels `field` is null, so they must be handled before the switch reads it.
        // At the others key() or start_array() has set it.
        if (level == Level::Start)
            return fail("not a dump: no \"records\" list");
        if (level == Level::Records)
            return fail("not an object");
        switch (field->kind) {
        case Field::Text: return fail(quoted() + "must be a string");
        case Field::Records:
        case Field::Bytes: return fail(quoted() + "must be a list");
        case Field::Number: break;
        }
        return fail(quoted() + "must be a whole number");
    }

    bool number(std::optional<int64_t> n, const std::string& text)
    {
        // The levels are tested first for the same reason: `field` may be null there.
        if (level == Level::Start || level == Level::Records || field->kind != Field::Number)
            return wrongType();
        if (!n || *n < field->low || *n > field->high)
            return fail(quoted() + text + " is out of " + std::to_string(field->low) + " to " +
                        std::to_string(field->high));
        if (level == Level::Trailing) {
            // As many bytes as a record has would make one more record, so what is left over is
            // always shorter than that.
            if (piece.trailing.size() == sizeof(NOTEREC) - 1)
                return fail("\"trailing\" must be a list of at most 4 bytes");
            // Values from 128 up keep their bit pattern in a char; dumpJson() gets them back
            // through uint8_t.
            piece.trailing.push_back(static_cast<char>(*n));
        } else if (level == Level::Record) {
            store(*n);
        }
        return taken();
    }

    // Expects a number already checked against the field's range. Numbers of other fields, such as
    // "frequency", match no branch and are dropped.
    void store(int64_t n)
    {
        NOTEREC& r = piece.records.back();
        std::string_view name = field->name;
        if (name == "octave")
            r.octave = static_cast<int8_t>(n);
        else if (name == "note")
            r.note = static_cast<int8_t>(n);
        else if (name == "staccato")
            r.staccato = static_cast<int8_t>(n);
        else if (name == "length")
            r.length = static_cast<uint16_t>(n);
    }
};

}  // namespace

std::string dumpText(const formats::LoadedPiece& loaded, int64_t playingUs)
{
    std::string out = "index octave note staccato length frequency  time end_delay pitch\n";
    char line[128];
    for (size_t i = 0; i < loaded.sounds.size(); ++i) {
        const NOTEREC& r = loaded.piece.records[i];
        const SOUNDREC& s = loaded.sounds[i];
        // The widths follow the heading's columns, so a change to one needs the same in the other.
        std::snprintf(line, sizeof line, "%5zu %6d %4d %8d %6u %9u %5u %9u %s\n", i, r.octave, r.note, r.staccato,
                      unsigned(r.length), unsigned(s.frequency), unsigned(s.time), unsigned(s.end_delay),
                      formats::pitchName(r.note, r.octave).c_str());
        out += line;
    }
    out += std::to_string(loaded.sounds.size()) + (loaded.sounds.size() == 1 ? " record, " : " records, ") +
           playingTime(playingUs) + " playing time\n";
    return out;
}

std::string dumpJson(const formats::LoadedPiece& loaded, int64_t playingUs)
{
    // The ordered JSON type keeps fields in the order they are added here, rather than sorting
    // them by name.
    Json records = Json::array();
    for (size_t i = 0; i < loaded.sounds.size(); ++i) {
        const NOTEREC& r = loaded.piece.records[i];
        const SOUNDREC& s = loaded.sounds[i];
        records.push_back({{"index", i},
                           {"octave", r.octave},
                           {"note", r.note},
                           {"staccato", r.staccato},
                           {"length", uint16_t{r.length}},  // a copy: the packed field is unaligned
                           {"frequency", s.frequency},
                           {"time", s.time},
                           {"end_delay", s.end_delay},
                           {"pitch", formats::pitchName(r.note, r.octave)}});
    }
    Json trailing = Json::array();
    // Without the cast a char that is signed would give 0xFF as -1, which the reader refuses as
    // outside 0 to 255.
    for (char c : loaded.piece.trailing)
        trailing.push_back(static_cast<uint8_t>(c));
    Json dump = {{"count", loaded.sounds.size()},
                 {"playing_ms", playingUs / 1000},
                 {"records", std::move(records)},
                 {"trailing", std::move(trailing)}};
    return dump.dump(2) + "\n";
}

formats::Piece parseDump(std::string_view json)
{
    DumpReader reader;
    if (Json::sax_parse(json, &reader))
        return std::move(reader.piece);
    // No position means the text broke the dump's shape, and the message names the record or field
    // where it can.
    if (!reader.fault.at)
        throw Failure(reader.fault.what);
    // The parser counts bytes; the place is told as line and column.
    size_t at = std::min(reader.fault.at - 1, json.size());
    int line = 1, column = 1;
    for (size_t i = 0; i < at; ++i)
        stepPlace(json[i], line, column);
    throw SourceError(line, column, reader.fault.what);
}

}  // namespace mus
