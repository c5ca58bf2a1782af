/*
 * Reads picture lists, builds uncompressed AVI movies from them with FFmpeg, and splits movies
 * back into numbered bitmaps with a new list. LoadFile() fills files_, and ConvertToAVI() later
 * encodes that list at m_FrameRate, so both must be set before it is called. ConvertAVIToRVA()
 * works from the paths it is given and does not use the list. Conversion failures are shown in
 * message boxes here, while a failed load leaves any detail in error_ for the caller to show.
 */
#include "plugins/nyxRavelinFileImporter/clsRavelinConv.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
}

#include <QImage>
#include <QString>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/movie/MovieReader.h"
#include "platform/BoundedFile.h"
#include "platform/FileRoutines.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace lumi::ravelin {

namespace fs = std::filesystem;

namespace {

// Changes only ASCII letters, so the result does not depend on the locale: "show.rva" gives "RVA".
// A shorter string is used whole.
std::string upper3(const std::string& s) {
    std::string t = s.size() >= 3 ? s.substr(s.size() - 3) : s;
    for (char& c : t)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return t;
}

// Prefers the path findFile() resolves; otherwise the stored name is just turned into local form.
QString qPath(const std::string& stored) {
    const auto found = findFile(stored);
    return QString::fromStdString(found ? found->string() : toLocalPath(stored));
}

std::string avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// The picture a project line names; a null picture when it cannot be read.
QImage loadPicture(const std::string& stored) {
    // The reason for a refusal is dropped, because writeMovie() skips a null picture whatever the
    // cause.
    const auto found = findFile(stored);
    std::string why;
    if (!found || !isPlainFile(*found, &why)) return QImage();
    return QImage(qPath(stored));
}

// A movie of the pictures, raw BGR frames in an AVI at `fps` frames a second.
// The pictures are read one at a time, each as its frame is written;
// pictures that cannot be read are left out.
bool writeMovie(const std::string& file, const std::vector<std::string>& pictures, int fps,
                std::string& error) {
    // The first readable picture fixes the size of the whole movie. It is found before any output
    // is opened, so a list without one creates no file. If picture 0 is unreadable and picture 1
    // loads, next is 2 and the main loop goes on from there.
    QImage first;
    size_t next = 0;
    while (first.isNull() && next < pictures.size()) first = loadPicture(pictures[next++]);
    if (first.isNull() || fps <= 0) {
        error = first.isNull() ? "No pictures to build a movie from" : "Invalid frame rate";
        return false;
    }
    // Clearing the lowest bit rounds down to an even size: 641 becomes 640. A side of 1 becomes 0
    // and is refused below.
    const int w = first.width() & ~1;
    const int h = first.height() & ~1;
    if (w <= 0 || h <= 0) {
        error = "The pictures are too small";
        return false;
    }
    // All start as null so that done() can run from any exit; the FFmpeg free functions accept
    // null.
    AVFormatContext* oc = nullptr;
    AVCodecContext* ctx = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    bool opened = false;
    int rc = avformat_alloc_output_context2(&oc, nullptr, "avi", file.c_str());
    // The single way out once the context has been requested. The output is closed first, because
    // it is reached through oc, which is freed last. On failure the file is removed, so no partial
    // movie remains.
    const auto done = [&](bool ok) {
        if (opened) avio_closep(&oc->pb);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&ctx);
        avformat_free_context(oc);
        if (!ok) {
            std::error_code ec;
            fs::remove(file, ec);
        }
        return ok;
    };
    const auto fail = [&](int code, const char* what) {
        error = std::string(what) + ": " + avError(code);
        return done(false);
    };
    if (rc < 0 || !oc) return fail(rc, "Cannot create the movie");
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_RAWVIDEO);
    AVStream* stream = avformat_new_stream(oc, nullptr);
    ctx = avcodec_alloc_context3(codec);
    if (!codec || !stream || !ctx) return fail(AVERROR(ENOMEM), "Cannot create the movie");
    ctx->width = w;
    ctx->height = h;
    ctx->pix_fmt = AV_PIX_FMT_BGR24;
    // One tick lasts one frame, so pts can simply count 0, 1, 2; at 10 frames a second these are
    // 0, 0.1 and 0.2 seconds.
    ctx->time_base = AVRational{1, fps};
    ctx->framerate = AVRational{fps, 1};
    if (oc->oformat->flags & AVFMT_GLOBALHEADER) ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((rc = avcodec_open2(ctx, codec, nullptr)) < 0) return fail(rc, "Cannot open the encoder");
    if ((rc = avcodec_parameters_from_context(stream->codecpar, ctx)) < 0)
        return fail(rc, "Cannot set up the movie");
    stream->time_base = ctx->time_base;
    stream->avg_frame_rate = ctx->framerate;
    if ((rc = avio_open(&oc->pb, file.c_str(), AVIO_FLAG_WRITE)) < 0)
        return fail(rc, "Cannot write the movie");
    // Set only once the output is really open, as done() closes it on the strength of this flag.
    opened = true;
    if ((rc = avformat_write_header(oc, nullptr)) < 0) return fail(rc, "Cannot write the movie");
    frame = av_frame_alloc();
    packet = av_packet_alloc();
    frame->format = AV_PIX_FMT_BGR24;
    frame->width = w;
    frame->height = h;
    if ((rc = av_frame_get_buffer(frame, 0)) < 0) return fail(rc, "Cannot make a frame");
    // Writes out the packets the encoder has ready. EAGAIN means it wants another frame and EOF
    // that it is flushed; both are normal ends and become 0.
    const auto drain = [&]() {
        int r;
        while ((r = avcodec_receive_packet(ctx, packet)) >= 0) {
            // Writing the header may have changed the stream's time base, so times are converted
            // from the encoder's.
            av_packet_rescale_ts(packet, ctx->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if ((r = av_interleaved_write_frame(oc, packet)) < 0) return r;
        }
        return r == AVERROR(EAGAIN) || r == AVERROR_EOF ? 0 : r;
    };
    int64_t pts = 0;
    // Starts with the picture already loaded for its size, so it is not read from disk twice.
    for (QImage picture = std::move(first);;) {
        QImage img = picture.convertToFormat(QImage::Format_RGB888);
        // Frees the source early, and also lets the loop below load the next one: it only reads on
        // while this picture is null.
        picture = QImage();
        // Later pictures are stretched to the first one's size without keeping their proportions;
        // an odd-sized first picture is adjusted here as well.
        if (img.width() != w || img.height() != h) img = img.scaled(w, h);
        // The encoder may still hold the previous frame's buffer; this gives the frame its own
        // copy if so.
        if ((rc = av_frame_make_writable(frame)) < 0) return fail(rc, "Cannot make a frame");
        for (int y = 0; y < h; ++y) {
            const uchar* src = img.constScanLine(y);
            // Rows may be padded on both sides, so each row is addressed by its own stride and not
            // as one continuous block.
            uint8_t* dst = frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0];
            for (int x = 0; x < w; ++x) {
                // Red and blue trade places: the bytes 10, 20, 30 are stored as 30, 20, 10.
                dst[3 * x] = src[3 * x + 2];
                dst[3 * x + 1] = src[3 * x + 1];
                dst[3 * x + 2] = src[3 * x];
            }
        }
        frame->pts = pts++;
        if ((rc = avcodec_send_frame(ctx, frame)) < 0 || (rc = drain()) < 0)
            return fail(rc, "Cannot write the movie");
        img = QImage();
        while (picture.isNull() && next < pictures.size()) picture = loadPicture(pictures[next++]);
        if (picture.isNull()) break;
    }
    // A null frame tells the encoder that no more will come. Its remaining packets have to be
    // written before the trailer.
    if ((rc = avcodec_send_frame(ctx, nullptr)) < 0 || (rc = drain()) < 0)
        return fail(rc, "Cannot write the movie");
    if ((rc = av_write_trailer(oc)) < 0) return fail(rc, "Cannot write the movie");
    return done(true);
}

}  // namespace

