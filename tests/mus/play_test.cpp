// mus play: the piece heard through the audio device (SDL's disk driver
// here, which writes what it is given to a file) as `mus wav` renders it,
// a progress line on a terminal only, and Ctrl+C that stops it at once.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fcntl.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "command.h"
#include "mus/play.h"
#include "platform/speaker/step_renderer.h"
#include "platform/speaker/timer_counter.h"
#include "support.h"

namespace {

using namespace std::chrono_literals;

std::vector<float> captured(const std::string& path)
{
    std::string bytes = slurp(path);
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

std::vector<float> wavSamples(const std::string& path)
{
    std::string bytes = slurp(path);
    std::vector<float> samples;
    for (size_t i = 44; i + 1 < bytes.size(); i += 2)
        samples.push_back(float(int16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8)) / 32767);
    return samples;
}

void writeText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

const std::string DiskAudio = "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=capture.raw";

TEST(Play, ProgressLineNamesTheRecordTheTimeAndTheNote)
{
    SOUNDREC a4{440, 500, 0}, rest{0, 250, 0};
    EXPECT_EQ(mus::progressLine(0, 62, 0, 32'010'000, {3, 11, 0, 500}, a4),
              "record 1 of 62  0:00.000 of 0:32.010  A4 440 Hz");
    EXPECT_EQ(mus::progressLine(41, 62, 21'370'000, 32'010'000, {3, RestNote, 0, 250}, rest),
              "record 42 of 62  0:21.370 of 0:32.010  rest");
}

// The device's clock is tied to the machine's at the first tone, the file's
// at its start: edges land on the same timer tick in both, each within one
// tick of its exact place, so a sample differs by at most what a step of
// the speaker's full swing changes in a tick. Real time: SDL's disk driver
// paces itself by sleeping a buffer's length, so on a busy machine it runs
// slower than the clock lock follows (3 %), and the lock anchors anew.
TEST(PlayInRealTime, TheDeviceHearsWhatWavRenders)
{
    ScratchDirectory scratch;
    writeText("tune.txt", "A4=400 A5=400 r=0 r=200 A4=400 A4=300' E2=200");
    ASSERT_EQ(runMus({"build", "tune.txt", "-o", "tune.MUS"}).status, 0);
    ASSERT_EQ(runMus({"wav", "tune.MUS", "-o", "tune.wav"}).status, 0);
    Outcome play = runMus({"play", "tune.MUS"}, DiskAudio);
    ASSERT_EQ(play.status, 0) << play.err;
    EXPECT_EQ(play.out, "");  // not a terminal: no progress line

    std::vector<float> heard = captured("capture.raw"), rendered = wavSamples("tune.wav");
    ASSERT_GT(heard.size(), rendered.size()) << "the device ran behind the wall clock";
    const double tolerance = 2.0 * speaker::StepRenderer::Amplitude * speaker::SampleRateHz / speaker::TimerHz;
    size_t best = 0;
    double bestWorst = 1e9;
    for (size_t offset = 0; offset + rendered.size() <= heard.size(); ++offset) {
        double worst = 0;
        for (size_t i = 0; i < rendered.size() && worst < bestWorst; ++i)
            worst = std::max(worst, double(std::fabs(heard[offset + i] - rendered[i])));
        if (worst < bestWorst)
            bestWorst = worst, best = offset;
    }
    EXPECT_LT(bestWorst, tolerance) << "at offset " << best;
    for (size_t i = 0; i < best; ++i)
        ASSERT_LT(std::fabs(heard[i]), tolerance) << "before the piece, sample " << i;
    for (size_t i = best + rendered.size(); i < heard.size(); ++i)
        ASSERT_LT(std::fabs(heard[i]), tolerance) << "after the piece, sample " << i;
}

TEST(Play, WithoutAnAudioDeviceItSaysSo)
{
    ScratchDirectory scratch;
    writeText("tune.txt", "A4");
    ASSERT_EQ(runMus({"build", "tune.txt", "-o", "tune.MUS"}).status, 0);
    Outcome play = runMus({"play", "tune.MUS"}, "SDL_AUDIODRIVER=nothing-here");
    EXPECT_EQ(play.status, 1);
    EXPECT_EQ(play.err, "mus: tune.MUS: no audio device (Audio target 'nothing-here' not available)\n");
    EXPECT_EQ(play.out, "");
}

// The audio module is found from where mus is: beside it (the build) or in
// the package's library folder (installed); the other commands need none.
TEST(Play, TheAudioModuleIsFoundWhereMusIs)
{
    namespace fs = std::filesystem;
    ScratchDirectory scratch;
    writeText("tune.txt", "A4=100");
    ASSERT_EQ(runMus({"build", "tune.txt", "-o", "tune.MUS"}).status, 0);
    struct Case {
        std::string module;  // where the module is put, from mus's folder; empty: nowhere
        int playStatus;
        std::string playErr;
    };
    const Case cases[] = {
        {"", 1, "mus: tune.MUS: no audio module (mus-audio.so is not installed with mus)\n"},
        {"mus-audio.so", 0, ""},
        {MUS_AUDIO_INSTALLED "/mus-audio.so", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        fs::remove_all("root");
        fs::create_directories("root/bin");
        fs::copy_file(MUS_BINARY, "root/bin/mus");
        if (!c.module.empty()) {
            fs::path module = fs::path("root/bin") / c.module;
            fs::create_directories(module.parent_path());
            fs::copy_file(MUS_AUDIO_MODULE, module);
        }
        int dump = std::system("root/bin/mus dump tune.MUS >dump.txt 2>&1");
        EXPECT_EQ(dump, 0) << slurp("dump.txt");
        int play = std::system(
            "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=capture.raw root/bin/mus play tune.MUS >/dev/null 2>play.txt");
        EXPECT_EQ(WIFEXITED(play) ? WEXITSTATUS(play) : -1, c.playStatus);
        std::string err = slurp("play.txt");
        if (c.playStatus == 0)
            EXPECT_EQ(err.find("mus:"), std::string::npos) << err;
        else
            EXPECT_EQ(err, c.playErr);
    }
}

// What a run of mus play wrote to its terminal (or pipe), and how it ended,
// when it was sent SIGINT once it was heard playing.
struct Stopped {
    int status;
    std::string output;
    double secondsToEnd;  // from the signal
};

Stopped playAndInterrupt(bool terminal)
{
    std::filesystem::remove("capture.raw");  // the last run's
    int master = -1, pipeEnds[2] = {-1, -1};
    if (!terminal && pipe(pipeEnds) != 0)
        return {};
    pid_t child = terminal ? forkpty(&master, nullptr, nullptr, nullptr) : fork();
    if (child == 0) {
        if (!terminal) {
            dup2(pipeEnds[1], STDOUT_FILENO);
            close(pipeEnds[0]);
        }
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", "capture.raw", 1);
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDERR_FILENO);  // SDL's notes on the disk driver
        execl(MUS_BINARY, "mus", "play", "long.MUS", nullptr);
        _exit(127);
    }
    int reading = terminal ? master : pipeEnds[0];
    if (!terminal)
        close(pipeEnds[1]);
    // Until it is heard, and on a terminal shows its line.
    std::string output;
    char buffer[4096];
    auto playing = [&] {
        std::error_code error;
        return std::filesystem::file_size("capture.raw", error) > 0 && !error &&
               (!terminal || output.find(" Hz\033[K") != std::string::npos);
    };
    for (auto deadline = std::chrono::steady_clock::now() + 10s;
         !playing() && std::chrono::steady_clock::now() < deadline;) {
        pollfd ready{reading, POLLIN, 0};
        ssize_t got = poll(&ready, 1, 10) > 0 ? read(reading, buffer, sizeof buffer) : 0;
        if (got > 0)
            output.append(buffer, size_t(got));
        else
            std::this_thread::sleep_for(1ms);
    }
    auto signalled = std::chrono::steady_clock::now();
    kill(child, SIGINT);
    int status = 0;
    waitpid(child, &status, 0);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
    for (ssize_t got; (got = read(reading, buffer, sizeof buffer)) > 0;)
        output.append(buffer, size_t(got));
    close(reading);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output, seconds};
}

