// Writes a sample sheet of every built-in LED font (a PPM picture per font)
// into a folder, for looking at the glyphs:
//   lumi_font_samples <folder>
// The fonts come from the program folder's bin/ folder, filled from the
// shipped resources when missing.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/fonts/BuiltInFonts.h"
#include "core/fonts/classFontMaster.h"
#include "platform/ImageCanvas.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"

int main(int argc, char** argv) {
    using namespace lumi;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // This has to run before the first font is loaded, because it fills the folder the fonts are
    // read from.
    if (!installResources(GetAppPath())) {
        std::fprintf(stderr, "cannot fill the program folder %s\n", GetAppPath().c_str());
        return 1;
    }
    classFontMaster fonts;
    int failures = 0;
    // Font errors are counted while the remaining sheets are still written; a sheet that cannot be
    // written ends the run at once.
    fonts.ErrorMessage = [&failures](std::string& text) {
        std::fprintf(stderr, "%s\n", text.c_str());
        ++failures;
    };
    for (const auto& b : kBuiltInFonts) {
        fonts.UseNewFont(b.useNewFont);
        fonts.LoadFontByNum(b.number, b.displayType);
        fonts.MagTimes(3);
        // A cell is the glyph plus 2 dots in height and 4 in width. The factor 3 must match the
        // magnification set above, or the glyphs would not fit the grid.
        const int rowHeight = (b.height + 2) * 3;
        // The 96 codes from 32 to 127 fill six rows of 16, and the seventh row is kept for the
        // sentence.
        ImageCanvas c(16 * (b.width + 4) * 3, 7 * rowHeight, 0);
        fonts.FontColor(rgbColor(255, 170, 0));
        for (int code = 32; code <= 127; ++code) {
            // Code 65, for example, gives i = 33, so it lands in column 1 of row 2, both counted
            // from 0.
            const int i = code - 32;
            fonts.DrawLetter(std::string(1, static_cast<char>(code)), c,
                             static_cast<float>((i % 16) * (b.width + 4) * 3),
                             static_cast<float>((i / 16) * rowHeight));
        }
        fonts.DrawText("The quick brown fox, 0123.", c, 0, static_cast<float>(6 * rowHeight));
        const std::filesystem::path file = dir / (std::string(b.file) + ".ppm");
        std::ofstream out(file, std::ios::binary);
        // Binary PPM takes a text header, then red, green and blue bytes from the top row down
        // without row padding, so the pixels can be streamed in canvas order.
        out << "P6 " << c.width() << " " << c.height() << " 255\n";
        for (Color p : c.pixels())
            out << static_cast<char>(colorRed(p)) << static_cast<char>(colorGreen(p))
                << static_cast<char>(colorBlue(p));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            return 1;
        }
        std::printf("%s\n", file.c_str());
    }
    return failures == 0 ? 0 : 1;
}
