#include "platform/host/terminal/input.h"

#include <array>
#include <climits>

#include "platform/cp437/cp437.h"
#include "platform/keyboard/typed.h"
#include "platform/keyboard/us_layout.h"

namespace host::terminal {

namespace {

using keyboard::Key;
using keyboard::Modifiers;
using keyboard::PointerButton;
using keyboard::PointerEvent;

constexpr uint8_t Esc = 0x1B;

template <class T>
bool takeOldest(std::deque<T>& queue, T& item)
{
    if (queue.empty())
        return false;
    item = std::move(queue.front());
    queue.pop_front();
    return true;
}

bool isIntermediate(char c) { return c >= 0x20 && c <= 0x2F; }

// The Linux console's ESC [ [ A..E, the VT220's ESC [ 11 ~.. and the
// letters of CSI and SS3 forms.
Key functionKey(int n) { return Key(int(Key::F1) + n); }

Key tildeKeyOf(int n)
{
    switch (n) {
    case 1:
    case 7: return Key::Home;
    case 2: return Key::Insert;
    case 3: return Key::Delete;
    case 4:
    case 8: return Key::End;
    case 5: return Key::PageUp;
    case 6: return Key::PageDown;
    default: break;
    }
    if (n >= 11 && n <= 15)
        return functionKey(n - 11);
    if (n >= 17 && n <= 21)
        return functionKey(n - 12);
    return Key::None;
}

Key letterKeyOf(char final)
{
    switch (final) {
    case 'A': return Key::Up;
    case 'B': return Key::Down;
    case 'C': return Key::Right;
    case 'D': return Key::Left;
    case 'H': return Key::Home;
    case 'F': return Key::End;
    case 'E': return Key::Kp5;
    case 'P': return Key::F1;
    case 'Q': return Key::F2;
    case 'R': return Key::F3;
    case 'S': return Key::F4;
    case 'a': return Key::Up;  // rxvt's Shift (CSI) and Ctrl (SS3) with the arrows
    case 'b': return Key::Down;
    case 'c': return Key::Right;
    case 'd': return Key::Left;
    default: return Key::None;
    }
}

// A keypad key that types a character: what SS3 sends in application mode and
// the kitty protocol's keypad codes (57399 on) for it.
struct KeypadChar {
    char ss3;
    int kitty;
    char ch;
    Key key;
};
// clang-format off
constexpr KeypadChar KeypadChars[] = {
    {'p', 57399, '0', Key::Kp0}, {'q', 57400, '1', Key::Kp1}, {'r', 57401, '2', Key::Kp2},
    {'s', 57402, '3', Key::Kp3}, {'t', 57403, '4', Key::Kp4}, {'u', 57404, '5', Key::Kp5},
    {'v', 57405, '6', Key::Kp6}, {'w', 57406, '7', Key::Kp7}, {'x', 57407, '8', Key::Kp8},
    {'y', 57408, '9', Key::Kp9}, {'n', 57409, '.', Key::KpPeriod}, {'o', 57410, '/', Key::None},
    {'j', 57411, '*', Key::KpMultiply}, {'m', 57412, '-', Key::KpMinus}, {'k', 57413, '+', Key::KpPlus},
    {'X', 57415, '=', Key::None}, {'l', 57416, ',', Key::None},
};
// The kitty protocol's keypad keys with Num Lock off, from 57417 on.
constexpr Key KittyKeypadNamed[] = {
    Key::Kp4, Key::Kp6, Key::Kp8, Key::Kp2, Key::Kp9, Key::Kp3, Key::Kp7, Key::Kp1, Key::Kp0, Key::KpPeriod, Key::Kp5,
};
// clang-format on
constexpr int KittyKpEnter = 57414, KittyKeypadNamedFirst = 57417;

// xterm's modifier parameter is 1 + Shift 1, Alt 2, Ctrl 4, Meta 8; the
// kitty protocol's has Super at 8 and Meta at 32. Meta counts as Alt.
Modifiers modifiersOf(int param, bool kitty)
{
    int bits = param > 1 ? param - 1 : 0;
    int meta = kitty ? 32 : 8;
    return {(bits & 1) != 0, (bits & 4) != 0, (bits & (2 | meta)) != 0, false};
}

}  // namespace

// The numbers of a sequence's parameters: fields split by ';', each of parts
// split by ':'. Empty ones are -1; fields and parts past the first few (the
// kitty protocol's text of several characters) are not kept. Anything but a
// digit, ';' or ':' makes the whole sequence invalid.
struct InputParser::Parameters {
    static constexpr size_t Fields = 4, Parts = 3;
    std::array<std::array<int, Parts>, Fields> numbers{};
    size_t count = 0;  // of fields, kept or not
    bool valid = true;

