/*
 * Runs the colour and note presentations on the headless machine and checks what they leave on the
 * framebuffer, the speaker log and the text screen. The fixture puts up the menu's screen and
 * keeps a copy of it; a test then loads notes, schedules keys or clicks on the machine's clock and
 * calls the command, which comes back only when the run is over. Pictures from the middle of a run
 * are therefore caught in machine.onSpeaker, at the moment a tone starts. Expected times count
 * from startUs, so a delay added or lost anywhere in a run shows up in the log.
 */
#include <cstring>
#include <vector>

#include "platform/console/console.h"
#include "platform/graph/graphics.h"
#include "platform/keyboard/keys.h"
#include "platform/text/text.h"
#include "platform/video/video.h"
#include "shell/menu_rows.h"
#include "shell/notemain.h"
#include "show/show.h"
#include "support.h"

namespace {

using Change = host::HeadlessHost::SpeakerChange;
// The speaker log holds timer divisors, not hertz, so expected tones go through the same
// conversion; a 0 in the log means silence.
uint32_t divisor(uint16_t hz) { return console::timerCount(hz); }

// A run over music loaded as the Load command loads it, from the menu's screen.
class PresentationTest : public MachineTest {
protected:
    std::vector<NOTEREC> notes;
    // Taken once the menu's screen is up; a run must bring back exactly these cells.
    TextScreen before;

