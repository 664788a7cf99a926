// How much of an input the readers take, whatever its format.
#pragma once
#include <cstddef>

namespace formats {

// The most of a file that is read, and of what a compressed file unpacks to.
inline constexpr size_t MaxInputBytes = 64 << 20;
inline constexpr const char* MaxInputText = "64 MiB";

}  // namespace formats
