// Writes the frame editor's font picker pictures, "<label>.BMP" for each
// built-in font of the font box, drawn with the font itself:
//   lumi_font_pictures <folder>
// The fonts come from the program folder's bin/ folder (LUMI_APP_DIR).

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/fonts/BuiltInFonts.h"
#include "core/fonts/classFontMaster.h"
#include "platform/ImageCanvas.h"

namespace {

// Shifting the value out low byte first gives the little-endian order BMP needs on any host.
void put16(std::ofstream& out, std::uint16_t v) {
    out.put(static_cast<char>(v & 0xFF)).put(static_cast<char>(v >> 8));
}
void put32(std::ofstream& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A 24-bit bottom-up BMP file.
bool writeBmp(const std::filesystem::path& file, const lumi::ImageCanvas& c) {
    // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15, and (15 + 3) & ~3
    // gives 16.
    const std::uint32_t row = (static_cast<std::uint32_t>(c.width()) * 3 + 3) & ~3u;
    const std::uint32_t size = row * static_cast<std::uint32_t>(c.height());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.put('B').put('M');
    // The pixels start at byte 54, after a 14-byte file header and the 40-byte info header.
    put32(out, 54 + size);
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(c.width()));
    // A positive height tells readers that the bottom row comes first, so the pixel loop must run
    // from the last row up.
    put32(out, static_cast<std::uint32_t>(c.height()));
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);
    put32(out, size);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    const auto& px = c.pixels();
    for (int y = c.height() - 1; y >= 0; --y) {
        std::uint32_t n = 0;
        for (int x = 0; x < c.width(); ++x, n += 3) {
            const lumi::Color p = px[static_cast<std::size_t>(y) * c.width() + x];
            out.put(static_cast<char>(lumi::colorBlue(p)))
                .put(static_cast<char>(lumi::colorGreen(p)))
                .put(static_cast<char>(lumi::colorRed(p)));
        }
        for (; n < row; ++n) out.put(0);
    }
    // Stream errors stick, so this one test also catches a failed open and earlier failed writes.
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace lumi;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    // With the error code no exception is thrown; a folder that could not be made shows up when
    // the first picture fails to write.
    std::filesystem::create_directories(dir, ec);
    classFontMaster fonts;
    int failures = 0;
    // A reported font error is printed and counted but does not stop the loop; it only turns the
    // exit code to 1 at the end.
    fonts.ErrorMessage = [&failures](std::string& text) {
        std::fprintf(stderr, "%s\n", text.c_str());
        ++failures;
    };
    for (const FontBoxFont& f : kFontBoxFonts) {
        fonts.UseNewFont(false);
        fonts.LoadFontByNum(f.number, 0);
        // The height must be taken at magnification 1, since the real magnification is worked out
        // from it: 7 dots give 32 / 7 = 4, so 28 pixels. Above 32 dots the division gives 0, which
        // is raised to 1.
        fonts.MagTimes(1);
        const int dots = fonts.FontHeight();
        // About 32 pixels high, each dot a square with a dark gap.
        const int mag = dots > 0 ? std::max(1, 32 / dots) : 1;
        fonts.MagTimes(mag);
        const std::string text = f.label;
        // A margin of one magnified dot goes on each side, which is why the text is drawn at (mag,
        // mag). The minimum of 1 keeps the canvas valid when the text measures nothing.
        const int width = std::max<int>(fonts.TextWidth(text), 1) + 2 * mag;
        const int height = std::max<int>(fonts.FontHeight(), 1) + 2 * mag;
        ImageCanvas c(width, height, 0);
        fonts.FontColor(rgbColor(255, 170, 0));
        fonts.DrawText(text, c, static_cast<float>(mag), static_cast<float>(mag));
        const std::filesystem::path file = dir / (text + ".BMP");
        if (!writeBmp(file, c)) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return failures == 0 ? 0 : 1;
}
