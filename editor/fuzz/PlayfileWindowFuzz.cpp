// libFuzzer target: any bytes as a text playfile, read by the reader (its
// property as in playfile_text_fuzz) and opened through the editor's
// document window. The window opens exactly what the reader reads, with its
// frames; anything else gives one "File Error!" box naming the file, and the
// editor goes on.

#include <QApplication>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/playfile/fuzz/PlayfileTextProperty.h"
#include "editor/fuzz/DocumentWindowOpener.h"
#include "tests/support/FuzzEnvironment.h"

namespace {
lumi::editor::fuzz::DocumentWindowOpener* g_opener = nullptr;
}

// Fontconfig keeps what it loads for the first text drawn in a font.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const auto work = lumi::fuzz::setUpFuzzEnvironment();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int qtArgc = 1;
    static char* qtArgv[] = {(*argv)[0], nullptr};
    (void)argc;
    new QApplication(qtArgc, qtArgv);
    g_opener = new lumi::editor::fuzz::DocumentWindowOpener(work);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto read = lumi::fuzz::checkTextPlayfile(bytes);
    std::optional<size_t> frames;
    if (read.ok) frames = read.frames.size();
    const std::string broken = g_opener->open(bytes, frames);
    lumi::fuzz::require(broken.empty(), broken.c_str());
    return 0;
}