    void SetUp() override
    {
        MachineTest::SetUp();
        setupScreen();
        before = textScreen();
    }
    void TearDown() override
    {
        releaseMusic();
        cleanUp();
        MachineTest::TearDown();
    }
    // Appends to the notes so far and loads the whole list again, so the piece is ready to play
    // after each call. A test that wants a new piece must clear notes first.
    void add(int8_t octave, int8_t note, uint16_t length)
    {
        notes.push_back({octave, note, 0, length});
        loadMusicOf(notes);
    }
    // Turns milliseconds since startUs into the machine clock's microseconds: at(300) is startUs +
    // 300000.
    int64_t at(int64_t ms) const { return startUs + ms * 1000; }
    void expectTextScreenAsBefore()
    {
        EXPECT_FALSE(video::memory.graphics);
        EXPECT_EQ(textScreen(), before);
        int16_t start, end;
        getcursz(&start, &end);
        // Bit 0x20 of the start line turns the text cursor off, so this checks that it is still
        // hidden.
        EXPECT_TRUE(start & 0x20);
        EXPECT_FALSE(kbhit()) << "no key left for the menu";
    }
    // The dark grey pixels of the head row of staff 1's notes (y 111), taken
    // each time a tone starts sounding.
    std::vector<int> headRowAtTones;
    void watchHeadRow()
    {
        // Takes over the machine's one onSpeaker hook. Changes to divisor 0 are skipped, which
        // leaves one count per tone started and none for silences.
        machine.onSpeaker = [this](const Change& c) {
            if (c.divisor)
                headRowAtTones.push_back(countOnRow(100 + 11, 8));
        };
    }
    // Counts the pixels of a colour number on a row of the framebuffer, right of the clefs.
    static int countOnRow(int y, uint8_t color, int fromX = 14)
    {
        int n = 0;
        for (int x = fromX; x < video::GraphWidth; ++x)
            n += video::memory.pixels[y][x] == color;
        return n;
    }
};

TEST(ColourRules, BandsAndHalfSides)
{
    struct Case {
        uint16_t freq;
        int16_t color;
        uint16_t half;  // for max_y 479
    };
    // The rows agree with colour = freq / 15 + 1, where 8 becomes 10, and half-side = freq * 100 /
    // 479, both in whole numbers. For 440 that is 29 + 1 = 30 and 44000 / 479 = 91; 105 to 119 all
    // give 8 and so 10. The 65535 row needs a product wider than 16 bits.
    const Case cases[] = {
        {0, 1, 0},        {14, 1, 2},       {105, 10, 21},        {119, 10, 24},  {120, 9, 25},
        {134, 9, 27},     {262, 18, 54},    {440, 30, 91},        {479, 32, 100}, {1150, 77, 240},
        {3825, 256, 798}, {3839, 256, 801}, {65535, 4370, 13681},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(show::squareColor(c.freq, 15), c.color) << c.freq;
        EXPECT_EQ(show::squareRadius(c.freq, 479), c.half) << c.freq;
    }
    EXPECT_EQ(show::squareColor(65535, 1), 10) << "65536 wraps to 0, which becomes 10";
    EXPECT_EQ(show::squareColor(6, 1), 7);
    EXPECT_EQ(show::squareColor(7, 1), 10) << "8 becomes 10";
    EXPECT_EQ(show::squareRadius(100, 1), 10000);
    // Only the low 16 bits of the result are kept: 100000 - 65536 = 34464.
    EXPECT_EQ(show::squareRadius(1000, 1), static_cast<uint16_t>(100000));
    EXPECT_EQ(show::squareRadius(3, 480), 0) << "0.625 truncates";
}

TEST_F(PresentationTest, ColourRunErasesThenDrawsEachSquare)
{
    add(3, 11, 300);  // 440 Hz: colour 30, half-side 91
    add(4, 11, 300);  // 880 Hz: colour 59, half-side 183
    // One copy of the whole framebuffer per tone, because the next square wipes the one before it.
    std::vector<std::vector<uint8_t>> atTone;
    machine.onSpeaker = [&](const Change& c) {
        if (c.divisor)
            atTone.emplace_back(&video::memory.pixels[0][0], &video::memory.pixels[0][0] + sizeof video::memory.pixels);
    };
    processColorPresentation();
    ASSERT_EQ(atTone.size(), 2u);
    auto pixel = [&](int tone, int x, int y) { return atTone[tone][y * video::GraphWidth + x]; };
    // centre (319, 239): the first square's top side at y 148, the second's at 56
    EXPECT_EQ(pixel(0, 319, 239 - 91), 30);
    EXPECT_EQ(pixel(0, 319 - 91, 239), 30);
    EXPECT_EQ(pixel(0, 319, 239 - 183), 0);
    EXPECT_EQ(pixel(1, 319, 239 - 91), 0) << "the first square is erased";
    EXPECT_EQ(pixel(1, 319 - 91, 239), 0);
    EXPECT_EQ(pixel(1, 319, 239 - 183), 59);
    // A point on the right side, x 502, away from the middle row, shows that the side runs on
    // beyond the centre line.
    EXPECT_EQ(pixel(1, 319 + 183, 239 + 50), 59);
    for (int dy : {-1, 0, 1})
        EXPECT_EQ(pixel(1, 319, 239 - 183 + dy), 59) << "three pixels thick";
    EXPECT_EQ(machine.speakerChanges,
              (std::vector<Change>{{at(0), divisor(440)}, {at(300), divisor(880)}, {at(600), 0}}));
    expectTextScreenAsBefore();
}

TEST_F(PresentationTest, ColourRunStopsAfterTheToneAKeyArrivesIn)
{
    add(3, 11, 300);
    add(4, 11, 300);
    // Halfway through the first tone: it still sounds its full 300 ms, and the second never
    // starts.
    machine.type("x", at(150));
    processColorPresentation();
    EXPECT_EQ(machine.speakerChanges, (std::vector<Change>{{at(0), divisor(440)}, {at(300), 0}}));
    expectTextScreenAsBefore();
}

TEST_F(PresentationTest, ColourRunWithAKeyWaitingPlaysNothing)
{
    add(3, 11, 300);
    machine.key(0, scan::Down);  // an extended key: both of its codes are discarded
    processColorPresentation();
    // Even a run that plays nothing silences the speaker, so the log has one entry and not none.
    EXPECT_EQ(machine.speakerChanges, (std::vector<Change>{{at(0), 0}}));
    expectTextScreenAsBefore();
}

// A click anywhere on the plane is a key to a run; the wheel and a lone
// release are nothing to it, and nothing of any of them is left for the menu.
TEST_F(PresentationTest, AClickStopsEitherRunAsAKeyDoes)
{
    using keyboard::PointerButton;
    const host::PointerEvent press{host::PointerEvent::Press, PointerButton::Primary, 320, 240, 0},
        secondary{host::PointerEvent::Press, PointerButton::Secondary, 0, 479, 0},
        release{host::PointerEvent::Release, PointerButton::Primary, 320, 240, 0},
        wheel{host::PointerEvent::Wheel, PointerButton::Primary, 639, 0, 3};
    struct Case {
        const char* name;
        std::vector<host::PointerEvent> events;
        bool stops;
    };
    const Case cases[] = {
        {"a click", {press, release}, true},
        {"the secondary button", {secondary}, true},
        {"the wheel and a release", {wheel, release}, false},
    };
    for (void (*run)() : {processColorPresentation, processNotePresentation})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Without this, add() would append to the piece of the case before.
            notes.clear();
            add(3, 11, 300);
            add(4, 11, 300);
            machine.speakerChanges.clear();
            // Moves the clock on a second and rebases startUs with it, so that at() counts from
            // the start of this run.
            machine.clockUs = startUs = machine.clockUs + 1'000'000;
            for (const host::PointerEvent& e : c.events)
                machine.point(e, at(150));
            // A tone equal to lastfreq gets a 10 ms gap before it. A 440 left over from the case
            // before would push the first tone off at(0).
            lastfreq = 0;
            run();
            std::vector<Change> heard{{at(0), divisor(440)}, {at(300), divisor(880)}, {at(600), 0}};
            if (c.stops)
                heard = {{at(0), divisor(440)}, {at(300), 0}};
            EXPECT_EQ(machine.speakerChanges, heard);
            expectTextScreenAsBefore();
            // Nothing scheduled may be left over, or it would reach the next case.
            EXPECT_TRUE(machine.script.empty());
        }
}

