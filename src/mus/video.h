// A presentation as a video file: the composer's frames at each moment of the
// run, scaled as the window scales them, with the sound mus wav renders.
#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "formats/piece.h"
#include "mus/video_encoder.h"

namespace mus {

inline constexpr int MaxVideoWidth = 7680, MaxVideoHeight = 4320;
inline constexpr int MaxVideoFps = 120;

struct VideoRequest {
    std::string output;
    Container container = Container::Mkv;
    bool colour = false;  // the colour presentation, else the note presentation
    int width = 1280, height = 960;
    int fps = 30;
    int64_t fromUs = 0;
    std::optional<int64_t> toUs;  // the end when not given
};

// The container an output's extension names (.mp4, .webm, .mkv, in any
// case), or none.
std::optional<Container> containerOf(const std::string& path);

// Writes the video through an OutputFile, with a progress line on
// `progress` when it is given. Throws Failure, before the output is touched
// when --from is past the end or the output cannot be streamed.
void writeVideo(const formats::LoadedPiece& loaded, const VideoRequest& request, std::FILE* progress);

}  // namespace mus
