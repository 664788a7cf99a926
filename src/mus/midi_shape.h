// The shape of a standard MIDI file, checked before libsmf reads it.
#pragma once
#include <string>

namespace mus {

// libsmf believes the lengths it reads: a header, chunk or event running past
// its end makes it read outside the file; a track without its end-of-track
// event, or with an escaped (0xF7) event, stops the process on an assertion;
// an unknown status byte or a status byte among a message's data cuts the
// track short without a word; and a file it refuses leaks what it allocated.
// Such a file, and any file whose header libsmf would refuse, throws Failure
// here, so that libsmf reads only what it reads safely.
void checkMidiShape(const std::string& bytes);

}  // namespace mus
