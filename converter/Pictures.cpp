// Still pictures and movies: native frame files or 24-bit bitmaps, and the
// movie files the card-reading displays take as they are.

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "converter/ConverterFiles.h"
#include "converter/classMasterRoutines.h"
#include "core/movie/MovieReader.h"
#include "core/playfile/FrameInfoClass.h"
#include "platform/Clock.h"
#include "platform/FileCopy.h"
#include "platform/FileRoutines.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/qt/QImageCanvas.h"

namespace lumi {

namespace fs = std::filesystem;

namespace {

// The format is found from the file's content, so a wrongly named extension still loads. A failed
// read comes back as a null image, which the caller has to test for. The rest become RGB32, which
// drops any alpha.
QImage readPicture(const std::string& file) {
    QImageReader reader(QFile::decodeName(file.c_str()));
    reader.setDecideFormatFromContent(true);
    QImage img = reader.read();
    return img.isNull() ? img : img.convertToFormat(QImage::Format_RGB32);
}

// Copies dot by dot through the colour helpers, so the result does not depend on how Color packs
// its channels. Both the native frames and the rewritten AVI take their pictures from here.
QImage frameImage(const MovieFrame& frame) {
    QImage img(frame.width, frame.height, QImage::Format_RGB32);
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const Color c = frame.pixel(x, y);
            img.setPixel(x, y, qRgb(colorRed(c), colorGreen(c), colorBlue(c)));
        }
    return img;
}

// Lowest byte first, as RIFF files store numbers, whatever the byte order of this machine: 56 is
// written as 38 00 00 00 in hex.
void put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void put16(std::string& out, uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

// The widest movie, in dots, the display's movie reader takes.
constexpr int kWidestMovie = 512;

// The top byte is widened to unsigned before the shift, because a value of 128 or more shifted by
// 24 would run into the sign bit of an int.
uint32_t le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// True when the display's movie reader takes the file as it is: a RIFF/AVI
// whose header chunks it knows, uncompressed frames of a bit count it
// converts, at most 512 dots wide.
bool displayReadsMovie(const std::string& path) {
    std::ifstream in(toLocalPath(path), std::ios::binary);
    unsigned char head[12];
    if (!in.read(reinterpret_cast<char*>(head), 12) || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "AVI ", 4) != 0)
        return false;
    // Walks the chunks in file order and succeeds on reaching the movi list, so the headers before
    // it have passed by then. The guard ends the walk after 4096 chunks or lists.
    for (int guard = 0; guard < 4096; ++guard) {
        unsigned char hd[8];
        if (!in.read(reinterpret_cast<char*>(hd), 8)) return false;
        const uint32_t size = le32(hd + 4);
        if (std::memcmp(hd, "LIST", 4) == 0) {
            char type[4];
            // The list type is part of the list's size, so a list smaller than 4 bytes cannot be
            // valid.
            if (size < 4 || !in.read(type, 4)) return false;
            if (std::memcmp(type, "movi", 4) == 0) return true;
            // The header lists hdrl, strl and odml are entered: reading simply goes on with the
            // chunks inside them. Another list is skipped whole, less the 4 type bytes already
            // read and plus the pad byte of an odd size. A size of 27 skips 27 - 4 + 1 = 24 bytes.
            if (std::memcmp(type, "hdrl", 4) != 0 && std::memcmp(type, "strl", 4) != 0 &&
                std::memcmp(type, "odml", 4) != 0)
                in.seekg(size - 4 + (size & 1), std::ios::cur);
            continue;
        }
        const bool known = std::memcmp(hd, "avih", 4) == 0 || std::memcmp(hd, "strh", 4) == 0 ||
                           std::memcmp(hd, "strf", 4) == 0 || std::memcmp(hd, "strd", 4) == 0 ||
                           std::memcmp(hd, "strn", 4) == 0 || std::memcmp(hd, "dmlh", 4) == 0 ||
                           std::memcmp(hd, "JUNK", 4) == 0;
        // The 1 MB limit comes before the buffer is allocated, so a damaged size field cannot ask
        // for gigabytes.
        if (!known || size > (1u << 20)) return false;
        std::string data(size, '\0');
        if (!in.read(data.data(), size)) return false;
        const auto* d = reinterpret_cast<const unsigned char*>(data.data());
        if (std::memcmp(hd, "strh", 4) == 0 && size != 56 && size != 64) return false;
        // Format chunks of 14 or 72 bytes pass without the bitmap checks. The others must hold a
        // 40-byte bitmap header and at most 1024 bytes after it, room for 256 colours of 4 bytes.
        // A chunk of 18 bytes is therefore refused.
        if (std::memcmp(hd, "strf", 4) == 0 && size != 14 && size != 72) {
            if (size < 40 || size - 40 > 1024) return false;
            // In the bitmap header the width stands at byte 4, the bit count at byte 14 and the
            // compression at byte 16, where 0 means uncompressed rows.
            const auto width = static_cast<int32_t>(le32(d + 4));
            const unsigned bits = d[14] | (d[15] << 8);
            const bool bitsOk =
                bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
            if (le32(d + 16) != 0 || !bitsOk || width <= 0 || width > kWidestMovie) return false;
        }
    }
    // Reached when the guard runs out before a movi list was found.
    return false;
}

// Writes the open movie scaled to w x h (with `crop`, its top-left w x h
// dots) as an uncompressed AVI of 24-bit frames (rows bottom first), at the
// movie's own rate, as the stills are stretched. False with `error` when the
// copy would not fit the file's 32-bit sizes (checked before anything is
// written), a frame cannot be read or the file cannot be written.
bool writeStretchedMovie(MovieReader& movie, const std::string& path, int w, int h,
                         std::string& error, bool crop = false) {
    const auto count = static_cast<uint32_t>(std::max<int64_t>(movie.frameCount(), 0));
    uint32_t rate = static_cast<uint32_t>(std::max<int64_t>(movie.rate(), 0));
    uint32_t scale = static_cast<uint32_t>(std::max<int64_t>(movie.rateScale(), 0));
    // A movie without a usable rate is written at 10 frames a second. This also keeps the
    // divisions by rate and scale below from dividing by zero.
    if (rate == 0 || scale == 0) rate = 10, scale = 1;
    // Bitmap rows are padded to a multiple of 4 bytes: 97 dots take 291 bytes and are stored as
    // 292, while 96 dots take 288 and need no padding.
    const uint64_t stride64 = (static_cast<uint64_t>(w) * 3 + 3) / 4 * 4;
    const uint64_t frameBytes64 = stride64 * static_cast<uint64_t>(h);
    // The sum follows the layout written below: the AVI mark, the header list, the movi list and
    // the index. It comes to 224 + count * (24 + frame bytes). Ten frames of 96 x 32 dots have
    // 9216 bytes each and give 92624. It is computed in 64 bits so that an oversized movie shows
    // up here instead of wrapping round.
    const uint64_t riffSize64 = 4 + (8 + 4 + (8 + 56) + (8 + 4 + (8 + 56) + (8 + 40))) +
                                (8 + 4 + static_cast<uint64_t>(count) * (8 + frameBytes64)) +
                                (8 + 16ull * count);
    if (riffSize64 > 0xFFFFFFFFull) {
        // The 8 bytes added in the message are the RIFF mark and its size field, which the RIFF
        // size itself leaves out.
        error = "The movie " + GetFileNameFromString(path) + " as " + std::to_string(w) + " x " +
                std::to_string(h) + " dots of " + std::to_string(count) + " frames would be " +
                std::to_string(riffSize64 + 8) +
                " bytes, more than a movie file holds (4 GB); shorten it or show it at its own "
                "size";
        return false;
    }
    const auto stride = static_cast<uint32_t>(stride64);
    const auto frameBytes = static_cast<uint32_t>(frameBytes64);
    // These sizes must agree with the bytes appended below. A field added to or taken from a
    // header changes its own chunk size, the sizes of the lists round it and the RIFF total above.
    const uint32_t moviSize = 4 + count * (8 + frameBytes);
    const uint32_t strlSize = 4 + (8 + 56) + (8 + 40);
    const uint32_t hdrlSize = 4 + (8 + 56) + (8 + strlSize);
    std::string head = "RIFF";
    put32(head, static_cast<uint32_t>(riffSize64));
    head += "AVI LIST";
    put32(head, hdrlSize);
    head += "hdrlavih";
    put32(head, 56);
    // The main header holds the time per frame in microseconds: rate 25 and scale 1 give 40000.
    // The 64-bit constant keeps the product from overflowing.
    put32(head, static_cast<uint32_t>(1000000ull * scale / rate));
    // The highest data rate in bytes a second. The whole frames per second are raised by one to
    // cover a fraction, and the result is capped at what the field can hold.
    put32(head, static_cast<uint32_t>(
                    std::min<uint64_t>(frameBytes64 * (rate / scale + 1), 0xFFFFFFFFull)));
    put32(head, 0);
    put32(head, 0x10);  // an index follows
    put32(head, count);
    put32(head, 0);
    put32(head, 1);
    put32(head, frameBytes);
    put32(head, static_cast<uint32_t>(w));
    put32(head, static_cast<uint32_t>(h));
    for (int i = 0; i < 4; ++i) put32(head, 0);
    head += "LIST";
    put32(head, strlSize);
    head += "strlstrh";
    put32(head, 56);
    head += "vidsDIB ";
    put32(head, 0);
    put32(head, 0);
    put32(head, 0);
    // The stream header wants scale before rate; rate divided by scale is the frames per second.
    put32(head, scale);
    put32(head, rate);
    put32(head, 0);
    put32(head, count);
    put32(head, frameBytes);
    // All bits set leaves the quality at its default.
    put32(head, 0xFFFFFFFF);
    put32(head, 0);
    put16(head, 0);
    put16(head, 0);
    put16(head, static_cast<uint16_t>(w));
    put16(head, static_cast<uint16_t>(h));
    head += "strf";
    put32(head, 40);
    put32(head, 40);
    put32(head, static_cast<uint32_t>(w));
    // A positive height says that the rows are stored bottom first, which the frame loop below has
    // to match.
    put32(head, static_cast<uint32_t>(h));
    put16(head, 1);
    put16(head, 24);
    put32(head, 0);
    put32(head, frameBytes);
    for (int i = 0; i < 4; ++i) put32(head, 0);
    head += "LIST";
    put32(head, moviSize);
    head += "movi";

    // Opening truncates an existing file, so the size check has to come before this.
    QFile file(QFile::decodeName(toLocalPath(path).c_str()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error = "Unable to write " + path;
        return false;
    }
    bool ok = file.write(head.data(), static_cast<qint64>(head.size())) ==
              static_cast<qint64>(head.size());
    std::string chunk;
    for (uint32_t k = 0; ok && k < count; ++k) {
        MovieFrame frame;
        if (!movie.readFrame(k, frame)) {
            error = movie.errorText();
            return false;
        }
        // The crop copies the top-left corner dot for dot. The other way scales to exactly w x h
        // without keeping the proportions, taking the nearest dot so that no blended colours
        // appear. Both end as RGB888, whose bytes lie as red, green, blue.
        const QImage picture = frameImage(frame);
        const QImage scaled =
            (crop ? picture.copy(0, 0, w, h)
                  : picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation))
                .convertToFormat(QImage::Format_RGB888);
        // Assigning the mark also clears the previous frame, while the string can keep its memory
        // for the next one.
        chunk = "00db";
        put32(chunk, frameBytes);
        for (int y = h - 1; y >= 0; --y) {
            const uchar* row = scaled.constScanLine(y);
            for (int x = 0; x < w; ++x) {
                // The file wants blue, green, red, so the three bytes are taken in reverse.
                chunk += static_cast<char>(row[3 * x + 2]);
                chunk += static_cast<char>(row[3 * x + 1]);
                chunk += static_cast<char>(row[3 * x]);
            }
            // Pads the row up to the stride: one zero byte at 97 dots, none at 96.
            chunk.append(stride - static_cast<uint32_t>(w) * 3, '\0');
        }
        ok = file.write(chunk.data(), static_cast<qint64>(chunk.size())) ==
             static_cast<qint64>(chunk.size());
    }
    std::string index = "idx1";
    put32(index, 16 * count);
    for (uint32_t k = 0; k < count; ++k) {
        index += "00db";
        put32(index, 0x10);  // a key frame
        // Offsets count from the movi mark, not from the start of the file. Frame 0 lies at 4;
        // with frames of 9216 bytes, frame 1 lies at 4 + 9224 = 9228.
        put32(index, 4 + k * (8 + frameBytes));
        put32(index, frameBytes);
    }
    ok = ok && file.write(index.data(), static_cast<qint64>(index.size())) ==
                   static_cast<qint64>(index.size());
    // The flush brings out errors of data still buffered, such as a full disk, before success is
    // returned.
    if (!ok || !file.flush()) {
        error = "Unable to write " + path;
        return false;
    }
    return true;
}

// Takes apart the list of frame files that ConvertAvi joins with semicolons. Empty parts are
// dropped, so a movie of which no frame was converted gives an empty list rather than one nameless
// file.
std::vector<std::string> splitNames(const std::string& joined) {
    std::vector<std::string> names;
    for (auto& n : split(joined, ';'))
        if (!n.empty()) names.push_back(n);
    return names;
}

}  // namespace