// Real time: the end is timed from the signal.
TEST(PlayInRealTime, CtrlCStopsTheToneAtOnceWithStatus130)
{
    ScratchDirectory scratch;
    writeText("long.txt", "A4=5000 B4=5000");
    ASSERT_EQ(runMus({"build", "long.txt", "-o", "long.MUS"}).status, 0);
    for (bool terminal : {true, false}) {
        SCOPED_TRACE(terminal ? "on a terminal" : "into a pipe");
        Stopped run = playAndInterrupt(terminal);
        EXPECT_EQ(run.status, 130);
        EXPECT_LT(run.secondsToEnd, 0.5);
        // Heard: the moment until the signal, not the 5 s note.
        EXPECT_LT(captured("capture.raw").size(), size_t(1.5 * speaker::SampleRateHz));
        if (terminal) {
            // The line as it stood, drawn again over the terminal's ^C, and a new line.
            EXPECT_EQ(run.output.find("\rrecord 1 of 2  0:00.000 of 0:10.000  A4 440 Hz\033[K"), 0u) << run.output;
            EXPECT_TRUE(run.output.ends_with("\rrecord 1 of 2  0:00.000 of 0:10.000  A4 440 Hz\033[K\r\n"))
                << run.output;
        } else {
            EXPECT_EQ(run.output, "");
        }
    }
}

}  // namespace
