// mus video, read back by FFmpeg's command-line tools against the viewer's own
// presentation on the test host: the frames the composer makes at each moment
// and the samples mus wav writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include "command.h"
#include "platform/console/console.h"
#include "platform/video/frame.h"
#include "shell/notemain.h"
#include "support.h"

namespace {

struct Frames {
    int fps = 30;
    int64_t fromUs = 0, toUs = INT64_MAX;
    int width = 640, height = 480;  // where the screen fits a whole number of times
};

// The viewer's presentation of `piece` on the test host, the screen as a fresh
// composer makes it at each frame's time, enlarged to the frame's size, handed to
// `frame` with its number: the memory as the clock passes that moment.
class Watched : public host::HeadlessHost {
public:
    std::function<void(int64_t fromUs, int64_t toUs)> passing;
    void sleepUntil(int64_t us) override
    {
        if (passing && us > clockUs)
            passing(clockUs, us);
        HeadlessHost::sleepUntil(us);
    }
};

// The frame as the window shows it at width x height: enlarged by the whole
// factor that fits, at 4:3, centred, black around it.
std::vector<uint8_t> enlargedRgb(const video::Frame& frame, int width, int height)
{
    int factor = std::min(width / frame.width, height / frame.height);
    int left = (width - frame.width * factor) / 2, top = (height - frame.height * factor) / 2;
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3, 0);
    for (int y = 0; y < frame.height * factor; ++y)
        for (int x = 0; x < frame.width * factor; ++x) {
            uint32_t p = frame.pixels[size_t(y / factor) * size_t(frame.width) + size_t(x / factor)];
            uint8_t* out = &rgb[(size_t(top + y) * size_t(width) + size_t(left + x)) * 3];
            out[0] = uint8_t(p >> 16), out[1] = uint8_t(p >> 8), out[2] = uint8_t(p);
        }
    return rgb;
}

class VideoFile : public MachineTest {
protected:
    // Every frame of the presentation from `from` on, as the viewer shows it.
    void presentation(const std::string& piece, bool colour, const Frames& f,
                      const std::function<void(int64_t, const std::vector<uint8_t>&)>& frame)
    {
        ASSERT_EQ(loadMusic(piece.c_str()).refusal, LoadRefusal::None);
        Watched watched;
        int64_t startUs = console::machineTimeUs(), next = 0;
        watched.clockUs = startUs;
        watched.passing = [&](int64_t fromUs, int64_t toUs) {
            for (int64_t atUs; (atUs = startUs + f.fromUs + next * 1'000'000 / f.fps) < toUs; ++next)
                if (atUs >= fromUs && atUs - startUs < f.toUs)
                    frame(next, enlargedRgb(video::frameOf(video::memory), f.width, f.height));
        };
        {
            host::InstalledHost installed(watched);
            colour ? processColorPresentation() : processNotePresentation();
        }
        releaseMusic();
    }
};

// The output of a command line, read as it comes in blocks of `block` bytes.
void eachBlock(const std::string& command, size_t block, const std::function<void(const std::string&)>& take)
{
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string bytes(block, '\0');
    while (std::fread(bytes.data(), 1, block, pipe) == block)
        take(bytes);
    EXPECT_EQ(pclose(pipe), 0) << command;
}

std::string output(const std::string& command)
{
    std::string all;
    std::FILE* pipe = popen(command.c_str(), "r");
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        all.append(buffer, n);
    pclose(pipe);
    return all;
}

// The times of the video's frames, in seconds.
std::vector<double> frameTimes(const std::string& file)
{
    std::istringstream lines(output("ffprobe -v error -select_streams v -show_entries packet=pts_time -of csv=p=0 '" +
                                    file + "' | sort -g"));
    std::vector<double> times;
    for (double t; lines >> t;)
        times.push_back(t);
    return times;
}

