#pragma once

// Live spreadsheet links without a spreadsheet program: a link names a cell
// of a workbook file ("<path>!<sheet>!R<row>C<column>"), and the holder reads
// that cell from the file itself (xlsx through libzip, xls through FreeXL).
// A workbook is parsed once per change of the file: a value changes when the
// workbook is saved.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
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

// Reads an .xlsx (Office Open XML) or .xls (BIFF) workbook; nullopt with the
// reason in `error` when it cannot.
std::optional<Workbook> ReadWorkbook(const std::filesystem::path& file, std::string* error);

// The link holder the store reads live values through. Workbooks are kept
// parsed per file and read again when the file's size or time changes.
class WorkbookLinkHolder : public VariableLinkHolder {
  public:
    void SetFormat(const std::string& format) override { format_ = format; }
    std::string SourceDoc() const override { return source_; }
    bool CreateLink(const std::string& source) override;
    std::optional<std::string> Value() override;

    // Number of times a workbook file was parsed (tests, benchmark).
    int parses() const { return parses_; }

  private:
    struct Cached {
        std::filesystem::file_time_type time;
        std::uintmax_t size = 0;
        std::shared_ptr<const Workbook> book;
    };
    std::shared_ptr<const Workbook> workbookOf(const std::string& file);

    std::string format_;
    std::string source_;
    std::optional<CellLink> link_;
    std::map<std::string, Cached> cache_;
    int parses_ = 0;
};

}  // namespace lumi