// Uses the counter and then advances it: 7 gives CMP0007.BMP and leaves 8. Four digits are the
// minimum, so 10000 gives CMP10000.BMP.
std::string classMasterRoutines::GetNextCBMPName() {
    return "CMP" + conv::formatDigits(cbmpCounter_++, 4) + ".BMP";
}

// Converts a picture the first time it is asked for and afterwards only lists the finished file
// again. The result is remembered by source and mode, as the stretched and the cut form of one
// picture are different files.
void classMasterRoutines::stillPicture(FrameInfoClass& pf, int32_t delay, int16_t suffix) {
    const auto& cfg = converterSettings();
    const std::string source = pf.PicturefileName();
    const bool stretch = pf.PictureFileDisplay() == 0;
    const std::string key = source + (stretch ? "s" : "c");
    if (auto done = doneFiles_.find(key); done != doneFiles_.end()) {
        // A repeat carries this frame's own delay and codes but no file time. Its last two flags
        // are the reverse of those the converter gives at the first listing.
        list_->AddPlayOrderEntry(done->second, delay, pf.PrefixCode(), suffix, false, true, false,
                                 UnknownTimeStamp());
        return;
    }
    if (!conv::existingFile(source)) {
        report("Picture file not found: " + source);
        return;
    }
    // For native frames, the last three letters of this name choose the kind of file, and the
    // converter builds the rest from the source's short name. For bitmaps it replaces the whole
    // name.
    std::string name = std::string(stretch ? "BIT" : "BI") + conv::formatDigits(picCounter_, 5) +
                       (NeedsNativeFrames(cfg.signtype) ? ".BSP" : ".BMP");
    if (!ConvertBitmapToDisplayableFile(source, name, stretch, delay, pf.PrefixCode(), suffix, true,
                                        nullptr, false, false))
        return;
    // Reached after a successful conversion, so a failed picture uses no number and is tried again
    // next time. The name was passed by reference and now holds the one really used.
    ++picCounter_;
    doneFiles_[key] = output_ + name;
    delays_[key] = 0;
}