// Tells the user itself why a value is refused, so callers only need to stop on an empty result.
std::optional<int16_t> CheckFrameRate(const std::string& text) {
    const std::string t = trim(text);
    if (t.empty()) {
        MsgBox("You must enter a value!", vbOKOnly);
        return std::nullopt;
    }
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // Text after the number is refused, so "10x" fails, and so do "inf" and "nan", which strtod
    // accepts.
    if (end == t.c_str() || *end != '\0' || !std::isfinite(v) || v > 32767.5 || v < -32768.5) {
        MsgBox("Invalid value!", vbOKOnly);
        return std::nullopt;
    }
    const auto rate = static_cast<int16_t>(std::nearbyint(v));  // halves to even
    // Tested after rounding, so "0.4" and "0.5" both end as 0 and are refused; negative rates get
    // the same message.
    if (rate <= 0) {
        MsgBox("Can not be zero!", vbOKOnly);
        return std::nullopt;
    }
    return rate;
}

// A rate of 30 gives 33 and a rate of 3 gives 333. Zero or less returns 0 and so avoids the
// division.
double FrameDelayMs(int16_t rate) {
    if (rate <= 0) return 0;
    // 1 / rate to three decimals, halves to even (1/16 = 0.0625 gives 0.062), in ms.
    return std::nearbyint(1000.0 / rate);
}

// Counts from 1, so index 1 is files_[0]; an index outside the list gives an empty string.
std::string clsRavelinConv::RavelinFileNames(int16_t index) const {
    if (index < 1 || index > TotalRavelinFiles()) return {};
    return files_[static_cast<size_t>(index - 1)];
}

