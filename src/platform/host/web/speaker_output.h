// The PC speaker heard through the page's audio context: the synth's samples
// go out in short buffers, each started at the context time of its first
// sample, rendered only a little ahead of the context's clock so that a
// change the program makes lands on its exact sample. Whatever happens to the
// context's clock (a frozen page, a suspended context, a device change), the
// sound comes back in step with the machine.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/speaker/speaker_synth.h"

namespace host::web {

class SpeakerOutput {
public:
    // Asks the page for its audio context, at the synth's rate so that nothing
    // is resampled.
    void open();

    // Builds what the sound needs (the step table takes a while), if not yet
    // done; the host does it once the first frame is up.
    void prepare();

    // The speaker changes at machine time atUs. Until the context runs (the
    // browser holds sound back until the first key or click) nothing sounds.
    void change(int64_t atUs, uint32_t divisor);

    // Renders and hands over the samples due by now, and those the machine
    // cannot change any more because it leaves the speaker alone until
    // quietUntilUs; returns when it must be called again, INT64_MAX while the
    // speaker is silent.
    int64_t pump(int64_t nowUs, int64_t quietUntilUs);

private:
    // Renders the synth's samples up to `sample` and hands over those that sound.
    void renderTo(int64_t sample);
    int64_t pastLastStep() const;

    // Whether the context runs. What was handed over for its clock as it
    // stood is dropped once that clock has stopped or jumped, and the next
    // change or pump starts the sound afresh.
    bool inStep(double now);
    // The speaker changes at machine time atUs, the context's clock at `now`
    // and in step; a start ties the clocks anew. Returns the context
    // time the change is heard at, or -1 when nothing sounds.
    double sound(int64_t atUs, uint32_t divisor, double now);

    // Made by prepare().
    std::unique_ptr<speaker::SpeakerSynth> synth;
    uint32_t lastDivisor = 0;  // the speaker as the machine set it last
    bool playing = false;      // rendering is under way
    int64_t firstSample = 0;   // the context's sample (at the synth's rate) of synth sample 0
    int64_t lastChangeUs = 0;
    bool silent = true;      // after the last change
    double clockOffset = 0;  // the page's clock less the context's, in seconds, as firstSample stands
    int64_t shift = 0;       // context samples firstSample moves by...
    int64_t shiftFrom = 0;   // ...once the synth has rendered up to here (silence from here on)
};

}  // namespace host::web
