// The SDL host's key table, with no display: key events as SDL reports them,
// with their modifiers and the text input that follows, become BIOS keystrokes.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/host/sdl/keyboard.h"
#include "platform/host/sdl/sdl_host.h"

namespace {

using host::Keystroke;

struct KeyCase {
    const char* what;
    SDL_Keycode sym;
    SDL_Scancode code;
    Uint16 mod;
    const char* text;  // the text input SDL sends after the key, or null
    std::vector<Keystroke> expected;
};

std::vector<Keystroke> typed(const KeyCase& c)
{
    host::sdl::Keyboard keyboard;
    SDL_KeyboardEvent down{};
    down.type = SDL_KEYDOWN;
    down.keysym.sym = c.sym;
    down.keysym.scancode = c.code;
    down.keysym.mod = c.mod;
    keyboard.keyDown(down);
    if (c.text) {
        SDL_TextInputEvent text{};
        text.type = SDL_TEXTINPUT;
        std::strncpy(text.text, c.text, sizeof text.text - 1);
        keyboard.textInput(text);
    }
    std::vector<Keystroke> keys;
    for (Keystroke k; keyboard.take(k);)
        keys.push_back(k);
    return keys;
}

TEST(SdlKeyTable, KeysBecomeBiosKeystrokes)
{
    const KeyCase cases[] = {
        {"Up", SDLK_UP, SDL_SCANCODE_UP, 0, nullptr, {{0, 0x48}}},
        {"Down", SDLK_DOWN, SDL_SCANCODE_DOWN, 0, nullptr, {{0, 0x50}}},
        {"Left", SDLK_LEFT, SDL_SCANCODE_LEFT, 0, nullptr, {{0, 0x4B}}},
        {"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0, nullptr, {{0, 0x4D}}},
        {"Home", SDLK_HOME, SDL_SCANCODE_HOME, 0, nullptr, {{0, 0x47}}},
        {"End", SDLK_END, SDL_SCANCODE_END, 0, nullptr, {{0, 0x4F}}},
        {"PgUp", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 0, nullptr, {{0, 0x49}}},
        {"PgDn", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0, nullptr, {{0, 0x51}}},
        {"Insert", SDLK_INSERT, SDL_SCANCODE_INSERT, 0, nullptr, {{0, 0x52}}},
        {"Delete", SDLK_DELETE, SDL_SCANCODE_DELETE, 0, nullptr, {{0, 0x53}}},
        {"Shift+Up", SDLK_UP, SDL_SCANCODE_UP, KMOD_LSHIFT, nullptr, {{0, 0x48}}},
        {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, 0, nullptr, {{13, 0x1C}}},
        {"keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NUM, nullptr, {{13, 0x1C}}},
        {"Escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, nullptr, {{27, 0x01}}},
        {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0, nullptr, {{8, 0x0E}}},
        {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, 0, nullptr, {{9, 0x0F}}},
        {"Shift+Tab", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_RSHIFT, nullptr, {{0, 0x0F}}},
        {"F1", SDLK_F1, SDL_SCANCODE_F1, 0, nullptr, {{0, 0x3B}}},
        {"F10", SDLK_F10, SDL_SCANCODE_F10, 0, nullptr, {{0, 0x44}}},
        {"F11, which the PC's BIOS did not know", SDLK_F11, SDL_SCANCODE_F11, 0, nullptr, {}},
        // The keypad: the cursor keys with Num Lock off, digits with it on.
        {"keypad 8, Num Lock off", SDLK_KP_8, SDL_SCANCODE_KP_8, 0, nullptr, {{0, 0x48}}},
        {"keypad 3, Num Lock off", SDLK_KP_3, SDL_SCANCODE_KP_3, 0, nullptr, {{0, 0x51}}},
        {"keypad period, Num Lock off", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 0, nullptr, {{0, 0x53}}},
        {"keypad 8, Num Lock on", SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM, "8", {{'8', 0x48}}},
        {"keypad 5, Num Lock on", SDLK_KP_5, SDL_SCANCODE_KP_5, KMOD_NUM, "5", {{'5', 0x4C}}},
        {"keypad plus", SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 0, "+", {{'+', 0x4E}}},
        // Characters come from the text, the scan code from the key's place.
        {"a", SDLK_a, SDL_SCANCODE_A, 0, "a", {{'a', 0x1E}}},
        {"Shift+a", SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT, "A", {{'A', 0x1E}}},
        {"Shift+1", SDLK_1, SDL_SCANCODE_1, KMOD_LSHIFT, "!", {{'!', 0x02}}},
        {"0", SDLK_0, SDL_SCANCODE_0, 0, "0", {{'0', 0x0B}}},
        {"space", SDLK_SPACE, SDL_SCANCODE_SPACE, 0, " ", {{' ', 0x39}}},
        {"z on a German layout", SDLK_z, SDL_SCANCODE_Y, 0, "z", {{'z', 0x15}}},
        {"AltGr+q gives @", SDLK_q, SDL_SCANCODE_Q, KMOD_MODE, "@", {{'@', 0x10}}},
        {"an accented letter", SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 0, "\xC3\xA9", {{130, 0x27}}},
        {"a character code page 437 lacks", SDLK_e, SDL_SCANCODE_E, KMOD_MODE, "\xE2\x82\xAC", {}},
        {"two characters at once (an input method)", SDLK_a, SDL_SCANCODE_A, 0, "ab", {{'a', 0x1E}, {'b', 0x30}}},
        // Ctrl with a letter gives its control character; with Alt, nothing.
        {"Ctrl+a", SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL, nullptr, {{1, 0x1E}}},
        {"Ctrl+z", SDLK_z, SDL_SCANCODE_Z, KMOD_RCTRL, nullptr, {{26, 0x2C}}},
        {"Ctrl+Shift+c", SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL | KMOD_LSHIFT, nullptr, {{3, 0x2E}}},
        {"Ctrl+a on an AZERTY layout", SDLK_a, SDL_SCANCODE_Q, KMOD_LCTRL, nullptr, {{1, 0x10}}},
        {"Ctrl+Alt+a", SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL | KMOD_LALT, nullptr, {}},
        {"Ctrl+1", SDLK_1, SDL_SCANCODE_1, KMOD_LCTRL, nullptr, {}},
        {"Alt+x, which SDL gives no text", SDLK_x, SDL_SCANCODE_X, KMOD_LALT, nullptr, {}},
        {"Ctrl+Escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_LCTRL, nullptr, {{27, 0x01}}},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(typed(c), c.expected) << c.what;
}

// Text typed without a key down before it (pasted, say) takes the scan code of
// the US layout's key for it, as a terminal's does, and a key's scan code is
// not lent to the text of a later event.
TEST(SdlKeyTable, TextOnlyTakesTheScanCodeOfItsOwnKey)
{
    host::sdl::Keyboard keyboard;
    SDL_TextInputEvent text{};
    std::strcpy(text.text, "q");
    keyboard.textInput(text);
    SDL_KeyboardEvent down{};
    down.keysym = {SDL_SCANCODE_W, SDLK_w, 0, 0};
    keyboard.keyDown(down);
    keyboard.textInput(text);
    keyboard.textInput(text);
    std::vector<Keystroke> keys;
    for (Keystroke k; keyboard.take(k);)
        keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<Keystroke>{{'q', 0x10}, {'q', 0x11}, {'q', 0x10}}));
}

// F11 and Alt+Enter belong to the window (fullscreen): the program never sees
// them, while Enter alone and F10 still reach it. SDL's event queue works
// without a display.
TEST(SdlKeyTable, FullscreenKeysNeverReachTheProgram)
{
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    auto push = [](SDL_Keycode sym, SDL_Scancode code, Uint16 mod) {
        SDL_Event e{};
        e.key.type = SDL_KEYDOWN;
        e.key.keysym = {code, sym, mod, 0};
        SDL_PushEvent(&e);
    };
    push(SDLK_F11, SDL_SCANCODE_F11, 0);
    push(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);
    push(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_RALT);
    push(SDLK_RETURN, SDL_SCANCODE_RETURN, 0);
    push(SDLK_F10, SDL_SCANCODE_F10, 0);
    {
        host::sdl::SdlHost host;
        std::vector<Keystroke> keys;
        for (Keystroke k; host.pollKey(k);)
            keys.push_back(k);
        EXPECT_EQ(keys, (std::vector<Keystroke>{{13, 0x1C}, {0, 0x44}}));
    }
    SDL_Quit();
}

}  // namespace
