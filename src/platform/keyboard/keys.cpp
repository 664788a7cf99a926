/*
 * Turns a key, named by its place on the keyboard, into BIOS scan codes and keystrokes. scanCode
 * holds the table; namedKeystroke and controlKeystroke pair its codes with a character byte, and
 * give nothing for a key or combination they do not handle. No state is kept, so the result
 * depends on the arguments alone.
 */
#include "platform/keyboard/keys.h"

namespace keyboard {

namespace {

// Both ends count. The test relies on the order in which Key declares its members, so reordering a
// group there breaks the ranges below.
bool between(Key key, Key first, Key last) { return key >= first && key <= last; }

int offset(Key key, Key first) { return int(key) - int(first); }

}  // namespace

uint8_t scanCode(Key key)
{
    // Indexed by alphabet, while the codes follow the keyboard's rows: A gives 0x1E, but B, a row
    // lower, 0x30.
    static constexpr uint8_t letters[26] = {
        0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
        0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
    };
    if (between(key, Key::A, Key::Z))
        return letters[offset(key, Key::A)];
    // Digit0 is declared after Digit9, so its offset is 9 and its code 0x02 + 9 = 0x0B, next after
    // 0x0A for 9.
    if (between(key, Key::Digit1, Key::Digit0))  // 1 to 9, then 0
        return uint8_t(0x02 + offset(key, Key::Digit1));
    if (between(key, Key::F1, Key::F10))
        return uint8_t(scan::F1 + offset(key, Key::F1));
    switch (key) {
    case Key::Minus: return 0x0C;
    case Key::Equals: return 0x0D;
    case Key::LeftBracket: return 0x1A;
    case Key::RightBracket: return 0x1B;
    case Key::Semicolon: return 0x27;
    case Key::Apostrophe: return 0x28;
    case Key::Grave: return 0x29;
    case Key::Backslash: return 0x2B;
    case Key::Comma: return 0x33;
    case Key::Period: return 0x34;
    case Key::Slash: return 0x35;
    case Key::Space: return scan::Space;
    case Key::NonUsBackslash: return 0x56;
    case Key::KpMultiply: return 0x37;
    // The keypad shares its codes with the cursor block: Kp7 and Home both give 0x47.
    case Key::Kp7: return 0x47;
    case Key::Kp8: return 0x48;
    case Key::Kp9: return 0x49;
    case Key::KpMinus: return 0x4A;
    case Key::Kp4: return 0x4B;
    case Key::Kp5: return 0x4C;
    case Key::Kp6: return 0x4D;
    case Key::KpPlus: return 0x4E;
    case Key::Kp1: return 0x4F;
    case Key::Kp2: return 0x50;
    case Key::Kp3: return 0x51;
    case Key::Kp0: return 0x52;
    case Key::KpPeriod: return 0x53;
    case Key::Up: return scan::Up;
    case Key::Down: return scan::Down;
    case Key::Left: return scan::Left;
    case Key::Right: return scan::Right;
    case Key::Home: return scan::Home;
    case Key::End: return scan::End;
    case Key::PageUp: return scan::PgUp;
    case Key::PageDown: return scan::PgDn;
    case Key::Insert: return scan::Insert;
    case Key::Delete: return scan::Delete;
    case Key::Enter:
    case Key::KpEnter: return scan::Enter;
    case Key::Escape: return scan::Escape;
    case Key::Backspace: return scan::Backspace;
    case Key::Tab: return scan::Tab;
    // Of the declared keys only Key::None gets here; a key added to the enum without a case would
    // also give 0.
    default: return 0;
    }
}

std::optional<Keystroke> namedKeystroke(Key key, Modifiers mods)
{
    switch (key) {
    case Key::Up:
    case Key::Down:
    case Key::Left:
    case Key::Right:
    case Key::Home:
    case Key::End:
    case Key::PageUp:
    case Key::PageDown:
    case Key::Insert:
    case Key::Delete: return Keystroke{0, scanCode(key)};
    case Key::Enter:
    case Key::KpEnter: return Keystroke{13, scan::Enter};
    case Key::Escape: return Keystroke{27, scan::Escape};
    case Key::Backspace: return Keystroke{8, scan::Backspace};
    // Shift+Tab keeps Tab's scan code but has character 0, which tells it from a plain Tab.
    case Key::Tab: return Keystroke{uint8_t(mods.shift ? 0 : 9), scan::Tab};
    case Key::Kp0:
    case Key::Kp1:
    case Key::Kp2:
    case Key::Kp3:
    case Key::Kp4:
    case Key::Kp6:
    case Key::Kp7:
    case Key::Kp8:
    case Key::Kp9:
    case Key::KpPeriod:
        // With Num Lock on, these keys type digits or the period, which come as text. Kp5 is not
        // listed, so it gives nothing in either state.
        if (mods.numLock)
            return std::nullopt;
        return Keystroke{0, scanCode(key)};
    default: break;
    }
    if (between(key, Key::F1, Key::F10))
        return Keystroke{0, scanCode(key)};
    return std::nullopt;
}

std::optional<Keystroke> controlKeystroke(char letter, Key key, Modifiers mods)
{
    // Only lower case passes: a host holding 'C' must lower it first.
    if (!mods.ctrl || mods.alt || letter < 'a' || letter > 'z')
        return std::nullopt;
    // The character follows the layout and the scan code the place: 'a' on Key::Q gives character
    // 1 with code 0x10.
    return Keystroke{uint8_t(1 + (letter - 'a')), scanCode(key)};
}

}  // namespace keyboard
