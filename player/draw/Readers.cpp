// Bitmap, native frame and movie readers of the player.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "player/draw/LeBytes.h"
#include "player/draw/Renderer.h"

namespace lumi::player {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::uint32_t rd32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t rd16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// The Windows bitmap header as the readers keep it.
struct BmpHeader {
    std::int32_t width = 0, height = 0;
    std::uint16_t bits = 0;
    std::uint32_t compression = 0;
    int paletteEntry = 4;
    bool topDown = false;  // a negative height: rows stored top first
    std::array<std::uint8_t, 1024> palette{};
};

bool CheckBitmapHeader(const BmpHeader& h) {
    const bool bitsOk =
        h.bits == 1 || h.bits == 4 || h.bits == 8 || h.bits == 16 || h.bits == 24 || h.bits == 32;
    // Heights are bounded too: a header may claim any 32-bit value.
    return h.compression == 0 && bitsOk && h.width > 0 && h.width <= 512 && h.height != 0 &&
           h.height > -65536 && h.height < 65536;
}

// One file row converted to 3-byte pixels (at most `maxPixels`).
void convertRow(const std::uint8_t* in, int pixels, const BmpHeader& h, std::uint8_t* out) {
    auto pal = [&](unsigned idx, std::uint8_t* o) {
        const std::size_t off = idx * static_cast<std::size_t>(h.paletteEntry);
        if (off + 3 <= h.palette.size()) std::memcpy(o, &h.palette[off], 3);
    };
    for (int x = 0; x < pixels; ++x) {
        std::uint8_t* o = out + 3 * x;
        switch (h.bits) {
            case 1:
                pal((in[x / 8] >> (7 - x % 8)) & 1, o);
                break;
            case 4:
                pal((in[x / 2] >> (x % 2 ? 0 : 4)) & 15, o);
                break;
            case 8:
                pal(in[x], o);
                break;
            case 16: {
                const unsigned v = rd16(in + 2 * x);
                o[0] = static_cast<std::uint8_t>((v & 31) << 3);
                o[1] = static_cast<std::uint8_t>(((v >> 5) & 31) << 3);
                o[2] = static_cast<std::uint8_t>(((v >> 10) & 31) << 3);
                break;
            }
            case 24:
                std::memcpy(o, in + 3 * x, 3);
                break;
            case 32:
                std::memcpy(o, in + 4 * x, 3);
                break;
            default:
                break;
        }
    }
}

// Reads `rows` rows of the file into frame rows going up from `dstRow`, the
// `skip` rows before them first; rows stored top first go down from `dstRow`
// and the `skip` rows after them are passed over.
bool readRows(std::FILE* fp, const BmpHeader& h, int skip, int rows, int W, std::size_t stride,
              std::uint8_t* frame, int frameRows, int dstRow, int srcX, int width, int dstX,
              bool topDown = false) {
    const std::size_t fileRow = ((static_cast<std::size_t>(h.bits) * h.width + 31) / 32) * 4;
    std::vector<std::uint8_t> in(fileRow), px(3 * static_cast<std::size_t>(h.width));
    auto skipRows = [&] {
        for (int i = 0; i < skip; ++i)
            if (std::fread(in.data(), 1, fileRow, fp) != fileRow) return false;
        return true;
    };
    if (!topDown && !skipRows()) return false;
    for (int i = 0; i < rows; ++i) {
        if (std::fread(in.data(), 1, fileRow, fp) != fileRow) return false;
        const int r = topDown ? dstRow - i : dstRow + i;
        if (r < 0 || r >= frameRows) continue;
        convertRow(in.data(), h.width, h, px.data());
        const int n = std::min({width, h.width - srcX, W - dstX});
        if (n > 0)
            std::memcpy(frame + static_cast<std::size_t>(r) * stride + 3 * dstX,
                        px.data() + 3 * srcX, 3 * static_cast<std::size_t>(n));
    }
    return !topDown || skipRows();
}

// Reads the 14-byte file header and the bitmap header; 0 or an error code.
int readBitmapHeader(std::FILE* fp, BmpHeader& h, std::uint32_t& dataOffset) {
    std::uint8_t fh[18];
    if (std::fread(fh, 1, 18, fp) != 18) return -987;
    if (fh[0] != 'B' || fh[1] != 'M') return -985;
    dataOffset = rd32(fh + 10);
    const std::uint32_t hsize = rd32(fh + 14);
    std::uint8_t rest[36];
    if (hsize == 40) {
        if (std::fread(rest, 1, 36, fp) != 36) return -987;
        h.width = static_cast<std::int32_t>(rd32(rest));
        h.height = static_cast<std::int32_t>(rd32(rest + 4));
        h.bits = rd16(rest + 10);
        h.compression = rd32(rest + 12);
        h.paletteEntry = 4;
    } else if (hsize == 12) {
        if (std::fread(rest, 1, 8, fp) != 8) return -987;
        h.width = rd16(rest);
        h.height = rd16(rest + 2);
        h.bits = rd16(rest + 6);
        h.compression = 0;
        h.paletteEntry = 3;
    } else {
        return -987;
    }
    if (!CheckBitmapHeader(h)) return -975;
    h.topDown = h.height < 0;
    if (h.topDown) h.height = -h.height;
    const long pal = static_cast<long>(dataOffset) - 14 - static_cast<long>(hsize);
    if (pal >= 1 && pal <= 1024) {
        if (std::fread(h.palette.data(), 1, static_cast<std::size_t>(pal), fp) !=
            static_cast<std::size_t>(pal))
            return -987;
    }
    if (std::fseek(fp, static_cast<long>(dataOffset), SEEK_SET) != 0) return -987;
    return 0;
}

}  // namespace

