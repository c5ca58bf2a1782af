#pragma once

// Live spreadsheet links without a spreadsheet program: a link names a cell
// of a workbook file ("<path>!<sheet>!R<row>C<column>"), and the holder reads
// that cell from the file itself (xlsx through libzip, xls through FreeXL in
// a child program, see XlsBook.h).
// A value changes when the workbook is saved.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "plugins/nyxVariablePlugin/clsVariableAccess.h"

namespace lumi {

struct CellLink {
    std::string file;  // as written in the link (either separator)
    std::string sheet;
    int row = 0;     // from 1
    int column = 0;  // from 1
};

// "<path>!<sheet>!R<row>C<column>"; nullopt when the text is not such a link.
std::optional<CellLink> ParseCellLink(const std::string& link);
std::string CellLinkText(const CellLink& link);
// The cell link a spreadsheet program puts on the clipboard: the link form
// itself, "<path>!<sheet>!<A1 reference>", or a reference such as
// "'file:///C:/dir/book.xlsx'#$Variables.B22" (with or without a leading
// "="); nullopt for anything else.
std::optional<CellLink> CellLinkFromClipboard(const std::string& text);

// The cells of a workbook: per sheet name, (row, column) -> text
// (Windows-1252).
struct Workbook {
    std::map<std::string, std::map<std::pair<int, int>, std::string>> sheets;
    std::optional<std::string> cell(const std::string& sheet, int row, int column) const;
};

// Reads every cell of an .xlsx (Office Open XML) or .xls (BIFF) workbook;
// nullopt with the reason in `error` when it cannot (not a plain file, a part
// that unpacks to more than 16 MB, an .xls of more than 64 MB). For a whole workbook;
// links read their cells with ReadWorkbookCell.
std::optional<Workbook> ReadWorkbook(const std::filesystem::path& file, std::string* error);

// One cell of a workbook file, as the links read it. An .xlsx is never read
// whole: its sheet list and shared strings are read once, and each cell asked
// for is read by streaming its sheet's entry up to that cell. An .xls is read
// whole (FreeXL, in a child program). One cache per workbook file serves every holder of the
// process and is dropped when the file's size or time changes. nullopt, with
// the reason in *why, when the workbook or the sheet cannot be read, when
// reading it would take more than a display could hold (a part that unpacks
// to more than 16 MB held at once, or 256 MB streamed) or when the value is
// longer than 32767 bytes; an empty text for an empty cell. Only a plain file
// is opened.
std::optional<std::string> ReadWorkbookCell(const std::filesystem::path& file,
                                            const std::string& sheet, int row, int column,
                                            std::string* why = nullptr);
// Forgets the cached cells of one workbook file.
void DropWorkbook(const std::filesystem::path& file);
// Forgets every cached workbook (benchmarks, tests).
void DropWorkbookCache();
// Times a workbook file was opened afresh (its sheet list read) since the
// process started: a measure of how well the cache serves (tests, benchmark).
int WorkbookOpens();

// The link holder the store reads live values through (ReadWorkbookCell).
class WorkbookLinkHolder : public VariableLinkHolder {
  public:
    void SetFormat(const std::string& format) override { format_ = format; }
    std::string SourceDoc() const override { return source_; }
    bool CreateLink(const std::string& source) override;
    std::optional<std::string> Value() override;
    // Why the last Value() had none; empty after a value.
    const std::string& LastError() const { return error_; }

  private:
    std::string error_;
    std::string format_;
    std::string source_;
    std::optional<CellLink> link_;
};

}  // namespace lumi
