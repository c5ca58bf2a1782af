/*
 * Gathers what tests need to hold preview pictures against player frames. fixedNow and playerField
 * supply the live text, playAsThePlayOrderDoes drives a renderer through a list of entries, and
 * frameDots and dotsOf bring the two sides to the same form, one RGB32 pixel per display dot.
 * differences and sideBySide then work on two such pictures, for the failure text and for the eye.
 * Problems found on the way are recorded as non-fatal gtest failures, so a test runs on.
 */
#include "preview/tests/PreviewTableSupport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <sstream>

#include "player/draw/PlaySequence.h"

namespace lumi::test {

std::chrono::system_clock::time_point fixedNow() {
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = 19;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 30;
    // A negative value leaves it to mktime to find out whether daylight saving applies, so the
    // local hour stays 9 in any time zone.
    t.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

std::string playerField(char kind, char fmt, const player::LocalTime& t) {
    return player::FormatLiveField(t, kind, fmt, 20, 75);
}

void playAsThePlayOrderDoes(player::Renderer& r, const std::vector<PlayOrderEntry>& entries) {
    for (size_t k = 0; k < entries.size(); ++k) {
        // Works on a copy, because the join below may rewrite the effect codes and the delay, and
        // the caller's list has to stay as it was.
        PlayOrderEntry e = entries[k];
        // The look-ahead looks past entries passed over at once.
        size_t next = k + 1;
        while (next < entries.size() && r.PassesOver(entries[next].name)) ++next;
        // The join must come before PlayEntry, which takes the changed values. With entries A, B,
        // C where B is passed over and C has entry code 19, A is joined as if C followed it
        // directly.
        if (!r.PassesOver(e.name) && next < entries.size() && entries[next].entry == 19) {
            auto delay = static_cast<std::int32_t>(e.delay);
            r.JoinToOverlayText(e.name, e.entry, delay, e.exit);
            e.delay = static_cast<std::uint32_t>(delay);
        }
        const bool font = player::FileKindOfName(e.name) == 8;
        const int rc = r.PlayEntry(e.name, e.delay, e.entry, e.exit);
        // A font entry: the display learns what it can of it and plays on;
        // an empty text file it passes over.
        std::error_code ec;
        // The order matters: file_size runs only after a result of -2, and ec is read after it.
        // Passing ec keeps a missing file from throwing, and such a file does not count as empty.
        const bool empty = rc == -2 && std::filesystem::file_size(e.name, ec) == 0 && !ec;
        if (!font && !empty) {
            EXPECT_EQ(rc, 0) << e.name;
        }
    }
}

QImage frameDots(const player::Renderer& r, const player::Frame& f) {
    QImage out(r.width(), r.height(), QImage::Format_RGB32);
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x) {
            const player::Rgb c = r.dot(f, x, y);
            out.setPixel(x, y, qRgb(c.r, c.g, c.b));
        }
    return out;
}

QImage dotsOf(const QImage& shown, int w, int h, int mag) {
    const QImage img = shown.convertToFormat(QImage::Format_RGB32);
    QImage out(w, h, QImage::Format_RGB32);
    out.fill(qRgb(0, 0, 0));
    // A wrong size is reported once, and the black w x h picture returned keeps later dot-by-dot
    // comparisons within bounds.
    if (img.width() != w * mag || img.height() != h * mag) {
        ADD_FAILURE() << "screen picture " << img.width() << "x" << img.height();
        return out;
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The top left pixel stands for the whole dot. At mag 3, dot (2, 1) covers x 6 to 8
            // and y 3 to 5, and one deviating pixel there is enough for grey.
            const QRgb c = img.pixel(x * mag, y * mag);
            bool same = true;
            for (int yy = 0; yy < mag && same; ++yy)
                for (int xx = 0; xx < mag && same; ++xx)
                    same = img.pixel(x * mag + xx, y * mag + yy) == c;
            out.setPixel(x, y, same ? c : qRgb(128, 128, 128));
        }
    return out;
}

// Both pictures must have the same size, since the loops run over the preview's. A 4-dot grey gap
// parts them, so two 16-dot pictures give (16 * 2 + 4) * 4 = 144 pixels of width.
QImage sideBySide(const QImage& preview, const QImage& player) {
    QImage both(preview.width() * 2 + 4, preview.height(), QImage::Format_RGB32);
    both.fill(qRgb(64, 64, 64));
    for (int y = 0; y < preview.height(); ++y)
        for (int x = 0; x < preview.width(); ++x) {
            both.setPixel(x, y, preview.pixel(x, y));
            both.setPixel(preview.width() + 4 + x, y, player.pixel(x, y));
        }
    return both.scaled(both.width() * 4, both.height() * 4);
}

// Compares without the alpha byte and expects pictures of equal size. A colour outside the six
// named ones prints as '?', and so does the grey that dotsOf gives a mixed dot.
std::string differences(const QImage& preview, const QImage& player) {
    int n = 0;
    for (int y = 0; y < preview.height(); ++y)
        for (int x = 0; x < preview.width(); ++x)
            n += (preview.pixel(x, y) & 0xFFFFFF) != (player.pixel(x, y) & 0xFFFFFF);
    if (n == 0) return {};
    auto letter = [](QRgb c) {
        switch (c & 0xFFFFFF) {
            case 0x000000:
                return '.';
            case 0xFFFFFF:
                return 'W';
            case 0xFF0000:
                return 'R';
            case 0x00FF00:
                return 'G';
            case 0x0000FF:
                return 'B';
            case 0xFFFF00:
                return 'Y';
            default:
                return '?';
        }
    };
    std::ostringstream s;
    s << n << " dots differ (preview | player)\n";
    for (int y = 0; y < preview.height(); ++y) {
        for (int x = 0; x < preview.width(); ++x) s << letter(preview.pixel(x, y));
        s << " | ";
        for (int x = 0; x < player.width(); ++x) s << letter(player.pixel(x, y));
        s << "\n";
    }
    return s.str();
}

}  // namespace lumi::test
