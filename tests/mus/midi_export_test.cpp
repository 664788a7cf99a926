// Note files exported as MIDI: imported again they sound the same, and an
// independent reader (python3-mido) finds the keys at their times.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/midi.h"
#include "mus/files.h"
#include "mus/midi_export.h"
#include "mus/notation.h"
#include "mus/perform.h"
#include "support.h"

namespace {

using Changes = std::vector<host::OfflineHost::SpeakerChange>;

formats::LoadedPiece loadedOf(const std::string& notation)
{
    return formats::readPiece(formats::pieceBytes(mus::parseNotation(notation)));
}

// The same tones at the same times, to the microsecond: a tick is a millisecond, as a record's length is.
// Short notes are kept: a MIDI file cannot tell them from grace notes.
void expectSameSound(const formats::LoadedPiece& piece, const std::string& what)
{
    mus::MidiExport file = mus::exportMidi(piece);
    formats::LoadedPiece again = formats::readPiece(
        formats::pieceBytes(formats::importMidi(file.bytes, {}, {.keepGrace = true, .keepSilence = true}).piece));
    Changes before = mus::heardChanges(mus::perform(piece.sounds));
    Changes after = mus::heardChanges(mus::perform(again.sounds));
    ASSERT_EQ(after.size(), before.size()) << what;
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].divisor, before[i].divisor) << what << ", change " << i;
        EXPECT_EQ(after[i].atUs, before[i].atUs) << what << ", change " << i;
    }
}

TEST(MidiExport, EverySampleSoundsTheSameImportedAgain)
{
    int samples = 0;
    for (const auto& entry : std::filesystem::directory_iterator(SAMPLES_DIR)) {
        if (entry.path().extension() != ".MUS")
            continue;  // the tunes and the score the viewer imports
        expectSameSound(mus::loadPiece(entry.path().string()), entry.path().filename().string());
        ++samples;
    }
    EXPECT_GE(samples, 9);
}

TEST(MidiExport, EdgeCasesSoundTheSameImportedAgain)
{
    struct Case {
        const char* what;
        const char* notation;
    };
    // clang-format off
    const Case cases[] = {
        {"rests: one rings the tone on, two silence it", "C4=300 r=200 E4=300 r=0 r=200 G4=300"},
        {"a leading silence", "r=0 r=400 A4=300"},
        {"staccato: the wait after a tone still sounds it", "C4/8' D4/8' E4/4"},
        {"back-to-back repeats of one pitch", "A4=100 A4=100 A4=100 r=0 r=50 A4=100"},
        {"the longest record", "C4=65535 D4=65535 r=65535 r=65535 E4=1"},
        {"zero lengths", "C4=0 D4=200 E4=0 F4=0 G4=100"},
        {"a tone of 0 ms between two equal tones rings them on as one", "F#5=500 C4=0 F#5=500"},
        {"the same, twice over and after a rest", "r=0 r=20 A4=300 B4=0 A4=0 C5=0 A4=300"},
        {"the lowest and highest keys the speaker and MIDI share", "D#0=300 G9=300"},
    };
    // clang-format on
    for (const Case& c : cases)
        expectSameSound(loadedOf(c.notation), c.what);
}

TEST(MidiExport, TonesMidiCannotHoldAreCounted)
{
    // A9 is past key 127 and becomes silence; D0 is below 19 Hz and sounds in neither.
    mus::MidiExport file = mus::exportMidi(loadedOf("C4=100 A9=100 A9=100 D0=100 E4=100"));
    EXPECT_EQ(file.aboveKeys, 2);
    EXPECT_EQ(file.unsounded, 1);
}

// What python3-mido reads in the file: "key@ms" for each note-on, in order.
std::string midoNoteOns(const std::string& path)
{
    std::ofstream("read.py") << "import mido, sys\n"
                                "f = mido.MidiFile(sys.argv[1])\n"
                                "assert f.type == 0 and len(f.tracks) == 1, (f.type, len(f.tracks))\n"
                                "t, out = 0.0, []\n"
                                "for m in f:\n"
                                "    t += m.time\n"
                                "    if m.type == 'note_on' and m.velocity > 0:\n"
                                "        out.append('%d@%d' % (m.note, round(t * 1000)))\n"
                                "print(' '.join(out))\n";
    std::FILE* pipe = popen(("/usr/bin/python3 read.py '" + path + "' 2>&1").c_str(), "r");
    std::string text;
    char buffer[256];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe))
        text += buffer;
    if (pipe)
        pclose(pipe);
    return text;
}

TEST(MidiExport, AnIndependentReaderFindsTheKeysAtTheirTimes)
{
    ScratchDirectory scratch;
    // A4 is key 69, C4 key 60; the repeat starts 10 ms late, after mbeep's gap;
    // the single rest rings E4 on; the two rests silence it.
    mus::MidiExport file = mus::exportMidi(loadedOf("A4=500 A4=500 C4=250 r=0 r=250 E4=250 r=250 G4=100"));
    mus::writeWhole("out.mid", file.bytes);
    EXPECT_EQ(midoNoteOns("out.mid"), "69@0 69@510 60@1010 64@1520 67@2020\n");
}

}  // namespace
