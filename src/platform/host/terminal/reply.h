// A terminal's answer to a query, as the input parser takes it apart from the
// keys: a control sequence the terminal sent back, such as its device
// attributes (ESC [ ? 62 ; 4 c) or a graphics protocol's acknowledgement
// (ESC _ G i=31;OK ESC \).
#pragma once
#include <string>

namespace host::terminal {

struct Reply {
    // '[' for a control sequence (CSI), 'P' for a device control string,
    // ']' for an operating system command, '_' for an application program command.
    char introducer = '[';
    // A CSI's parameter and intermediate bytes ("?62;4"), or a string's whole text ("Gi=31;OK").
    std::string body;
    // A CSI's final byte ('c'); 0 for the strings.
    char final = 0;
    bool operator==(const Reply&) const = default;
};

}  // namespace host::terminal