// Brings a picture to size, writes it as a native frame or a 24-bit bitmap and adds it to the play
// order. The picture comes from sInputFile or, when given, from preloaded. On return sOutputFile
// holds the name used, so callers must read it after the call. Failures are reported and give
// false.
bool classMasterRoutines::ConvertBitmapToDisplayableFile(const std::string& sInputFile,
                                                         std::string& sOutputFile, bool Stretch,
                                                         int32_t Delay, int16_t Prefix,
                                                         int16_t Suffix, bool GraphicOnly,
                                                         const QImage* preloaded, bool UploadOnly,
                                                         bool OriginalSize) {
    const auto& cfg = converterSettings();
    try {
        std::error_code ec;
        // A folder that already exists is no error. Other failures are left in ec and show up when
        // the file is written.
        fs::create_directory(toLocalPath(output_), ec);
        // A movie frame's input is its output name, not a file.
        const bool frameName = preloaded && GetFileNameFromString(sInputFile) == sInputFile;
        const auto source = frameName ? std::nullopt : conv::existingFile(sInputFile);
        QImage picture;
        if (preloaded) {
            picture = preloaded->convertToFormat(QImage::Format_RGB32);
        } else {
            if (!source) {
                report("Picture file not found: " + sInputFile);
                return false;
            }
            picture = readPicture(*source);
            if (picture.isNull()) {
                report("Native Conversion Failed Unable to read picture " + sInputFile);
                return false;
            }
        }
        // Kept from before the resizing; the time stamp rule for cut pictures further down needs
        // the original size.
        const int origW = picture.width();
        const int origH = picture.height();
        if (!OriginalSize) {
            // The cut keeps the top-left corner. On a display of 96 x 32 dots a picture of 200 x
            // 100 loses all beyond that, while one of 50 x 20 is filled up with black on the right
            // and below.
            if (Stretch)
                picture = picture.scaled(cfg.PixelsWide, cfg.PixelsHigh, Qt::IgnoreAspectRatio,
                                         Qt::FastTransformation);
            else
                picture = picture.copy(0, 0, cfg.PixelsWide, cfg.PixelsHigh);
        }
        const std::string sourceKey = source ? *source : sInputFile;
        TimeStamp stamp = clock().now();
        std::string entryPath;
        if (NeedsNativeFrames(cfg.signtype)) {
            if (source) {
                // The caller's name matters here for its last three letters alone. A cut picture
                // turns BSP into BCP, so PHOTO.PNG becomes PHOTO.BSP when stretched and PHOTO.BCP
                // when cut; the dot stays because just three letters are replaced.
                std::string kind = sOutputFile.size() >= 3
                                       ? toUpper(sOutputFile.substr(sOutputFile.size() - 3))
                                       : "";
                if (kind == "BSP" && !Stretch) kind = "BCP";
                std::string shortName = conv::shortFileName(*source);
                shortName = (shortName.size() >= 3 ? shortName.substr(0, shortName.size() - 3)
                                                   : shortName) +
                            kind;
                // The name is claimed for the source together with the mode, so the stretched and
                // the cut form of one picture make separate claims.
                sOutputFile = claimName(shortName, sourceKey + (Stretch ? "|s" : "|c"));
                stamp = conv::fileTimeOrNow(*source);
            } else {
                // Movie frames come here with a name ConvertAvi has already claimed.
                sOutputFile = toUpper(sOutputFile);
            }
            QImageCanvas canvas(picture, 0);
            // The packer must know the display type and its switches before it takes the dots. A
            // frame size of -1 is its sign that it has no result, and this is reported after a
            // second try.
            packer_.GetSignConfiguratione(cfg.signtype, cfg.Switch1, cfg.Switch2);
            packer_.GetPixFromBMP(canvas, stopX_ - startX_, stopY_ - startY_, startX_, startY_);
            if (packer_.GetFrameSize() == -1)
                packer_.GetPixFromBMP(canvas, stopX_ - startX_, stopY_ - startY_, startX_, startY_);
            if (packer_.GetFrameSize() == -1) {
                report("Native Conversion Failed The display type has no native frame layout");
                return false;
            }
            const auto& frame = packer_.Frame();
            std::string bytes(frame.begin(), frame.end());
            // For these displays the frame ends in two zero bytes when stretched and one when cut.
            // Pictures kept at their original size, as in scrolling text, get none.
            if (IsSignGlidecast(cfg.signtype) && !OriginalSize) bytes.append(Stretch ? 2 : 1, '\0');
            entryPath = output_ + sOutputFile;
            if (!writeOutput(bytes, entryPath)) return false;
        } else {
            // Replaces the last four characters, the dot and a three-letter extension: PHOTO.PNG
            // becomes PHOTO.BMP.
            std::string shortName =
                source ? conv::shortFileName(*source) : toUpper(GetFileNameFromString(sInputFile));
            shortName =
                (shortName.size() >= 4 ? shortName.substr(0, shortName.size() - 4) : shortName) +
                ".BMP";
            sOutputFile = claimName(shortName, sourceKey + (Stretch ? "|s" : "|c"));
            stamp = source ? conv::fileTimeOrNow(*source) : clock().now();
            // A cut picture larger than the display in both directions is listed ten minutes later
            // than its file's time. On 96 x 32 dots this holds for 200 x 100 but not for 200 x 32.
            if (IsSignRZ4(cfg.signtype) && !Stretch && origW > cfg.PixelsWide &&
                origH > cfg.PixelsHigh)
                stamp += std::chrono::minutes(10);
            entryPath = output_ + sOutputFile;
            const QImage out = picture.convertToFormat(QImage::Format_RGB888);
            // The file is written under the upper-case form of the name, while the play order gets
            // entryPath.
            if (!out.save(QFile::decodeName(toLocalPath(UpperFileName(entryPath)).c_str()),
                          "BMP")) {
                report("Unable to write " + entryPath);
                return false;
            }
        }
        // The suffix code goes along for graphic-only frames; others are listed with 0.
        list_->AddPlayOrderEntry(entryPath, Delay, Prefix, GraphicOnly ? Suffix : 0, UploadOnly,
                                 false, true, stamp);
        return true;
    } catch (const std::exception& e) {
        report(std::string("Native Conversion Failed ") + e.what());
        return false;
    }
}

