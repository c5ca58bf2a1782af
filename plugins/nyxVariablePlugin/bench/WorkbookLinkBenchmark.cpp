// The displayable data of 180 variables linked into one workbook, against
// reading that workbook once.

#include <xlsxwriter.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/BenchRatio.h"
#include "plugins/nyxVariablePlugin/WorkbookLink.h"
#include "plugins/nyxVariablePlugin/clsVariableAccess.h"

using namespace lumi;
namespace fs = std::filesystem;

int main(int argc, char** argv) {
    bench::ScopedHome home;
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const fs::path folder = fs::temp_directory_path() / "lumi_workbook_bench";
    fs::create_directories(folder);
    const fs::path book = folder / "live.xlsx";
    {
        lxw_workbook* wb = workbook_new(book.c_str());
        lxw_worksheet* sheet = workbook_add_worksheet(wb, "Variables");
        for (int r = 2; r <= 438; ++r) {
            worksheet_write_string(sheet, static_cast<lxw_row_t>(r - 1), 0,
                                   ("Text Var #" + std::to_string(r - 1)).c_str(), nullptr);
            worksheet_write_string(sheet, static_cast<lxw_row_t>(r - 1), 1,
                                   ("Value of variable " + std::to_string(r - 1)).c_str(), nullptr);
        }
        if (workbook_close(wb) != LXW_NO_ERROR) return 1;
    }
    clsVariableAccess::setLibraryFolder(folder.string());
    clsVariableAccess store(VariableEdition::general(), clsVariableAccess::ReadOnly);
    for (std::int16_t n = 1; n <= 180; ++n)
        store.VariableOLELink(n, book.string() + "!Variables!R" + std::to_string(n + 1) + "C2");

    size_t shown = 0;
    const auto pair = bench::compare(
        rounds,
        [&] {
            WorkbookLinkHolder holder;
            shown = 0;
            for (std::int16_t n = 1; n <= 180; ++n)
                shown += store.GetDisplayableData(n, &holder).size();
        },
        [&] { (void)ReadWorkbook(book, nullptr); });
    std::printf("characters shown %zu\n", shown);
    bench::report("GetDisplayableData of 180 linked variables, against reading the workbook once",
                  pair.path, pair.baseline, "s", 2.0);
    fs::remove_all(folder);
    return 0;
}
