#pragma once

// .xls workbooks (BIFF records in a compound file) are read by FreeXL, which
// must never see a file it can misread inside the program: the file's
// compound-file layout is checked first, and FreeXL then runs in a
// short-lived child program (lumi-xls-reader, kept beside this library) that
// passes the cells back over a pipe. A crash, a bad exit, a reply cut short
// or a child that takes too long reads as a workbook that cannot be read.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumi::xls {

// True when `bytes` is a compound file whose header, sector tables,
// directory and every stream's sector chain lie inside the file, without a
// loop or a sector claimed twice.
bool CompoundFileIsSound(std::string_view bytes);

// A number as the cell shows it: integral values without a decimal point.
std::string NumberText(double v);

// One sheet as the reader passes it back; texts in UTF-8.
struct SheetCells {
    std::string name;
    struct Cell {
        int row = 0;     // from 1
        int column = 0;  // from 1
        std::string text;
    };
    std::vector<Cell> cells;
};

// The reader's reply, written as it reads:
//   "S <length>\n<name>\n"                  a sheet; its cells follow
//   "C <row> <column> <length>\n<text>\n"   a cell of the last sheet
//   "E\n"                                   the end (nothing after it)
void ReplySheet(std::string& out, std::string_view name);
void ReplyCell(std::string& out, int row, int column, std::string_view text);
void ReplyEnd(std::string& out);
// The sheets of a whole reply; nullopt for anything else (cut short, a cell
// before any sheet, a row or column out of range).
std::optional<std::vector<SheetCells>> ParseReply(std::string_view reply);

// Runs `program` with the workbook `bytes` as its standard input (a file,
// not a pipe) and returns what it wrote on standard output, when it ended
// by itself with exit status 0 within `limit`; nullopt otherwise (the
// program is killed at the limit).
std::optional<std::string> RunReader(const std::filesystem::path& program, std::string_view bytes,
                                     std::chrono::milliseconds limit);

// The reader program beside this library.
std::filesystem::path ReaderProgram();

// The sheets of an .xls workbook's bytes, read as above; nullopt when the
// workbook cannot be read.
std::optional<std::vector<SheetCells>> ReadXlsBytes(std::string_view bytes);

}  // namespace lumi::xls
