// libFuzzer target: any bytes as a message maker template, chosen in the
// wizard. Taken whole, or refused with "Bad Template" and the previous
// choice kept; never a crash.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "messagemaker/loader/MessageMakerWizard.h"
#include "platform/MessageBox.h"
#include "tests/support/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumi;
    static const std::filesystem::path work = [] {
        const auto w = fuzz::setUpFuzzEnvironment();
        setMessageBoxHandler(std::make_shared<ScriptedMessageBoxes>());
        std::ofstream(w / "good.cmd", std::ios::binary) << "Hello";
        return w;
    }();
    const std::filesystem::path file = work / "fuzz.cmd";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    mm::MessageMakerWizard wizard;
    fuzz::require(wizard.ChooseTemplate((work / "good.cmd").string()), "a plain template is taken");
    const std::string good = wizard.state().templatePath;
    if (!wizard.ChooseTemplate(file.string()))
        fuzz::require(wizard.state().templatePath == good, "a refused template keeps the choice");
    else
        fuzz::require(wizard.state().templatePath == file.string(), "a taken template is chosen");
    return 0;
}