namespace {

// A movie's conversion is reused only for what was asked of it: stretched or
// cut, the whole movie or its first frame.
std::string movieKey(const std::string& source, bool stretch, bool firstFrameOnly) {
    // A stretched whole movie clip.avi gets the key clip.avi|s|*, and its first frame alone
    // clip.avi|s|1.
    return source + (stretch ? "|s" : "|c") + (firstFrameOnly ? "|1" : "|*");
}

}  // namespace

void classMasterRoutines::moviePicture(FrameInfoClass& pf, int32_t delay, int16_t suffix) {
    const std::string source = pf.PicturefileName();
    const int16_t prefix = pf.PrefixCode();
    const std::string key = movieKey(source, pf.PictureFileDisplay() == 0, pf.AVIFrames() == 1);
    // Lists the files of an earlier conversion again without opening the movie. The last file is
    // held for its frame time plus the delay: three frames of 40 ms with a delay of 2000 are
    // listed with 40, 40 and 2040.
    if (auto done = doneFiles_.find(key); !source.empty() && done != doneFiles_.end()) {
        const auto names = splitNames(done->second);
        const int32_t perFrame = delays_[key];
        for (size_t k = 0; k < names.size(); ++k) {
            const bool first = k == 0;
            const bool last = k + 1 == names.size();
            int16_t p = 0, s = 0;
            int32_t d = perFrame;
            if (first) p = prefix;
            // In a repeat the last file carries the prefix as well as the suffix. A single file
            // gets the prefix and no suffix.
            if (last) {
                p = prefix;
                s = names.size() == 1 ? 0 : suffix;
                d += delay;
            }
            list_->AddPlayOrderEntry(names[k], d, p, s, false, true, false, UnknownTimeStamp());
        }
        return;
    }
    if (!conv::existingFile(source)) {
        report("Movie file not found: " + source);
        return;
    }
    // The counter is passed as the number of the movie's first frame; ConvertAvi advances it.
    ConvertAvi(source, aviCounter_, pf.PictureFileDisplay() == 0, delay, prefix, suffix, true,
               pf.AVIFrames() == 1);
}

