#include "platform/host/terminal/terminal_host.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/host/terminal/dropped_file.h"
#include "platform/host/terminal/text_screen.h"
#include "platform/video/video.h"

namespace host::terminal {

namespace {

// poll() wakes within about a millisecond of its timeout; the last stretch
// before a deadline is slept precisely instead.
constexpr int64_t PreciseSleepUs = 2'000;

// How long the terminal is given to answer the queries at the start: a local
// one answers in a millisecond, one over a slow link in a few hundred.
constexpr int64_t AnswerTimeUs = 400'000;

// The modes the program changes, each given back as the terminal says it
// was found: auto-wrap, the cursor shown, the three mouse reports and the
// SGR form, bracketed paste, sixel's cursor beside an image (only where
// sixel is drawn: others log it as unknown) and xterm's Meta as ESC.
struct Mode {
    int number;
    bool setByDefault;  // when the terminal does not say
    bool setForRun;
};
constexpr int SixelCursorBeside = 8452, MetaSendsEscape = 1036;
constexpr Mode Modes[] = {
    {7, true, false},
    {25, true, false},
    {1000, false, true},
    {1002, false, false},
    {1003, false, false},
    {1006, false, true},
    {2004, false, true},
    {SixelCursorBeside, false, true},
    {MetaSendsEscape, false, true},
};

std::string modeQueries()
{
    std::string q;
    for (const Mode& m : Modes)
        q += "\x1b[?" + std::to_string(m.number) + "$p";
    return q + "\x1bP$q q\x1b\\";  // the cursor's style
}

// A terminal's report of a mode (DECRPM): 1 set, 2 reset; else it does not know it.
std::optional<bool> modeFound(const std::vector<Reply>& replies, int number)
{
    std::string head = "?" + std::to_string(number) + ";";
    for (const Reply& r : replies)
        if (r.introducer == '[' && r.final == 'y' && r.body.starts_with(head) && r.body.size() == head.size() + 2) {
            char state = r.body[head.size()];
            if (state == '1' || state == '3')
                return true;
            if (state == '2' || state == '4')
                return false;
        }
    return std::nullopt;
}

// The cursor's style as found (DECRQSS answered "1$r2 q"), or the terminal's default.
std::string cursorStyleFound(const std::vector<Reply>& replies)
{
    for (const Reply& r : replies)
        if (r.introducer == 'P' && r.body.starts_with("1$r") && r.body.ends_with(" q") && r.body.size() <= 8)
            return "\x1b[" + r.body.substr(3);
    return "\x1b[0 q";
}

// The user's --terminal-graphics, if given.
std::optional<Graphics> chosenGraphics;

std::string modeSet(int number, bool on) { return "\x1b[?" + std::to_string(number) + (on ? "h" : "l"); }

}  // namespace

Host* makeHost() { return new TerminalHost; }

bool chooseGraphics(const char* word, std::string& problem)
{
    GraphicsWord read = readGraphicsWord(word);
    if (!read.graphics) {
        problem = read.refusal;
        return false;
    }
    chosenGraphics = read.graphics;
    return true;
}

TerminalHost::TerminalHost() : PacedHost(PreciseSleepUs) {}

// The terminal answers what it can do; its reply to the device attributes,
// asked last, tells that every answer is in.
void TerminalHost::detect()
{
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        environment.emplace_back(*e);
    session.write(modeQueries() + capabilityQueries(environment));
    std::vector<Reply> replies;
    int64_t until = nowUs() + AnswerTimeUs;
    bool answered = false;
    while (!answered && !session.lost() && !quit) {
        int64_t now = nowUs();
        if (now >= until)
            break;
        session.wait(int((until - now + 999) / 1000));
        std::string bytes;
        session.read(bytes);
        parser.feed(bytes, nowUs());
        for (Reply r; parser.takeReply(r);) {
            answered |= endsReplies(r);
            replies.push_back(std::move(r));
        }
        if (session.takeSignals() & Session::Ending)
            quit = true;
    }
    capabilities = decideCapabilities(environment, replies, session.size(), chosenGraphics);
    if (!capabilities.notice.empty())
        std::fprintf(stderr, "%s: %s\n", program().name.c_str(), capabilities.notice.c_str());
    writer = std::make_unique<CellWriter>(capabilities.colours, capabilities.synchronizedUpdate);
    plane = std::make_unique<PlaneDrawer>(capabilities);
    parser.useKittyKeys(capabilities.kittyKeyboard);

    // xterm, kitty and tmux keep one mouse mode, which a reset of any of
    // 1000, 1002 and 1003 turns off: every reset goes before the sets.
    std::string enterResets, enterSets, leaveResets, leaveSets;
    for (const Mode& m : Modes) {
        if (m.number == 25)
            continue;  // hidden until the emulated cursor shows
        if (m.number == SixelCursorBeside && capabilities.graphics != Graphics::Sixel)
            continue;
        if (m.number == MetaSendsEscape && !capabilities.eightBitMeta)
            continue;
        bool was = modeFound(replies, m.number).value_or(m.setByDefault);
        (m.setForRun ? enterSets : enterResets) += modeSet(m.number, m.setForRun);
        (was ? leaveSets : leaveResets) += modeSet(m.number, was);
    }
    std::string enter = "\x1b[?1049h\x1b[?25l" + enterResets + enterSets,
                leave = "\x1b[0m\x1b[2J" + leaveResets + leaveSets;
    if (capabilities.kittyKeyboard) {
        enter += "\x1b[>1u";  // Escape told apart from the sequences
        leave += "\x1b[<u";
    }
    leave += cursorStyleFound(replies) + "\x1b[?1049l" + modeSet(25, modeFound(replies, 25).value_or(true));
    session.enter(enter, leave);
}

bool TerminalHost::startVideo()
{
    if (started)
        return true;
    std::string why;
    if (!session.open(why)) {
        // Nothing can be shown: the graphics library's message would add
        // nothing but a second line to this one.
        std::fprintf(stderr, "%s: no terminal: %s\n", program().name.c_str(), why.c_str());
        std::exit(1);
    }
    detect();
    layOut();
    started = true;
    return true;
}

// The 80x25 screen sits in the middle of a larger terminal; a smaller one
// asks to be enlarged, and the program goes on meanwhile.
void TerminalHost::layOut()
{
    TerminalSize size = terminalSize(session.size());
    columns = size.columns;
    rows = size.rows;
    tooSmall = columns < video::TextColumns || rows < video::TextRows;
    textColumn = std::max(0, (columns - video::TextColumns) / 2);
    textRow = std::max(0, (rows - video::TextRows) / 2);
    // An image that reaches the last row scrolls the screen up a row in
    // xterm, whatever the cursor's place after it: images keep off that row.
    int planeRows = capabilities.graphics == Graphics::Symbols ? rows : std::max(1, rows - 1);
    plane->resize(columns, planeRows, size.cellWidth, size.cellHeight);
    screen.resize(columns, rows);
    stale = true;
}

void TerminalHost::takeInput()
{
    std::string bytes;
    if (!session.read(bytes))
        quit = true;
    int64_t now = nowUs();
    if (!bytes.empty())
        parser.feed(bytes, now);
    if (parser.deadlineUs() <= now)
        parser.expire(now);
    for (InputParser::Command c; parser.takeCommand(c);) {
        if (c == InputParser::Command::Quit)
            quit = true;
        else if (session.suspend())
            layOut();
    }
    for (Keystroke k; parser.takeKey(k);)
        keys.push_back(k);
    for (PointerEvent p; parser.takePointer(p);)
        if (auto point = screenPoint(p)) {
            p.x = point->x;
            p.y = point->y;
            pointers.push_back(p);
        }
    for (std::string text; parser.takePaste(text);) {
        if (auto file = droppedFile(text))
            drops.push_back(*file);
        else
            parser.typePaste(text);
    }
    for (Reply r; parser.takeReply(r);) {
        // Late answers to the queries at the start: nothing waits for them now.
    }
}

// The terminal's cell under the mouse, on the screen shown there.
std::optional<video::ScreenPoint> TerminalHost::screenPoint(const PointerEvent& cell) const
{
    if (tooSmall)
        return std::nullopt;
    double x = cell.x + 0.5, y = cell.y + 0.5;
    if (showsGraphics) {
        return video::screenPoint(x, y, plane->shown(), true);
    }
    return video::screenPoint(
        x, y, {double(textColumn), double(textRow), double(video::TextColumns), double(video::TextRows)}, false);
}

void TerminalHost::takeEvents()
{
    unsigned signals = session.takeSignals();
    if (signals & Session::Ending)
        quit = true;
    if (signals & Session::Resized)
        layOut();
    takeInput();
    if (session.lost())
        quit = true;
}

bool TerminalHost::pollKey(Keystroke& key) { return takeQueued(keys, key); }

bool TerminalHost::pollDrop(std::string& path) { return takeQueued(drops, path); }

bool TerminalHost::pollPointer(PointerEvent& event) { return takeQueued(pointers, event); }

// Deadlines are machine time, which follows the audio device. Before the
// terminal is taken there is nothing to keep up.
void TerminalHost::sleepUntil(int64_t us)
{
    if (!started)
        return output.sleepUntil(us);
    PacedHost::sleepUntil(us);
}

void TerminalHost::waitEventUntil(int64_t us)
{
    int64_t now = nowUs();
    int64_t until = std::min(us, parser.deadlineUs());
    int64_t ms = until - now > int64_t{INT_MAX} * 1000 ? -1 : std::max<int64_t>(0, (until - now + 999) / 1000);
    session.wait(int(ms));
}

// Without a device (as over SSH) the program runs on silent; the message is
// shown once the terminal is given back.
void TerminalHost::speaker(int64_t atUs, uint32_t divisor)
{
    output.openOrTell();
    output.change(atUs, divisor);
}

int64_t TerminalHost::whileIdle(int64_t)
{
    if (started && seenChanges != 0)
        output.openOrTell();
    output.closeIfSilent();
    return output.closeDueUs();
}

bool TerminalHost::pending(int64_t nowUs) const
{
    if (stale || video::memory.changes != seenChanges || video::memory.graphics != showsGraphics)
        return true;
    return showsGraphics && composer.pending(video::memory, nowUs);
}

int64_t TerminalHost::nextFrameUs(int64_t nowUs)
{
    if (!started)
        return INT64_MAX;
    const video::FramePacer& p = showsGraphics ? planePacer : pacer;
    return p.nextFrameUs(nowUs, pending(nowUs), INT64_MAX);
}

void TerminalHost::drawTooSmall()
{
    std::string ask = "Please make the terminal at least 80x25 (it is " + std::to_string(columns) + "x" +
                      std::to_string(rows) + ")";
    if (int(ask.size()) > columns)
        ask = "80x25, please";
    int at = std::max(0, (columns - int(ask.size())) / 2);
    for (size_t i = 0; i < ask.size() && at + int(i) < columns; ++i)
        screen.at(at + int(i), rows / 2).ch = char32_t(ask[i]);
    session.write(writer->update(screen, {}));
}

void TerminalHost::drawText()
{
    textCells(video::memory, screen, textColumn, textRow);
    session.write(writer->update(screen, textCursor(video::memory, textColumn, textRow)));
}

// An image is written after the cells around it, which are left to it.
void TerminalHost::drawPlane(int64_t nowUs, bool whole)
{
    video::PixelRect damage = composer.compose(video::memory, nowUs);
    if (whole)
        damage = PlaneDrawer::whole();
    if (damage.empty())
        return;
    std::string image = plane->draw(composer.image(), damage);
    if (capabilities.graphics == Graphics::Symbols) {
        session.write(writer->update(plane->cells(), {}));
        return;
    }
    CellRect a = plane->area();
    for (int r = a.row; r < a.row + a.rows; ++r)
        for (int c = a.column; c < a.column + a.columns; ++c)
            screen.at(c, r).ch = ImageCell;
    session.write(writer->update(screen, {}) + image);
}

void TerminalHost::presentIfDue(int64_t nowUs)
{
    if (!started)
        return;
    bool graphics = video::memory.graphics;
    video::FramePacer& p = graphics ? planePacer : pacer;
    if (!pending(nowUs) || !p.due(nowUs))
        return;
    bool whole = stale || graphics != showsGraphics;
    if (whole) {
        if (showsGraphics)
            session.write(plane->erase());
        // Blank around what is drawn, until the screen is laid out or switched again.
        screen.cells.assign(screen.cells.size(), TermCell{});
        writer->forget();
    }
    showsGraphics = graphics;
    seenChanges = video::memory.changes;
    stale = false;
    if (tooSmall)
        drawTooSmall();
    else if (graphics)
        drawPlane(nowUs, whole);
    else
        drawText();
    p.presented(nowUs, this->nowUs());
}

}  // namespace host::terminal
