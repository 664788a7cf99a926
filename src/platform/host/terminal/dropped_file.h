// A file dropped on a terminal: the terminal pastes its name, quoted as its
// shell would quote it, or as a file:// address.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace host::terminal {

// The file a paste names, if it names one that is there (a regular file);
// nothing for any other paste, which is typed instead.
std::optional<std::string> droppedFile(std::string_view pasted);

}  // namespace host::terminal