int Renderer::LoadBitmapFile(const std::string& path, Frame& dst, const BmpWindow* w) {
    const std::string real = findFile(path);
    File fp(real.empty() ? nullptr : std::fopen(real.c_str(), "rb"));
    if (!fp) return -1;
    BmpHeader h;
    std::uint32_t off = 0;
    if (const int rc = readBitmapHeader(fp.get(), h, off); rc != 0) return rc;
    int skip = h.height > H_ ? h.height - H_ : 0;
    int rows = std::min(H_, h.height);
    int dstRow = h.height < H_ ? H_ - h.height : 0;
    int srcX = 0, width = h.width, dstX = 0;
    if (w) {
        rows = std::min(w->h, h.height);
        skip = std::max(0, h.height - w->h - w->srcY);
        dstRow = H_ - w->h - w->dstY;
        srcX = w->srcX;
        width = w->w;
        dstX = w->dstX;
    }
    if (h.topDown) {
        // The top row comes first: it goes to the top of the place and the
        // rows above the window's source row are passed over.
        const int above = w ? std::min(w->srcY, h.height) : 0;
        dstRow = H_ - 1 - (w ? w->dstY : 0);
        rows = std::min(rows, h.height - above);
        skip = h.height - above - rows;
        const std::size_t fileRow = ((static_cast<std::size_t>(h.bits) * h.width + 31) / 32) * 4;
        if (above > 0 &&
            std::fseek(fp.get(), static_cast<long>(fileRow * static_cast<std::size_t>(above)),
                       SEEK_CUR) != 0)
            return -987;
    }
    if (!readRows(fp.get(), h, skip, rows, W_, stride_, dst.data(), H_, dstRow, srcX, width, dstX,
                  h.topDown))
        return -987;
    return 0;
}

int Renderer::LoadFrameFile(const std::string& path) {
    const std::string real = findFile(path);
    File fp(real.empty() ? nullptr : std::fopen(real.c_str(), "rb"));
    if (!fp) return -1;
    const std::size_t want =
        std::min<std::size_t>(work.size(), static_cast<std::size_t>(W_) * H_ * 3);
    std::size_t got = 0;
    while (got < want) {
        const std::size_t n =
            std::fread(work.data() + got, 1, std::min<std::size_t>(1920, want - got), fp.get());
        if (n == 0) break;
        got += n;
    }
    return got == 0 ? -987 : 0;
}

// ---------------------------------------------------------------- movies

namespace {

constexpr std::uint64_t kMaxFramePeriodMs = 1000;

struct Movie {
    BmpHeader bmp;
    std::uint32_t totalFrames = 0, rate = 0, scale = 1;
};

// Reads the headers up to the "movi" list; 0 when reached, else -984/-987.
int readAviHeaders(std::FILE* fp, Movie& m) {
    std::uint8_t ch[12];
    if (std::fread(ch, 1, 12, fp) != 12) return -987;
    if (std::memcmp(ch, "RIFF", 4) != 0 && std::memcmp(ch + 8, "AVI ", 4) != 0) return -979;
    auto skip = [&](std::uint32_t n) {
        return std::fseek(fp, static_cast<long>(n), SEEK_CUR) == 0;
    };
    for (int guard = 0; guard < 4096; ++guard) {
        std::uint8_t hd[8];
        if (std::fread(hd, 1, 8, fp) != 8) return -979;
        const std::uint32_t size = rd32(hd + 4);
        if (std::memcmp(hd, "LIST", 4) == 0) {
            std::uint8_t type[4];
            if (std::fread(type, 1, 4, fp) != 4) return -987;
            if (std::memcmp(type, "movi", 4) == 0) return 0;
            if (std::memcmp(type, "hdrl", 4) == 0 || std::memcmp(type, "strl", 4) == 0 ||
                std::memcmp(type, "odml", 4) == 0)
                continue;  // the list's chunks follow
            // Any other list (the information list FFmpeg writes) is passed
            // over whole, with its pad byte.
            if (size < 4 || !skip(size - 4 + (size & 1))) return -984;
            continue;
        }
        if (size > (1u << 20)) return -984;  // no header chunk is this large
        std::vector<std::uint8_t> data(size);
        if (std::fread(data.data(), 1, size, fp) != size) return -987;
        if (std::memcmp(hd, "avih", 4) == 0) {
            if (size >= 20) m.totalFrames = rd32(data.data() + 16);
        } else if (std::memcmp(hd, "strh", 4) == 0) {
            if (size != 64 && size != 56) return -984;
            m.scale = rd32(data.data() + 20);
            m.rate = rd32(data.data() + 24);
        } else if (std::memcmp(hd, "strf", 4) == 0) {
            if (size == 14 || size == 72) continue;
            if (size < 40) return -984;
            m.bmp.width = static_cast<std::int32_t>(rd32(data.data() + 4));
            m.bmp.height = static_cast<std::int32_t>(rd32(data.data() + 8));
            m.bmp.bits = rd16(data.data() + 14);
            m.bmp.compression = rd32(data.data() + 16);
            if (size != 40 && size != 112) {
                if (size - 40 > 1024) return -984;
                std::memcpy(m.bmp.palette.data(), data.data() + 40, size - 40);
            }
        } else if (std::memcmp(hd, "dmlh", 4) == 0) {
            if (size >= 4) m.totalFrames = rd32(data.data());
        } else if (std::memcmp(hd, "strd", 4) != 0 && std::memcmp(hd, "strn", 4) != 0 &&
                   std::memcmp(hd, "JUNK", 4) != 0) {
            return -984;
        }
    }
    return -984;
}

}  // namespace

