// The encoder mus video writes a presentation through. It lives in a module
// of its own, opened only by video, so that no other command loads the
// libraries of FFmpeg.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace mus {

// The containers, each with its codecs: H.264 and AAC, VP9 and Opus, FFV1 and
// FLAC (lossless).
enum class Container { Mp4, Webm, Mkv };

struct VideoFormat {
    Container container;
    int width, height;  // even
    int fps;
    bool seekable;  // false for a pipe: no index, no duration written at the end
};

class VideoEncoder {
public:
    virtual ~VideoEncoder() = default;

    // The picture of frame `index` (at index / fps seconds, each later than
    // the last given): width x height pixels of 0x..RRGGBB, row by row;
    // unchanged when it is the last one given again.
    virtual bool picture(const uint32_t* pixels, int64_t index, bool changed) = 0;

    // The next samples of the sound, 48000 Hz mono, the first at time 0.
    virtual bool sound(const int16_t* samples, size_t count) = 0;

    // The streams ended and the file completed.
    virtual bool finish() = 0;

    // Why the last call failed.
    virtual std::string why() const = 0;
};

// The module's one entry, by this name: an encoder writing to `out` (which
// must stay open until the encoder is gone), or null with the reason in `why`.
using OpenVideoEncoder = VideoEncoder* (*)(std::FILE* out, const VideoFormat& format, std::string& why);
inline constexpr const char* OpenVideoEncoderEntry = "musOpenVideoEncoder";
inline constexpr const char* VideoModuleName = "mus-video.so";

// Opens the module and an encoder; throws Failure without either.
std::unique_ptr<VideoEncoder> openVideoEncoder(std::FILE* out, const VideoFormat& format);

}  // namespace mus
