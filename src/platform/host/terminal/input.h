// What the terminal sends on standard input, taken apart: keystrokes (typed
// as the shared PC key table gives them, so the terminal types what the other
// hosts type), mouse clicks and wheel turns, and the terminal's replies to the
// host's queries, each in a queue of its own, in order of arrival. No I/O: the
// host feeds it the bytes it read, with the time, and asks it when a pending
// Escape is to be taken as typed. Bracketed paste (mode 2004) may be on: what
// is pasted comes whole, for the host to take as a dropped file's name (what
// a terminal pastes when a file is dropped on it) or to have it typed as its
// characters alone. Ctrl+C, Ctrl+\ and Ctrl+Z come as commands. Each kind of
// sequence (CSI and its kinds: replies, SGR and X10 mouse reports, the '~'
// keys, the paste's marks, kitty's keys, the letter keys; SS3; the DCS, OSC
// and APC strings) is read by a function of its own, whose comment shows its
// bytes.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/host/terminal/reply.h"
#include "platform/keyboard/keys.h"
#include "platform/keyboard/pointer.h"

namespace host::terminal {

class InputParser {
public:
    // A lone ESC is typed Escape once this long has passed without a byte
    // after it: a terminal sends a sequence in one write, which arrives at
    // once even over SSH, while no one types two keys within 50 ms.
    static constexpr int64_t EscapeWaitUs = 50'000;
    // Inside a sequence or string already begun (a reply may come in several
    // reads over a slow link), silence for this long drops it.
    static constexpr int64_t SequenceWaitUs = 500'000;
    // What a reply string, a queue, a sequence's parameters keep at most.
    static constexpr size_t MaxReplyBytes = 4096, MaxKeys = 256, MaxPointers = 64, MaxReplies = 32, MaxPastes = 8;
    static constexpr size_t MaxSequenceBytes = 256;

    void feed(std::string_view bytes, int64_t nowUs);
    // When what is pending must be taken as typed (INT64_MAX: nothing is).
    int64_t deadlineUs() const;
    // Takes what is pending as typed, if its deadline has come by nowUs.
    void expire(int64_t nowUs);

    // While on, CSI row ; col R is a cursor position report, not F3.
    void awaitCursorReport(bool on) { cursorReportAwaited = on; }
    // With the kitty keyboard protocol on, Escape comes as CSI 27 u and ESC
    // only ever begins a sequence: a lone one is waited for longer, then
    // dropped, never typed.
    void useKittyKeys(bool on) { kittyKeys = on; }

    // Ctrl+C and Ctrl+\ (quit) and Ctrl+Z (suspend), typed outside a paste:
    // the line sends no signals for them, so they come here as keys.
    enum class Command : uint8_t { Quit, Suspend };
    bool takeCommand(Command& command);

    bool takeKey(keyboard::Keystroke& key);
    // x and y: the terminal's cell, 0-based.
    bool takePointer(keyboard::PointerEvent& event);
    bool takeReply(Reply& reply);
    // The text of a paste, as UTF-8 (control characters left out).
    bool takePaste(std::string& text);
    // Types a paste's characters, without scan codes, as the other hosts'
    // pasted text types.
    void typePaste(std::string_view text);

private:
    enum class State : uint8_t {
        Ground,
        Escape,        // ESC, or ESC ESC (alt)
        Sequence,      // CSI or SS3 (introducer) collecting its bytes
        LinuxFKey,     // ESC [ [: the Linux console's F1-F5 letter follows
        X10Mouse,      // ESC [ M: three raw bytes follow
        String,        // DCS, OSC, APC (or SOS, PM: dropped)
        StringEscape,  // ESC inside a string: '\' ends it
        Utf8,
    };

    void take(uint8_t byte);
    void ground(uint8_t byte);
    void escape(uint8_t byte);
    void sequence(uint8_t byte);
    void inString(uint8_t byte);
    void startUtf8(uint8_t byte, keyboard::Modifiers mods);
    void utf8(uint8_t byte);
    struct Parameters;
    void finishCsi(std::string_view params, char final);
    bool csiReply(char prefix, std::string_view intermediates, const Parameters& p, std::string_view params,
                  char final);
    void sgrMouse(const Parameters& p, bool press);
    void tildeKey(const Parameters& p, char final);
    void pasteMark(bool begins);
    void kittyKey(const Parameters& p);
    void letterKey(const Parameters& p, char final);
    void finishSs3(std::string_view params, char final);
    void codeKey(int code, int shifted, keyboard::Modifiers mods);
    void mouse(int button, int x, int y, bool press);
    void x10Mouse(std::string_view report);
    void reset();
    void endPaste();

    void control(uint8_t byte, keyboard::Modifiers mods);
    void named(keyboard::Key key, keyboard::Modifiers mods);
    void keypad(char ch, keyboard::Key key, keyboard::Modifiers mods);
    void typed(char32_t c, keyboard::Modifiers mods);
    bool command(char letter);
    void pushKey(keyboard::Keystroke key);
    void pushReply(char kind, std::string text, char final);

    State state = State::Ground;
    bool alt = false;      // ESC ESC: Alt for a sequence, or two Escapes
    bool begun = false;    // a byte came after the introducer
    bool pasting = false;  // inside a bracketed paste
    bool cursorReportAwaited = false, kittyKeys = false;
    char introducer = 0;           // '[' or 'O' of a sequence, 'P' ']' '_' (or 'X' '^') of a string
    std::string body;              // a sequence's parameters and intermediates, a string's text
    bool overflow = false;         // the sequence ran past its cap: dropped at its end
    int pendingBytes = 0;          // X10 mouse bytes still to come, or UTF-8 continuation bytes
    keyboard::Modifiers utf8Mods;  // Alt, when ESC came before the character
    int64_t lastByteUs = 0;
    int x10Pressed = 0;  // the button an X10 release lets go of

    std::deque<Command> commands;
    std::deque<keyboard::Keystroke> keys;
    std::deque<keyboard::PointerEvent> pointers;
    std::deque<Reply> replies;
    std::string pasteText;  // of the paste under way
    std::deque<std::string> pastes;
};

}  // namespace host::terminal
