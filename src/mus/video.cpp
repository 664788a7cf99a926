#include "mus/video.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <vector>

#include "mus/files.h"
#include "mus/module.h"
#include "mus/perform.h"
#include "mus/wav.h"
#include "platform/console/console.h"
#include "platform/graph/graphics.h"
#include "platform/host/offline/offline_host.h"
#include "platform/video/composer.h"
#include "platform/video/picture_scaler.h"
#include "platform/video/video.h"
#include "show/show.h"
#include "staff/displaynotes.h"

namespace mus {

namespace {

using speaker::SampleRateHz;

int64_t sampleAt(int64_t us) { return us * SampleRateHz / 1'000'000; }

// The offline machine, with the frames of a window of its run taken as its
// clock passes them: what the memory holds when the clock moves on from a
// moment is what the screen shows from then until the clock's next stop.
class Recorder : public host::OfflineHost {
public:
    Recorder(const VideoRequest& request, int64_t windowUs, bool everyFrame, int64_t totalSamples,
             const Performance& performance, VideoEncoder& encoder, std::FILE* progress)
        : request(request),
          frames((windowUs * request.fps + 999'999) / 1'000'000),
          everyFrame(everyFrame),
          endSample(totalSamples),
          samples(performance),
          encoder(encoder),
          progress(progress),
          windowUs(windowUs),
          composer(std::make_unique<video::Composer>()),
          target(size_t(request.width) * size_t(request.height), 0xFF00'0000)
    {
        for (int64_t skip = sampleAt(request.fromUs), n = 1; skip > 0 && n > 0; skip -= n)
            n = int64_t(samples.next(block, size_t(std::min<int64_t>(skip, Block))));
    }

    // The run starts at the machine's time, which earlier runs have moved on.
    void start()
    {
        clockUs = console::machineTimeUs();
        runStartUs = clockUs;
    }

    void sleepUntil(int64_t us) override
    {
        framesBefore(us - runStartUs);
        OfflineHost::sleepUntil(us);
    }

    // The rest of the window, after the run: the last picture stays.
    void finish()
    {
        framesBefore(INT64_MAX / 2);
        soundUntil(endSample);
        check(encoder.finish());
        tell(windowUs);
        if (progress)
            std::fputc('\n', progress);
    }

private:
    static constexpr size_t Block = speaker::StepRenderer::MaxBlock;

    int64_t frameUs(int64_t k) const { return request.fromUs + k * 1'000'000 / request.fps; }

    void check(bool done)
    {
        if (!done)
            throw Failure(encoder.why());
    }

    // Every frame of the window before run time `us`.
    void framesBefore(int64_t us)
    {
        for (; next < frames && frameUs(next) < us; ++next) {
            if (next % request.fps == 0)
                tell(next * 1'000'000 / request.fps);
            bool changed = false;
            if (composer->pending(video::memory, 0)) {
                video::PixelRect damage = composer->compose(video::memory, 0);
                if (!damage.empty()) {
                    scaler.draw(composer->image(), composer->width(), composer->height(), damage, target.data(),
                                request.width, video::pictureArea(request.width, request.height));
                    changed = true;
                }
            }
            // A still picture is given again only where the container keeps a
            // steady rate, and at the first and the last frame.
            if (!changed && !everyFrame && next != 0 && next != frames - 1)
                continue;
            soundUntil(std::min(endSample, sampleAt(frameUs(next) - request.fromUs)));
            check(encoder.picture(target.data(), next, changed || next == 0));
        }
    }

    void soundUntil(int64_t sample)
    {
        while (sent < sample) {
            size_t n = samples.next(block, size_t(std::min<int64_t>(sample - sent, Block)));
            if (!n)
                break;
            check(encoder.sound(block, n));
            sent += int64_t(n);
        }
    }

    // Once a second of the video, and at its end.
    void tell(int64_t atUs)
    {
        if (!progress)
            return;
        std::fprintf(progress, "\rvideo %s of %s (%d %%)\033[K", playingTime(atUs).c_str(),
                     playingTime(windowUs).c_str(), int(atUs * 100 / windowUs));
        std::fflush(progress);
    }

    const VideoRequest& request;
    int64_t frames;
    bool everyFrame;
    int64_t endSample;
    PcmSamples samples;
    VideoEncoder& encoder;
    std::FILE* progress;
    int64_t windowUs;
    std::unique_ptr<video::Composer> composer;
    video::PictureScaler scaler;
    std::vector<uint32_t> target;
    int16_t block[Block];
    int64_t next = 0;  // the next frame
    int64_t sent = 0;  // samples given to the encoder
    int64_t runStartUs = 0;
};

}  // namespace

std::optional<Container> containerOf(const std::string& path)
{
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos)
        return {};
    std::string extension = path.substr(dot + 1);
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "mp4")
        return Container::Mp4;
    if (extension == "webm")
        return Container::Webm;
    if (extension == "mkv")
        return Container::Mkv;
    return {};
}

std::unique_ptr<VideoEncoder> openVideoEncoder(std::FILE* out, const VideoFormat& format)
{
    auto open = reinterpret_cast<OpenVideoEncoder>(moduleEntry("video", VideoModuleName, OpenVideoEncoderEntry));
    std::string why;
    std::unique_ptr<VideoEncoder> encoder(open(out, format, why));
    if (!encoder)
        throw Failure(why);
    return encoder;
}

// The note presentation shows the piece page after page to its end, as the
// viewer does; the run, on the offline machine, takes no time, and the
// window of it asked for is kept.
void writeVideo(const formats::LoadedPiece& loaded, const VideoRequest& request, std::FILE* progress)
{
    Performance performance = perform(loaded.sounds);
    if (request.fromUs >= performance.lengthUs)
        throw Failure("--from " + playingTime(request.fromUs) + " is past the end of the piece (" +
                      playingTime(performance.lengthUs) + ")");
    int64_t toUs = std::min(request.toUs.value_or(performance.lengthUs), performance.lengthUs);
    // To the end, the sound lasts until the final step has settled, as mus wav's does.
    int64_t totalSamples = toUs == performance.lengthUs
                               ? PcmSamples::countFor(performance.lengthUs) - sampleAt(request.fromUs)
                               : sampleAt(toUs) - sampleAt(request.fromUs);

    OutputFile file(request.output);
    bool seekable = lseek(fileno(file.stream()), 0, SEEK_CUR) >= 0;
    if (!seekable && request.container == Container::Mp4)
        throw Failure("an MP4 file cannot be streamed: write it to a file, or stream --format webm or mkv");
    std::unique_ptr<VideoEncoder> encoder = openVideoEncoder(
        file.stream(), {request.container, request.width, request.height, request.fps, seekable});

    Recorder recorder(request, toUs - request.fromUs, request.container == Container::Mp4, totalSamples, performance,
                      *encoder, progress);
    {
        host::InstalledHost installed(recorder);
        recorder.start();
        music::resetLastfreq();
        setgraphmode(getgraphmode());
        const auto& records = loaded.piece.records;
        auto count = uint16_t(records.size());
        if (request.colour) {
            show::setupColorPage();
            do_work(loaded.sounds.data(), count);
        } else {
            staff::setupNotePage();
            displaynotes(records.data(), loaded.sounds.data(), count);
        }
        nosound();
        recorder.finish();
    }
    encoder.reset();
    file.commit();
}

}  // namespace mus
