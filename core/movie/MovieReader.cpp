#include "core/movie/MovieReader.h"

#include <algorithm>
#include <mutex>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "platform/Numbers.h"
#include "platform/Paths.h"

namespace lumi {

namespace {

std::string avText(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

void quietLibraries() {
    static std::once_flag once;
    // Failures come back as error texts; the libraries' own console chatter is noise.
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

struct FormatCloser {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecCloser {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameCloser {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketCloser {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScaleCloser {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;

// A decoder refuses frames of more pixels than this (their rows padded to
// the alignment the decoder uses); a frame between this and the limit is
// refused once decoded.
constexpr int64_t kDecoderPixels = MovieReader::kMaxFramePixels + MovieReader::kMaxFramePixels / 8;

int firstVideoStream(const AVFormatContext* f) {
    for (unsigned i = 0; i < f->nb_streams; ++i) {
        if (f->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(f->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Opens a movie file's container with the local file protocol only, so a
// stored name can never reach the network or another protocol. A movie whose
// header states frames above the size limit is not probed further: probing
// decodes a frame.
FormatPtr openContainer(const std::string& localPath, std::string& error) {
    AVFormatContext* raw = nullptr;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    int rc = avformat_open_input(&raw, ("file:" + localPath).c_str(), nullptr, &options);
    av_dict_free(&options);
    if (rc < 0) {
        error = avText(rc);
        return nullptr;
    }
    FormatPtr f(raw);
    const int video = firstVideoStream(f.get());
    if (video >= 0) {
        const AVCodecParameters* par = f->streams[video]->codecpar;
        if (static_cast<int64_t>(par->width) * par->height > MovieReader::kMaxFramePixels) return f;
    }
    // Streams whose header states no size: the decoders refuse a frame too large.
    std::vector<AVDictionary*> perStream(f->nb_streams, nullptr);
    for (auto& d : perStream) av_dict_set_int(&d, "max_pixels", kDecoderPixels, 0);
    rc = avformat_find_stream_info(f.get(), perStream.empty() ? nullptr : perStream.data());
    for (auto& d : perStream) av_dict_free(&d);
    if (rc < 0) {
        error = avText(rc);
        return nullptr;
    }
    return f;
}

}  // namespace

Color MovieFrame::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    const size_t i =
        (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    if (i + 2 >= rgb.size()) return 0;
    return rgbColor(rgb[i], rgb[i + 1], rgb[i + 2]);
}

struct MovieReader::Impl {
    std::string path;       // as the caller gave it, for messages
    std::string localPath;  // the file found on this machine
    FormatPtr format;
    std::unique_ptr<AVCodecContext, CodecCloser> codec;
    std::unique_ptr<AVFrame, FrameCloser> frame{av_frame_alloc()};
    std::unique_ptr<AVPacket, PacketCloser> packet{av_packet_alloc()};
    std::unique_ptr<SwsContext, ScaleCloser> scaler;
    int stream = -1;
    int64_t frames = 0;
    int64_t rate = 0;
    int64_t scale = 0;
    int width = 0;
    int height = 0;
    int64_t nextFrame = 0;  // index of the frame the decoder gives next
    int64_t current = -1;   // index of the frame held in `frame`, -1 for none
    bool restart = false;   // the decoder lost its place
    bool drained = false;
    std::string error;

    void reset() {
        scaler.reset();
        codec.reset();
        format.reset();
        stream = -1;
        frames = rate = scale = 0;
        width = height = 0;
        nextFrame = 0;
        current = -1;
        drained = false;
    }

    bool fail(std::string text) {
        current = -1;
        error = std::move(text);
        return false;
    }

    // Opens container and decoder from the start of the file.
    bool start() {
        format.reset();
        codec.reset();
        nextFrame = 0;
        current = -1;
        restart = false;
        drained = false;
        std::string why;
        format = openContainer(localPath, why);
        if (!format) return fail("Cannot open movie \"" + path + "\": " + why);
        stream = firstVideoStream(format.get());
        if (stream < 0) return fail("The file \"" + path + "\" holds no video stream");
        const AVCodecParameters* par = format->streams[stream]->codecpar;
        const AVCodec* decoder = avcodec_find_decoder(par->codec_id);
        if (!decoder) {
            return fail("Cannot read movie \"" + path + "\": no decoder for its video format (" +
                        avcodec_get_name(par->codec_id) + ")");
        }
        codec.reset(avcodec_alloc_context3(decoder));
        if (!codec) return fail("Cannot read movie \"" + path + "\": out of memory");
        int rc = avcodec_parameters_to_context(codec.get(), par);
        AVDictionary* options = nullptr;
        // A size stated above the limit is refused before decoding; the
        // decoder refuses what no header stated.
        if (static_cast<int64_t>(par->width) * par->height <= kMaxFramePixels)
            av_dict_set_int(&options, "max_pixels", kDecoderPixels, 0);
        if (rc >= 0) rc = avcodec_open2(codec.get(), decoder, &options);
        av_dict_free(&options);
        if (rc < 0) return fail("Cannot read movie \"" + path + "\": " + avText(rc));
        // Only the chosen stream's packets are needed.
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            if (static_cast<int>(i) != stream) format->streams[i]->discard = AVDISCARD_ALL;
        }
        return true;
    }

    // Frames counted by reading the stream's packets through.
    int64_t countPackets() {
        std::string why;
        FormatPtr f = openContainer(localPath, why);
        if (!f) return 0;
        int64_t n = 0;
        std::unique_ptr<AVPacket, PacketCloser> p(av_packet_alloc());
        while (p && av_read_frame(f.get(), p.get()) >= 0) {
            // A packet cut short by the end of the file holds no whole frame.
            if (p->stream_index == stream && !(p->flags & AV_PKT_FLAG_CORRUPT)) ++n;
            av_packet_unref(p.get());
        }
        return n;
    }

    // After a failed read the frame numbering is lost: the next read starts over.
    bool failDecoding(std::string text) {
        restart = true;
        return fail(std::move(text));
    }

    enum class Step { Frame, Damaged, Failed };

    // A frame the decoder refused: it takes its place in the numbering and
    // decoding goes on with the next one, so the frames after it read
    // without starting the movie again.
    Step damaged(int rc) {
        fail("Movie \"" + path + "\" is damaged near frame " + std::to_string(nextFrame) + ": " +
             avText(rc));
        ++nextFrame;
        return Step::Damaged;
    }

    // Decodes the next frame into `frame`: Frame, Damaged for a frame the
    // decoder refused, Failed at the end or on a failure (error set).
    Step decodeNext() {
        for (;;) {
            int rc = avcodec_receive_frame(codec.get(), frame.get());
            if (rc >= 0) {
                current = nextFrame++;
                return Step::Frame;
            }
            if (rc == AVERROR_EOF || (rc == AVERROR(EAGAIN) && drained)) {
                // A cut file: the frames decoded so far are all it holds.
                frames = std::min(frames, nextFrame);
                failDecoding("Movie \"" + path + "\" ends before frame " +
                             std::to_string(nextFrame));
                return Step::Failed;
            }
            if (rc != AVERROR(EAGAIN)) return damaged(rc);
            rc = av_read_frame(format.get(), packet.get());
            // A packet cut short by the end of the file ends the movie, as
            // the count of its frames does.
            if (rc >= 0 && packet->stream_index == stream &&
                (packet->flags & AV_PKT_FLAG_CORRUPT)) {
                av_packet_unref(packet.get());
                rc = AVERROR_EOF;
            }
            if (rc < 0) {
                if (rc != AVERROR_EOF) {
                    failDecoding("Cannot read movie \"" + path + "\": " + avText(rc));
                    return Step::Failed;
                }
                drained = true;
                avcodec_send_packet(codec.get(), nullptr);
                continue;
            }
            if (packet->stream_index == stream && packet->size > 0) {
                rc = avcodec_send_packet(codec.get(), packet.get());
                if (rc < 0 && rc != AVERROR(EAGAIN)) {
                    av_packet_unref(packet.get());
                    return damaged(rc);
                }
            }
            av_packet_unref(packet.get());
        }
    }

    // False (error set) for a frame of more pixels than a picture may have.
    bool withinLimit(int64_t w, int64_t h) {
        if (w * h <= kMaxFramePixels) return true;
        return fail("Movie \"" + path + "\" has frames of " + std::to_string(w) + " x " +
                    std::to_string(h) + " pixels, more than the " +
                    std::to_string(kMaxFramePixels) + " a picture may have");
    }

    bool toRgb(MovieFrame& out) {
        const int w = frame->width;
        const int h = frame->height;
        if (w <= 0 || h <= 0) return fail("Movie \"" + path + "\" holds an empty frame");
        if (!withinLimit(w, h)) return false;
        scaler.reset(sws_getCachedContext(scaler.release(), w, h,
                                          static_cast<AVPixelFormat>(frame->format), w, h,
                                          AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr));
        if (!scaler) return fail("Cannot convert the pictures of movie \"" + path + "\"");
        out.width = w;
        out.height = h;
        out.rgb.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 3, 0);
        uint8_t* dst[4] = {out.rgb.data(), nullptr, nullptr, nullptr};
        int dstStride[4] = {w * 3, 0, 0, 0};
        sws_scale(scaler.get(), frame->data, frame->linesize, 0, h, dst, dstStride);
        return true;
    }

    // The decoded frame sampled at `columns` x `rows`. Rows are converted a
    // band at a time (a pair of rows, or the rows that share their colour
    // samples), each band as the whole frame's conversion gives it.
    bool toSampledRgb(const std::vector<int>& columns, const std::vector<int>& rows,
                      MovieFrame& out) {
        const int w = frame->width;
        const int h = frame->height;
        if (w <= 0 || h <= 0) return fail("Movie \"" + path + "\" holds an empty frame");
        if (!withinLimit(w, h)) return false;
        const auto format = static_cast<AVPixelFormat>(frame->format);
        const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
        if (!desc) return fail("Cannot convert the pictures of movie \"" + path + "\"");
        // Converters work on pairs of rows at least.
        const int band = std::max(2, 1 << desc->log2_chroma_h);
        const int colourRows = 1 << desc->log2_chroma_h;
        const bool palette = desc->flags & AV_PIX_FMT_FLAG_PAL;
        out.width = static_cast<int>(columns.size());
        out.height = static_cast<int>(rows.size());
        out.rgb.assign(columns.size() * rows.size() * 3, 0);
        std::vector<uint8_t> rgbBand(static_cast<size_t>(w) * 3 * static_cast<size_t>(band));
        int bandTop = -1;
        for (size_t y = 0; y < rows.size(); ++y) {
            const int row = std::clamp(rows[y], 0, h - 1);
            const int top = row - row % band;
            if (top != bandTop) {
                const int bandH = std::min(band, h - top);
                scaler.reset(sws_getCachedContext(scaler.release(), w, bandH, format, w, bandH,
                                                  AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr,
                                                  nullptr));
                if (!scaler) return fail("Cannot convert the pictures of movie \"" + path + "\"");
                const uint8_t* src[4] = {};
                for (int p = 0; p < 4 && frame->data[p]; ++p) {
                    // The colour planes of a subsampled picture hold a row per band.
                    const bool colour = (p == 1 || p == 2) && !(desc->flags & AV_PIX_FMT_FLAG_RGB);
                    const int planeRow = palette && p == 1 ? 0 : colour ? top / colourRows : top;
                    src[p] = frame->data[p] + static_cast<ptrdiff_t>(planeRow) * frame->linesize[p];
                }
                uint8_t* dst[4] = {rgbBand.data(), nullptr, nullptr, nullptr};
                int dstStride[4] = {w * 3, 0, 0, 0};
                sws_scale(scaler.get(), src, frame->linesize, 0, bandH, dst, dstStride);
                bandTop = top;
            }
            const uint8_t* line = rgbBand.data() + static_cast<size_t>(row - top) * w * 3;
            uint8_t* to = out.rgb.data() + y * columns.size() * 3;
            for (size_t x = 0; x < columns.size(); ++x) {
                const uint8_t* px =
                    line + static_cast<size_t>(std::clamp(columns[x], 0, w - 1)) * 3;
                to[x * 3] = px[0];
                to[x * 3 + 1] = px[1];
                to[x * 3 + 2] = px[2];
            }
        }
        return true;
    }

    // Decodes frame `index` into `frame`.
    bool seek(int64_t index) {
        if (!format) return fail("No movie is open");
        if (index < 0 || index >= frames) {
            return fail("Movie \"" + path + "\" has no frame " + std::to_string(index) +
                        " (it holds " + std::to_string(frames) + ")");
        }
        if (!withinLimit(width, height)) return false;
        // The decoder only runs forwards: going back starts the file again.
        if (index != current) {
            if ((index < nextFrame || restart) && !start()) return false;
            while (current < index) {
                const Step step = decodeNext();
                if (step == Step::Failed) return false;
                // The frame asked for is the damaged one.
                if (step == Step::Damaged && nextFrame > index) return false;
            }
        }
        return true;
    }
};

MovieReader::MovieReader() : d_(std::make_unique<Impl>()) { quietLibraries(); }

MovieReader::~MovieReader() = default;

bool MovieReader::open(const std::string& path) {
    d_->reset();
    d_->error.clear();
    d_->path = path;
    auto found = findFile(path);
    std::error_code ec;
    if (!found || !std::filesystem::is_regular_file(*found, ec)) {
        return d_->fail("Cannot open movie \"" + path + "\": the file does not exist");
    }
    d_->localPath = found->string();
    if (!d_->start()) {
        std::string why = d_->error;
        d_->reset();
        d_->error = why;
        return false;
    }
    const std::string kind = d_->format->iformat->name;
    if (kind == "image2" || (kind.size() > 5 && kind.compare(kind.size() - 5, 5, "_pipe") == 0)) {
        d_->reset();
        return d_->fail("The file \"" + path + "\" is a picture, not a movie");
    }
    const AVStream* st = d_->format->streams[d_->stream];
    d_->width = st->codecpar->width;
    d_->height = st->codecpar->height;
    // An AVI stream's rate and scale are its time base; other containers state
    // an average frame rate.
    AVRational r{0, 0};
    if (kind == "avi" && st->time_base.num > 0) {
        r = AVRational{st->time_base.den, st->time_base.num};
    } else if (st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0) {
        r = st->avg_frame_rate;
    } else if (st->r_frame_rate.num > 0 && st->r_frame_rate.den > 0) {
        r = st->r_frame_rate;
    }
    d_->rate = r.num;
    d_->scale = r.den;
    // A header may claim more frames than a cut file still holds: the count
    // is what can be read.
    const int64_t present = d_->countPackets();
    d_->frames = st->nb_frames > 0 ? std::min<int64_t>(st->nb_frames, present) : present;
    return true;
}

void MovieReader::close() {
    d_->reset();
    d_->error.clear();
}

bool MovieReader::isOpen() const { return d_->format != nullptr; }
int64_t MovieReader::frameCount() const { return isOpen() ? d_->frames : 0; }
int64_t MovieReader::rate() const { return isOpen() ? d_->rate : 0; }
int64_t MovieReader::rateScale() const { return isOpen() ? d_->scale : 0; }

double MovieReader::framesPerSecond() const {
    if (!isOpen() || d_->scale == 0) return 0.0;
    return static_cast<double>(d_->rate) / static_cast<double>(d_->scale);
}

int MovieReader::width() const { return isOpen() ? d_->width : 0; }
int MovieReader::height() const { return isOpen() ? d_->height : 0; }
const std::string& MovieReader::errorText() const { return d_->error; }

bool MovieReader::readFrame(int64_t index, MovieFrame& out) {
    try {
        if (!d_->seek(index) || !d_->toRgb(out)) return false;
        d_->error.clear();
        return true;
    } catch (const std::exception& e) {
        return d_->fail(std::string("Cannot read movie frame: ") + e.what());
    }
}

bool MovieReader::readFrameCorner(int64_t index, int width, int height, MovieFrame& out) {
    try {
        if (width <= 0 || height <= 0)
            return d_->fail("No corner of " + std::to_string(width) + " x " +
                            std::to_string(height) + " pixels can be read of a movie frame");
        if (!d_->seek(index)) return false;
        // Whole rows are converted as the whole frame's conversion gives them.
        std::vector<int> columns(static_cast<size_t>(std::min(width, d_->frame->width)));
        std::vector<int> rows(static_cast<size_t>(std::min(height, d_->frame->height)));
        for (size_t i = 0; i < columns.size(); ++i) columns[i] = static_cast<int>(i);
        for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<int>(i);
        if (columns.empty() || rows.empty())
            return d_->fail("Movie \"" + d_->path + "\" holds an empty frame");
        if (!d_->toSampledRgb(columns, rows, out)) return false;
        d_->error.clear();
        return true;
    } catch (const std::exception& e) {
        return d_->fail(std::string("Cannot read movie frame: ") + e.what());
    }
}

bool MovieReader::readSampledFrame(int64_t index, const std::vector<int>& columns,
                                   const std::vector<int>& rows, MovieFrame& out) {
    try {
        if (columns.empty() || rows.empty())
            return d_->fail("A movie frame cannot be sampled at no columns or rows");
        if (!d_->seek(index) || !d_->toSampledRgb(columns, rows, out)) return false;
        d_->error.clear();
        return true;
    } catch (const std::exception& e) {
        return d_->fail(std::string("Cannot read movie frame: ") + e.what());
    }
}

bool MovieReader::drawFrame(int64_t index, Canvas& canvas, int x, int y) {
    MovieFrame f;
    if (!readFrame(index, f)) return false;
    for (int row = 0; row < f.height; ++row) {
        for (int col = 0; col < f.width; ++col) canvas.setDot(x + col, y + row, f.pixel(col, row));
    }
    return true;
}

// ---- the playfile model's movie facts ----------------------------------------

namespace {
MovieReader& threadMovie() {
    thread_local MovieReader reader;
    return reader;
}
}  // namespace

bool OpenMovieStream(const std::string& sFileName) {
    try {
        return threadMovie().open(sFileName);
    } catch (...) {
        return false;
    }
}

int32_t MovieFrameCount() {
    return static_cast<int32_t>(std::clamp<int64_t>(threadMovie().frameCount(), 0, INT32_MAX));
}

int32_t MovieFrameRate() {
    const MovieReader& m = threadMovie();
    if (!m.isOpen() || m.rateScale() == 0) return 0;
    const double fps = roundHalfEven(m.framesPerSecond());
    return static_cast<int32_t>(std::clamp(fps, 0.0, static_cast<double>(INT32_MAX)));
}

}  // namespace lumi

// The entry the playfile model loads this library by (see core/playfile/MovieFacts.h).
extern "C" __attribute__((visibility("default"))) int lumi_movie_length(const char* path,
                                                                        int32_t* frames,
                                                                        int32_t* rate) {
    if (!lumi::OpenMovieStream(path)) return 0;
    *frames = lumi::MovieFrameCount();
    *rate = lumi::MovieFrameRate();
    return 1;
}