// The decoded sound as 16-bit samples.
std::vector<int16_t> decodedSound(const std::string& file)
{
    std::string bytes = output("ffmpeg -v error -i '" + file + "' -map 0:a -f s16le -ac 1 -ar 48000 -");
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

std::vector<int16_t> wavSamples(const std::string& file)
{
    std::string bytes = slurp(file);
    std::vector<int16_t> samples((bytes.size() - 44) / 2);
    std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
    return samples;
}

double psnr(const std::string& decoded, const std::vector<uint8_t>& expected)
{
    double sum = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        double d = double(uint8_t(decoded[i])) - double(expected[i]);
        sum += d * d;
    }
    double mse = sum / double(expected.size());
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// The largest normalised correlation of the decoded sound with the rendered
// one over shifts of up to `most` samples, and the shift that gives it.
std::pair<double, int> bestCorrelation(const std::vector<int16_t>& decoded, const std::vector<int16_t>& rendered,
                                       int most)
{
    std::pair<double, int> best{-2, 0};
    for (int shift = -most; shift <= most; shift += 1) {
        double xy = 0, xx = 0, yy = 0;
        for (size_t i = size_t(most); i + size_t(most) < rendered.size() && i + size_t(most) < decoded.size(); i += 7) {
            double x = rendered[i], y = decoded[size_t(int64_t(i) + shift)];
            xy += x * y, xx += x * x, yy += y * y;
        }
        double c = xy / std::sqrt(xx * yy);
        if (c > best.first)
            best = {c, shift};
    }
    return best;
}

// A short piece that fills a page and goes on to the next: 212 tones of 40 ms.
std::string pageAndMore()
{
    std::string text = "tempo 120\n";
    const char* names[] = {"C4", "E4", "G4", "C5", "B4", "D5", "F4"};
    for (int i = 0; i < 212; ++i)
        text += std::string(names[i % 7]) + "=40 ";
    writeText("page.txt", text + "\n");
    EXPECT_EQ(runMus({"build", "page.txt", "-o", "PAGE.MUS"}).status, 0);
    return (std::filesystem::current_path() / "PAGE.MUS").string();
}

// Lossless: every frame is the composer's picture at its moment, pixel for
// pixel, on both presentations, across a page's clearing and in a window of
// the piece; the sound is mus wav's, sample for sample; the video lasts as
// long as the piece.
TEST_F(VideoFile, MatroskaHoldsTheViewersFramesAndSamplesExactly)
{
    ScratchDirectory scratch;
    std::string page = pageAndMore();
    struct Case {
        std::string piece;
        bool colour;
        Frames frames;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {page, false, {30, 0, INT64_MAX, 640, 480}, {"--size", "640x480"}},
        {SAMPLES_DIR "/SWEEP.MUS", true, {25, 0, INT64_MAX, 1280, 960}, {"--colour", "--fps", "25"}},
        {page,
         false,
         {30, 3'500'000, 7'250'000, 1920, 960},
         {"--from", "3.5", "--to", "0:07.25", "--size", "1920x960"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.piece + (c.colour ? " colour" : " notes") + " from " + std::to_string(c.frames.fromUs));
        std::vector<std::string> args = {"video", c.piece, "-o", "out.mkv"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        Outcome run = runMus(args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out + run.err, "");

        std::map<int64_t, size_t> expected;  // frame number: hash of its pixels
        presentation(c.piece, c.colour, c.frames, [&](int64_t k, const std::vector<uint8_t>& rgb) {
            expected[k] = std::hash<std::string_view>()(
                std::string_view(reinterpret_cast<const char*>(rgb.data()), rgb.size()));
        });
        std::vector<double> times = frameTimes("out.mkv");
        ASSERT_FALSE(times.empty());
        size_t index = 0, changes = 0;
        std::optional<size_t> last;
        eachBlock("ffmpeg -v error -i out.mkv -map 0:v -fps_mode passthrough -f rawvideo -pix_fmt rgb24 -",
                  size_t(c.frames.width) * size_t(c.frames.height) * 3, [&](const std::string& rgb) {
                      ASSERT_LT(index, times.size());
                      auto k = int64_t(std::lround(times[index++] * c.frames.fps));
                      ASSERT_TRUE(expected.count(k)) << "frame " << k;
                      size_t hash = std::hash<std::string_view>()(rgb);
                      EXPECT_EQ(hash, expected[k]) << "frame " << k;
                      changes += last && *last != hash;
                      last = hash;
                  });
        EXPECT_EQ(index, times.size());
        EXPECT_GT(changes, 5u);
        // A frame wherever the picture changed: every one of the viewer's
        // pictures is among those decoded.
        std::set<size_t> shown;
        for (const auto& e : expected)
            shown.insert(e.second);
        EXPECT_GE(index, shown.size());

        std::string dur = output("ffprobe -v error -show_entries format=duration -of csv=p=0 out.mkv");
        ASSERT_EQ(runMus({"wav", c.piece, "-o", "out.wav"}).status, 0);
        std::vector<int16_t> wav = wavSamples("out.wav"), sound = decodedSound("out.mkv");
        double pieceS = double(wav.size()) / 48000;  // to the end: the settled tail included
        if (c.frames.fromUs) {
            size_t from = 3'500'000 * 48 / 1000, to = 7'250'000 * 48 / 1000;
            wav = std::vector<int16_t>(wav.begin() + ptrdiff_t(from), wav.begin() + ptrdiff_t(to));
            pieceS = 7.25 - 3.5;
        }
        EXPECT_TRUE(sound == wav) << sound.size() << " samples against " << wav.size();
        EXPECT_NEAR(std::stod(dur), pieceS, 1.0 / c.frames.fps);
        std::filesystem::remove("out.mkv");
    }
}

// Lossy: frames within 40 dB of the composer's, the sound correlated with
// mus wav's at 0.99 or more and less than a frame from the picture, and the
// streams, size and rate asked for.
TEST_F(VideoFile, Mp4AndWebmAreCloseToTheViewerAndInStep)
{
    ScratchDirectory scratch;
    const std::string piece = SAMPLES_DIR "/STACCATO.MUS";
    ASSERT_EQ(runMus({"wav", piece, "-o", "out.wav"}).status, 0);
    std::vector<int16_t> wav = wavSamples("out.wav");
    Frames f{30, 0, INT64_MAX, 1280, 960};
    // Every frame where the picture changes, and a few between.
    std::map<int64_t, std::vector<uint8_t>> expected;
    std::vector<uint8_t> before;
    presentation(piece, false, f, [&](int64_t k, const std::vector<uint8_t>& rgb) {
        if (rgb != before || k % 50 == 0)
            expected[k] = rgb;
        before = rgb;
    });
    ASSERT_GT(expected.size(), 20u);
    struct Case {
        const char *file, *video, *audio;
    };
    for (const Case& c : {Case{"out.mp4", "h264", "aac"}, Case{"out.webm", "vp9", "opus"}}) {
        SCOPED_TRACE(c.file);
        Outcome run = runMus({"video", piece, "-o", c.file});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(output(std::string("ffprobe -v error -show_entries stream=codec_type,codec_name,width,height,r_frame_"
                                     "rate,sample_rate,channels -of compact=p=0 ") +
                         c.file),
                  std::string("codec_name=") + c.video +
                      "|codec_type=video|width=1280|height=960|r_frame_rate=30/1\n"
                      "codec_name=" +
                      c.audio + "|codec_type=audio|sample_rate=48000|channels=1|r_frame_rate=0/0\n");
        if (std::string(c.video) == "h264") {
            // The index before the media, so that it plays while it downloads.
            std::string mp4 = slurp(c.file), atoms;
            for (size_t at = 0; at + 8 <= mp4.size();) {
                uint32_t size = uint32_t(uint8_t(mp4[at])) << 24 | uint32_t(uint8_t(mp4[at + 1])) << 16 |
                                uint32_t(uint8_t(mp4[at + 2])) << 8 | uint8_t(mp4[at + 3]);
                atoms += mp4.substr(at + 4, 4) + " ";
                at += size ? size : mp4.size();
            }
            EXPECT_LT(atoms.find("moov"), atoms.find("mdat")) << atoms;
        }
        int64_t k = 0;
        double worst = 99;
        eachBlock(std::string("ffmpeg -v error -i ") + c.file +
                      " -map 0:v -fps_mode cfr -r 30 -f rawvideo -pix_fmt rgb24 -",
                  size_t(f.width) * size_t(f.height) * 3, [&](const std::string& rgb) {
                      if (auto e = expected.find(k++); e != expected.end())
                          worst = std::min(worst, psnr(rgb, e->second));
                  });
        EXPECT_GE(k, int64_t(expected.rbegin()->first) + 1);
        EXPECT_GE(worst, 40.0);
        auto [correlation, shift] = bestCorrelation(decodedSound(c.file), wav, 2000);
        EXPECT_GE(correlation, 0.99);
        EXPECT_LT(std::abs(shift), 48000 / 30) << "samples";
    }
}

// A pipe takes a container that streams; what it holds is what the file holds.
TEST(VideoStream, MatroskaToAPipeIsTheSamePicturesAndSound)
{
    ScratchDirectory scratch;
    const std::string piece = SAMPLES_DIR "/TWINKLE.MUS";
    Outcome run = bash("$MUS video " + piece +
                       " --size 320x240 --to 5 -o - --format mkv | cat > piped.mkv; $MUS video " + piece +
                       " --size 320x240 --to 5 -o file.mkv");
    ASSERT_EQ(run.status, 0) << run.err;
    auto frames = [](const std::string& file) { return output("ffmpeg -v error -i " + file + " -f framemd5 -"); };
    EXPECT_EQ(frames("piped.mkv"), frames("file.mkv"));
    EXPECT_NE(frames("piped.mkv"), "");
}

// What the viewer opens, the video opens: a MIDI file is the line mus import
// takes of it, picture for picture and sample for sample.
TEST(VideoStream, AnImportIsTheVideoOfTheNoteFileItMakes)
{
    ScratchDirectory scratch;
    const std::string midi = MUS_FIXTURES "/lavenders-blue.mid";
    Outcome run = bash("$MUS import " + midi +
                       " -o TUNE.MUS && $MUS video TUNE.MUS --size 320x240 --to 4 -o notes.mkv" + " && $MUS video " +
                       midi + " --size 320x240 --to 4 -o midi.mkv");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("mus: took track 3"), std::string::npos) << run.err;
    auto frames = [](const std::string& file) { return output("ffmpeg -v error -i " + file + " -f framemd5 -"); };
    EXPECT_EQ(frames("midi.mkv"), frames("notes.mkv"));
    EXPECT_NE(frames("midi.mkv"), "");
}

// One line, and no file left behind.
TEST(VideoRefusals, BadInputTellsOneLineAndLeavesNoFile)
{
    ScratchDirectory scratch;
    const std::string piece = SAMPLES_DIR "/TWINKLE.MUS";
    writeText("big.wav", "");
    struct Case {
        std::string line;
        int status;
        std::string says;
    };
    const Case cases[] = {
        {"$MUS video " + piece + " -o out.avi", 2, "'out.avi' is no video file name"},
        {"$MUS video " + piece + " -o out.mkv --size 0x0", 2, "--size needs"},
        {"$MUS video " + piece + " -o out.mkv --size 7682x4320", 2, "--size needs"},
        {"$MUS video " + piece + " -o out.mkv --size 640x4322", 2, "--size needs"},
        {"$MUS video " + piece + " -o out.mkv --fps 0", 2, "--fps needs"},
        {"$MUS video " + piece + " -o out.mkv --from 1:00", 1, "past the end of the piece"},
        {"$MUS video " + piece + " -o out.mkv --from 5 --to 4", 2, "--to must come after --from"},
        {"$MUS video " + piece + " -o no/such/out.mkv", 1, "no/such/out.mkv: "},
        {"set -o pipefail; $MUS video " + piece + " -o - --format mp4 | cat", 1, "cannot be streamed"},
        {"ulimit -f 200; $MUS video " + piece + " -o out.mkv", 1, "File too large"},
        {"$MUS video " + piece + " -o /dev/full --format webm", 1, "No space left on device"},
    };
    std::set<std::string> before = entries();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Outcome run = bash(c.line);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(entries(), before);
    }
}

}  // namespace

namespace {

// On a terminal, a line redrawn in place tells how far the video is, and ends
// at its end; elsewhere nothing is said (above).
TEST(VideoProgress, OnATerminalALineTellsHowFar)
{
    ScratchDirectory scratch;
    Outcome run = bash("script -qec \"$MUS video " SAMPLES_DIR "/TWINKLE.MUS --to 2.5 -o p.mkv\" /dev/null");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\rvideo 0:00.000 of 0:02.500 (0 %)\033[K"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\rvideo 0:02.000 of 0:02.500 (80 %)\033[K"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.substr(run.out.rfind("\rvideo")), "\rvideo 0:02.500 of 0:02.500 (100 %)\033[K\r\n");
    EXPECT_TRUE(std::filesystem::exists("p.mkv"));
}

}  // namespace
