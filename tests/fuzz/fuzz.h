// What the fuzz targets share: the entry point libFuzzer calls, a file that
// holds an input for the code that reads paths, and the checks that turn a
// broken promise into a crash libFuzzer reports.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/smf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz {

// A path whose file holds exactly these bytes, until the next call: an
// in-memory file, so a run costs no disk.
const char* asFile(const uint8_t* data, size_t size);

// Stops the run with `what` on standard error unless `holds`.
void expect(bool holds, const char* what);

// What a reader that hands its input on as MIDI must make: a format 1 file of
// at least one track that the SMF reader reads whole and whose parts list,
// and whose import gives a line the viewer loads, or is refused.
void expectMadeMidi(const std::string& midi);

// The same of the file such tracks held in memory make, and that the import
// and the listing of the tracks held equal those of the file.
void expectMadeTracks(const formats::smf::Tracks& held);

}  // namespace fuzz
