// Key events turned into BIOS keystrokes (character, scan code). Characters
// come from SDL's text input, so every keyboard layout types what its keys
// show; the keys that have no character come from their key codes.
#pragma once
#include <SDL.h>

#include <deque>

#include "platform/host/host.h"
#include "platform/keyboard/keys.h"

namespace host::sdl {

class Keyboard {
public:
    void keyDown(const SDL_KeyboardEvent& event);
    void textInput(const SDL_TextInputEvent& event);

    // Takes the oldest keystroke not yet taken.
    bool take(Keystroke& key);
    bool empty() const { return keys.empty(); }

private:
    std::deque<Keystroke> keys;
    keyboard::Key textKey = keyboard::Key::None;  // the key whose text is expected next
};

}  // namespace host::sdl
