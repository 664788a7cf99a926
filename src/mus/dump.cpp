#include "mus/dump.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "mus/notation.h"
#include "mus/perform.h"
#include "mus/pitch.h"

namespace mus {

namespace {

using Json = nlohmann::ordered_json;

// The stored field `name` of record `index`, checked against its type's range.
int64_t field(const Json& record, size_t index, const char* name, int64_t low, int64_t high)
{
    std::string where = "record " + std::to_string(index) + ": ";
    auto it = record.find(name);
    if (it == record.end())
        throw Failure(where + "no \"" + name + "\"");
    if (!it->is_number_integer())
        throw Failure(where + "\"" + name + "\" must be a whole number");
    auto value = it->get<int64_t>();
    if (value < low || value > high)
        throw Failure(where + "\"" + name + "\" " + std::to_string(value) + " is out of " + std::to_string(low) +
                      " to " + std::to_string(high));
    return value;
}

}  // namespace

std::string dumpText(const LoadedPiece& loaded, int64_t playingUs)
{
    std::string out = "index octave note staccato length frequency  time end_delay pitch\n";
    char line[128];
    for (size_t i = 0; i < loaded.sounds.size(); ++i) {
        const NOTEREC& r = loaded.piece.records[i];
        const SOUNDREC& s = loaded.sounds[i];
        std::snprintf(line, sizeof line, "%5zu %6d %4d %8d %6u %9u %5u %9u %s\n", i, r.octave, r.note, r.staccato,
                      unsigned(r.length), unsigned(s.frequency), unsigned(s.time), unsigned(s.end_delay),
                      pitchName(r.note, r.octave).c_str());
        out += line;
    }
    out += std::to_string(loaded.sounds.size()) + (loaded.sounds.size() == 1 ? " record, " : " records, ") +
           playingTime(playingUs) + " playing time\n";
    return out;
}

std::string dumpJson(const LoadedPiece& loaded, int64_t playingUs)
{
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
                           {"pitch", pitchName(r.note, r.octave)}});
    }
    Json trailing = Json::array();
    for (char c : loaded.piece.trailing)
        trailing.push_back(static_cast<uint8_t>(c));
    Json dump = {{"count", loaded.sounds.size()},
                 {"playing_ms", playingUs / 1000},
                 {"records", std::move(records)},
                 {"trailing", std::move(trailing)}};
    return dump.dump(2) + "\n";
}

Piece parseDump(std::string_view json)
{
    Json dump;
    try {
        dump = Json::parse(json);
    } catch (const Json::parse_error& e) {
        // The parser counts bytes; the place is told as line and column.
        size_t at = std::min(e.byte == 0 ? 0 : e.byte - 1, json.size());
        int line = 1, column = 1;
        for (size_t i = 0; i < at; ++i)
            stepPlace(json[i], line, column);
        std::string what = e.what();
        throw SourceError(line, column, "not JSON: " + what.substr(what.rfind(": ") + 2));
    }
    if (!dump.is_object() || !dump.contains("records") || !dump["records"].is_array())
        throw Failure("not a dump: no \"records\" list");
    Piece piece;
    const Json& records = dump["records"];
    for (size_t i = 0; i < records.size(); ++i) {
        if (!records[i].is_object())
            throw Failure("record " + std::to_string(i) + ": not an object");
        piece.records.push_back({static_cast<int8_t>(field(records[i], i, "octave", INT8_MIN, INT8_MAX)),
                                 static_cast<int8_t>(field(records[i], i, "note", INT8_MIN, INT8_MAX)),
                                 static_cast<int8_t>(field(records[i], i, "staccato", INT8_MIN, INT8_MAX)),
                                 static_cast<uint16_t>(field(records[i], i, "length", 0, 65535))});
    }
    if (dump.contains("trailing")) {
        const Json& trailing = dump["trailing"];
        if (!trailing.is_array() || trailing.size() >= sizeof(NOTEREC))
            throw Failure("\"trailing\" must be a list of at most 4 bytes");
        for (const Json& b : trailing) {
            if (!b.is_number_integer() || b.get<int64_t>() < 0 || b.get<int64_t>() > 255)
                throw Failure("\"trailing\" must be a list of byte values, 0 to 255");
            piece.trailing.push_back(static_cast<char>(b.get<int>()));
        }
    }
    return piece;
}

}  // namespace mus
