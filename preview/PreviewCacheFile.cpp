// The frame bitmap cache file: a Windows bitmap of the drawn frame, built in
// memory and saved whole or not at all. A picture of at most 256 colours is
// stored with a colour table, run-length coded when that is smaller; any
// other picture as 24 bits per dot.

#include <QImage>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "preview/PreviewEngine.h"

namespace lumi {

namespace {

class BitmapBytes {
  public:
    void u16(uint32_t v) {
        out_.push_back(static_cast<char>(v & 0xFF));
        out_.push_back(static_cast<char>((v >> 8) & 0xFF));
    }
    void u32(uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void byte(uint32_t v) { out_.push_back(static_cast<char>(v & 0xFF)); }
    void bytes(const uint8_t* p, size_t n) { out_.insert(out_.end(), p, p + n); }
    void zeros(size_t n) { out_.insert(out_.end(), n, '\0'); }
    void reserve(size_t n) { out_.reserve(n); }
    std::string& data() { return out_; }

  private:
    std::string out_;
};

constexpr uint32_t kFileHeader = 14;
constexpr uint32_t kInfoHeader = 40;
constexpr uint32_t kRle8 = 1;

void bitmapHeaders(BitmapBytes& b, const QImage& picture, uint32_t bits, uint32_t compression,
                   uint32_t colours, uint32_t imageBytes) {
    const uint32_t offset = kFileHeader + kInfoHeader + 4 * colours;
    b.reserve(offset + imageBytes);
    b.byte('B');
    b.byte('M');
    b.u32(offset + imageBytes);
    b.u32(0);
    b.u32(offset);
    b.u32(kInfoHeader);
    b.u32(static_cast<uint32_t>(picture.width()));
    b.u32(static_cast<uint32_t>(picture.height()));
    b.u16(1);
    b.u16(bits);
    b.u32(compression);
    b.u32(imageBytes);
    b.u32(static_cast<uint32_t>(picture.dotsPerMeterX()));
    b.u32(static_cast<uint32_t>(picture.dotsPerMeterY()));
    b.u32(colours);
    b.u32(colours);
}

// The number of a colour in `colours`, added when new; -1 past 256 colours.
int colourNumber(std::vector<QRgb>& colours, QRgb c) {
    const auto it = std::find(colours.begin(), colours.end(), c);
    if (it != colours.end()) return static_cast<int>(it - colours.begin());
    if (colours.size() == 256) return -1;
    colours.push_back(c);
    return static_cast<int>(colours.size() - 1);
}

// The end of the run of colour c (alpha byte left out) that starts at x.
int runEnd(const QRgb* row, int x, int w, QRgb c) {
    const uint64_t two = (static_cast<uint64_t>(c) << 32) | c;
    int e = x + 1;
    while (e + 2 <= w) {
        uint64_t pair;
        std::memcpy(&pair, row + e, sizeof pair);
        if ((pair & 0x00FFFFFF00FFFFFFull) != two) break;
        e += 2;
    }
    while (e < w && (row[e] & 0x00FFFFFFu) == c) ++e;
    return e;
}

// Run-length code of the rows, bottom row first: runs of up to 255 dots,
// each row ended, the picture ended. False past 256 colours.
bool rle8(const QImage& picture, std::vector<QRgb>& colours, std::string& out) {
    const int w = picture.width(), h = picture.height();
    out.reserve(static_cast<size_t>(h) * 16);
    QRgb last = 0;
    int lastNumber = -1;
    for (int y = h - 1; y >= 0; --y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < w;) {
            const QRgb c = row[x] & 0x00FFFFFFu;
            const int e = runEnd(row, x, w, c);
            if (lastNumber < 0 || c != last) {
                lastNumber = colourNumber(colours, c);
                if (lastNumber < 0) return false;
                last = c;
            }
            for (int left = e - x; left > 0; left -= 255) {
                out.push_back(static_cast<char>(std::min(left, 255)));
                out.push_back(static_cast<char>(lastNumber));
            }
            x = e;
        }
        out.push_back('\0');
        out.push_back(y == 0 ? '\1' : '\0');
    }
    return true;
}

std::string encodeBitmap(const QImage& picture) {
    const int w = picture.width(), h = picture.height();
    BitmapBytes b;
    std::vector<QRgb> colours;
    std::string coded;
    if (rle8(picture, colours, coded)) {
        const uint32_t n = static_cast<uint32_t>(colours.size());
        const size_t stride = (static_cast<size_t>(w) + 3) / 4 * 4;
        const bool runs = coded.size() < stride * static_cast<size_t>(h);
        const uint32_t size = static_cast<uint32_t>(runs ? coded.size() : stride * h);
        bitmapHeaders(b, picture, 8, runs ? kRle8 : 0, n, size);
        for (QRgb c : colours) {
            b.byte(qBlue(c));
            b.byte(qGreen(c));
            b.byte(qRed(c));
            b.byte(0);
        }
        if (runs) {
            b.data() += coded;
        } else {
            std::vector<uint8_t> row(stride, 0);
            for (int y = h - 1; y >= 0; --y) {
                const QRgb* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
                for (int x = 0; x < w; ++x)
                    row[static_cast<size_t>(x)] =
                        static_cast<uint8_t>(colourNumber(colours, line[x] & 0x00FFFFFFu));
                b.bytes(row.data(), row.size());
            }
        }
        return std::move(b.data());
    }
    const size_t stride = (static_cast<size_t>(w) * 3 + 3) / 4 * 4;
    bitmapHeaders(b, picture, 24, 0, 0, static_cast<uint32_t>(stride * h));
    std::vector<uint8_t> row(stride, 0);
    for (int y = h - 1; y >= 0; --y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            row[3 * static_cast<size_t>(x)] = static_cast<uint8_t>(qBlue(line[x]));
            row[3 * static_cast<size_t>(x) + 1] = static_cast<uint8_t>(qGreen(line[x]));
            row[3 * static_cast<size_t>(x) + 2] = static_cast<uint8_t>(qRed(line[x]));
        }
        b.bytes(row.data(), row.size());
    }
    return std::move(b.data());
}

}  // namespace

bool writeCacheBitmap(const std::string& file, const QImage& picture) {
    if (picture.isNull()) return false;
    const QImage rgb = picture.format() == QImage::Format_RGB32
                           ? picture
                           : picture.convertToFormat(QImage::Format_RGB32);
    // A write that fails leaves the file as it was, never cut short.
    return saveFileAtomically(file, encodeBitmap(rgb));
}

}  // namespace lumi
