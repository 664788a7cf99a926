// Which key types a character on a US keyboard: for hosts that get only the
// character (a terminal), so that its scan code is the one the key's place
// gives on the hosts that see keys.
#pragma once
#include "platform/keyboard/keys.h"

namespace keyboard {

// The key of the main block that types c on a US layout, with or without
// Shift; Key::None for a character no key of it types alone.
Key usLayoutKey(char32_t c);

}  // namespace keyboard