TEST_F(PresentationTest, EmptyRunTouchesNeitherScreenNorSpeakerNorKeyboard)
{
    setgraphmode(getgraphmode());
    machine.type("x");
    // With a count of 0 the null record pointer is never read.
    do_work(nullptr, 0);
    EXPECT_TRUE(machine.speakerChanges.empty());
    // Row 239 crosses the centre, where a square's left and right sides would show; all of it must
    // still be colour 0.
    EXPECT_EQ(countOnRow(239, 0, 0), video::GraphWidth);
    EXPECT_TRUE(kbhit()) << "the key is still waiting";
    getch();
    restorecrtmode();
}

TEST_F(PresentationTest, NothingLoadedIsRefusedByBoth)
{
    for (auto command : {processNotePresentation, processColorPresentation}) {
        machine.speakerChanges.clear();
        // The pop-up is placed by the cursor, so the row and column checked below hold only from
        // this position.
        gotoxy_(shell::menuRowScreenRow(1), shell::MenuBarFirstColumn);  // as the menu leaves the cursor
        machine.then([&] {
            EXPECT_EQ(rowText(17, 27, 21), " No note file defined");
            EXPECT_FALSE(video::memory.graphics);
        });
        machine.key(' ', scan::Space, machine.clockUs + 1'000'000);  // after the bell: keys before it are discarded
        command();
        ASSERT_FALSE(machine.speakerChanges.empty()) << "the pop-up's bell";
        for (const auto& c : machine.speakerChanges)
            EXPECT_TRUE(c.divisor == 0 || c.divisor == divisor(896)) << "nothing but the bell";
        expectTextScreenAsBefore();
    }
}

