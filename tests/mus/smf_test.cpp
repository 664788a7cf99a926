// The SMF writer's files read back by the reader, event for event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/midi.h"
#include "formats/smf.h"

namespace {

TEST(Smf, WhatTheWriterWritesTheReaderReadsBack)
{
    const std::string lyric(200, 'a');  // a length of two bytes
    const std::string sysex = "\x43\x12\xF7";
    std::vector<formats::smf::Event> events(6);
    events[0] = {0, formats::smf::Meta, {}, formats::smf::TempoChange, std::string_view("\x07\xA1\x20", 3)};
    events[1] = {0, 0x90, {60, 100}, 0, {}};
    events[2] = {0x0FFFFFFF, 0x90, {60, 0}, 0, {}};  // the longest delta time, in running status
    events[3] = {0x0FFFFFFF, formats::smf::Meta, {}, 0x05, lyric};
    events[4] = {0x0FFFFFFF, formats::smf::Sysex, {}, 0, sysex};
    events[5] = {0x0FFFFFFF, 0xC3, {7}, 0, {}};
    std::string file = formats::smf::writeSingleTrack(480, events);
    std::vector<formats::smf::Event> read;
    std::vector<std::string> payloads;
    formats::smf::Header header = formats::smf::read(file, [&](int track, const formats::smf::Event& e) {
        EXPECT_EQ(track, 1);
        read.push_back(e);
        payloads.emplace_back(e.payload);
    });
    EXPECT_EQ(header.format, 0);
    EXPECT_EQ(header.tracks, 1);
    EXPECT_EQ(header.ticksPerQuarter, 480);
    ASSERT_EQ(read.size(), events.size() + 1);
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(read[i].tick, events[i].tick) << i;
        EXPECT_EQ(read[i].status, events[i].status) << i;
        EXPECT_EQ(read[i].data[0], events[i].data[0]) << i;
        EXPECT_EQ(read[i].data[1], events[i].data[1]) << i;
        EXPECT_EQ(read[i].metaType, events[i].metaType) << i;
        EXPECT_EQ(payloads[i], events[i].payload) << i;
    }
    EXPECT_EQ(read.back().metaType, formats::smf::EndOfTrack);
    EXPECT_EQ(read.back().tick, events.back().tick);
    // Running status: the second note-on's status byte is left out.
    // After the header (14 bytes), the chunk head (8) and the tempo change (7) with the delta before the note (1).
    EXPECT_EQ(file.find(std::string("\x90\x3C\x64\xFF\xFF\xFF\x7F\x3C\x00", 9)), 30u);
}

// Several tracks make a format 1 file: each track's events come back under
// its number, the running status starting afresh in each.
TEST(Smf, TracksWrittenTogetherReadBackTrackByTrack)
{
    const std::vector<std::vector<formats::smf::Event>> tracks = {
        {{0, formats::smf::Meta, {}, 0x03, "Flute"}, {10, 0x90, {72, 90}, 0, {}}, {20, 0x90, {72, 0}, 0, {}}},
        {{5, 0x91, {48, 80}, 0, {}}, {30, 0x91, {48, 0}, 0, {}}},
    };
    std::string file = formats::smf::writeTracks(96, tracks);
    std::vector<std::vector<uint64_t>> ticks(3);
    std::vector<std::vector<uint8_t>> statuses(3);
    formats::smf::Header header = formats::smf::read(file, [&](int track, const formats::smf::Event& e) {
        ASSERT_TRUE(track == 1 || track == 2);
        ticks[size_t(track)].push_back(e.tick);
        statuses[size_t(track)].push_back(e.status);
    });
    EXPECT_EQ(header.format, 1);
    EXPECT_EQ(header.tracks, 2);
    EXPECT_EQ(header.ticksPerQuarter, 96);
    EXPECT_EQ(ticks[1], (std::vector<uint64_t>{0, 10, 20, 20}));
    EXPECT_EQ(ticks[2], (std::vector<uint64_t>{5, 30, 30}));
    EXPECT_EQ(statuses[2], (std::vector<uint8_t>{0x91, 0x91, formats::smf::Meta}));
    EXPECT_THROW(formats::smf::writeTracks(96, {}), std::invalid_argument);
}

// A tone may ring longer than one delta time holds (about 74.6 hours of
// milliseconds): the stretch is written as several, with events between them
// that sound nothing.
TEST(Smf, EventsFurtherApartThanADeltaHoldsAreBridged)
{
    const uint64_t longest = 0x0FFFFFFF;
    for (uint64_t gap : {longest + 1, 2 * longest + 5, 5 * longest}) {
        std::vector<formats::smf::Event> events{{0, 0x90, {69, 100}, 0, {}}, {gap, 0x80, {69, 64}, 0, {}}};
        std::string file = formats::smf::writeSingleTrack(500, events);
        std::vector<formats::smf::Event> channel;
        int others = 0;
        formats::smf::read(file, [&](int, const formats::smf::Event& e) {
            if (e.status == formats::smf::Meta && e.metaType != formats::smf::EndOfTrack) {
                EXPECT_TRUE(e.payload.empty());
                ++others;
            } else if (e.status != formats::smf::Meta) {
                channel.push_back(e);
            }
        });
        ASSERT_EQ(channel.size(), 2u) << gap;
        EXPECT_EQ(channel[1].tick, gap);
        EXPECT_EQ(channel[1].status, 0x80);
        EXPECT_EQ(uint64_t(others), (gap - 1) / longest) << gap;
    }
}

