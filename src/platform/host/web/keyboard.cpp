#include "platform/host/web/keyboard.h"

#include <utility>

#include "platform/cp437/cp437.h"
#include "platform/keyboard/typed.h"

namespace host::web {

namespace {

using keyboard::Key;

// KeyboardEvent.code of every key the PC keyboard had, by its place, a row
// per group of keys.
// clang-format off
constexpr std::pair<std::string_view, Key> Places[] = {
    {"KeyA", Key::A}, {"KeyB", Key::B}, {"KeyC", Key::C}, {"KeyD", Key::D}, {"KeyE", Key::E},
    {"KeyF", Key::F}, {"KeyG", Key::G}, {"KeyH", Key::H}, {"KeyI", Key::I}, {"KeyJ", Key::J},
    {"KeyK", Key::K}, {"KeyL", Key::L}, {"KeyM", Key::M}, {"KeyN", Key::N}, {"KeyO", Key::O},
    {"KeyP", Key::P}, {"KeyQ", Key::Q}, {"KeyR", Key::R}, {"KeyS", Key::S}, {"KeyT", Key::T},
    {"KeyU", Key::U}, {"KeyV", Key::V}, {"KeyW", Key::W}, {"KeyX", Key::X}, {"KeyY", Key::Y},
    {"KeyZ", Key::Z},
    {"Digit1", Key::Digit1}, {"Digit2", Key::Digit2}, {"Digit3", Key::Digit3}, {"Digit4", Key::Digit4},
    {"Digit5", Key::Digit5}, {"Digit6", Key::Digit6}, {"Digit7", Key::Digit7}, {"Digit8", Key::Digit8},
    {"Digit9", Key::Digit9}, {"Digit0", Key::Digit0},
    {"Minus", Key::Minus}, {"Equal", Key::Equals}, {"BracketLeft", Key::LeftBracket},
    {"BracketRight", Key::RightBracket}, {"Semicolon", Key::Semicolon}, {"Quote", Key::Apostrophe},
    {"Backquote", Key::Grave}, {"Backslash", Key::Backslash}, {"Comma", Key::Comma}, {"Period", Key::Period},
    {"Slash", Key::Slash}, {"Space", Key::Space}, {"IntlBackslash", Key::NonUsBackslash},
    {"NumpadMultiply", Key::KpMultiply}, {"NumpadSubtract", Key::KpMinus}, {"NumpadAdd", Key::KpPlus},
    {"NumpadDecimal", Key::KpPeriod}, {"NumpadEnter", Key::KpEnter},
    {"Numpad0", Key::Kp0}, {"Numpad1", Key::Kp1}, {"Numpad2", Key::Kp2}, {"Numpad3", Key::Kp3},
    {"Numpad4", Key::Kp4}, {"Numpad5", Key::Kp5}, {"Numpad6", Key::Kp6}, {"Numpad7", Key::Kp7},
    {"Numpad8", Key::Kp8}, {"Numpad9", Key::Kp9},
    {"ArrowUp", Key::Up}, {"ArrowDown", Key::Down}, {"ArrowLeft", Key::Left}, {"ArrowRight", Key::Right},
    {"Home", Key::Home}, {"End", Key::End}, {"PageUp", Key::PageUp}, {"PageDown", Key::PageDown},
    {"Insert", Key::Insert}, {"Delete", Key::Delete},
    {"Enter", Key::Enter}, {"Escape", Key::Escape}, {"Backspace", Key::Backspace}, {"Tab", Key::Tab},
    {"F1", Key::F1}, {"F2", Key::F2}, {"F3", Key::F3}, {"F4", Key::F4}, {"F5", Key::F5},
    {"F6", Key::F6}, {"F7", Key::F7}, {"F8", Key::F8}, {"F9", Key::F9}, {"F10", Key::F10},
};
// clang-format on

// The letter a key types in the layout, for Ctrl with it: 'a' to 'z', else 0.
char letterOf(std::string_view key)
{
    if (key.size() != 1)
        return 0;
    char c = key[0];
    if (c >= 'A' && c <= 'Z')
        c = char(c - 'A' + 'a');
    return c >= 'a' && c <= 'z' ? c : 0;
}

}  // namespace

Key placeOf(std::string_view code)
{
    for (const auto& [name, key] : Places)
        if (name == code)
            return key;
    return Key::None;
}

// The keys without a character first, then Ctrl with a letter, which the
// layout reports as the bare letter; otherwise the key's single character.
// An event without a code (from an on-screen keyboard, say) still names its
// named keys by their key value, which is the same word.
std::optional<keyboard::Keystroke> keystrokeOf(std::string_view code, std::string_view key, keyboard::Modifiers mods)
{
    Key place = code.empty() ? placeOf(key) : placeOf(code);
    if (auto named = keyboard::namedKeystroke(place, mods))
        return named;
    if (auto control = keyboard::controlKeystroke(letterOf(key), place, mods))
        return control;
    size_t end = 0;
    char32_t character = cp437::nextUtf8(key, end);
    if (key.empty() || end != key.size())
        return std::nullopt;  // a name such as "Shift" or "Dead"
    return keyboard::typed(character, place);
}

}  // namespace host::web