int Renderer::PlayMovie(const std::string& path, std::uint32_t delay) {
    const std::string real = findFile(path);
    File fp(real.empty() ? nullptr : std::fopen(real.c_str(), "rb"));
    if (!fp) return -1;
    Movie m;
    int rc = readAviHeaders(fp.get(), m);
    if (rc == 0 && !CheckBitmapHeader(m.bmp)) rc = -979;
    if (rc != 0) return rc == -979 ? -979 : rc;
    // A negative height: rows stored top first, as FFmpeg writes them.
    const bool topDown = m.bmp.height < 0;
    if (topDown) m.bmp.height = -m.bmp.height;
    // Frames a second = rate / scale (a scale of 0 counts as 1): 30000 / 1001
    // is 29.97 frames a second, a frame every 33 ms. A frame never stays
    // longer than a second, the longest a rate alone gives, so an absurd
    // scale cannot hold the play order for days.
    const std::uint64_t period =
        m.rate ? 1000ull * std::max<std::uint32_t>(m.scale, 1) / m.rate : 0;
    framePeriod = static_cast<std::uint32_t>(std::min<std::uint64_t>(period, kMaxFramePeriodMs));
    const std::size_t fileRow =
        ((static_cast<std::size_t>(m.bmp.bits) * m.bmp.width + 31) / 32) * 4;
    const std::size_t frameBytes = fileRow * static_cast<std::size_t>(m.bmp.height);
    const int dstRow = topDown ? H_ - 1 : m.bmp.height < H_ ? H_ - m.bmp.height : 0;
    const int skip = m.bmp.height > H_ ? m.bmp.height - H_ : 0;
    // A movie smaller than the display stands on black, not on the picture before.
    if (m.bmp.width < W_ || m.bmp.height < H_) FillFrame(screen, 0, 0, 0);
    std::uint32_t shown = 0;
    rc = 0;
    while (movieRunning && host_.playEnabled() && !ending) {
        if (shown >= m.totalFrames) {
            rc = -980;
            break;
        }
        const std::int64_t t0 = host_.nowMs();
        std::uint8_t hd[8];
        if (std::fread(hd, 1, 8, fp.get()) != 8) {
            rc = -980;
            break;
        }
        if (std::memcmp(hd, "00db", 4) != 0 && std::memcmp(hd, "00dc", 4) != 0) {
            rc = -984;
            break;
        }
        if (rd32(hd + 4) != frameBytes) {
            rc = -984;
            break;
        }
        if (!readRows(fp.get(), m.bmp, skip, std::min(H_, m.bmp.height), W_, stride_, screen.data(),
                      H_, dstRow, 0, m.bmp.width, 0, topDown)) {
            rc = -987;
            break;
        }
        show(screen);
        ++shown;
        if (host_.serviceLink) host_.serviceLink();
        const std::int64_t left = static_cast<std::int64_t>(framePeriod) - (host_.nowMs() - t0) - 1;
        WaitMs(static_cast<std::uint32_t>(std::max<std::int64_t>(0, left)));
    }
    if (host_.idleStep) host_.idleStep();
    work = screen;  // an overlay text that follows is laid over the last picture
    if (rc == -980) rc = 0;
    if (rc == 0 && host_.playEnabled() && movieRunning) WaitMs(delay);
    return rc;
}

}  // namespace lumi::player
