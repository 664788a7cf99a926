// Text from a file or a name, made safe to show on a terminal: a control
// character would move the cursor, set the title or clear the screen.
#pragma once
#include <string>
#include <string_view>

namespace base {

// The text with every control character (C0, DEL, and C1 written as UTF-8)
// shown as an escape: \n, \t, \r, or \xHH for each of its bytes.
std::string visible(std::string_view text);

}  // namespace base
