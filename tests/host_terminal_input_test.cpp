// The terminal host's input, without a terminal: the bytes a terminal sends
// become the keystrokes of the shared PC key table (as the SDL host types the
// same keys), pointer events in terminal cells, and replies kept apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/terminal/input.h"
#include "platform/keyboard/us_layout.h"

namespace {

using host::terminal::InputParser;
using host::terminal::Reply;
using keyboard::Key;
using keyboard::Keystroke;
using keyboard::Modifiers;
using keyboard::PointerButton;
using keyboard::PointerEvent;

// The four flags are positional: Shift sets the first and Ctrl the second, and these tests leave
// the last two false. A sequence sent with Alt or Meta is therefore expected as the plain key or
// as nothing.
constexpr Modifiers None{};
constexpr Modifiers Shift{true, false, false, false};
constexpr Modifiers Ctrl{false, true, false, false};

// The table's result is dereferenced unchecked, so the key must have an entry with these
// modifiers. Keys the table lacks, such as F11, are expected as an empty list instead of through
// this helper.
Keystroke named(Key key, Modifiers mods = None) { return *keyboard::namedKeystroke(key, mods); }
// A character as the SDL host types it from its key on a US layout.
Keystroke character(char c) { return {uint8_t(c), keyboard::scanCode(keyboard::usLayoutKey(c))}; }
// The letter is passed in lower case even where Shift was held too: Ctrl+Shift+b is expected as
// control('b'). Like named(), it dereferences unchecked, so it takes only letters that have a
// control keystroke.
Keystroke control(char letter) { return *keyboard::controlKeystroke(letter, keyboard::usLayoutKey(letter), Ctrl); }
// A keypad key that types its character (Num Lock on, or application mode).
Keystroke keypad(char c, Key key) { return {uint8_t(c), keyboard::scanCode(key)}; }

using Command = InputParser::Command;

// Everything one parser gave, sorted by queue. Order is kept within a queue but lost between
// queues, so a test that cares whether a key came before a reply can't see it here.
struct Parsed {
    std::vector<Keystroke> keys;
    std::vector<PointerEvent> pointers;
    std::vector<Reply> replies;
    std::vector<std::string> pastes;
    std::vector<Command> commands;
    // Compares all five lists, so one EXPECT_EQ on a Parsed also proves that nothing strayed into
    // another queue. The field order matters to tests that build a Parsed by position.
    bool operator==(const Parsed&) const = default;
};

// Takes from each queue until its take method returns false. This consumes the events: a second
// drain of the same parser shows only what was fed in between, which the tests that reuse one
// parser rely on.
Parsed drain(InputParser& parser)
{
    Parsed out;
    for (Command c; parser.takeCommand(c);)
        out.commands.push_back(c);
    for (Keystroke k; parser.takeKey(k);)
        out.keys.push_back(k);
    for (PointerEvent e; parser.takePointer(e);)
        out.pointers.push_back(e);
    for (Reply r; parser.takeReply(r);)
        out.replies.push_back(r);
    for (std::string p; parser.takePaste(p);)
        out.pastes.push_back(p);
    return out;
}

// In microseconds, like the parser's other times: ten seconds. It must stay above both
// EscapeWaitUs and SequenceWaitUs, since parse() feeds at time 0 and expects a single expire() to
// settle whatever is pending.
constexpr int64_t Later = 10'000'000;  // long after every wait

// The bytes fed in the given pieces at once, then whatever is pending let time out.
Parsed parse(const std::vector<std::string>& pieces, bool kitty = false)
{
    InputParser parser;
    // Set before the first byte, because the mode decides how long a lone ESC waits and whether it
    // becomes a key at all.
    parser.useKittyKeys(kitty);
    for (const std::string& piece : pieces)
        parser.feed(piece, 0);
    // Without this a trailing lone ESC would still be pending and the Escape cases would come out
    // empty. It also drops sequences left incomplete, such as "ESC [" alone.
    parser.expire(Later);
    return drain(parser);
}

// One input and the keys it must give, in order. An empty list means that the bytes are consumed
// and type nothing; `what` only labels a failure.
struct KeyCase {
    const char* what;
    std::string bytes;
    std::vector<Keystroke> expected;
};

// Shared by the test that feeds each case whole and the one that cuts it up, so a case added here
// is checked both ways. The static table is built on the first call and the reference stays valid
// afterwards.
const std::vector<KeyCase>& keyCases()
{
    // The modifier field is one more than a sum of bits (Shift 1, Alt 2, Ctrl 4, Meta 8, Caps Lock
    // 64): 5 is Ctrl, 16 is the first four together, 65 is Caps Lock alone. In "97;5:3" the part
    // after the colon is the event, 3 being a release, which types nothing. C3 A9 is U+00E9,
    // character 130 of code page 437, with scan code 0 as no US key types it. The NUL case uses
    // std::string(1, '\0') because a literal would convert to an empty string.
    static const std::vector<KeyCase> cases = {
        // Text, as characters of code page 437 with their keys' scan codes.
        {"a letter", "a", {character('a')}},
        {"a capital", "A", {character('A')}},
        {"a shifted digit", "!", {character('!')}},
        {"a space", " ", {character(' ')}},
        {"a word", "ok", {character('o'), character('k')}},
        {"an accented letter (UTF-8)", "\xC3\xA9", {{130, 0}}},
        {"a box character", "\xE2\x95\x94", {{0xC9, 0}}},
        {"a character code page 437 lacks", "\xE2\x82\xAC", {}},
        {"a Unicode character with a control code's glyph", "\xE2\x98\xBA", {}},
        {"a 4-byte character code page 437 lacks", "\xF0\x9F\x8E\xB5", {}},
        // Control bytes.
        {"Enter", "\r", {named(Key::Enter)}},
        {"Tab", "\t", {named(Key::Tab)}},
        {"Backspace as DEL", "\x7F", {named(Key::Backspace)}},
        {"Backspace as BS", "\x08", {named(Key::Backspace)}},
        {"Ctrl+a", "\x01", {control('a')}},
        {"Ctrl+j (a line feed)", "\n", {control('j')}},
        {"Ctrl+space gives nothing", std::string(1, '\0'), {}},
        {"a lone Escape, once its wait is over", "\x1B", {named(Key::Escape)}},
        // The cursor keys, CSI and SS3, with xterm's modifiers.
        {"Up", "\x1B[A", {named(Key::Up)}},
        {"Down", "\x1B[B", {named(Key::Down)}},
        {"Right", "\x1B[C", {named(Key::Right)}},
        {"Left", "\x1B[D", {named(Key::Left)}},
        {"Up in application mode", "\x1BOA", {named(Key::Up)}},
        {"Left in application mode", "\x1BOD", {named(Key::Left)}},
        {"Ctrl+Up", "\x1B[1;5A", {named(Key::Up, Ctrl)}},
        {"Shift+Alt+Ctrl+Meta+Down", "\x1B[1;16B", {named(Key::Down)}},
        {"Up with a modifier in SS3", "\x1BO5A", {named(Key::Up)}},
        {"keypad 5 without Num Lock gives nothing", "\x1B[E", {}},
        // Home and End in every common form.
        {"Home CSI H", "\x1B[H", {named(Key::Home)}},
        {"Home CSI 1~", "\x1B[1~", {named(Key::Home)}},
        {"Home CSI 7~", "\x1B[7~", {named(Key::Home)}},
        {"Home SS3 H", "\x1BOH", {named(Key::Home)}},
        {"Ctrl+Home", "\x1B[1;5H", {named(Key::Home)}},
        {"End CSI F", "\x1B[F", {named(Key::End)}},
        {"End CSI 4~", "\x1B[4~", {named(Key::End)}},
        {"End CSI 8~", "\x1B[8~", {named(Key::End)}},
        {"End SS3 F", "\x1BOF", {named(Key::End)}},
        {"Insert", "\x1B[2~", {named(Key::Insert)}},
        {"Delete", "\x1B[3~", {named(Key::Delete)}},
        {"PgUp", "\x1B[5~", {named(Key::PageUp)}},
        {"PgDn", "\x1B[6~", {named(Key::PageDown)}},
        {"Ctrl+PgUp", "\x1B[5;5~", {named(Key::PageUp)}},
        {"Shift+Tab", "\x1B[Z", {named(Key::Tab, Shift)}},
        // rxvt's forms of the modifiers.
        {"rxvt Shift+Up", "\x1B[a", {named(Key::Up)}},
        {"rxvt Ctrl+Left", "\x1BOd", {named(Key::Left)}},
        {"rxvt Shift+Insert, then a letter", "\x1B[2$q", {named(Key::Insert), character('q')}},
        {"rxvt Ctrl+PgUp", "\x1B[5^", {named(Key::PageUp)}},
        {"rxvt Ctrl+Shift+Delete", "\x1B[3@", {named(Key::Delete)}},
        {"rxvt Ctrl+F1", "\x1B[11^", {named(Key::F1)}},
        // The function keys.
        {"F1 SS3", "\x1BOP", {named(Key::F1)}},
        {"F2 SS3", "\x1BOQ", {named(Key::F2)}},
        {"F3 SS3", "\x1BOR", {named(Key::F3)}},
        {"F4 SS3", "\x1BOS", {named(Key::F4)}},
        {"Shift+F1", "\x1B[1;2P", {named(Key::F1)}},
        {"Ctrl+F3, not awaiting a cursor report", "\x1B[1;5R", {named(Key::F3)}},
        {"F1 VT220", "\x1B[11~", {named(Key::F1)}},
        {"F3 as kitty sends it", "\x1B[13~", {named(Key::F3)}},
        {"F5", "\x1B[15~", {named(Key::F5)}},
        {"F6", "\x1B[17~", {named(Key::F6)}},
        {"F10", "\x1B[21~", {named(Key::F10)}},
        {"Shift+F10", "\x1B[21;2~", {named(Key::F10)}},
        {"F11, which the PC's BIOS did not know", "\x1B[23~", {}},
        {"F12", "\x1B[24~", {}},
        {"F1 on the Linux console", "\x1B[[A", {named(Key::F1)}},
        {"F5 on the Linux console", "\x1B[[E", {named(Key::F5)}},
        // The keypad in application mode.
        {"keypad 0", "\x1BOp", {keypad('0', Key::Kp0)}},
        {"keypad 8", "\x1BOx", {keypad('8', Key::Kp8)}},
        {"keypad 9", "\x1BOy", {keypad('9', Key::Kp9)}},
        {"keypad Enter", "\x1BOM", {named(Key::KpEnter)}},
        {"keypad *", "\x1BOj", {keypad('*', Key::KpMultiply)}},
        {"keypad +", "\x1BOk", {keypad('+', Key::KpPlus)}},
        {"keypad -", "\x1BOm", {keypad('-', Key::KpMinus)}},
        {"keypad .", "\x1BOn", {keypad('.', Key::KpPeriod)}},
        {"keypad /, a key the PC's keypad table has not", "\x1BOo", {{'/', 0}}},
        // Alt as an Escape prefix: as on the SDL host, Alt with a character
        // types nothing, Alt with a named key types the key.
        {"Alt+x", "\x1Bx", {}},
        {"Alt+x then y", "\x1Bxy", {character('y')}},
        {"Alt+Enter", "\x1B\r", {named(Key::Enter)}},
        {"Alt+Backspace", "\x1B\x7F", {named(Key::Backspace)}},
        {"Alt+Ctrl+a gives nothing", "\x1B\x01", {}},
        {"Alt+an accented letter", "\x1B\xC3\xA9", {}},
        {"Alt+Up", "\x1B\x1B[A", {named(Key::Up)}},
        {"Alt+F1", "\x1B\x1BOP", {named(Key::F1)}},
        {"Alt+Up as xterm's modifier", "\x1B[1;3A", {named(Key::Up)}},
        {"two Escapes", "\x1B\x1B", {named(Key::Escape), named(Key::Escape)}},
        {"three Escapes", "\x1B\x1B\x1B", {named(Key::Escape), named(Key::Escape), named(Key::Escape)}},
        {"two Escapes then a letter", "\x1B\x1Bq", {named(Key::Escape)}},
        {"ESC [ alone (Alt+[) types nothing", "\x1B[", {}},
        {"ESC O alone (Alt+O) types nothing", "\x1BO", {}},
        // The kitty protocol's CSI code ; mods u, understood at all times.
        {"kitty Escape", "\x1B[27u", {named(Key::Escape)}},
        {"kitty Enter", "\x1B[13u", {named(Key::Enter)}},
        {"kitty Tab", "\x1B[9u", {named(Key::Tab)}},
        {"kitty Shift+Tab", "\x1B[9;2u", {named(Key::Tab, Shift)}},
        {"kitty Backspace", "\x1B[127u", {named(Key::Backspace)}},
        {"kitty Ctrl+a", "\x1B[97;5u", {control('a')}},
        {"kitty Ctrl+Shift+b", "\x1B[98;6u", {control('b')}},
        {"kitty Ctrl+a with its release", "\x1B[97;5:1u\x1B[97;5:3u", {control('a')}},
        {"kitty Ctrl+1 gives nothing", "\x1B[49;5u", {}},
        {"kitty Alt+x gives nothing", "\x1B[120;3u", {}},
        {"kitty a", "\x1B[97u", {character('a')}},
        {"kitty Shift+a", "\x1B[97;2u", {character('A')}},
        {"kitty Shift+1 with its shifted key", "\x1B[49:33;2u", {character('!')}},
        {"kitty a with caps lock", "\x1B[97;65u", {character('a')}},
        {"kitty a with its text", "\x1B[97;;97u", {character('a')}},
        {"kitty Shift+a with every field", "\x1B[97:65:97;2:1;65:0:0:0u", {character('A')}},
        {"kitty keypad 8 with Num Lock", "\x1B[57407u", {keypad('8', Key::Kp8)}},
        {"kitty keypad Up", "\x1B[57419u", {named(Key::Kp8)}},
        {"kitty keypad Enter", "\x1B[57414u", {named(Key::KpEnter)}},
        {"kitty's F13", "\x1B[57376u", {}},
        {"kitty's left Shift alone", "\x1B[57441;2u", {}},
        {"xterm's modifyOtherKeys Ctrl+a", "\x1B[27;5;97~", {control('a')}},
        // Garbage: unknown sequences dropped whole, invalid UTF-8 dropped.
        {"an unknown CSI, then a letter", "\x1B[12;34;56zq", {character('q')}},
        {"a focus report", "\x1B[I\x1B[O", {}},
        {"an unknown private CSI", "\x1B[?25hq", {character('q')}},
        {"a CSI with an intermediate", "\x1B[1 qq", {character('q')}},
        {"a CSI cut off by ESC", "\x1B[12\x1B[B", {named(Key::Down)}},
        {"a CSI cut off by a control byte", "\x1B[12\r", {named(Key::Enter)}},
        {"an unknown SS3", "\x1BOzq", {character('q')}},
        {"a lone continuation byte", "\x80q", {character('q')}},
        {"a lone invalid byte", "\xFFq", {character('q')}},
        {"a cut-off UTF-8 character", "\xC3q", {character('q')}},
        {"an overlong UTF-8 form", "\xE0\x80\xAFq", {character('q')}},
        {"a UTF-8 surrogate", "\xED\xA0\x80q", {character('q')}},
        {"a Linux console F-key that is none", "\x1B[[Zq", {character('q')}},
        {"a string nobody asked for (SOS)", "\x1BXabc\x1B\\q", {character('q')}},
        {"a sequence past its cap", "\x1B[" + std::string(1000, '1') + "Aq", {character('q')}},
    };
    return cases;
}

TEST(TerminalInput, SequencesBecomeTheKeysOfTheKeyTable)
{
    for (const KeyCase& c : keyCases()) {
        // A new parser for each case, so no state carries over from one to the next. The braces
        // make a list of one piece: the whole sequence arrives in a single read.
        Parsed got = parse({c.bytes});
        EXPECT_EQ(got.keys, c.expected) << c.what;
        // Catches a sequence that gives the right keys but also leaks into another queue, for
        // example a function key that is reported as a reply as well.
        EXPECT_TRUE(got.replies.empty() && got.pointers.empty() && got.commands.empty()) << c.what;
    }
}

// With the line's signals off, Ctrl+C and Ctrl+\ quit and Ctrl+Z suspends,
// in every form a terminal sends them; inside a paste they are nothing.
TEST(TerminalInput, CtrlCBackslashAndZAreCommands)
{
    // Quit and Suspend arrive in a queue of their own, so the expected list is of commands and the
    // keys are checked separately to be empty.
    struct CommandCase {
        const char* what;
        std::string bytes;
        std::vector<Command> expected;
    };
    // The paste literal is broken before 'b' and 'c' because a hex escape takes every hex digit
    // that follows: "\x03b" would be the single character 0x3B instead of Ctrl+C and a letter.
    const CommandCase cases[] = {
        {"Ctrl+C", "\x03", {Command::Quit}},
        {"Ctrl+\\", "\x1C", {Command::Quit}},
        {"Ctrl+Z", "\x1A", {Command::Suspend}},
        {"kitty Ctrl+c, Ctrl+Shift+c, Ctrl+z",
         "\x1B[99;5u\x1B[99;6u\x1B[122;5u",
         {Command::Quit, Command::Quit, Command::Suspend}},
        {"xterm's modifyOtherKeys Ctrl+\\", "\x1B[27;5;92~", {Command::Quit}},
        {"inside a paste",
         "\x1B[200~a\x03"
         "b\x1C\x1A"
         "c\x1B[201~",
         {}},
    };
    for (const CommandCase& c : cases) {
        Parsed got = parse({c.bytes});
        EXPECT_EQ(got.commands, c.expected) << c.what;
        // A command must not be typed as well: byte 3 gives Quit and no control keystroke for 'c'.
        // In the paste case it shows that the pasted letters aren't typed by themselves either.
        EXPECT_TRUE(got.keys.empty()) << c.what;
    }
    // The same paste seen from its own queue: the three control bytes are removed and the letters
    // around them close up, so a\x03b\x1C\x1Ac becomes "abc".
    EXPECT_EQ(parse({"\x1B[200~a\x03"
                     "b\x1C\x1A"
                     "c\x1B[201~"})
                  .pastes,
              std::vector<std::string>{"abc"});
}

// However the reads cut the bytes, the keys are the same: fed a byte at a
// time, and cut in two at every place.
TEST(TerminalInput, ASequenceSplitAcrossReadsGivesTheSameKeys)
{
    // Every piece is fed at time 0, so no wait runs out between them. An ESC that ends one piece
    // is still pending when the next arrives and joins it, instead of being typed as Escape.
    for (const KeyCase& c : keyCases()) {
        std::vector<std::string> bytes;
        // emplace_back(1, b) builds a string of one character b, which keeps the NUL of the
        // Ctrl+space case.
        for (char b : c.bytes)
            bytes.emplace_back(1, b);
        EXPECT_EQ(parse(bytes).keys, c.expected) << c.what << ", a byte at a time";
        // Cuts run from 1 to size - 1, so neither half is empty, and a one-byte case has no cut to
        // try. "\x1B[1;5A" has six bytes and is cut in five places.
        for (size_t cut = 1; cut < c.bytes.size(); ++cut)
            EXPECT_EQ(parse({c.bytes.substr(0, cut), c.bytes.substr(cut)}).keys, c.expected)
                << c.what << ", cut after " << cut;
    }
}

TEST(TerminalInput, ALoneEscapeWaitsThenIsTyped)
{
    InputParser parser;
    // INT64_MAX means that nothing is pending, so there is no time at which the host has to call
    // expire().
    EXPECT_EQ(parser.deadlineUs(), INT64_MAX);
    parser.feed("\x1B", 1000);
    EXPECT_EQ(parser.deadlineUs(), 1000 + InputParser::EscapeWaitUs);
    // One microsecond early must change nothing; the call below, at the deadline itself, types the
    // Escape. The deadline is thus the first moment at which the wait counts as over.
    parser.expire(parser.deadlineUs() - 1);
    Keystroke k;
    EXPECT_FALSE(parser.takeKey(k)) << "typed before its time";
    parser.expire(parser.deadlineUs());
    ASSERT_TRUE(parser.takeKey(k));
    EXPECT_EQ(k, named(Key::Escape));
    // Once the Escape is typed the parser is idle again. A deadline left standing would tell the
    // host to call expire() for nothing.
    EXPECT_EQ(parser.deadlineUs(), INT64_MAX);

    // The rest of a sequence in time makes it the sequence.
    parser.feed("\x1B", 2000);
    // The last microsecond in time: the deadline is 2000 + EscapeWaitUs, and this read comes one
    // before it.
    parser.feed("[A", 2000 + InputParser::EscapeWaitUs - 1);
    EXPECT_EQ(drain(parser).keys, std::vector<Keystroke>{named(Key::Up)});

    // Bytes that come after the wait, before the host let it expire, come
    // after the Escape: the wait was over.
    parser.feed("\x1B", 3000);
    // Exactly at the deadline, with no expire() in between: feed() has to compare its own time
    // with the pending deadline before it reads the new bytes. Otherwise ESC and "[A" would join
    // into Up.
    parser.feed("[A", 3000 + InputParser::EscapeWaitUs);
    EXPECT_EQ(drain(parser).keys, (std::vector<Keystroke>{named(Key::Escape), character('['), character('A')}));
}

// Once a sequence has begun, it is a terminal's, which may come in pieces:
// it waits longer, then is dropped, never typed.
TEST(TerminalInput, ABegunSequenceWaitsLongerThenIsDropped)
{
    InputParser parser;
    parser.feed("\x1B[1;", 0);
    // With ESC [ already seen the longer SequenceWaitUs applies, not the EscapeWaitUs of an ESC by
    // itself.
    EXPECT_EQ(parser.deadlineUs(), InputParser::SequenceWaitUs);
    parser.feed("5", InputParser::SequenceWaitUs - 1);
    // Each read starts the wait anew. The '5' came at SequenceWaitUs - 1, which moves the deadline
    // to 2 * SequenceWaitUs - 1, so this 'A' is one microsecond in time although it is long past
    // the first deadline.
    parser.feed("A", 2 * InputParser::SequenceWaitUs - 2);
    EXPECT_EQ(drain(parser).keys, std::vector<Keystroke>{named(Key::Up, Ctrl)});

    // The clock may start again at 0 here because nothing is pending from the sequence before.
    parser.feed("\x1B[1;", 0);
    parser.expire(InputParser::SequenceWaitUs);
    // The dropped beginning leaves no trace: its remaining bytes arrive as ordinary text and are
    // typed as '5', 'A' and 'q'.
    parser.feed("5Aq", InputParser::SequenceWaitUs);
    EXPECT_EQ(drain(parser).keys, (std::vector<Keystroke>{character('5'), character('A'), character('q')}));
}

// With the kitty protocol Escape comes as CSI 27 u: a lone ESC is a sequence
// cut short, waited for longer and dropped.
TEST(TerminalInput, UnderTheKittyProtocolALoneEscIsNoKey)
{
    InputParser parser;
    parser.useKittyKeys(true);
    parser.feed("\x1B", 0);
    // The same byte has a deadline of EscapeWaitUs without the kitty mode, as
    // ALoneEscapeWaitsThenIsTyped checks.
    EXPECT_EQ(parser.deadlineUs(), InputParser::SequenceWaitUs);
    parser.expire(InputParser::SequenceWaitUs);
    EXPECT_TRUE(drain(parser).keys.empty());
    // Three sequences give two keys. In 97;33 the modifier is 33 - 1 = 32, and a letter with Meta
    // types nothing, as with Alt.
    parser.feed("\x1B[27u\x1B[1;5A\x1B[97;33u", 0);  // Escape, Ctrl+Up, Meta+a (kitty's Meta is 32)
    EXPECT_EQ(drain(parser).keys, (std::vector<Keystroke>{named(Key::Escape), named(Key::Up)}));
    EXPECT_EQ(parse({"\x1B"}, true).keys, std::vector<Keystroke>{});
}

TEST(TerminalInput, RepliesAreKeptApartFromTheKeys)
{
    // The expected Reply holds the byte after ESC, the body, and the final byte of a CSI. For
    // strings the last is 0 and the terminator isn't kept, so an ending in BEL and one in ST look
    // alike.
    struct ReplyCase {
        const char* what;
        std::string bytes;
        Reply expected;
    };
    // Markers and intermediates stay in the body: "?2026;2$" keeps both its '?' and its '$'.
    // "12;40R" is a reply without being awaited because the F3 form with modifiers starts with 1,
    // not 12. BEL ends an OSC but is ordinary content in an APC, which only ST ends.
    const ReplyCase cases[] = {
        {"primary device attributes", "\x1B[?62;4;22c", {'[', "?62;4;22", 'c'}},
        {"xterm's device attributes",
         "\x1B[?64;1;2;6;9;15;16;17;18;21;22;28c",
         {'[', "?64;1;2;6;9;15;16;17;18;21;22;28", 'c'}},
        {"secondary device attributes", "\x1B[>41;390;0c", {'[', ">41;390;0", 'c'}},
        {"DECRPM", "\x1B[?2026;2$y", {'[', "?2026;2$", 'y'}},
        {"DECRPM of an ANSI mode", "\x1B[4;2$y", {'[', "4;2$", 'y'}},
        {"kitty keyboard flags", "\x1B[?1u", {'[', "?1", 'u'}},
        {"window size in pixels", "\x1B[4;800;1280t", {'[', "4;800;1280", 't'}},
        {"cell size", "\x1B[6;16;8t", {'[', "6;16;8", 't'}},
        {"a cursor report that cannot be a key", "\x1B[12;40R", {'[', "12;40", 'R'}},
        {"a device status report", "\x1B[0n", {'[', "0", 'n'}},
        {"a DCS", "\x1BP1+r544e=787465726d\x1B\\", {'P', "1+r544e=787465726d", 0}},
        {"an OSC ended by BEL", "\x1B]11;rgb:0000/0000/0000\x07", {']', "11;rgb:0000/0000/0000", 0}},
        {"an OSC ended by ST", "\x1B]10;rgb:ffff/ffff/ffff\x1B\\", {']', "10;rgb:ffff/ffff/ffff", 0}},
        {"a kitty graphics reply", "\x1B_Gi=31;OK\x1B\\", {'_', "Gi=31;OK", 0}},
        {"an APC holding BEL",
         "\x1B_a\x07"
         "b\x1B\\",
         {'_',
          "a\x07"
          "b",
          0}},
    };
    for (const ReplyCase& c : cases) {
        // Between two keys, and split at every byte.
        std::string bytes = "a" + c.bytes + "\x1B[B";
        // Built by position: keys, pointers, replies, pastes, with the commands left empty. The
        // 'a' before and the Down after show that the reply took exactly its own bytes, neither
        // typing a part of itself nor swallowing the next sequence.
        Parsed expected{{character('a'), named(Key::Down)}, {}, {c.expected}, {}};
        EXPECT_EQ(parse({bytes}), expected) << c.what;
        std::vector<std::string> pieces;
        for (char b : bytes)
            pieces.emplace_back(1, b);
        // Strings are the risky case here: their ST is two bytes, so ESC and the backslash arrive
        // in separate reads and must still end the string.
        EXPECT_EQ(parse(pieces), expected) << c.what << ", a byte at a time";
    }
}

TEST(TerminalInput, ACursorReportIsAReplyOnlyWhileAwaited)
{
    InputParser parser;
    // CSI 1;5R is both Ctrl+F3 and a cursor report for row 1, column 5, so only the host knows
    // which it asked for. The flag counts when the bytes are fed, not when the events are taken:
    // it is off again before drain() and the first sequence is still a reply.
    parser.awaitCursorReport(true);
    parser.feed("\x1B[1;5R", 0);
    parser.awaitCursorReport(false);
    parser.feed("\x1B[1;5R", 0);
    Parsed got = drain(parser);
    EXPECT_EQ(got.replies, (std::vector<Reply>{{'[', "1;5", 'R'}}));
    EXPECT_EQ(got.keys, std::vector<Keystroke>{named(Key::F3)});
}

// A reply string of any length keeps its first bytes, drops the rest, and
// leaves the keys after it alone.
TEST(TerminalInput, ALongStringIsCutAtItsCap)
{
    std::string sixels(100'000, '#');
    InputParser parser;
    // The string is cut in half between two reads, so the cap has to count over the whole string
    // and not for each feed.
    parser.feed("\x1BP" + sixels.substr(0, 50'000), 0);
    // The end of the string must still be recognised after the cap is reached. If the parser
    // stopped looking for it there, the 'q' would be swallowed, and if it left the string early
    // the remaining '#' characters would be typed.
    parser.feed(sixels.substr(50'000) + "\x1B\\q", 0);
    Parsed got = drain(parser);
    ASSERT_EQ(got.replies.size(), 1u);
    EXPECT_EQ(got.replies[0], (Reply{'P', sixels.substr(0, InputParser::MaxReplyBytes), 0}));
    EXPECT_EQ(got.keys, std::vector<Keystroke>{character('q')});
}

// ESC ] typed by a person (Alt+]) must not swallow what is typed after it.
TEST(TerminalInput, AStringNoOneEndsIsDroppedAfterItsWait)
{
    InputParser parser;
    parser.feed("\x1B]", 0);
    // ESC ] with nothing after it may be a keypress, so it gets only the short wait. Once the
    // string has content, as with "ESC ]2;" below, it gets the long one.
    EXPECT_EQ(parser.deadlineUs(), InputParser::EscapeWaitUs);
    parser.feed("q", InputParser::EscapeWaitUs);
    parser.feed("\x1B]2;", InputParser::EscapeWaitUs);
    // The second string began at EscapeWaitUs, so this is exactly its deadline: the string is
    // dropped first and 'x' is typed as text.
    parser.feed("x", InputParser::EscapeWaitUs + InputParser::SequenceWaitUs);
    Parsed got = drain(parser);
    EXPECT_EQ(got.keys, (std::vector<Keystroke>{character('q'), character('x')}));
    // A string that times out is not handed over in part, so the host never takes "2;" for a
    // complete reply.
    EXPECT_TRUE(got.replies.empty());
}

TEST(TerminalInput, SgrMouseReportsArePointerEventsInCells)
{
    // Each event is its kind, button, column, row and wheel step. The step is -1 up, 1 down and 0
    // for buttons; wheel events carry Primary although no button is involved.
    struct MouseCase {
        const char* what;
        std::string bytes;
        std::vector<PointerEvent> expected;
    };
    // Cells are counted from 1 in the reports and from 0 in the events: 10;5 becomes (9, 4). The
    // button field adds 4, 8 and 16 for Shift, Meta and Ctrl, 32 for motion and 64 for the wheel,
    // so 30 is button 2 with all three and 81 is 65 with Ctrl. X10 sends each number as a byte
    // plus 32: '*' is 42, so column 10, which is cell 9. Its release, '#', is 3 and names no
    // button, so the parser must remember the one pressed.
    const MouseCase cases[] = {
        {"left press", "\x1B[<0;1;1M", {{PointerEvent::Press, PointerButton::Primary, 0, 0, 0}}},
        {"left release", "\x1B[<0;10;5m", {{PointerEvent::Release, PointerButton::Primary, 9, 4, 0}}},
        {"middle press", "\x1B[<1;80;25M", {{PointerEvent::Press, PointerButton::Middle, 79, 24, 0}}},
        {"right press", "\x1B[<2;3;4M", {{PointerEvent::Press, PointerButton::Secondary, 2, 3, 0}}},
        {"right press with Shift, Meta, Ctrl",
         "\x1B[<30;3;4M",
         {{PointerEvent::Press, PointerButton::Secondary, 2, 3, 0}}},
        {"wheel up", "\x1B[<64;7;8M", {{PointerEvent::Wheel, PointerButton::Primary, 6, 7, -1}}},
        {"wheel down", "\x1B[<65;7;8M", {{PointerEvent::Wheel, PointerButton::Primary, 6, 7, 1}}},
        {"wheel down with Ctrl", "\x1B[<81;7;8M", {{PointerEvent::Wheel, PointerButton::Primary, 6, 7, 1}}},
        {"wheel sideways", "\x1B[<66;7;8M", {}},
        {"a move alone", "\x1B[<35;7;8M", {}},
        {"a drag", "\x1B[<32;7;8M", {}},
        {"a tenth button", "\x1B[<129;7;8M", {}},
        {"a cell outside any terminal", "\x1B[<0;0;1M", {}},
        {"a cell too far", "\x1B[<0;99999999;1M", {}},
        {"a report short of a field", "\x1B[<0;1M", {}},
        {"a wide terminal's cell", "\x1B[<0;300;200M", {{PointerEvent::Press, PointerButton::Primary, 299, 199, 0}}},
        {"X10: a right press and its release at (9, 4)",
         "\x1B[M\x22*%\x1B[M#*%",
         {{PointerEvent::Press, PointerButton::Secondary, 9, 4, 0},
          {PointerEvent::Release, PointerButton::Secondary, 9, 4, 0}}},
        {"X10: the wheel down", "\x1B[Ma!!", {{PointerEvent::Wheel, PointerButton::Primary, 0, 0, 1}}},
        {"X10: a cell past 223 (a byte under 33)", "\x1B[M  !", {}},
    };
    for (const MouseCase& c : cases) {
        Parsed got = parse({"a" + c.bytes + "b"});
        EXPECT_EQ(got.pointers, c.expected) << c.what;
        // Ignored reports must still be consumed whole. The three bytes after X10's "ESC [M" are
        // often printable, and any left over would show up as keys between 'a' and 'b'.
        EXPECT_EQ(got.keys, (std::vector<Keystroke>{character('a'), character('b')})) << c.what;
    }
}

// A paste comes whole, for the host to take as a file's name; typed, it is
// its characters alone, with no sequence or control inside acting as a key.
TEST(TerminalInput, APasteComesWholeAndTypesAsCharactersAlone)
{
    // The paste spans three reads and holds an Up key, CR, LF, a stray ESC, a control byte and a
    // mouse report. All of these vanish from the text, while the two bytes of the accented letter
    // remain as UTF-8.
    Parsed got = parse({"\x1B[200~", "Hi\x1B[A\r\n\x1B\x01\xC3\xA9\x1B[<0;1;1M", "!\x1B[201~", "\x1B[B"});
    EXPECT_EQ(got.pastes, (std::vector<std::string>{"Hi\xC3\xA9!"}));
    // Only the Down after the end marker is a key. Taking a paste and typing it are separate
    // steps, so the host can first try the text as a file name.
    EXPECT_EQ(got.keys, (std::vector<Keystroke>{named(Key::Down)}));
    EXPECT_TRUE(got.pointers.empty());
    InputParser typing;
    // Typing the paste queues its characters as keystrokes with scan code 0, unlike the same
    // letters from the keyboard, which carry their key's code. The accented letter goes from UTF-8
    // to character 130.
    typing.typePaste(got.pastes.front());
    EXPECT_EQ(drain(typing).keys, (std::vector<Keystroke>{{'H', 0}, {'i', 0}, {130, 0}, {'!', 0}}));

    // A paste whose end never comes ends after the wait, and keys work again.
    InputParser parser;
    parser.feed("\x1B[200~x", 0);
    EXPECT_EQ(parser.deadlineUs(), InputParser::SequenceWaitUs);
    // An unfinished paste is delivered with what it has, whereas an unfinished sequence or string
    // is dropped. It also has to leave paste mode, or the Up that follows would be removed as
    // paste content.
    parser.expire(InputParser::SequenceWaitUs);
    parser.feed("\x1B[A", InputParser::SequenceWaitUs);
    Parsed cut = drain(parser);
    EXPECT_EQ(cut.pastes, (std::vector<std::string>{"x"}));
    EXPECT_EQ(cut.keys, (std::vector<Keystroke>{named(Key::Up)}));
}

// Nothing the terminal sends makes a queue grow without bound.
TEST(TerminalInput, TheQueuesStayBounded)
{
    InputParser parser;
    std::string flood;
    // Each round adds one key, one pointer event and one reply, and nothing is taken in between.
    // The count must stay at or above all three caps, or the exact sizes below can't be reached.
    for (int i = 0; i < 1000; ++i)
        flood += "a\x1B[<0;1;1M\x1B[?62c";
    parser.feed(flood, 0);
    Parsed got = drain(parser);
    // Only the sizes are checked, not which events survive a full queue. Being equal to the caps,
    // they also show that one full queue doesn't keep the others from filling.
    EXPECT_EQ(got.keys.size(), InputParser::MaxKeys);
    EXPECT_EQ(got.pointers.size(), InputParser::MaxPointers);
    EXPECT_EQ(got.replies.size(), InputParser::MaxReplies);
    parser.feed("b", 0);  // taken, the queue has room again
    EXPECT_EQ(drain(parser).keys, std::vector<Keystroke>{character('b')});
}

}  // namespace
