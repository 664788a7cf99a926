// Key events of the page turned into BIOS keystrokes through the PC key table:
// KeyboardEvent.code names the key's place, KeyboardEvent.key the character
// the layout gives it, so every layout types what its keys show.
#pragma once
#include <optional>
#include <string_view>

#include "platform/keyboard/keys.h"

namespace host::web {

// The place of a key by its KeyboardEvent.code; Key::None for one the PC
// keyboard had not.
keyboard::Key placeOf(std::string_view code);

// The keystroke of one keydown event, or nothing for a key that gives none
// (a modifier alone, a dead key, a character code page 437 lacks).
std::optional<keyboard::Keystroke> keystrokeOf(std::string_view code, std::string_view key, keyboard::Modifiers mods);

}  // namespace host::web