TEST_F(PresentationTest, NoteRunDrawsEachNoteBeforeItSounds)
{
    add(4, 5, 200);   // 622 Hz, step 3 of octave 4: picture top at 55 + 200 - 15 - 140 = 100
    // The rest makes no entry in the log. It also parts the two equal tones, so the second starts
    // at 300 ms sharp, without the gap a direct repeat gets.
    add(3, 13, 100);  // a rest: nothing drawn, the tone rings on
    add(4, 5, 200);
    watchHeadRow();
    processNotePresentation();
    // The first note at x 15, the third at x 39; row 11 of the head is 8 pixels wide.
    ASSERT_EQ(headRowAtTones.size(), 2u);
    // Equal to one more head, so the first note is still on the page when the third sounds.
    EXPECT_EQ(headRowAtTones[1] - headRowAtTones[0], 8);
    EXPECT_EQ(machine.speakerChanges,
              (std::vector<Change>{{at(0), divisor(622)}, {at(300), divisor(622)}, {at(500), 0}}));
    expectTextScreenAsBefore();
}

TEST_F(PresentationTest, NoteRunPageColoursAndOnePixelLinesAfterAColourRun)
{
    add(4, 5, 100);
    // Leaves its own palette and three-pixel lines behind, which the note run must replace.
    processColorPresentation();
    bool looked = false;
    // Set after the colour run, so only the note run is looked at, and only at its first tone;
    // looked proves that the checks took place.
    machine.onSpeaker = [&](const Change& c) {
        if (!c.divisor || looked)
            return;
        looked = true;
        EXPECT_EQ(video::memory.palette[0], 0xAAAAAAu) << "background light grey";
        EXPECT_EQ(video::memory.palette[8], 0x555555u);
        for (int y : {106, 116, 126, 136, 146, 206, 446}) {
            // x 600 is far right of the single note at x 15, so only the staff line can colour
            // this pixel.
            EXPECT_EQ(video::memory.pixels[y][600], 8) << y;
            EXPECT_EQ(video::memory.pixels[y - 1][600], 0) << "one pixel wide at " << y;
            EXPECT_EQ(video::memory.pixels[y + 1][600], 0) << "one pixel wide at " << y;
        }
    };
    processNotePresentation();
    EXPECT_TRUE(looked);
}

TEST_F(PresentationTest, NoteRunStopsAfterTheNoteAKeyArrivesIn)
{
    add(4, 5, 200);
    add(4, 7, 200);
    machine.key(0, scan::Right, at(100));
    processNotePresentation();
    EXPECT_EQ(machine.speakerChanges, (std::vector<Change>{{at(0), divisor(622)}, {at(200), 0}}));
    expectTextScreenAsBefore();
}

TEST_F(PresentationTest, NoteRunWithAKeyWaitingAndAnEmptyRun)
{
    add(4, 5, 200);
    machine.type("q");
    processNotePresentation();
    EXPECT_EQ(machine.speakerChanges, (std::vector<Change>{{at(0), 0}}));
    expectTextScreenAsBefore();

    noteCount = 0;  // an empty run draws the page and comes straight back
    machine.speakerChanges.clear();
    processNotePresentation();
    // Still at(0): neither the refused run nor the empty one took any machine time.
    EXPECT_EQ(machine.speakerChanges, (std::vector<Change>{{at(0), 0}}));
    expectTextScreenAsBefore();
}

TEST_F(PresentationTest, NoteRunClearsThePageBeforeTheNoteThatEndsIt)
{
    // One note more than the 209 it takes to reach the clearing. Each repeat of the pitch starts a
    // tone of its own, which gives 210 counts.
    for (int i = 0; i < 209 + 1; ++i)
        add(4, 5, 10);
    watchHeadRow();
    processNotePresentation();
    ASSERT_EQ(headRowAtTones.size(), 210u);
    EXPECT_EQ(headRowAtTones[0], 8);
    // Notes stand 12 pixels apart from x 15, so index 52 is at 15 + 52 * 12 = 639, the last
    // column, and only one pixel of its head fits.
    EXPECT_EQ(headRowAtTones[52], 52 * 8 + 1) << "the 53rd note at x 639 is cut at the edge";
    EXPECT_EQ(headRowAtTones[208], 0) << "the 209th position clears the page before it sounds";
    EXPECT_EQ(headRowAtTones[209], 8) << "the next note stands at x 27 on the first staff";
    EXPECT_EQ(video::memory.pixels[111][27], 8);
}

}  // namespace
