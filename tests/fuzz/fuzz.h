// What the fuzz targets share: the entry point libFuzzer calls, a file that
// holds an input for the code that reads paths, and the check that turns a
// broken promise into a crash libFuzzer reports.
#pragma once
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz {

// A path whose file holds exactly these bytes, until the next call: an
// in-memory file, so a run costs no disk.
const char* asFile(const uint8_t* data, size_t size);

// Stops the run with `what` on standard error unless `holds`.
void expect(bool holds, const char* what);

}  // namespace fuzz
