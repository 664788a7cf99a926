/*
 * Checks on MIDI build on one another: tracks held in memory are written out as a file, the file
 * goes through reading, listing and import, and then both forms are imported and listed and the
 * results compared. A failed check aborts instead of throwing, so no catch of a Failure can
 * swallow it. The in-memory input file is one per process, and each new input replaces the last.
 */
#include "fuzz.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "formats/midi.h"
#include "formats/piece.h"
#include "formats/smf.h"
#include "music/musiclib.h"

namespace fuzz {

const char* asFile(const uint8_t* data, size_t size)
{
    static const int fd = memfd_create("fuzz-input", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    // Cutting the file to zero first keeps the tail of a longer earlier input from trailing a
    // shorter one; with size 0 it simply stays empty.
    expect(fd >= 0 && ftruncate(fd, 0) == 0, "cannot make the input file");
    size_t written = 0;
    while (written < size) {
        // A write may take fewer bytes than asked: after 100 of 250, the next goes on at offset
        // 100.
        ssize_t n = pwrite(fd, data + written, size - written, static_cast<off_t>(written));
        expect(n > 0, "cannot write the input file");
        written += static_cast<size_t>(n);
    }
    return path.c_str();
}

void expect(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

void expectMadeMidi(const std::string& midi)
{
    formats::smf::Header header;
    try {
        header = formats::smf::read(midi, [](int, const formats::smf::Event&) {});
        formats::listParts(midi);
    } catch (const formats::Failure&) {
        // This ends the process, so past the try the header is known to be filled in.
        expect(false, "a MIDI file the reader refuses");
    }
    expect(header.format == 1 && header.tracks >= 1, "not a format 1 file of tracks");
    try {
        formats::ImportedPart imported = formats::importMidi(midi, {});
        expect(!imported.piece.records.empty() && imported.piece.records.size() <= MaxRecords,
               "the import gave a line the viewer does not load");
    } catch (const formats::Failure&) {
    }
}

namespace {

// The import's line and what it took, or its refusal.
template <class Midi>
std::string imported(const Midi& midi)
{
    try {
        formats::ImportedPart part = formats::importMidi(midi, {});
        const formats::PartSummary& taken = part.taken.at(0);
        return formats::pieceBytes(part.piece) + " " + std::to_string(part.droppedMs) + " " +
               std::to_string(taken.part.track) + ":" + std::to_string(taken.part.channel) + " " + taken.name + " " +
               std::to_string(taken.notes);
    } catch (const formats::Failure& failure) {
        // A refusal becomes text too, so both forms must refuse with the same words to compare
        // equal.
        return std::string("refused: ") + failure.what();
    }
}

}  // namespace

void expectMadeTracks(const formats::smf::Tracks& held)
{
    std::string midi = formats::smf::writeTracks(held);
    expectMadeMidi(midi);
    expect(imported(held) == imported(midi), "the tracks held import otherwise than their file");
    std::vector<formats::PartSummary> fromHeld = formats::listParts(held), fromFile = formats::listParts(midi);
    // Equal sizes come first because the loop indexes both lists by the length of one.
    expect(fromHeld.size() == fromFile.size(), "the tracks held list other parts than their file");
    for (size_t i = 0; i < fromHeld.size(); ++i)
        expect(fromHeld[i].part.track == fromFile[i].part.track &&
                   fromHeld[i].part.channel == fromFile[i].part.channel && fromHeld[i].name == fromFile[i].name &&
                   fromHeld[i].notes == fromFile[i].notes && fromHeld[i].score == fromFile[i].score &&
                   fromHeld[i].taken == fromFile[i].taken,
               "the tracks held list their parts otherwise than their file");
}

}  // namespace fuzz
