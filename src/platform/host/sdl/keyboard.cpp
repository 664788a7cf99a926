#include "platform/host/sdl/keyboard.h"

#include <string_view>

#include "platform/cp437/cp437.h"
#include "platform/keyboard/keys.h"
#include "platform/keyboard/typed.h"

namespace host::sdl {

namespace {

using keyboard::Key;

// The place of a key of the main block or the keypad, by SDL's scan code.
Key placeOf(SDL_Scancode code)
{
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return Key(int(Key::A) + (code - SDL_SCANCODE_A));
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_0)  // 1 to 9, then 0
        return Key(int(Key::Digit1) + (code - SDL_SCANCODE_1));
    switch (code) {
    case SDL_SCANCODE_MINUS: return Key::Minus;
    case SDL_SCANCODE_EQUALS: return Key::Equals;
    case SDL_SCANCODE_LEFTBRACKET: return Key::LeftBracket;
    case SDL_SCANCODE_RIGHTBRACKET: return Key::RightBracket;
    case SDL_SCANCODE_SEMICOLON: return Key::Semicolon;
    case SDL_SCANCODE_APOSTROPHE: return Key::Apostrophe;
    case SDL_SCANCODE_GRAVE: return Key::Grave;
    case SDL_SCANCODE_BACKSLASH: return Key::Backslash;
    case SDL_SCANCODE_COMMA: return Key::Comma;
    case SDL_SCANCODE_PERIOD: return Key::Period;
    case SDL_SCANCODE_SLASH: return Key::Slash;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_NONUSBACKSLASH: return Key::NonUsBackslash;
    case SDL_SCANCODE_KP_MULTIPLY: return Key::KpMultiply;
    case SDL_SCANCODE_KP_7: return Key::Kp7;
    case SDL_SCANCODE_KP_8: return Key::Kp8;
    case SDL_SCANCODE_KP_9: return Key::Kp9;
    case SDL_SCANCODE_KP_MINUS: return Key::KpMinus;
    case SDL_SCANCODE_KP_4: return Key::Kp4;
    case SDL_SCANCODE_KP_5: return Key::Kp5;
    case SDL_SCANCODE_KP_6: return Key::Kp6;
    case SDL_SCANCODE_KP_PLUS: return Key::KpPlus;
    case SDL_SCANCODE_KP_1: return Key::Kp1;
    case SDL_SCANCODE_KP_2: return Key::Kp2;
    case SDL_SCANCODE_KP_3: return Key::Kp3;
    case SDL_SCANCODE_KP_0: return Key::Kp0;
    case SDL_SCANCODE_KP_PERIOD: return Key::KpPeriod;
    default: return Key::None;
    }
}

// The keys without a character, by the key code the layout gives them.
Key namedOf(SDL_Keycode sym)
{
    if (sym >= SDLK_F1 && sym <= SDLK_F10)
        return Key(int(Key::F1) + (sym - SDLK_F1));
    switch (sym) {
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    case SDLK_PAGEUP: return Key::PageUp;
    case SDLK_PAGEDOWN: return Key::PageDown;
    case SDLK_INSERT: return Key::Insert;
    case SDLK_DELETE: return Key::Delete;
    case SDLK_RETURN: return Key::Enter;
    case SDLK_KP_ENTER: return Key::KpEnter;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_TAB: return Key::Tab;
    case SDLK_KP_8: return Key::Kp8;
    case SDLK_KP_2: return Key::Kp2;
    case SDLK_KP_4: return Key::Kp4;
    case SDLK_KP_6: return Key::Kp6;
    case SDLK_KP_7: return Key::Kp7;
    case SDLK_KP_1: return Key::Kp1;
    case SDLK_KP_9: return Key::Kp9;
    case SDLK_KP_3: return Key::Kp3;
    case SDLK_KP_0: return Key::Kp0;
    case SDLK_KP_PERIOD: return Key::KpPeriod;
    default: return Key::None;
    }
}

keyboard::Modifiers modifiersOf(Uint16 mod)
{
    return {(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & (KMOD_ALT | KMOD_MODE)) != 0,
            (mod & KMOD_NUM) != 0};
}

}  // namespace

// A key with a character leaves it to the text input that follows; only
// Ctrl with a letter, which gives no text, makes its control character here.
void Keyboard::keyDown(const SDL_KeyboardEvent& event)
{
    const SDL_Keysym& key = event.keysym;
    keyboard::Modifiers mods = modifiersOf(key.mod);
    textKey = Key::None;
    if (auto named = keyboard::namedKeystroke(namedOf(key.sym), mods)) {
        keys.push_back(*named);
        return;
    }
    Key place = placeOf(key.scancode);
    char letter = key.sym >= SDLK_a && key.sym <= SDLK_z ? char(key.sym) : 0;
    if (auto control = keyboard::controlKeystroke(letter, place, mods)) {
        keys.push_back(*control);
        return;
    }
    textKey = place;
}

// Each character of the text that code page 437 has becomes a keystroke; the
// key is the one pressed when the text is that key's single character, else
// the one a US layout types it with, as for a host that sees no keys.
void Keyboard::textInput(const SDL_TextInputEvent& event)
{
    std::string_view text = event.text;
    size_t first = 0;
    cp437::nextUtf8(text, first);
    bool single = first == text.size();
    for (size_t i = 0; i < text.size();) {
        if (auto stroke = keyboard::typed(cp437::nextUtf8(text, i), single ? textKey : Key::None))
            keys.push_back(*stroke);
    }
    textKey = Key::None;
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
