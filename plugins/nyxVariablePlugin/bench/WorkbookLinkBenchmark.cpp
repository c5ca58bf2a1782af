// The displayable data of 180 variables linked into one workbook, against
// reading that workbook once; and one cell of a large workbook (7.7 MB), read
// afresh, against unzipping its sheet alone, in time and in peak memory.

#include <xlsxwriter.h>
#include <zip.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"
#include "plugins/nyxVariablePlugin/WorkbookLink.h"
#include "plugins/nyxVariablePlugin/clsVariableAccess.h"

using namespace lumi;
namespace fs = std::filesystem;

namespace {

// This process's peak resident memory (VmHWM) in kB.
long peakKb() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::atol(line + 6);
    std::fclose(f);
    return kb;
}

// The peak resident memory in MB of this program run again to do one thing
// ("cell", "unzip" or "idle") to `file`; -1 when that run failed.
double childPeakMb(const char* what, const fs::path& file, int row) {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    // Built in steps: GCC 12 warns wrongly about a literal + std::string here.
    std::string command(1, '\'');
    command += self.string();
    command += "' --peak ";
    command += what;
    command += " '";
    command += file.string();
    command += "' ";
    command += std::to_string(row);
    std::FILE* child = ::popen(command.c_str(), "r");
    if (!child) return -1;
    long kb = -1;
    if (std::fscanf(child, "peak %ld", &kb) != 1) kb = -1;
    if (::pclose(child) != 0 || kb < 0) return -1;
    return static_cast<double>(kb) / 1024.0;
}

// A workbook of about 7.7 MB: rows of texts (shared strings) and numbers.
bool writeLargeWorkbook(const fs::path& file, int rows) {
    lxw_workbook* wb = workbook_new(file.c_str());
    if (!wb) return false;
    lxw_worksheet* sheet = workbook_add_worksheet(wb, "Data");
    for (int r = 0; r < rows; ++r) {
        const auto row = static_cast<lxw_row_t>(r);
        worksheet_write_string(sheet, row, 0, bench::numbered("Item ", r).c_str(), nullptr);
        worksheet_write_string(
            sheet, row, 1, bench::numbered("Description of entry ", (r * 7919) % 1000003).c_str(),
            nullptr);
        for (lxw_col_t c = 2; c < 8; ++c)
            worksheet_write_number(sheet, row, c, r * 1.25 + c, nullptr);
    }
    return workbook_close(wb) == LXW_NO_ERROR;
}

// The sheet's entry unzipped into memory, nothing parsed.
size_t unzipSheet(const fs::path& file) {
    int code = 0;
    zip_t* z = zip_open(file.c_str(), ZIP_RDONLY, &code);
    if (!z) return 0;
    zip_stat_t st;
    size_t got = 0;
    if (zip_stat(z, "xl/worksheets/sheet1.xml", 0, &st) == 0) {
        std::vector<char> data(static_cast<size_t>(st.size));
        if (zip_file_t* f = zip_fopen(z, "xl/worksheets/sheet1.xml", 0)) {
            const zip_int64_t n = zip_fread(f, data.data(), st.size);
            got = n > 0 ? static_cast<size_t>(n) : 0;
            zip_fclose(f);
        }
    }
    zip_discard(z);
    return got;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--peak") {
        const std::string what = argv[2];
        bool ok = true;
        if (what == "cell")
            ok = ReadWorkbookCell(argv[3], "Data", std::atoi(argv[4]), 2).has_value();
        if (what == "unzip") ok = unzipSheet(argv[3]) > 0;
        std::printf("peak %ld\n", peakKb());
        return ok ? 0 : 1;
    }
    bench::ScopedHome home;
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const fs::path folder = home.root() / "workbook";  // the run's own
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
    clsVariableAccess::setDataFolder(folder.string());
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

    // One cell at the end of a 7.7 MB workbook, with an empty cache each time.
    const fs::path large = folder / "large.xlsx";
    int rows = 150000;
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (!writeLargeWorkbook(large, rows)) return 1;
        const double mb = static_cast<double>(fs::file_size(large)) / 1e6;
        if (mb > 7.4 && mb < 8.0) break;
        rows = static_cast<int>(rows * 7.7 / mb);
    }
    std::printf("large workbook %.2f MB, %d rows\n",
                static_cast<double>(fs::file_size(large)) / 1e6, rows);
    const std::string cell = ReadWorkbookCell(large, "Data", rows, 2).value_or("<none>");
    const size_t unzipped = unzipSheet(large);
    // Peak memory of each alone, in a fresh process, over that of a process
    // that reads nothing.
    const double idleMb = childPeakMb("idle", large, rows);
    const double cellPeak = childPeakMb("cell", large, rows);
    const double unzipPeak = childPeakMb("unzip", large, rows);
    std::printf(
        "peak memory of fresh processes: reading nothing %.1f MB, one cell %.1f MB, "
        "unzipping %.1f MB\n",
        idleMb, cellPeak, unzipPeak);
    const double pathMb = cellPeak - idleMb;
    const double baselineMb = unzipPeak - idleMb;
    std::printf("cell R%dC2 \"%s\", sheet unzipped %.1f MB\n", rows, cell.c_str(),
                static_cast<double>(unzipped) / 1e6);
    const auto one = bench::compare(
        rounds,
        [&] {
            DropWorkbookCache();
            (void)ReadWorkbookCell(large, "Data", rows, 2);
        },
        [&] { (void)unzipSheet(large); });
    bench::report("one cell of a 7.7 MB workbook, against unzipping its sheet", one.path,
                  one.baseline, "s", 6.0);
    bench::report("peak memory of one cell of a 7.7 MB workbook, against unzipping", pathMb,
                  baselineMb, "MB", 1.0);
    DropWorkbookCache();
    fs::remove_all(folder);
    return 0;
}
