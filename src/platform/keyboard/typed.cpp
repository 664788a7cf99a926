/*
 * Converts the character first, then pairs its code with a key's scan code.
 */
#include "platform/keyboard/typed.h"

#include "platform/cp437/cp437.h"
#include "platform/keyboard/us_layout.h"

namespace keyboard {

std::optional<Keystroke> typed(char32_t c, Key place)
{
    int code = cp437::fromUnicode(c);
    // Tested before the narrowing cast, which would turn -1 into 255.
    if (code < 32)
        return std::nullopt;
    if (place == Key::None)
        place = usLayoutKey(c);
    return Keystroke{uint8_t(code), scanCode(place)};
}

}  // namespace keyboard
