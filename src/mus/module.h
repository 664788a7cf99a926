// mus's modules: code that one command alone needs (and the libraries it
// loads), kept out of the program so that no other command pays for it.
#pragma once
#include <string>

namespace mus {

// The entry `entry` of the module `file` (e.g. "mus-audio.so"), which stays
// open for the life of the program. Throws Failure("no KIND module (...)").
void* moduleEntry(const std::string& kind, const char* file, const char* entry);

}  // namespace mus