    explicit Parameters(std::string_view text)
    {
        for (auto& field : numbers)
            field.fill(-1);
        if (text.empty())
            return;
        size_t part = 0;
        count = 1;
        for (char c : text) {
            if (c == ';') {
                ++count;
                part = 0;
            } else if (c == ':') {
                ++part;
            } else if (c < '0' || c > '9') {
                valid = false;
                return;
            } else if (count <= Fields && part < Parts) {
                int& n = numbers[count - 1][part];
                n = n < 0 ? c - '0' : n < 100'000 ? n * 10 + (c - '0') : n;
            }
        }
    }
    int operator()(size_t field, int fallback, size_t part = 0) const
    {
        int n = field < count && field < Fields && part < Parts ? numbers[field][part] : -1;
        return n < 0 ? fallback : n;
    }
};

void InputParser::feed(std::string_view bytes, int64_t nowUs)
{
    if (bytes.empty())
        return;
    expire(nowUs);  // what timed out before these bytes came was typed before them
    lastByteUs = nowUs;
    for (char c : bytes)
        take(uint8_t(c));
}

int64_t InputParser::deadlineUs() const
{
    if (state == State::Ground && !pasting)
        return INT64_MAX;
    // Only right after ESC (and its introducer) can the bytes be a person's
    // Escape or Alt key; a lone ESC under the kitty protocol never is.
    bool personMayHaveTyped = !pasting && !kittyKeys &&
                              (state == State::Escape ||
                               ((state == State::Sequence || state == State::String) && !begun));
    return lastByteUs + (personMayHaveTyped ? EscapeWaitUs : SequenceWaitUs);
}

void InputParser::expire(int64_t nowUs)
{
    if (nowUs < deadlineUs())
        return;
    if (state == State::Escape && !pasting && !kittyKeys) {
        if (alt)
            named(Key::Escape, {});
        named(Key::Escape, {});
    }
    // An unfinished sequence is dropped: ESC [ alone is Alt+[, and Alt with a
    // character types nothing on the other hosts either. A paste whose end
    // never came ends here, so that keys work again.
    reset();
    endPaste();
}

void InputParser::endPaste()
{
    if (pasting && !pasteText.empty() && pastes.size() < MaxPastes)
        pastes.push_back(std::move(pasteText));
    pasteText.clear();
    pasting = false;
}

bool InputParser::takePaste(std::string& text) { return takeOldest(pastes, text); }

void InputParser::typePaste(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        int code = cp437::fromUnicode(cp437::nextUtf8(text, i));
        if (code >= 32)
            pushKey({uint8_t(code), 0});
    }
}

bool InputParser::takeCommand(Command& command) { return takeOldest(commands, command); }

bool InputParser::takeKey(keyboard::Keystroke& key) { return takeOldest(keys, key); }

bool InputParser::takePointer(PointerEvent& event) { return takeOldest(pointers, event); }

bool InputParser::takeReply(Reply& reply) { return takeOldest(replies, reply); }

void InputParser::reset()
{
    state = State::Ground;
    alt = begun = overflow = false;
    body.clear();
    pendingBytes = 0;
}

// Each byte in the state the bytes before it left: a key's, a sequence's,
// a string's, a character's of several bytes.
void InputParser::take(uint8_t byte)
{
    switch (state) {
    case State::Ground: ground(byte); break;
    case State::Escape: escape(byte); break;
    case State::Sequence: sequence(byte); break;
    case State::LinuxFKey:  // the Linux console's F1 to F5: ESC [ [ A to ESC [ [ E
        reset();
        if (byte >= 'A' && byte <= 'E')
            named(functionKey(byte - 'A'), {});
        else if (byte < 0x20 || byte >= 0x7F)
            ground(byte);
        break;
    case State::X10Mouse:
        body += char(byte);
        if (--pendingBytes == 0) {
            std::string report = std::move(body);
            reset();
            x10Mouse(report);
        }
        break;
    case State::String: inString(byte); break;
    case State::StringEscape:
        if (byte == '\\') {
            if (introducer == 'P' || introducer == ']' || introducer == '_')
                pushReply(introducer, std::move(body), 0);
            reset();
        } else {  // an ESC that does not end the string cuts it off and begins anew
            reset();
            state = State::Escape;
            escape(byte);
        }
        break;
    case State::Utf8: utf8(byte); break;
    }
}

