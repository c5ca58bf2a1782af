// libFuzzer target: any bytes as the playfile pack and go measures and copies
// with the files it names. A measure or a refusal, and a copy into the
// destination folder only; never a crash. The working folder holds the files
// the seeds name (media/...), so the copy itself is reached.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "platform/MessageBox.h"
#include "plugins/nyxPackAndGo/PackAndGo.h"
#include "tests/support/FuzzEnvironment.h"

namespace {

// Nobody at the boxes: a failed copy is cancelled, never retried for ever;
// every other box takes its default button.
class CancellingBoxes : public lumi::MessageBoxHandler {
  public:
    int msgBox(const std::string&, int style, const std::string&) override {
        return style % 16 == lumi::vbRetryCancel ? lumi::vbCancel
                                                 : lumi::defaultMsgBoxAnswer(style);
    }
    std::optional<std::string> inputBox(const std::string&, const std::string&,
                                        const std::string& defaultText) override {
        return defaultText;
    }
};

void writeFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumi;
    static const std::filesystem::path work = [] {
        const auto w = fuzz::setUpFuzzEnvironment();
        setMessageBoxHandler(std::make_shared<CancellingBoxes>());
        const auto media = w / "media";
        std::filesystem::create_directories(media);
        writeFile(media / "logo.bmp", std::string(1000, 'A'));
        writeFile(media / "clip.avi", std::string(3000, 'M'));
        writeFile(media / "pic1.bmp", std::string(2048, 'P'));
        writeFile(media / "ding.wav", std::string(500, 'S'));
        const std::string k30(1, '\x1E');
        writeFile(media / "msg.cmd", k30 + "9120media\\pic1.bmp" + k30 + "9");
        if (::chdir(w.c_str()) != 0) std::abort();
        return w;
    }();
    const std::filesystem::path file = work / "fuzz.lq3";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    fuzz::require(packgo::ComputeSpaceNeeded(file.string()) >= 0, "space needed is never negative");
    std::error_code ec;
    std::filesystem::remove_all(work / "dest", ec);
    std::filesystem::create_directories(work / "dest", ec);
    packgo::PlayfileCopier copier(file.string(), (work / "dest").string());
    (void)copier.Run();
    // Packing never writes over a file it packs.
    const std::string k30(1, '\x1E');
    const std::pair<const char*, std::string> sources[] = {
        {"logo.bmp", std::string(1000, 'A')},
        {"clip.avi", std::string(3000, 'M')},
        {"pic1.bmp", std::string(2048, 'P')},
        {"ding.wav", std::string(500, 'S')},
        {"msg.cmd", k30 + "9120media\\pic1.bmp" + k30 + "9"}};
    for (const auto& [name, bytes] : sources) {
        std::ifstream in(work / "media" / name, std::ios::binary);
        const std::string now((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
        fuzz::require(now == bytes, "a packed file stays as it was");
    }
    return 0;
}
