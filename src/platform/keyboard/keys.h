// The PC keyboard as data: the BIOS keystroke, the scan codes of the keys, and
// what each key gives the BIOS. Hosts name a key by its place on the keyboard
// (their own key codes go through a small adapter) and get the keystroke here,
// so every host types the same.
#pragma once
#include <cstdint>
#include <optional>

namespace keyboard {

// One BIOS keystroke: the character (0 for an extended key) and the scan code.
struct Keystroke {
    uint8_t ch;
    uint8_t scan;
    bool operator==(const Keystroke&) const = default;
};

// Scan codes (set 1) of the keys the program and the key table name.
namespace scan {
inline constexpr uint8_t Escape = 0x01, Backspace = 0x0E, Tab = 0x0F, Enter = 0x1C, Space = 0x39, F1 = 0x3B;
inline constexpr uint8_t Home = 0x47, Up = 0x48, PgUp = 0x49, Left = 0x4B;
inline constexpr uint8_t Right = 0x4D, End = 0x4F, Down = 0x50, PgDn = 0x51, Insert = 0x52, Delete = 0x53;
}  // namespace scan

// The keys of the main block, the keypad and the cursor block, by place, a
// row per group of keys.
// clang-format off
enum class Key : uint8_t {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9, Digit0,
    Minus, Equals, LeftBracket, RightBracket, Semicolon, Apostrophe, Grave, Backslash, Comma, Period, Slash,
    Space, NonUsBackslash,
    KpMultiply, KpMinus, KpPlus, KpPeriod, KpEnter, Kp0, Kp1, Kp2, Kp3, Kp4, Kp5, Kp6, Kp7, Kp8, Kp9,
    Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete,
    Enter, Escape, Backspace, Tab,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10,
};
// clang-format on

struct Modifiers {
    bool shift = false, ctrl = false, alt = false, numLock = false;
};

// The PC scan code of a key, 0 for a key the PC's keyboard had not.
uint8_t scanCode(Key key);

// The keystroke of a key that gives no character: the cursor block (and the
// keypad while Num Lock is off) and the function keys give character 0 and
// their scan code; Enter, Escape, Backspace and Tab their control character.
// Nothing for a key whose character comes as text.
std::optional<Keystroke> namedKeystroke(Key key, Modifiers mods);

// Ctrl with a letter key (and no Alt) gives the control character of the
// letter the layout puts there ('a' to 'z'), which no text input reports, and
// the scan code of the key's place; nothing for any other combination.
std::optional<Keystroke> controlKeystroke(char letter, Key key, Modifiers mods);

}  // namespace keyboard