// Chooses by the last three letters, in either case. For an AVI, front() needs an entry to be
// there already; readProject() never stores an empty list.
bool clsRavelinConv::LoadFile(const std::string& sFile) {
    error_.clear();
    const auto found = findFile(sFile);
    if (!found || found->filename().string().size() < 4) return false;
    const std::string ext = upper3(sFile);
    if (ext == "RVA") return readProject(sFile);
    if (ext == "AVI") {
        files_.front() = sFile;
        return true;
    }
    return false;
}

// Collects the names in a separate list and moves it into files_ only at the end, so each failure
// leaves the earlier list untouched.
bool clsRavelinConv::readProject(const std::string& path) {
    error_.clear();
    const auto found = findFile(path);
    const auto text =
        readPlainFile(found ? *found : fs::path(toLocalPath(path)), kMaxProjectBytes, &error_);
    if (!text) return false;
    std::istringstream in(*text);
    const size_t slash = path.find_last_of("\\/");
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    std::vector<std::string> kept;
    std::string line;
    while (std::getline(in, line)) {
        // getline() removes only the line feed, while ConvertAVIToRVA() ends lines with both
        // characters. A leftover carriage return would become part of the file name.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        // Checked before adding, so exactly kMaxPictures entries are accepted and the next
        // non-blank line fails the whole load.
        if (kept.size() == kMaxPictures) {
            error_ = "The project lists more than " + std::to_string(kMaxPictures) +
                     " pictures, more than a movie frame of a display may hold";
            return false;
        }
        if (fileExists(line)) {
            kept.push_back(line);
            continue;
        }
        // Lets a project move together with its pictures: if "C:\old\a.bmp" is gone, "a.bmp" next
        // to the project is tried. A line found in neither place is dropped and not counted.
        const std::string beside =
            joinPath(folder.empty() ? "." : folder, GetFileNameFromString(line));
        if (fileExists(beside)) kept.push_back(beside);
    }
    MsgBox("This RAVELIN File contains " + std::to_string(kept.size()) + " frames.", vbInformation,
           "RAVELIN FILE READ");
    if (kept.empty()) {
        MsgBox("File is empty! It is possible that the files referenced are missing.", vbCritical,
               "Empty Ravelin File!");
        return false;
    }
    files_ = std::move(kept);
    return true;
}

bool clsRavelinConv::ConvertToAVI(const std::string& sFileName) {
    error_.clear();
    if (!writeMovie(toLocalPath(sFileName), files_, m_FrameRate, error_)) {
        MsgBox(error_, vbOKOnly);
        return false;
    }
    return true;
}

bool clsRavelinConv::ConvertAVIToRVA(const std::string& sAVIFile, const std::string& sOutPath) {
    const std::string name = GetFileNameFromString(sAVIFile);
    // "clip.avi" gives "clip", hence "clip.rva" and "clip01.bmp".
    const std::string base = name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
    MovieReader movie;
    if (!movie.open(sAVIFile)) {
        MsgBox("Unable to load video media.", vbOKOnly);
        return false;
    }
    const std::string project = joinPath(toLocalPath(sOutPath), base + ".rva");
    // Binary mode keeps the line endings exactly as written below.
    std::ofstream out(project, std::ios::binary | std::ios::trunc);
    // Stops at the first error; pictures saved up to then stay in the folder.
    const auto fail = [&](const std::string& why) {
        out.close();
        MsgBox(why, vbOKOnly);
        return false;
    };
    if (!out) return fail("Cannot write " + project);
    // File numbers start at 1 and reader frames at 0. Numbers are padded to two digits: 1 becomes
    // "01", 100 stays "100".
    for (int64_t d = 1; d <= movie.frameCount(); ++d) {
        MovieFrame frame;
        if (!movie.readFrame(d - 1, frame)) return fail(movie.errorText());
        std::string number = std::to_string(d);
        if (number.size() < 2) number = "0" + number;
        const std::string picture = joinPath(toLocalPath(sOutPath), base + number + ".bmp");
        // The image borrows the frame's buffer, so frame must outlive it. The row length is given
        // because these rows are packed, while QImage would otherwise expect them aligned to 4
        // bytes.
        const QImage img(frame.rgb.data(), frame.width, frame.height, frame.width * 3,
                         QImage::Format_RGB888);
        if (!img.save(QString::fromStdString(picture), "BMP"))
            return fail("Cannot write " + picture);
        out << storedNameOf(picture) << "\r\n";
    }
    // Closing flushes the last buffered lines, so checking afterwards also catches a write that
    // fails only then, as on a full disk.
    out.close();
    if (!out) return fail("Cannot write " + project);
    return true;
}

}  // namespace lumi::ravelin