void InputParser::ground(uint8_t byte)
{
    if (byte == Esc)
        state = State::Escape;
    else if (byte < 0x20 || byte == 0x7F)
        control(byte, {});
    else if (byte < 0x80)
        typed(byte, {});
    else
        startUtf8(byte, {});
}

// After ESC: '[' or 'O' begins a sequence, 'P' ']' '_' 'X' '^' a string;
// anything else is Alt with it (ESC a is Alt+a, which types nothing), and
// ESC ESC [ A is Alt+Up, ESC ESC two Escapes.
void InputParser::escape(uint8_t byte)
{
    if (byte == '[' || byte == 'O') {
        state = State::Sequence;
        introducer = char(byte);
        return;
    }
    if (alt) {  // ESC ESC and no sequence: two Escapes, then this byte after the second
        named(Key::Escape, {});
        alt = false;
        if (byte == Esc) {
            alt = true;
            return;
        }
    }
    if (byte == Esc) {
        alt = true;
        return;
    }
    if (byte == 'P' || byte == ']' || byte == '_' || byte == 'X' || byte == '^') {
        state = State::String;
        introducer = char(byte);
        return;
    }
    Modifiers withAlt{false, false, true, false};
    reset();
    if (byte < 0x20 || byte == 0x7F)
        control(byte, withAlt);
    else if (byte < 0x80)
        typed(byte, withAlt);
    else
        startUtf8(byte, withAlt);
}

void InputParser::sequence(uint8_t byte)
{
    bool first = !begun;
    begun = true;
    if (first && introducer == '[' && byte == '[') {
        state = State::LinuxFKey;
    } else if (byte == '$' && introducer == '[' && !body.empty() &&
               body.find_first_not_of("0123456789") == std::string::npos) {
        // rxvt's Shift with a key of the ~ forms ends in '$', which is
        // elsewhere an intermediate byte (DECRPM's CSI 4 ; 2 $ y)
        std::string params = std::move(body);
        reset();
        finishCsi(params, '$');
    } else if (byte >= 0x20 && byte <= 0x3F) {
        if (body.size() < MaxSequenceBytes)
            body += char(byte);
        else
            overflow = true;
    } else if (byte >= 0x40 && byte <= 0x7E) {
        std::string params = std::move(body);
        char was = introducer;
        bool dropped = overflow;
        reset();
        if (dropped)
            return;
        if (was == 'O')
            finishSs3(params, char(byte));
        else
            finishCsi(params, char(byte));
    } else {  // cut off: the sequence is dropped, the byte taken anew
        reset();
        ground(byte);
    }
}

// The strings a terminal answers in: DCS ESC P 1 $ r 2 SP q ESC \ (the
// cursor's style), OSC ESC ] 11 ; rgb:0000/0000/0000 BEL (the background),
// APC ESC _ G i=31;OK ESC \ (kitty's graphics), each kept as a reply of its
// text; SOS (ESC X) and PM (ESC ^) are read to their end and dropped.
void InputParser::inString(uint8_t byte)
{
    begun = true;
    if (byte == Esc) {
        state = State::StringEscape;
    } else if (byte == 0x07 && introducer == ']') {
        pushReply(introducer, std::move(body), 0);
        reset();
    } else if (body.size() < MaxReplyBytes) {
        body += char(byte);
    }
}

// A character of several bytes: C3 A9 is é, typed as code page 437's 130.
void InputParser::startUtf8(uint8_t byte, Modifiers mods)
{
    int more = byte >= 0xC2 && byte <= 0xDF   ? 1
               : byte >= 0xE0 && byte <= 0xEF ? 2
               : byte >= 0xF0 && byte <= 0xF4 ? 3
                                              : 0;
    if (more == 0)
        return;  // not a lead byte: dropped
    state = State::Utf8;
    body.assign(1, char(byte));
    pendingBytes = more;
    utf8Mods = mods;
}

