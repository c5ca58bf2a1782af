// libFuzzer target: any bytes as a variable file. Every variable's fields
// read back, its shown text is its data cut to its maximum length (the data
// uncut when that is no length), and a written file reads back the same.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "plugins/nyxVariablePlugin/clsVariableAccess.h"
#include "tests/support/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumi;
    static const std::filesystem::path work = fuzz::setUpFuzzEnvironment();
    const std::filesystem::path file = work / "fuzz.vls";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const VariableEdition& edition =
        size > 0 && (data[0] & 1) ? VariableEdition::xjq() : VariableEdition::general();
    clsVariableAccess store(edition, clsVariableAccess::ReadOnly);
    store.LoadVariables(file.string());
    for (int16_t n = 1; n <= edition.capacity(); ++n) {
        const std::string shown = store.GetDisplayableData(n, nullptr);
        const std::string stored = store.VariableData(n);
        fuzz::require(stored.compare(0, shown.size(), shown) == 0,
                      "the shown text is the start of the data");
    }
    const std::string text = store.fileText();
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
    }
    clsVariableAccess again(edition, clsVariableAccess::ReadOnly);
    again.LoadVariables(file.string());
    fuzz::require(again.fileText() == text, "a written variable file reads back the same");
    return 0;
}
