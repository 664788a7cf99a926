// The compressed MusicXML file (.mxl): a zip archive whose
// META-INF/container.xml names the score inside it.
#pragma once
#include <string>
#include <string_view>

namespace formats {

// Whether the bytes begin as a zip archive does.
bool isZip(std::string_view bytes);

// The score the archive's container names first, unpacked. The entries
// read may unpack to MaxInputBytes together, which is checked against the
// sizes they declare before any is inflated and again while inflating.
// Throws Failure.
std::string unpackMxl(std::string_view zip);

}  // namespace formats