void InputParser::utf8(uint8_t byte)
{
    if ((byte & 0xC0) != 0x80) {  // cut off: dropped, the byte taken anew
        reset();
        ground(byte);
        return;
    }
    body += char(byte);
    if (--pendingBytes > 0)
        return;
    size_t end = 0;
    char32_t c = cp437::nextUtf8(body, end);
    Modifiers mods = utf8Mods;
    bool whole = end == body.size();
    reset();
    if (whole)
        typed(c, mods);
}

// CSI: ESC [, then parameters (digits, ';' and ':', perhaps a prefix of
// '<' to '?' and intermediates of ' ' to '/'), then a final byte. Ctrl+Up,
// ESC [ 1 ; 5 A, has the parameters "1;5" and the final 'A'.
void InputParser::finishCsi(std::string_view params, char final)
{
    char prefix = !params.empty() && params[0] >= '<' && params[0] <= '?' ? params[0] : 0;
    size_t last = params.size();
    while (last > 0 && isIntermediate(params[last - 1]))
        --last;
    std::string_view intermediates = params.substr(last);
    std::string_view numbers = params.substr(prefix ? 1 : 0, last - (prefix ? 1 : 0));
    Parameters p(numbers);
    if (csiReply(prefix, intermediates, p, params, final))
        return;
    if (prefix == '<' && (final == 'M' || final == 'm') && intermediates.empty() && p.valid) {
        sgrMouse(p, final == 'M');
        return;
    }
    if (prefix || !intermediates.empty() || !p.valid)
        return;                             // a sequence we have no use for: dropped whole
    if (final == 'M' && numbers.empty()) {  // X10 mouse: three raw bytes follow
        state = State::X10Mouse;
        pendingBytes = 3;
        return;
    }
    if (final == '~' || final == '$' || final == '^' || final == '@')
        tildeKey(p, final);
    else if (final == 'u')
        kittyKey(p);
    else
        letterKey(p, final);
}

// The terminal's answers to the host's queries, kept as replies: the device
// attributes ESC [ ? 62 ; 4 c, a mode's state ESC [ ? 2026 ; 2 $ y, the
// kitty keyboard's flags ESC [ ? 1 u, a cell's pixels ESC [ 6 ; 17 ; 8 t,
// the cursor's place ESC [ 12 ; 40 R (while one is awaited: ESC [ 1 ; 5 R
// is also Ctrl+F3). True when it was one.
bool InputParser::csiReply(char prefix, std::string_view intermediates, const Parameters& p, std::string_view params,
                           char final)
{
    bool reply = (final == 'c' && (prefix == '?' || prefix == '>' || prefix == '=')) ||
                 (final == 'y' && intermediates == "$") || (final == 'u' && prefix == '?') ||
                 (final == 't' && !prefix) || final == 'n';
    if (!reply && final == 'R' && p.count > 0)
        reply = prefix || cursorReportAwaited || p(0, 1) != 1;
    if (reply)
        pushReply('[', std::string(params), final);
    return reply;
}

// SGR mouse reports (mode 1006): ESC [ < 0 ; 10 ; 5 M is the left button
// pressed on the cell (9, 4), ESC [ < 0 ; 10 ; 5 m its release; buttons 1
// and 2 the middle and the right, 64 and 65 the wheel up and down, +4 +8
// +16 Shift, Meta, Ctrl, +32 a motion.
void InputParser::sgrMouse(const Parameters& p, bool press)
{
    if (p.count == 3)
        mouse(p(0, -1), p(1, -1), p(2, -1), press);
}

// The VT220's keys ending in '~', with xterm's modifier: ESC [ 5 ~ is
// PageUp, ESC [ 5 ; 5 ~ Ctrl+PageUp, and rxvt's ESC [ 5 ^ the same (its '$'
// Shift, '@' both); ESC [ 15 ~ is F5. Among them xterm's modifyOtherKeys,
// ESC [ 27 ; 5 ; 99 ~ for Ctrl+c, and the marks around a paste.
void InputParser::tildeKey(const Parameters& p, char final)
{
    int n = p(0, -1);
    Modifiers mods = modifiersOf(p(1, 1), kittyKeys);
    mods.shift = mods.shift || final == '$' || final == '@';
    mods.ctrl = mods.ctrl || final == '^' || final == '@';
    if (final == '~' && (n == 200 || n == 201))
        pasteMark(n == 200);
    else if (final == '~' && n == 27)
        codeKey(p(2, -1), -1, mods);
    else
        named(tildeKeyOf(n), mods);
}

