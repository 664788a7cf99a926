/*
 * Plays a loaded piece on the audio device in real time and reports progress on one line. The
 * records are first run on a virtual clock for the total length; then the device opens, its host
 * is installed and the same records run again, with a callback that checks for a stop signal and
 * redraws the line before each one.
 */
#include "mus/play.h"

#include <unistd.h>

#include "formats/pitch.h"
#include "mus/audio_device.h"
#include "mus/files.h"
#include "mus/module.h"
#include "mus/perform.h"
#include "platform/console/console.h"
#include "platform/host/offline/offline_host.h"

namespace mus {

namespace {

// Back to the line's start, the line, and the rest of the old one wiped.
void show(std::FILE* progress, const std::string& line)
{
    std::fprintf(progress, "\r%s\033[K", line.c_str());
    std::fflush(progress);
}

}  // namespace

std::string progressLine(size_t index, size_t count, int64_t elapsedUs, int64_t totalUs, const NOTEREC& note,
                         const SOUNDREC& sound)
{
    std::string line = "record " + std::to_string(index + 1) + " of " + std::to_string(count) + "  " +
                       playingTime(elapsedUs) + " of " + playingTime(totalUs) + "  " +
                       formats::pitchName(note.note, note.octave);
    if (note.note != RestNote)
        line += " " + std::to_string(sound.frequency) + " Hz";
    return line;
}

std::unique_ptr<AudioDevice> openAudioDevice(int64_t startUs)
{
    // moduleEntry gives an untyped pointer, so the cast must match the function the module
    // exports.
    auto open = reinterpret_cast<OpenAudioDevice>(moduleEntry("audio", AudioModuleName, OpenAudioDeviceEntry));
    std::string why;
    std::unique_ptr<AudioDevice> device(open(startUs, why));
    if (!device)
        throw Failure("no audio device (" + why + ")");
    return device;
}

int play(const formats::LoadedPiece& loaded, std::FILE* progress)
{
    const std::vector<SOUNDREC>& sounds = loaded.sounds;
    int64_t totalUs = perform(sounds).lengthUs;
    std::unique_ptr<AudioDevice> sound = openAudioDevice(console::machineTimeUs());
    // Declared after the device, so it is destroyed first, while the device still exists.
    host::InstalledHost installed(sound->host());
    int64_t startUs = console::machineTimeUs();
    std::string line;
    playRecords(sounds, [&](size_t i) {
        if (sound->stopSignal())
            return false;
        line = progressLine(i, sounds.size(), console::machineTimeUs() - startUs, totalUs, loaded.piece.records[i],
                            sounds[i]);
        if (progress)
            show(progress, line);
        return true;
    });
    // Asked once, so the drain, the last line and the return value rest on one answer.
    int stopped = sound->stopSignal();
    if (!stopped)
        sound->drain(console::machineTimeUs());
    if (progress) {
        // A piece heard to its end shows the full time; a stopped one keeps the last line the
        // callback built.
        if (!stopped)
            line = progressLine(sounds.size() - 1, sounds.size(), totalUs, totalUs, loaded.piece.records.back(),
                                sounds.back());
        show(progress, line);
        std::fputc('\n', progress);
        std::fflush(progress);
    }
    return stopped;
}

}  // namespace mus
