#pragma once

// The rich-text report of the update windows and the audit: pieces of text
// appended with a colour and a size, shown in a rich-text box and saved as
// RTF through "Save To File".

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Rtf.h"

class QTextEdit;
class QWidget;

namespace lumi::plugins {

class RichReport {
  public:
    struct Run {
        std::string text;  // Windows-1252; line ends as CR LF
        RtfColor colour = 0;
        int points = 10;
    };

    // Appends at the end; every piece is kept as given.
    void append(std::string text, RtfColor colour = 0, int points = 10);
    void clear() { runs_.clear(); }
    bool empty() const { return runs_.empty(); }
    const std::vector<Run>& runs() const { return runs_; }
    std::string plainText() const;
    // The report as a rich-text box saves it (colours and sizes kept).
    std::string toRtf() const;

  private:
    std::vector<Run> runs_;
};

// Appends one piece at the end of a rich-text box, in its colour and size.
void appendRun(QTextEdit* box, const RichReport::Run& run);

// "Save To File": the proposed name is `prefix` + month-day-year (no leading
// zeros) + ".doc".
std::string reportFileName(const std::string& prefix);

struct ReportSaveRequest {
    std::string fileNamePrefix;  // "Var Log ", "Audit Log ", ...
    std::string filter;          // "Log Files (*.doc)|*.doc"
    std::string title;
    // True: an existing file asks "File already exists, Do You Wish to
    // Overwrite it?" (Yes saves, No shows the dialog again, Cancel stops);
    // false: an existing file is replaced.
    bool askOverwrite = false;
};

// Shows the save dialog and writes the report there as RTF (through a
// temporary file). The path written; nullopt when the user cancelled or the
// file could not be written (then the user was told why).
std::optional<std::string> SaveReportToFile(QWidget* owner, const RichReport& report,
                                            const ReportSaveRequest& request);

}  // namespace lumi::plugins