// Bracketed paste (mode 2004): ESC [ 200 ~ begins it and ESC [ 201 ~ ends
// it; "ESC [ 200 ~ a ^C b ESC [ 201 ~" pastes "ab", the ^C acting as nothing.
void InputParser::pasteMark(bool begins)
{
    if (!begins) {
        endPaste();
        return;
    }
    pasting = true;
    pasteText.clear();
}

// The kitty keyboard protocol's keys: ESC [ 97 ; 5 u is Ctrl+a, ESC [ 97 ;
// 5 : 3 u its release (dropped), ESC [ 97 : 65 ; 2 u Shift+a with the code
// Shift gives it, ESC [ 27 u Escape, ESC [ 57399 u the keypad's 0.
void InputParser::kittyKey(const Parameters& p)
{
    if (p(1, 1, 1) != 3)
        codeKey(p(0, -1), p(0, -1, 1), modifiersOf(p(1, 1), true));
}

// The keys named by their final letter: ESC [ A is Up, ESC [ 1 ; 2 B
// Shift+Down, ESC [ H Home, ESC [ Z Shift+Tab, rxvt's ESC [ a Shift+Up.
void InputParser::letterKey(const Parameters& p, char final)
{
    Modifiers mods = modifiersOf(p(1, 1), kittyKeys);
    if (final == 'Z') {
        mods.shift = true;
        named(Key::Tab, mods);
        return;
    }
    named(letterKeyOf(final), mods);
}

// SS3: ESC O and a final byte, as the keypad and the cursor keys send them
// in application mode: ESC O P is F1, ESC O A Up, ESC O M the keypad's
// Enter, ESC O q its 1; with a modifier before the final, ESC O 5 A (or
// ESC O 1 ; 5 A) is Ctrl+Up.
void InputParser::finishSs3(std::string_view params, char final)
{
    Parameters p(params);
    if (!p.valid)
        return;
    Modifiers mods = modifiersOf(p(p.count > 0 ? p.count - 1 : 0, 1), kittyKeys);
    if (final == 'M') {
        named(Key::KpEnter, mods);
        return;
    }
    for (const KeypadChar& k : KeypadChars)
        if (k.ss3 == final) {
            keypad(k.ch, k.key, mods);
            return;
        }
    named(letterKeyOf(final), mods);
}

// A key by its Unicode code (kitty's CSI code u, xterm's CSI 27 ; m ; code ~),
// with the code Shift gives it if the terminal says.
void InputParser::codeKey(int code, int shifted, Modifiers mods)
{
    switch (code) {
    case 27: named(Key::Escape, mods); return;
    case 13: named(Key::Enter, mods); return;
    case 9: named(Key::Tab, mods); return;
    case 8:
    case 127: named(Key::Backspace, mods); return;
    default: break;
    }
    if (code == KittyKpEnter) {
        named(Key::KpEnter, mods);
        return;
    }
    for (const KeypadChar& k : KeypadChars)
        if (k.kitty == code) {
            keypad(k.ch, k.key, mods);
            return;
        }
    int place = code - KittyKeypadNamedFirst;
    if (place >= 0 && place < int(std::size(KittyKeypadNamed))) {
        named(KittyKeypadNamed[place], mods);
        return;
    }
    if (code < 0x20 || (code >= 0x7F && code < 0xA0) || (code >= 0xE000 && code <= 0xF8FF) || code > 0x10FFFF)
        return;  // a control, or one of the protocol's keys the PC had not
    char32_t c = char32_t(code);
    if (mods.shift && shifted > 0)
        c = char32_t(shifted);
    else if (mods.shift && c >= 'a' && c <= 'z')
        c = c - 'a' + 'A';
    typed(c, mods);
}