// Files in use (a Debian game's among them) leave out the status byte after
// a text event; the common readers run on with the channel's status across
// meta and sysex events, and so does this one.
TEST(Smf, RunningStatusGoesOnAcrossMetaAndSysexEvents)
{
    const std::vector<uint8_t> body = {
        0x00, 0x91, 60,   100,                   // a note-on
        0x10, 0xFF, 0x01, 3,    'a',  'b', 'c',  // a text event
        0x00, 60,   0,                           // the note-off, in running status
        0x00, 0xF0, 2,    0x43, 0xF7,            // a sysex event
        0x10, 62,   100,                         // a note-on, in running status
        0x00, 0xF7, 1,    0xF8,                  // an escape packet
        0x10, 62,   0,                           // its note-off
        0x00, 0xFF, 0x2F, 0,
    };
    std::string file = std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\0\0\0", 21) + char(body.size()) +
                       std::string(body.begin(), body.end());
    std::vector<std::vector<int>> notes;
    formats::smf::read(file, [&](int, const formats::smf::Event& e) {
        if (e.status < 0xF0)
            notes.push_back({int(e.tick), e.status, e.data[0], e.data[1]});
    });
    EXPECT_EQ(notes, (std::vector<std::vector<int>>{
                         {0, 0x91, 60, 100}, {16, 0x91, 60, 0}, {32, 0x91, 62, 100}, {48, 0x91, 62, 0}}));
}

TEST(Smf, TheWriterRefusesWhatTheFormatCannotHold)
{
    std::vector<formats::smf::Event> backwards{{10, 0x90, {60, 100}, 0, {}}, {5, 0x80, {60, 0}, 0, {}}};
    std::vector<formats::smf::Event> end{{0, formats::smf::Meta, {}, formats::smf::EndOfTrack, {}}};
    for (const auto* events : {&backwards, &end})
        EXPECT_THROW(formats::smf::writeSingleTrack(480, *events), std::invalid_argument);
    EXPECT_THROW(formats::smf::writeSingleTrack(0, {}), std::invalid_argument);
}

}  // namespace

// Held notes go to the import as they are only where each note-off read in
// the file's order ends its own note-on; either way the line is the one of
// the file's bytes.
TEST(Smf, HeldNotesGiveTheLineTheirFileGives)
{
    using formats::smf::HeldNote;
    struct Case {
        const char* what;
        std::vector<HeldNote> notes;
        bool apart;
    };
    const std::vector<Case> cases = {
        {"one after another", {{0, 96, 0, 60, 80}, {96, 192, 0, 62, 80}, {192, 384, 0, 60, 80}}, true},
        {"a chord", {{0, 192, 0, 60, 80}, {0, 96, 0, 64, 80}, {96, 192, 0, 67, 80}}, true},
        {"a key struck again while it sounds",
         {{0, 192, 0, 60, 80}, {96, 144, 0, 60, 80}, {192, 288, 0, 62, 80}},
         false},
        {"the key on two channels", {{0, 192, 0, 60, 80}, {96, 288, 1, 60, 80}}, true},
        {"a note of no length", {{0, 96, 0, 60, 80}, {96, 96, 0, 60, 80}, {96, 192, 0, 62, 80}}, false},
        {"a note-on of velocity 0", {{0, 96, 0, 60, 80}, {48, 192, 0, 64, 0}, {96, 192, 0, 62, 80}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        formats::smf::Tracks held;
        held.ticksPerQuarter = 96;
        held.tracks.emplace_back(std::vector<formats::smf::Event>{}, c.notes);
        EXPECT_EQ(held.tracks[0].notesApart(), c.apart);
        std::string file = formats::smf::writeTracks(held);
        for (bool skyline : {false, true}) {
            formats::ImportedPart fromHeld = skyline ? formats::importSkyline(held, {}, {})
                                                     : formats::importMidi(held, {1, 1});
            formats::ImportedPart fromFile = skyline ? formats::importSkyline(file, {}, {})
                                                     : formats::importMidi(file, {1, 1});
            ASSERT_EQ(fromHeld.piece.records.size(), fromFile.piece.records.size());
            for (size_t i = 0; i < fromFile.piece.records.size(); ++i) {
                // The records are packed: their fields compared as values, not bound by reference.
                const NOTEREC a = fromHeld.piece.records[i], b = fromFile.piece.records[i];
                EXPECT_EQ(int(a.note), int(b.note)) << i;
                EXPECT_EQ(int(a.octave), int(b.octave)) << i;
                EXPECT_EQ(unsigned(a.length), unsigned(b.length)) << i;
            }
        }
    }
}
