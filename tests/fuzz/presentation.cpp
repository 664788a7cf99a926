// A whole presentation of any file the viewer loads: loaded as the Load command
// loads it, then played by the note presentation with each table of staff steps
// and by the colour presentation, on the test host. Each run must end silent,
// out of graphics mode, with the menu's screen as it was and no key left.
#include <cstdlib>

#include "fuzz.h"
#include "platform/console/console.h"
#include "platform/video/video.h"
#include "shell/notemain.h"
#include "staff/notepic.h"
#include "support.h"

namespace {

host::HeadlessHost machine;

void present(void (*command)(), const TextScreen& menu)
{
    machine.speakerChanges.clear();
    command();
    fuzz::expect(!machine.speakerChanges.empty() && machine.speakerChanges.back().divisor == 0,
                 "the speaker sounds after the presentation");
    fuzz::expect(!video::memory.graphics, "the presentation left graphics mode on");
    fuzz::expect(textScreen() == menu, "the menu's screen did not come back as it was");
    fuzz::expect(!kbhit(), "a key was left for the menu");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = [] {
        host::install(&machine);
        setupScreen();
        return true;
    }();
    (void)started;
    music::resetLastfreq();
    NoteFileLoad load = loadMusic(fuzz::asFile(data, size));
    fuzz::expect((load.refusal == LoadRefusal::None) == (noteBuffer && noteRecBuf && noteCount == load.records),
                 "the loaded music is not what the loader said");
    if (noteBuffer) {
        const TextScreen menu = textScreen();
        for (const int8_t* steps : {whitenotenum, pitchnotenum}) {
            notesteps = steps;
            present(processNotePresentation, menu);
        }
        present(processColorPresentation, menu);
    }
    releaseMusic();
    return 0;
}
