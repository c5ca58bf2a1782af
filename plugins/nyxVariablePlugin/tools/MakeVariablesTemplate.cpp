// Writes the spreadsheet template of the variables plug-in: one sheet
// "Variables", titles in row 1, "Text Var #1" .. "Text Var #437" in column A
// and empty value cells in column B.
#include <xlsxwriter.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <workbook.xlsx>\n", argv[0]);
        return 2;
    }
    lxw_workbook* book = workbook_new(argv[1]);
    if (!book) return 1;
    // A fixed creation time keeps the template the same from build to build.
    lxw_doc_properties properties{};
    properties.created = 946684800;  // 1 Jan 2000
    workbook_set_properties(book, &properties);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Variables");
    worksheet_set_column(sheet, 0, 0, 36, nullptr);
    worksheet_set_column(sheet, 1, 1, 60, nullptr);
    worksheet_write_string(sheet, 0, 0, "This is the variable you want to use!", nullptr);
    worksheet_write_string(sheet, 0, 1, "Value of Variable!", nullptr);
    for (int row = 2; row <= 438; ++row) {
        const std::string title = "Text Var #" + std::to_string(row - 1);
        worksheet_write_string(sheet, static_cast<lxw_row_t>(row - 1), 0, title.c_str(), nullptr);
    }
    return workbook_close(book) == LXW_NO_ERROR ? 0 : 1;
}
