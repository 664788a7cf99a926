// A typed character as a keystroke: the one way every host, and every test,
// turns a character into what the BIOS gives the program.
#pragma once
#include <optional>

#include "platform/keyboard/keys.h"

namespace keyboard {

// The keystroke that types c: its code page 437 code, and the scan code of
// the key at `place` when the host saw the key, else that of the US layout's
// key for c (0 for a character no key of it types alone). Nothing for a
// control character or one code page 437 lacks.
std::optional<Keystroke> typed(char32_t c, Key place = Key::None);

}  // namespace keyboard
