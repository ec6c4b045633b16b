/*
 * Decodes one file from start to end on the caller's thread, turning its pictures into RGBA and
 * its sound into the host's 16-bit format. Decode opens the streams, reports the file as open,
 * then reads packet by packet, asking the host for room before each one. At the end of a pass it
 * empties both codecs, evens out the sound and pushes an end mark; a looping file is then rewound
 * and its times are shifted to follow on. All state of a run sits in one Decoding object, so the
 * engine itself holds none.
 */
#include "platform/videocodec/FfmpegVideoEngine.h"

#include "platform/os/SharedModule.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <vector>

namespace plat {

namespace {

// Bytes the RGBA scaler may write after the last row of a picture.
constexpr size_t kScalerSlack = 64;

std::string ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Owns every FFmpeg object of one run, so Decode can return at any step without cleaning up. The
// free functions accept objects that were never made.
struct Decoding {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    int videoStream = -1;
    int audioStream = -1;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    std::vector<int16_t> pcm;
    double zero = 0;           // the file's start, in seconds
    double passOffset = 0;     // added to the times of the current pass
    double lastPictureEnd = 0; // on the timeline
    // Counted in whole frames rather than seconds, so no rounding error builds up over many loops.
    uint64_t audioFrames = 0;  // sound queued on the timeline, in output frames
    double AudioPushed(int rate) const { return double(audioFrames) / rate; }
    bool audioStarted = false;