// Native displays get one file per frame; the others get a movie file, or a bitmap when just the
// first frame is wanted. Each successful way stores its files and frame time under movieKey, which
// moviePicture looks up for repeats. A conversion that fails or is cancelled stores nothing.
bool classMasterRoutines::ConvertAvi(const std::string& source, int16_t start, bool Stretch,
                                     int32_t delay, int16_t Prefix, int16_t Suffix,
                                     bool GraphicOnly, bool firstFrameOnly) {
    auto& cfg = converterSettings();
    SettingsInfoClass settings;
    settings.GetSettingsFromDisk("LumicueLite.ini");
    // A fixed delay from the settings file wins over the frame's delay. For native displays the
    // branches below replace the latter by the default delay or the movie's own rate.
    int32_t perFrame = settings.AVIFixedDelay() ? settings.AVIDelay() : delay;
    const auto file = conv::existingFile(source);
    if (!file) return false;
    const std::string shortName = conv::shortFileName(*file);
    const std::string key = movieKey(source, Stretch, firstFrameOnly);
    MovieReader movie;
    if (NeedsNativeFrames(cfg.signtype)) {
        if (!movie.open(*file)) {
            report(movie.errorText() + " when Converting AVI to Bitmap");
            return false;
        }
        int64_t count = movie.frameCount();
        if (firstFrameOnly) {
            count = std::min<int64_t>(count, 1);
            perFrame = settings.AVIFixedDelay() ? settings.AVIDelay() : settings.DefaultDelay();
        } else if (!settings.AVIFixedDelay()) {
            const double fps = movie.framesPerSecond();
            // At 25 frames a second this gives 40 ms. A movie that tells no rate gets 0.
            perFrame = fps > 0 ? toInt32(1000.0 / fps) : 0;
        }
        // Moved on by the whole count before the loop, so the next movie's numbers begin after
        // this one's even when some frames fail: start 0 with 30 frames leaves 30.
        aviCounter_ = static_cast<int16_t>(start + count);
        const size_t dot = shortName.rfind('.');
        const std::string base = dot == std::string::npos ? shortName : shortName.substr(0, dot);
        std::string joined;
        for (int64_t k = 0; k < count; ++k) {
            const bool last = k == count - 1;
            // The frame's delay is added to the last picture, which holds the movie's end on the
            // display.
            const int32_t hold = last ? delay : 0;
            if (myProgress)
                myProgress(
                    static_cast<int16_t>(roundHalfEven(static_cast<double>(k) / count * 100.0)));
            // Lets waiting events run during a long conversion, so a cancel can arrive. cfg is a
            // reference, so the test below sees the change.
            if (QCoreApplication::instance()) QCoreApplication::processEvents();
            MovieFrame frame;
            if (!movie.readFrame(k, frame)) {
                report(movie.errorText() + " when Converting AVI to Bitmap");
                // A frame that cannot be read is reported and left out; the others still follow.
                continue;
            }
            if (cfg.cancel) return false;
            const QImage image = frameImage(frame);
            // The extension is the running number, as in CLIP.003, with at least three digits.
            std::string name = claimName(base + "." + conv::formatDigits(start + k, 3), *file);
            int16_t p = 0, s = 0;
            // With prefix 5000 and suffix 11006, three frames get 5000 and 0, then 0 and 0, then 0
            // and 11006. A movie of one frame counts as the first and gets no suffix. The value
            // 9999 is the exception that the frames in between carry too.
            if (k == 0)
                p = Prefix;
            else if (last)
                s = Suffix;
            else {
                if (Prefix == 9999) p = Prefix;
                if (Suffix == 9999) s = Suffix;
            }
            // The same string is input and output. The bare name together with the preloaded
            // picture tells the converter that there is no source file to look for.
            if (ConvertBitmapToDisplayableFile(name, name, Stretch, perFrame + hold, p, s,
                                               GraphicOnly, &image, false, false)) {
                if (!joined.empty()) joined += ";";
                joined += output_ + name;
            }
        }
        doneFiles_[key] = joined;
        delays_[key] = perFrame;
        return true;
    }

    // Card-reading displays play the movie file itself; of a movie shown by
    // its first frame they get that frame's picture alone (the play order
    // names no other file).
    if (firstFrameOnly) {
        ++aviCounter_;
        MovieFrame frame;
        if (!movie.open(*file) || !movie.readFrame(0, frame)) {
            report(movie.errorText() + " when Converting AVI to Bitmap");
            return false;
        }
        const QImage image = frameImage(frame);
        std::string name = "BMP";
        // The movie's full path goes along with the picture, so the bitmap takes its short name
        // and time from the movie. The name passed in is replaced.
        if (!ConvertBitmapToDisplayableFile(*file, name, Stretch, perFrame, Prefix, 0, GraphicOnly,
                                            &image, false, false))
            return false;
        doneFiles_[key] = output_ + name;
        delays_[key] = 0;
        return true;
    }
    // Ends both ways of supplying a movie file. The time listed is that of the source movie, not
    // of the copy just written, so an unchanged movie keeps its time from one conversion to the
    // next. The stored frame time of 0 makes a repeat use its own delay alone.
    const auto listMovie = [&](const std::string& target) {
        doneFiles_[key] = target;
        delays_[key] = 0;
        ++aviCounter_;
        list_->AddPlayOrderEntry(target, perFrame, Prefix, Suffix, false, false, true,
                                 conv::fileTimeOrNow(*file));
        return true;
    };
    // A movie shown stretched is scaled to the display, which shows a movie
    // at its own size; one of the display's size goes as it is, unless the
    // display's reader refuses the file (a header chunk it does not know,
    // compressed frames): then it is written again, at its own size, in the
    // form the display reads (no wider than the 512 dots it takes).
    // The display's reader takes no movie wider than 512 dots. One shown at
    // its own size on a display no wider goes as its top-left corner of the
    // display's size, all the display shows of it; one the display would
    // have to show wider is refused, and the whole playfile with it.
    const bool opened = movie.open(*file);
    // A movie that does not open has no size to compare. It is neither scaled, cut nor refused
    // here, and goes on to the plain copy at the end.
    const bool resize =
        Stretch && opened && (movie.width() != cfg.PixelsWide || movie.height() != cfg.PixelsHigh);
    const int wide = resize ? cfg.PixelsWide : movie.width();
    // A movie 720 dots wide at its own size is cut on a display of 96 dots and refused on one of
    // 640.
    const bool crop = opened && !resize && wide > kWidestMovie && cfg.PixelsWide <= kWidestMovie;
    if (opened && wide > kWidestMovie && !crop) {
        refused_ = true;
        report("The movie " + shortName + " would be shown " + std::to_string(wide) +
               " dots wide, more than the " + std::to_string(kWidestMovie) +
               " the display plays; show it on a display no wider than " +
               std::to_string(kWidestMovie) + " dots, or narrow it" +
               " when Converting AVI to Bitmap");
        return false;
    }
    if (resize || crop || (opened && !displayReadsMovie(*file))) {
        const size_t dot = shortName.rfind('.');
        const std::string base = dot == std::string::npos ? shortName : shortName.substr(0, dot);
        // Claimed by the key rather than the file, since the contents depend on the mode; the
        // unchanged copy below is claimed by the file itself.
        const std::string target = output_ + claimName(base + ".AVI", key);
        std::string error;
        const int w = resize ? cfg.PixelsWide
                      : crop ? std::min<int>(movie.width(), cfg.PixelsWide)
                             : movie.width();
        const int h = resize ? cfg.PixelsHigh
                      : crop ? std::min<int>(movie.height(), cfg.PixelsHigh)
                             : movie.height();
        if (!writeStretchedMovie(movie, UpperFileName(target), w, h, error, crop)) {
            refused_ = true;
            report(error + " when Converting AVI to Bitmap");
            return false;
        }
        return listMovie(target);
    }
    const std::string target = output_ + claimName(shortName, *file);
    std::error_code ec;
    if (!copyFileOnto(*file, target, ec)) {
        report("Unable to write " + target);
        return false;
    }
    return listMovie(target);
}

