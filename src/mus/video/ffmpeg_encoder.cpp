// The video module: a presentation encoded and written through FFmpeg's
// libraries.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <sys/stat.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "mus/video_encoder.h"

namespace {

constexpr int SampleRate = 48000;
constexpr int IoBlock = 1 << 16;
constexpr int FreeFrameSamples = 4096;  // for an encoder that takes frames of any length

// A bit rate of 0 is for the lossless codec. The sample format decides how soundFrame fills a
// frame: FLTP is converted, anything else is copied as 16-bit samples.
struct Codecs {
    const char *muxer, *video, *audio;
    AVPixelFormat pixels;
    AVSampleFormat samples;
    int64_t audioBitRate;
};

Codecs codecsOf(mus::Container container)
{
    switch (container) {
    case mus::Container::Mp4: return {"mp4", "libx264", "aac", AV_PIX_FMT_YUV420P, AV_SAMPLE_FMT_FLTP, 192'000};
    case mus::Container::Webm: return {"webm", "libvpx-vp9", "libopus", AV_PIX_FMT_YUV420P, AV_SAMPLE_FMT_S16, 128'000};
    case mus::Container::Mkv: break;
    }
    return {"matroska", "ffv1", "flac", AV_PIX_FMT_BGR0, AV_SAMPLE_FMT_S16, 0};
}

std::string errorText(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

// The calls go open, then picture and sound as they come, then finish. Both streams share one
// packet, one muxer and one descriptor, so the calls must not overlap. The first call that returns
// false leaves its reason in `failure`.
class FfmpegEncoder : public mus::VideoEncoder {
public:
    // Bytes go straight to the descriptor, past the FILE's own buffer, so nothing may be left
    // unflushed in `out`. The descriptor is borrowed and is not closed here.
    FfmpegEncoder(std::FILE* out, const mus::VideoFormat& format) : fd(fileno(out)), format(format) {}
    ~FfmpegEncoder() override;

    bool open();
    bool picture(const uint32_t* pixels, int64_t index, bool changed) override;
    bool sound(const int16_t* samples, size_t count) override;
    bool finish() override;
    std::string why() const override { return failure; }

private:
    static int writeOut(void* self, uint8_t* bytes, int size);  // FFmpeg 5 gives no const
    static int64_t seekOut(void* self, int64_t offset, int whence);

    bool fail(const std::string& what, int error = 0);
    bool openStream(AVCodecContext*& context, AVStream*& stream, const char* name);
    bool encode(AVCodecContext* context, AVStream* stream, AVFrame* frame);
    bool soundFrame(size_t count);

    int fd;
    mus::VideoFormat format;
    // Initialised from `format`, so it has to stay declared after it.
    Codecs codecs = codecsOf(format.container);
    std::string failure;
    int writeError = 0;  // errno of a write that failed

    AVFormatContext* muxer = nullptr;
    AVIOContext* io = nullptr;
    AVCodecContext *videoCodec = nullptr, *audioCodec = nullptr;
    AVStream *videoStream = nullptr, *audioStream = nullptr;
    SwsContext* convert = nullptr;
    AVFrame *videoFrame = nullptr, *audioFrame = nullptr;
    AVPacket* packet = nullptr;
    // Between calls to sound this holds less than one whole frame.
    std::vector<int16_t> pending;  // samples short of a whole audio frame
    int64_t samplesSent = 0;
    // Far enough back that the first picture becomes a key frame, yet halved so that index -
    // lastKeyFrame cannot overflow as it would with INT64_MIN itself.
    int64_t lastKeyFrame = INT64_MIN / 2;
    bool headerWritten = false;
};

// Also runs after an open that stopped halfway, so whatever was not yet made is still null here.
// Freeing the muxer frees its streams but not the custom io, which goes last.
FfmpegEncoder::~FfmpegEncoder()
{
    avcodec_free_context(&videoCodec);
    avcodec_free_context(&audioCodec);
    av_frame_free(&videoFrame);
    av_frame_free(&audioFrame);
    av_packet_free(&packet);
    sws_freeContext(convert);
    if (muxer)
        avformat_free_context(muxer);
    if (io) {
        // The buffer is freed through io, not through the pointer open allocated, because
        // libavformat may have replaced it since.
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
}

// Returns false so that a caller can end with `return fail(...)`. A failed write takes precedence
// over `what`, since the libraries' error is then only its consequence.
bool FfmpegEncoder::fail(const std::string& what, int error)
{
    if (writeError)
        failure = std::string("cannot write: ") + std::strerror(writeError);
    else
        failure = error ? what + ": " + errorText(error) : what;
    return false;
}

// The muxer's write callback. A write may take only part: if 4096 of 65536 bytes go out, the loop
// continues at byte 4096 with 61440 left. An interrupted write is tried again.
int FfmpegEncoder::writeOut(void* opaque, uint8_t* bytes, int size)
{
    auto* self = static_cast<FfmpegEncoder*>(opaque);
    for (int done = 0; done < size;) {
        ssize_t put = write(self->fd, bytes + done, size_t(size - done));
        if (put < 0 && errno == EINTR)
            continue;
        // A write that takes nothing sets no errno, so it counts as EIO; going on would loop
        // without end.
        if (put <= 0) {
            self->writeError = put < 0 ? errno : EIO;
            return AVERROR(self->writeError);
        }
        done += int(put);
    }
    return size;
}

int64_t FfmpegEncoder::seekOut(void* opaque, int64_t offset, int whence)
{
    auto* self = static_cast<FfmpegEncoder*>(opaque);
    // With AVSEEK_SIZE the library asks for the file's size and the position must not move.
    if (whence & AVSEEK_SIZE) {
        struct stat st;
        return fstat(self->fd, &st) == 0 ? int64_t(st.st_size) : AVERROR(errno);
    }
    // AVSEEK_FORCE is a flag of FFmpeg's own that lseek does not know, so it is masked off.
    off_t at = lseek(self->fd, off_t(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : int64_t(at);
}

// Makes the context and its stream but does not start the encoder: open sets the parameters first
// and then calls avcodec_open2.
bool FfmpegEncoder::openStream(AVCodecContext*& context, AVStream*& stream, const char* name)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (!codec)
        return fail(std::string("this FFmpeg has no ") + name + " encoder");
    context = avcodec_alloc_context3(codec);
    stream = avformat_new_stream(muxer, nullptr);
    if (!context || !stream)
        return fail("out of memory");
    // Such containers keep the codec's setup data in their header rather than in the packets. The
    // encoder must know this before it is opened.
    if (muxer->oformat->flags & AVFMT_GLOBALHEADER)
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    return true;
}

bool FfmpegEncoder::open()
{
    int error = avformat_alloc_output_context2(&muxer, nullptr, codecs.muxer, nullptr);
    if (error < 0)
        return fail("cannot make the container", error);
    auto* buffer = static_cast<uint8_t*>(av_malloc(IoBlock));
    // Without a seek callback the muxer has to write strictly forward, as a pipe needs. Once this
    // succeeds the buffer belongs to io.
    io = buffer ? avio_alloc_context(buffer, IoBlock, 1, this, nullptr, writeOut, format.seekable ? seekOut : nullptr)
                : nullptr;
    if (!io) {
        av_free(buffer);
        return fail("out of memory");
    }
    io->seekable = format.seekable ? AVIO_SEEKABLE_NORMAL : 0;
    muxer->pb = io;
    // Tells libavformat that the io is the caller's, not its own to close.
    muxer->flags |= AVFMT_FLAG_CUSTOM_IO;
    // MP4's index is moved to the front at the end, read back from the file itself.
    av_freep(&muxer->url);
    muxer->url = av_strdup(("/proc/self/fd/" + std::to_string(fd)).c_str());

    if (!openStream(videoCodec, videoStream, codecs.video))
        return false;
    videoCodec->width = format.width;
    videoCodec->height = format.height;
    videoCodec->pix_fmt = codecs.pixels;
    // One tick is one frame, so a frame's index is its timestamp: at 30 fps, index 45 is 1.5
    // seconds.
    videoCodec->time_base = {1, format.fps};
    videoCodec->framerate = {format.fps, 1};
    videoCodec->gop_size = 2 * format.fps;
    videoCodec->thread_count = 0;
    // Names the matrix and range that swscale produces by default. Untagged, a player would have
    // to guess them and could show shifted colours.
    if (codecs.pixels == AV_PIX_FMT_YUV420P) {
        videoCodec->colorspace = AVCOL_SPC_SMPTE170M;
        videoCodec->color_range = AVCOL_RANGE_MPEG;
    }
    AVDictionary* options = nullptr;
    switch (format.container) {
    case mus::Container::Mp4:
        av_dict_set(&options, "preset", "veryfast", 0);
        av_dict_set(&options, "crf", "18", 0);
        break;
    case mus::Container::Webm:
        av_dict_set(&options, "crf", "24", 0);
        // For VP9 a bit rate of 0 makes crf a constant quality instead of a cap on the rate.
        av_dict_set(&options, "b", "0", 0);
        av_dict_set(&options, "deadline", "good", 0);
        av_dict_set(&options, "cpu-used", "5", 0);
        av_dict_set(&options, "row-mt", "1", 0);
        break;
    case mus::Container::Mkv:
        av_dict_set(&options, "level", "3", 0);
        av_dict_set(&options, "slices", "16", 0);
        av_dict_set(&options, "slicecrc", "1", 0);
        break;
    }
    error = avcodec_open2(videoCodec, videoCodec->codec, &options);
    av_dict_free(&options);
    if (error < 0)
        return fail(std::string("cannot start the ") + codecs.video + " encoder", error);
    // Copied only after the encoder is open, because opening fills in the setup data the container
    // header needs.
    avcodec_parameters_from_context(videoStream->codecpar, videoCodec);
    videoStream->time_base = videoCodec->time_base;
    videoStream->avg_frame_rate = videoCodec->framerate;
    videoStream->r_frame_rate = videoCodec->framerate;

    if (!openStream(audioCodec, audioStream, codecs.audio))
        return false;
    audioCodec->sample_rate = SampleRate;
    audioCodec->sample_fmt = codecs.samples;
    av_channel_layout_default(&audioCodec->ch_layout, 1);
    audioCodec->time_base = {1, SampleRate};
    audioCodec->bit_rate = codecs.audioBitRate;
    error = avcodec_open2(audioCodec, audioCodec->codec, nullptr);
    if (error < 0)
        return fail(std::string("cannot start the ") + codecs.audio + " encoder", error);
    avcodec_parameters_from_context(audioStream->codecpar, audioCodec);
    audioStream->time_base = audioCodec->time_base;

    if (codecs.pixels != AV_PIX_FMT_BGR0) {
        convert = sws_getContext(format.width, format.height, AV_PIX_FMT_BGR0, format.width, format.height,
                                 codecs.pixels, SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (!convert)
            return fail("cannot convert the pictures");
    }
    videoFrame = av_frame_alloc();
    audioFrame = av_frame_alloc();
    packet = av_packet_alloc();
    if (!videoFrame || !audioFrame || !packet)
        return fail("out of memory");
    videoFrame->format = codecs.pixels;
    videoFrame->width = format.width;
    videoFrame->height = format.height;
    audioFrame->format = codecs.samples;
    audioFrame->sample_rate = SampleRate;
    av_channel_layout_default(&audioFrame->ch_layout, 1);
    // A frame_size of 0 means the encoder takes any length. The count must be set before
    // av_frame_get_buffer, which sizes the buffer by it; soundFrame never puts in more.
    audioFrame->nb_samples = audioCodec->frame_size > 0 ? audioCodec->frame_size : FreeFrameSamples;
    if ((error = av_frame_get_buffer(videoFrame, 0)) < 0 || (error = av_frame_get_buffer(audioFrame, 0)) < 0)
        return fail("out of memory", error);

    if (format.container == mus::Container::Mp4)
        av_dict_set(&options, "movflags", "+faststart", 0);
    // The muxer may replace the streams' time bases here, so encode converts to stream->time_base
    // for each packet.
    error = avformat_write_header(muxer, &options);
    av_dict_free(&options);
    if (error < 0)
        return fail("cannot start the file", error);
    headerWritten = true;
    return true;
}

// Sends a frame (null: the end) and writes what the encoder gives back.
bool FfmpegEncoder::encode(AVCodecContext* context, AVStream* stream, AVFrame* frame)
{
    int error = avcodec_send_frame(context, frame);
    if (error < 0)
        return fail(std::string("cannot encode with ") + context->codec->name, error);
    // One frame may give no packet, one or several. EAGAIN means the encoder wants more input, EOF
    // that it is drained after the null frame; both end the loop normally.
    while ((error = avcodec_receive_packet(context, packet)) >= 0) {
        // Counted in the encoder's ticks, so it must be set before the rescale. In a stream of
        // milliseconds at 30 fps, frame 45 then starts at 1500.
        if (context == videoCodec)
            packet->duration = 1;
        av_packet_rescale_ts(packet, context->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // Takes over the packet's data and leaves the packet blank, ready for the next receive.
        if ((error = av_interleaved_write_frame(muxer, packet)) < 0)
            return fail("cannot write", error);
    }
    if (error != AVERROR(EAGAIN) && error != AVERROR_EOF)
        return fail(std::string("cannot encode with ") + context->codec->name, error);
    return true;
}

// A picture given again is sent again as it was converted.
bool FfmpegEncoder::picture(const uint32_t* pixels, int64_t index, bool changed)
{
    if (changed) {
        // The encoder may still hold the previous picture's buffer; writing into it would alter a
        // frame not yet encoded. This gives the frame a buffer of its own when it is shared.
        if (int error = av_frame_make_writable(videoFrame); error < 0)
            return fail("out of memory", error);
        if (convert) {
            const uint8_t* planes[1] = {reinterpret_cast<const uint8_t*>(pixels)};
            int strides[1] = {format.width * 4};
            sws_scale(convert, planes, strides, 0, format.height, videoFrame->data, videoFrame->linesize);
        } else {
            // Copied row by row because the frame's rows may be padded beyond width * 4 bytes.
            for (int y = 0; y < format.height; ++y)
                std::memcpy(videoFrame->data[0] + size_t(y) * size_t(videoFrame->linesize[0]),
                            pixels + size_t(y) * size_t(format.width), size_t(format.width) * 4);
        }
    }
    videoFrame->pts = index;
    // Where frames are far apart, a key frame at least every two seconds, for seeking.
    bool key = index - lastKeyFrame >= 2 * format.fps;
    // The frame is reused, so the type is reset each time. At 30 fps with a key frame at 0, index
    // 59 leaves the choice to the encoder and index 60 forces the next.
    videoFrame->pict_type = key ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    if (key)
        lastKeyFrame = index;
    return encode(videoCodec, videoStream, videoFrame);
}

// The first `count` of the pending samples as one audio frame.
bool FfmpegEncoder::soundFrame(size_t count)
{
    int error = av_frame_make_writable(audioFrame);
    if (error < 0)
        return fail("out of memory", error);
    audioFrame->nb_samples = int(count);
    // Dividing by 32768 maps the 16-bit range into [-1, 1): -32768 becomes -1.0 and 16384 becomes
    // 0.5.
    if (codecs.samples == AV_SAMPLE_FMT_FLTP) {
        auto* out = reinterpret_cast<float*>(audioFrame->data[0]);
        for (size_t i = 0; i < count; ++i)
            out[i] = float(pending[i]) / 32768.0f;
    } else {
        std::memcpy(audioFrame->data[0], pending.data(), count * sizeof(int16_t));
    }
    // The audio time base is 1/48000, so the samples sent so far are the timestamp.
    audioFrame->pts = samplesSent;
    samplesSent += int64_t(count);
    pending.erase(pending.begin(), pending.begin() + ptrdiff_t(count));
    return encode(audioCodec, audioStream, audioFrame);
}

// With frames of 1024, 500 samples pending and 2000 given make 2500: two frames go out and 452
// wait for the next call or finish.
bool FfmpegEncoder::sound(const int16_t* samples, size_t count)
{
    pending.insert(pending.end(), samples, samples + count);
    size_t whole = size_t(audioCodec->frame_size > 0 ? audioCodec->frame_size : FreeFrameSamples);
    while (pending.size() >= whole)
        if (!soundFrame(whole))
            return false;
    return true;
}

bool FfmpegEncoder::finish()
{
    if (!pending.empty()) {
        // An encoder that takes no short last frame gets silence after the end.
        if (audioCodec->frame_size > 0 && !(audioCodec->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME))
            pending.resize(size_t(audioCodec->frame_size), 0);
        if (!soundFrame(pending.size()))
            return false;
    }
    // Both encoders may hold back frames, and their last packets must reach the muxer before the
    // trailer closes the file.
    if (!encode(videoCodec, videoStream, nullptr) || !encode(audioCodec, audioStream, nullptr))
        return false;
    int error = av_write_trailer(muxer);
    if (error < 0)
        return fail("cannot end the file", error);
    // The last bytes may still sit in io's buffer, so a full disk may show only after this flush.
    avio_flush(io);
    if (io->error < 0)
        return fail("cannot write", io->error);
    return true;
}

}  // namespace

// C linkage keeps the name unmangled, so it can be looked up as OpenVideoEncoderEntry. The caller
// owns the encoder returned.
extern "C" __attribute__((visibility("default"))) mus::VideoEncoder*
musOpenVideoEncoder(std::FILE* out, const mus::VideoFormat& format, std::string& why)
{
    av_log_set_level(AV_LOG_QUIET);  // what fails is told in one line, by mus
    auto encoder = std::make_unique<FfmpegEncoder>(out, format);
    if (!encoder->open()) {
        why = encoder->why();
        return nullptr;
    }
    return encoder.release();
}
