// The web host's key table, without a browser: keydown events as the page
// reports them (KeyboardEvent.code, .key and the modifiers) become BIOS
// keystrokes through the same PC key table the SDL host uses.
#include <gtest/gtest.h>

#include <optional>

#include "platform/host/web/keyboard.h"

namespace {

using keyboard::Keystroke;
using keyboard::Modifiers;

// One keydown event and the keystroke it should become. code names the physical key and key what
// the layout makes of it, as UTF-8. An empty expected value means the event yields no keystroke at
// all, which differs from a keystroke with character 0, the form the arrows and function keys
// take.
struct KeyCase {
    const char* what;
    const char* code;
    const char* key;
    Modifiers mods;
    std::optional<Keystroke> expected;
};

// The four flags are, in order, Shift, Ctrl, Alt and Num Lock.
constexpr Modifiers None{};
constexpr Modifiers Shift{true, false, false, false};
constexpr Modifiers Ctrl{false, true, false, false};
// AltGr arrives as Ctrl and Alt together, so this pair must still type the layout's character and
// not a control code.
constexpr Modifiers CtrlAlt{false, true, true, false};
constexpr Modifiers NumLock{false, false, false, true};

TEST(WebKeyTable, KeyEventsBecomeBiosKeystrokes)
{
    // The scan code follows the physical key and the character follows the layout: on AZERTY, KeyQ
    // with "a" gives 'a' with scan 0x10, the Q key's. With Ctrl the character becomes the letter's
    // place in the alphabet, so "c" gives 3 and "a" gives 1, the scan code unchanged. An empty
    // code falls back on key, as for Enter. Keypad 8 has scan 0x48 either way, and Num Lock
    // decides between character 0 and '8'.
    const KeyCase cases[] = {
        {"Up", "ArrowUp", "ArrowUp", None, Keystroke{0, 0x48}},
        {"Down", "ArrowDown", "ArrowDown", None, Keystroke{0, 0x50}},
        {"Home", "Home", "Home", None, Keystroke{0, 0x47}},
        {"End", "End", "End", None, Keystroke{0, 0x4F}},
        {"PgUp", "PageUp", "PageUp", None, Keystroke{0, 0x49}},
        {"PgDn", "PageDown", "PageDown", None, Keystroke{0, 0x51}},
        {"Enter", "Enter", "Enter", None, Keystroke{13, 0x1C}},
        {"keypad Enter", "NumpadEnter", "Enter", NumLock, Keystroke{13, 0x1C}},
        {"Enter without a code", "", "Enter", None, Keystroke{13, 0x1C}},
        {"Escape", "Escape", "Escape", None, Keystroke{27, 0x01}},
        {"Backspace", "Backspace", "Backspace", None, Keystroke{8, 0x0E}},
        {"Tab", "Tab", "Tab", None, Keystroke{9, 0x0F}},
        {"Shift+Tab", "Tab", "Tab", Shift, Keystroke{0, 0x0F}},
        {"F1", "F1", "F1", None, Keystroke{0, 0x3B}},
        {"F10", "F10", "F10", None, Keystroke{0, 0x44}},
        {"keypad 8 without Num Lock", "Numpad8", "ArrowUp", None, Keystroke{0, 0x48}},
        {"keypad 8 with Num Lock", "Numpad8", "8", NumLock, Keystroke{'8', 0x48}},
        {"a letter", "KeyL", "l", None, Keystroke{'l', 0x26}},
        {"a capital", "KeyL", "L", Shift, Keystroke{'L', 0x26}},
        {"a letter where the layout moves it (AZERTY)", "KeyQ", "a", None, Keystroke{'a', 0x10}},
        {"a digit", "Digit1", "1", None, Keystroke{'1', 0x02}},
        {"a space", "Space", " ", None, Keystroke{' ', 0x39}},
        {"a letter code page 437 has", "Semicolon", "\xc3\xb6", None, Keystroke{0x94, 0x27}},
        {"AltGr on a German layout", "KeyQ", "@", CtrlAlt, Keystroke{'@', 0x10}},
        {"Ctrl+C", "KeyC", "c", Ctrl, Keystroke{3, 0x2E}},
        {"Ctrl with the layout's letter", "KeyQ", "a", Ctrl, Keystroke{1, 0x10}},
        {"a character code page 437 lacks", "KeyE", "\xe2\x82\xac", CtrlAlt, std::nullopt},
        {"Shift alone", "ShiftLeft", "Shift", Shift, std::nullopt},
        {"a dead key", "BracketLeft", "Dead", None, std::nullopt},
        {"a key the PC had not", "MetaLeft", "Meta", None, std::nullopt},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(host::web::keystrokeOf(c.code, c.key, c.mods), c.expected) << c.what;
}

}  // namespace
