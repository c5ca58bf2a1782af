// lumi-xls-reader: reads the .xls workbook on its standard input (a file)
// through FreeXL and writes every sheet and cell on its standard output, as
// lumi::xls::ParseReply reads them. Exit status 0 only after the whole reply.
// Run by the variables plug-in for each .xls it reads, so that FreeXL's
// faults on a damaged file end this process, never the program.

#include <freexl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "plugins/nyxVariablePlugin/XlsBook.h"

namespace {

bool writeAll(const std::string& s) {
    for (size_t done = 0; done < s.size();) {
        const ssize_t n = ::write(1, s.data() + done, s.size() - done);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

int readWorkbook() {
    const void* handle = nullptr;
    if (freexl_open("/dev/stdin", &handle) != FREEXL_OK) return 1;
    unsigned int count = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) count = 0;
    std::string out;
    for (unsigned short s = 0; s < count; ++s) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(handle, s, &name) != FREEXL_OK || !name) continue;
        if (freexl_select_active_worksheet(handle, s) != FREEXL_OK) continue;
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) continue;
        lumi::xls::ReplySheet(out, name);
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK) continue;
                std::string text;
                switch (v.type) {
                    case FREEXL_CELL_INT:
                        text = std::to_string(v.value.int_value);
                        break;
                    case FREEXL_CELL_DOUBLE:
                        text = lumi::xls::NumberText(v.value.double_value);
                        break;
                    case FREEXL_CELL_TEXT:
                    case FREEXL_CELL_SST_TEXT:
                    case FREEXL_CELL_DATE:
                    case FREEXL_CELL_DATETIME:
                    case FREEXL_CELL_TIME:
                        text = v.value.text_value ? v.value.text_value : "";
                        break;
                    default:
                        continue;
                }
                lumi::xls::ReplyCell(out, static_cast<int>(r) + 1, c + 1, text);
            }
            if (out.size() >= 1 << 20) {
                if (!writeAll(out)) return 1;
                out.clear();
            }
        }
    }
    lumi::xls::ReplyEnd(out);
    return writeAll(out) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: %s < workbook.xls\n", argv[0]);
        return 2;
    }
    // Ends without the exit handlers: nothing is left to tidy, and FreeXL's
    // own leaks on a damaged file are no concern of a process that ends now.
    ::_exit(readWorkbook());
}
