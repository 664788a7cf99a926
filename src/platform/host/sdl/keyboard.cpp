#include "platform/host/sdl/keyboard.h"

#include <optional>
#include <string_view>

#include "platform/host/cp437.h"

namespace host::sdl {

namespace {

// The PC (set 1) scan code of a key of the main block or the keypad, by its
// position on the keyboard; 0 for a key the PC had not.
uint8_t pcScanCode(SDL_Scancode code)
{
    static constexpr uint8_t letters[26] = {
        0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
        0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
    };
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return letters[code - SDL_SCANCODE_A];
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_0)  // 1 to 9, then 0
        return uint8_t(0x02 + (code - SDL_SCANCODE_1));
    switch (code) {
    case SDL_SCANCODE_MINUS: return 0x0C;
    case SDL_SCANCODE_EQUALS: return 0x0D;
    case SDL_SCANCODE_LEFTBRACKET: return 0x1A;
    case SDL_SCANCODE_RIGHTBRACKET: return 0x1B;
    case SDL_SCANCODE_SEMICOLON: return 0x27;
    case SDL_SCANCODE_APOSTROPHE: return 0x28;
    case SDL_SCANCODE_GRAVE: return 0x29;
    case SDL_SCANCODE_BACKSLASH: return 0x2B;
    case SDL_SCANCODE_COMMA: return 0x33;
    case SDL_SCANCODE_PERIOD: return 0x34;
    case SDL_SCANCODE_SLASH: return 0x35;
    case SDL_SCANCODE_SPACE: return 0x39;
    case SDL_SCANCODE_NONUSBACKSLASH: return 0x56;
    case SDL_SCANCODE_KP_MULTIPLY: return 0x37;
    case SDL_SCANCODE_KP_7: return 0x47;
    case SDL_SCANCODE_KP_8: return 0x48;
    case SDL_SCANCODE_KP_9: return 0x49;
    case SDL_SCANCODE_KP_MINUS: return 0x4A;
    case SDL_SCANCODE_KP_4: return 0x4B;
    case SDL_SCANCODE_KP_5: return 0x4C;
    case SDL_SCANCODE_KP_6: return 0x4D;
    case SDL_SCANCODE_KP_PLUS: return 0x4E;
    case SDL_SCANCODE_KP_1: return 0x4F;
    case SDL_SCANCODE_KP_2: return 0x50;
    case SDL_SCANCODE_KP_3: return 0x51;
    case SDL_SCANCODE_KP_0: return 0x52;
    case SDL_SCANCODE_KP_PERIOD: return 0x53;
    default: return 0;
    }
}

// The keys without a character: the cursor block (and the keypad while Num
// Lock is off) and the function keys give character 0 and their scan code;
// Enter, Escape, Backspace and Tab their control character.
std::optional<Keystroke> namedKey(const SDL_Keysym& key)
{
    bool numLock = key.mod & KMOD_NUM;
    switch (key.sym) {
    case SDLK_UP: return Keystroke{0, 0x48};
    case SDLK_DOWN: return Keystroke{0, 0x50};
    case SDLK_LEFT: return Keystroke{0, 0x4B};
    case SDLK_RIGHT: return Keystroke{0, 0x4D};
    case SDLK_HOME: return Keystroke{0, 0x47};
    case SDLK_END: return Keystroke{0, 0x4F};
    case SDLK_PAGEUP: return Keystroke{0, 0x49};
    case SDLK_PAGEDOWN: return Keystroke{0, 0x51};
    case SDLK_INSERT: return Keystroke{0, 0x52};
    case SDLK_DELETE: return Keystroke{0, 0x53};
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Keystroke{13, 0x1C};
    case SDLK_ESCAPE: return Keystroke{27, 0x01};
    case SDLK_BACKSPACE: return Keystroke{8, 0x0E};
    case SDLK_TAB: return Keystroke{uint8_t(key.mod & KMOD_SHIFT ? 0 : 9), 0x0F};
    case SDLK_KP_8:
    case SDLK_KP_2:
    case SDLK_KP_4:
    case SDLK_KP_6:
    case SDLK_KP_7:
    case SDLK_KP_1:
    case SDLK_KP_9:
    case SDLK_KP_3:
    case SDLK_KP_0:
    case SDLK_KP_PERIOD:
        if (numLock)
            return std::nullopt;
        return Keystroke{0, pcScanCode(key.scancode)};
    default: break;
    }
    if (key.sym >= SDLK_F1 && key.sym <= SDLK_F10)
        return Keystroke{0, uint8_t(0x3B + (key.sym - SDLK_F1))};
    return std::nullopt;
}

}  // namespace

// A key with a character leaves it to the text input that follows; only
// Ctrl with a letter, which gives no text, makes its control character here.
void Keyboard::keyDown(const SDL_KeyboardEvent& event)
{
    const SDL_Keysym& key = event.keysym;
    textScan = 0;
    if (auto named = namedKey(key)) {
        keys.push_back(*named);
        return;
    }
    uint8_t scan = pcScanCode(key.scancode);
    bool ctrlOnly = (key.mod & KMOD_CTRL) && !(key.mod & (KMOD_ALT | KMOD_MODE));
    if (ctrlOnly && key.sym >= SDLK_a && key.sym <= SDLK_z) {
        keys.push_back({uint8_t(1 + (key.sym - SDLK_a)), scan});
        return;
    }
    textScan = scan;
}

// Each character of the text that code page 437 has becomes a keystroke; the
// scan code is the key's when the text is that one key's single character.
void Keyboard::textInput(const SDL_TextInputEvent& event)
{
    std::string_view text = event.text;
    size_t first = 0;
    nextUtf8(text, first);
    bool single = first == text.size();
    for (size_t i = 0; i < text.size();) {
        int code = unicodeToCp437(nextUtf8(text, i));
        if (code >= 32)
            keys.push_back({uint8_t(code), single ? textScan : uint8_t(0)});
    }
    textScan = 0;
}

bool Keyboard::take(Keystroke& key)
{
    if (keys.empty())
        return false;
    key = keys.front();
    keys.pop_front();
    return true;
}

}  // namespace host::sdl