// Replaces the picture tags in scrolling text by the display's picture code and converts the
// pictures on the way. Text outside the tags is passed on unchanged, and so is a tag without a
// closing brace, together with all that follows it.
std::string classMasterRoutines::InsertBMPToScroll(const std::string& coded) {
    const auto& cfg = converterSettings();
    std::string out;
    size_t pos = 0;
    for (;;) {
        const size_t tag = ifind(coded, "{bmp=", pos);
        if (tag == std::string::npos) break;
        const size_t close = coded.find('}', tag);
        if (close == std::string::npos) break;
        out += coded.substr(pos, tag - pos);
        // The 5 is the length of the tag's opening, up to and including the equals sign.
        const std::string path = coded.substr(tag + 5, close - tag - 5);
        int width = 0;
        if (auto file = conv::existingFile(path))
            width = QImageReader(QFile::decodeName(file->c_str())).size().width();
        std::string name = GetNextCBMPName();
        // Uploaded without a showing of its own and kept at its original size, as it stands within
        // the line. The call may change name, so the text below must be built after it.
        ConvertBitmapToDisplayableFile(path, name, false, 0, 0, 0, false, nullptr, true, true);
        width = std::max(0, std::min(width, static_cast<int>(cfg.PixelsWide)));
        // The code is character 30, a 9, the width in three digits and the file name, closed by
        // character 30 and a 9. On a display of 96 dots a picture 200 wide is written as 096.
        out += std::string(1, 30) + "9" + conv::formatDigits(width, 3) + toUpper(name) +
               std::string(1, 30) + "9";
        pos = close + 1;
    }
    return out + coded.substr(pos);
}

}  // namespace lumi