    ~Decoding() {
        sws_freeContext(scaler);
        swr_free(&resampler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        avformat_close_input(&format);
    }
};

class FfmpegEngine : public VideoEngine {
public:
    void Decode(const std::string& path, VideoDecodeHost& host) const override;
};

} // namespace

void FfmpegEngine::Decode(const std::string& path, VideoDecodeHost& host) const {
    Decoding d;
    VideoInfo info;
    auto fail = [&](const std::string& why) { host.Failed(why); };

    // On failure FFmpeg frees the context and nulls the pointer, leaving nothing for the
    // destructor to close.
    int rc = avformat_open_input(&d.format, path.c_str(), nullptr, nullptr);
    if (rc < 0)
        return fail(ErrorText(rc));
    // Reads ahead a little, since some containers do not give size and rates in their header.
    if ((rc = avformat_find_stream_info(d.format, nullptr)) < 0)
        return fail(ErrorText(rc));
    const AVCodec* videoCodec = nullptr;
    d.videoStream = av_find_best_stream(d.format, AVMEDIA_TYPE_VIDEO, -1, -1, &videoCodec, 0);
    if (d.videoStream < 0) {
        if (d.videoStream == AVERROR_DECODER_NOT_FOUND)
            return fail("unsupported video codec");
        return fail("no picture stream");
    }
    AVStream* vs = d.format->streams[d.videoStream];
    d.video = avcodec_alloc_context3(videoCodec);
    if (!d.video || avcodec_parameters_to_context(d.video, vs->codecpar) < 0)
        return fail("cannot set up the " + std::string(videoCodec->name) + " decoder");
    // A threaded codec can hold pictures back for several packets; drain fetches them at the end
    // of a pass.
    d.video->thread_count = 2;
    if ((rc = avcodec_open2(d.video, videoCodec, nullptr)) < 0)
        return fail("cannot open the " + std::string(videoCodec->name) +
                    " decoder: " + ErrorText(rc));
    if (d.video->width <= 0 || d.video->height <= 0)
        return fail("the picture has no size");

    const int rate = host.SoundRate();
    const int channels = host.SoundChannels();
    const bool wantAudio = rate > 0 && channels > 0;
    const AVCodec* audioCodec = nullptr;
    // Passing the picture stream makes FFmpeg prefer sound that belongs to the same programme.
    const int found =
        av_find_best_stream(d.format, AVMEDIA_TYPE_AUDIO, -1, d.videoStream, &audioCodec, 0);
    info.hasAudio = found >= 0;
    if (wantAudio && found >= 0) {
        AVStream* as = d.format->streams[found];
        d.audio = avcodec_alloc_context3(audioCodec);
        AVChannelLayout outLayout;
        av_channel_layout_default(&outLayout, channels);
        if (d.audio && avcodec_parameters_to_context(d.audio, as->codecpar) >= 0 &&
            avcodec_open2(d.audio, audioCodec, nullptr) >= 0 &&
            swr_alloc_set_opts2(&d.resampler, &outLayout, AV_SAMPLE_FMT_S16, rate,
                                &d.audio->ch_layout, d.audio->sample_fmt, d.audio->sample_rate, 0,
                                nullptr) >= 0 &&
            swr_init(d.resampler) >= 0) {
            // Set only after every step has worked, so audioStream >= 0 means that both the codec
            // and the resampler exist. The code below relies on that.
            d.audioStream = found;
        } else {
            // The picture still plays, on the game clock.
            avcodec_free_context(&d.audio);
            swr_free(&d.resampler);
        }
        av_channel_layout_uninit(&outLayout);
    }

    info.soundStreamed = d.audioStream >= 0;
    d.frame = av_frame_alloc();
    d.packet = av_packet_alloc();
    // A file whose start_time is 1400000 gives zero = 1.4, so a picture stamped 1.4 s lands at 0
    // on the timeline.
    d.zero =
        d.format->start_time != AV_NOPTS_VALUE ? double(d.format->start_time) / AV_TIME_BASE : 0.0;
    info.width = d.video->width;
    info.height = d.video->height;
    info.codec = videoCodec->name;
    if (d.format->duration != AV_NOPTS_VALUE && d.format->duration > 0)
        info.duration = double(d.format->duration) / AV_TIME_BASE;
    const AVRational pictureRate = av_guess_frame_rate(d.format, vs, nullptr);
    if (pictureRate.num > 0 && pictureRate.den > 0)
        info.frameRate = av_q2d(pictureRate);
    // The host publishes the info with this call and the main thread then reads it without a lock,
    // so it must be complete here and stay unchanged.
    host.Opened(info);
    // Only the end of a picture is estimated from this; start times come from the file where it
    // has them.
    const double frameLength = info.frameRate > 0 ? 1.0 / info.frameRate : 1.0 / 30;

    auto emitPicture = [&](AVFrame* f) {
        const int w = f->width, h = f->height;
        // Returns the same scaler while size and format stay the same and builds a new one when
        // they change, so a change in mid-file is handled.
        d.scaler = sws_getCachedContext(d.scaler, w, h, AVPixelFormat(f->format), w, h,
                                        AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!d.scaler) {
            host.Damaged();
            return;
        }
        Image img = host.TakeBuffer();
        img.width = w;
        img.height = h;
        // The scaler's vector code may write a little past the last row: room for it, then
        // the picture's own size (the capacity stays, so nothing is moved).
        img.rgba.resize(size_t(w) * h * 4 + kScalerSlack);
        // RGBA is packed into a single plane: a 1280-pixel row takes 5120 bytes.
        uint8_t* dst[4] = {img.rgba.data(), nullptr, nullptr, nullptr};
        int dstStride[4] = {w * 4, 0, 0, 0};
        sws_scale(d.scaler, f->data, f->linesize, 0, h, dst, dstStride);
        img.rgba.resize(size_t(w) * h * 4);
        int64_t ts = f->best_effort_timestamp;
        // With a time base of 1/90000 and zero 1.4, ts 129000 gives about 0.033; in a pass that
        // starts at 10 the picture goes to 10.033. A picture without a timestamp follows directly
        // on the latest picture's end.
        double t = ts != AV_NOPTS_VALUE ? double(ts) * av_q2d(vs->time_base) - d.zero
                                        : d.lastPictureEnd - d.passOffset;
        t = std::max(0.0, t) + d.passOffset;
        // The max keeps the end of the pass from moving back when a picture carries an earlier
        // time.
        d.lastPictureEnd = std::max(d.lastPictureEnd, t + frameLength);
        host.Push(VideoFrame{t, false, std::move(img)});
    };

    auto emitSound = [&](AVFrame* f) {
        if (!d.audioStarted) {
            // Silence before the first sound keeps sound and pictures on one timeline.
            int64_t ts = f->best_effort_timestamp;
            AVStream* as = d.format->streams[d.audioStream];
            double t = ts != AV_NOPTS_VALUE ? double(ts) * av_q2d(as->time_base) - d.zero : 0;
            if (t > 0.001) {
                // Sound starting at 0.5 s with 48000 Hz stereo needs 24000 frames, or 48000
                // samples, of silence.
                std::vector<int16_t> quiet(size_t(t * rate) * size_t(channels));
                host.PushSound(quiet.data(), quiet.size() / channels);
                d.audioFrames += quiet.size() / channels;
            }
            d.audioStarted = true;
        }
        // This is an upper bound that includes what the resampler still holds; swr_convert tells
        // how many frames really came out.
        const int outFrames = swr_get_out_samples(d.resampler, f->nb_samples);
        if (outFrames <= 0)
            return;
        d.pcm.resize(size_t(outFrames) * size_t(channels));
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(d.pcm.data())};
        const int got = swr_convert(d.resampler, out, outFrames,
                                    const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
        if (got > 0) {
            host.PushSound(d.pcm.data(), size_t(got));
            d.audioFrames += uint64_t(got);
        }
    };

    // One packet may yield no frame or several, so this reads until the codec wants more input
    // (EAGAIN) or is empty (EOF).
    auto receive = [&](AVCodecContext* ctx, bool isVideo) {
        while (!host.Stopping()) {
            int r = avcodec_receive_frame(ctx, d.frame);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return;
            if (r < 0) {
                if (isVideo)
                    host.Damaged();
                return;
            }
            if (isVideo)
                emitPicture(d.frame);
            else
                emitSound(d.frame);
            av_frame_unref(d.frame);
        }
    };

    // A null packet makes the codec give out the frames it still holds. Without the flush
    // afterwards it would refuse the packets of the next pass.
    auto drain = [&](AVCodecContext* ctx, bool isVideo) {
        if (!ctx)
            return;
        avcodec_send_packet(ctx, nullptr);
        receive(ctx, isVideo);
        avcodec_flush_buffers(ctx);
    };

    // Room is checked per packet, not per picture, so a drain can take the queue past its limit.
    while (host.WaitForRoom()) {
        rc = av_read_frame(d.format, d.packet);
        if (rc < 0) {
            if (rc != AVERROR_EOF && !avio_feof(d.format->pb))
                host.ReadProblem("read error: " + ErrorText(rc));
            // Both drains come before `end` is read: late pictures move lastPictureEnd on, and
            // late sound adds to audioFrames.
            drain(d.video, true);
            drain(d.audio, false);
            double end = d.lastPictureEnd;
            if (d.audioStream >= 0) {
                // Sound reaches the end mark exactly (the clock counts whole frames of it),
                // and the next pass starts with sound and pictures together.
                const uint64_t needed = uint64_t(std::ceil(end * rate));
                // Pictures ending at 10.5 s need 504000 frames at 48000 Hz; with 503000 queued,
                // 1000 frames of silence follow. Sound that runs longer is kept and moves the end
                // instead: 504960 frames put it at 10.52.
                if (d.audioFrames < needed) {
                    std::vector<int16_t> quiet(size_t(needed - d.audioFrames) * size_t(channels));
                    host.PushSound(quiet.data(), size_t(needed - d.audioFrames));
                    d.audioFrames = needed;
                }
                end = d.AudioPushed(rate);
            }
            host.Push(VideoFrame{end, true, {}});
            const bool readError = rc != AVERROR_EOF && !avio_feof(d.format->pb);
            // The seek is the last condition, so it is tried only for a looping file that was read
            // without error. A failed seek ends the file like a single pass.
            if (!host.Looping() || readError ||
                av_seek_frame(d.format, -1,
                              d.format->start_time != AV_NOPTS_VALUE ? d.format->start_time : 0,
                              AVSEEK_FLAG_BACKWARD) < 0) {
                host.Ended();
                break;
            }
            // The next pass's times are added to this end, so the timeline never jumps back to 0.
            d.passOffset = end;
            d.lastPictureEnd = end;
            continue;
        }
        // Packets of other streams fall through both branches and are just released.
        if (d.packet->stream_index == d.videoStream) {
            if (avcodec_send_packet(d.video, d.packet) < 0)
                host.Damaged();
            receive(d.video, true);
        } else if (d.packet->stream_index == d.audioStream) {
            if (avcodec_send_packet(d.audio, d.packet) >= 0)
                receive(d.audio, false);
        }
        // Each packet read holds a reference to its data, which would pile up without this.
        av_packet_unref(d.packet);
    }
}

// One shared engine is enough for all callers, because Decode keeps its state on its own stack.
// The log level is global to FFmpeg and is set once, when the engine is first asked for.
const VideoEngine& FfmpegVideoEngine(const ModuleHost&) {
    // FFmpeg's own lines would come from the worker, past the game's log; what matters of
    // them reaches the log as the player's reason.
    static const FfmpegEngine engine = [] {
        av_log_set_level(AV_LOG_QUIET);
        return FfmpegEngine{};
    }();
    return engine;
}

} // namespace plat
