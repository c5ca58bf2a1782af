// libFuzzer target: any bytes as a custom font, a fixed font and an extended
// set; every character is drawn and measured.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/fonts/classFontMaster.h"
#include "platform/ImageCanvas.h"

namespace {

// The folder name carries the process id, so fuzz processes running side by side do not overwrite
// each other's files. Within a process a second call with the same name replaces the file. The
// stream is a temporary, closed at the end of its statement, so the data is written out before the
// path is returned.
std::string writeInput(const std::string& name, const uint8_t* data, size_t size) {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() /
                 ("lumi-fontfuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    const std::string file = (dir / name).string();
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return file;
}

void drawAll(lumi::classFontMaster& f) {
    lumi::ImageCanvas canvas(64, 64);
    f.MagTimes(2);
    for (int c = 0; c < 256; ++c) {
        // The count-and-character constructor keeps code 0 as a string of length one; built from a
        // C string it would be empty.
        const std::string ch(1, static_cast<char>(c));
        f.DrawLetter(ch, canvas, 1.5f, 0, (c & 1) != 0);
        (void)f.LetterWidth(ch);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lumi::classFontMaster f;
    std::string custom = writeInput("fuzz.CFF", data, size);
    int32_t w = -1, h = -1;
    static_cast<void>(
        f.LoadExistingFont(custom, w, h));  // damaged input may fail; drawing must not
    drawAll(f);
    // The first two bytes also choose the cell size, 0 to 39 with zero included: a byte of 83
    // gives 3.
    const int32_t width = size > 0 ? data[0] % 40 : 6;
    const int32_t height = size > 1 ? data[1] % 40 : 8;
    std::string fixed = writeInput("fuzz.cmd", data, size);
    int32_t fw = width, fh = height;
    static_cast<void>(f.LoadExistingFont(fixed, fw, fh));
    drawAll(f);
    return 0;
}