// ESC [ M and three bytes, each its number plus 32: the button (3 a release
// of whichever was pressed), the column and the row from 1. A click on the
// cell (10, 5) is ESC [ M SP * % (32, 42, 37), its release ESC [ M # * %.
void InputParser::x10Mouse(std::string_view report)
{
    int b = uint8_t(report[0]) - 32, x = uint8_t(report[1]) - 32, y = uint8_t(report[2]) - 32;
    bool release = (b & (3 | 64)) == 3;
    if (release)
        b = (b & ~3) | x10Pressed;
    else if (!(b & (32 | 64)))
        x10Pressed = b & 3;
    mouse(b, x, y, !release);
}

void InputParser::mouse(int b, int x, int y, bool press)
{
    if (pasting || b < 0 || x < 1 || y < 1 || x > INT16_MAX || y > INT16_MAX || (b & 32))
        return;  // motion alone is never reported
    auto cell = [&](PointerEvent event) {
        event.x = int16_t(x - 1);
        event.y = int16_t(y - 1);
        if (pointers.size() < MaxPointers)
            pointers.push_back(event);
    };
    b &= ~(4 | 8 | 16);  // Shift, Meta, Ctrl
    if (b == 64 || b == 65) {
        if (press)
            cell({PointerEvent::Wheel, PointerButton::Primary, 0, 0, int16_t(b == 65 ? 1 : -1)});
        return;
    }
    static constexpr PointerButton buttons[] = {PointerButton::Primary, PointerButton::Middle,
                                                PointerButton::Secondary};
    if (b < 3)
        cell({press ? PointerEvent::Press : PointerEvent::Release, buttons[b], 0, 0, 0});
}

// The byte of a key a terminal sends as a control character: 0D Enter, 09
// Tab, 7F Backspace, 03 and 1C (Ctrl+C, Ctrl+\) quit, 1A (Ctrl+Z) suspends,
// 01 to 1A the others of Ctrl with a letter.
void InputParser::control(uint8_t byte, Modifiers mods)
{
    switch (byte) {
    case 0x0D: named(Key::Enter, mods); return;
    case 0x09: named(Key::Tab, mods); return;
    case 0x08:
    case 0x7F: named(Key::Backspace, mods); return;
    default: break;
    }
    if (byte == 0x1C && !pasting)
        command('\\');
    if (byte >= 0x01 && byte <= 0x1A && !pasting && !command(char('a' + byte - 1))) {
        char letter = char('a' + byte - 1);
        mods.ctrl = true;
        if (auto key = keyboard::controlKeystroke(letter, keyboard::usLayoutKey(letter), mods))
            pushKey(*key);
    }
}

void InputParser::named(Key key, Modifiers mods)
{
    if (pasting)
        return;
    if (auto stroke = keyboard::namedKeystroke(key, mods))
        pushKey(*stroke);
}

void InputParser::keypad(char ch, Key key, Modifiers mods)
{
    if (!pasting && !mods.alt)
        pushKey({uint8_t(ch), keyboard::scanCode(key)});
}

// A character as the other hosts type it: with Ctrl a letter's control
// character, with Alt nothing, otherwise the keystroke that types it. Pasted text types its
// characters alone, kept whole for the host until the paste ends.
void InputParser::typed(char32_t c, Modifiers mods)
{
    if (pasting) {
        if (c >= 32 && pasteText.size() < MaxReplyBytes)
            cp437::appendUtf8(pasteText, c);
        return;
    }
    if (mods.alt)
        return;
    if (mods.ctrl) {
        char letter = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c);
        if (c < 0x80 && !command(letter))
            if (auto stroke = keyboard::controlKeystroke(letter, keyboard::usLayoutKey(c), mods))
                pushKey(*stroke);
        return;
    }
    if (auto stroke = keyboard::typed(c))
        pushKey(*stroke);
}

// Ctrl with `letter` as the shell has it: the kitty protocol and xterm's
// modifyOtherKeys send these as the letter with Ctrl, the others as its control character.
bool InputParser::command(char letter)
{
    if (letter != 'c' && letter != '\\' && letter != 'z')
        return false;
    if (commands.size() < MaxKeys)
        commands.push_back(letter == 'z' ? Command::Suspend : Command::Quit);
    return true;
}

void InputParser::pushKey(keyboard::Keystroke key)
{
    if (keys.size() < MaxKeys)
        keys.push_back(key);
}

void InputParser::pushReply(char kind, std::string text, char final)
{
    if (replies.size() < MaxReplies)
        replies.push_back({kind, std::move(text), final});
}

}  // namespace host::terminal
