/*
 * Collects coloured text runs and turns them into plain text, RTF or insertions in a text box.
 * SaveReportToFile asks for a path, settles the overwrite question and only then renders the
 * report and writes it atomically.
 */
#include "plugins/shared/RichReport.h"

#include <QColor>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <filesystem>

#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/FileDialogs.h"

namespace lumi::plugins {

void RichReport::append(std::string text, RtfColor colour, int points) {
    // Empty text adds no run, so empty() stays true until there is something to show.
    if (text.empty()) return;
    runs_.push_back(Run{std::move(text), colour, points});
}

std::string RichReport::plainText() const {
    std::string out;
    for (const auto& r : runs_) out += r.text;
    return out;
}

// Colours and sizes are kept per byte of text, so the three containers must stay equally long.
// Sizes are doubled because RTF counts half points: 10 becomes 20.
std::string RichReport::toRtf() const {
    RichText rich;
    rich.fontName = "Arial";
    for (const auto& r : runs_) {
        rich.text += r.text;
        rich.colors.insert(rich.colors.end(), r.text.size(), r.colour);
        rich.sizes.insert(rich.sizes.end(), r.text.size(), r.points * 2);
    }
    // A closing line end makes no empty paragraph of its own.
    if (rich.text.size() >= 2 && rich.text.compare(rich.text.size() - 2, 2, "\r\n") == 0) {
        // Drops one closing CR LF and cuts the colours and sizes to the new length; further line
        // ends before it remain.
        rich.text.resize(rich.text.size() - 2);
        rich.colors.resize(rich.text.size());
        rich.sizes.resize(rich.text.size());
    }
    return writeRtf(rich);
}

void appendRun(QTextEdit* box, const RichReport::Run& run) {
    // A separate cursor on the document leaves the box's own cursor and selection out of the
    // insertion.
    QTextCursor cursor(box->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    // The lowest byte is red, then green, then blue, so 0xFF00 is pure green.
    format.setForeground(
        QColor(run.colour & 0xFF, (run.colour >> 8) & 0xFF, (run.colour >> 16) & 0xFF));
    format.setFontPointSize(run.points);
    std::string text = run.text;
    // Removes the CR of each pair; insertText starts a new paragraph at the remaining LF.
    for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos;) text.erase(at, 1);
    cursor.insertText(toQString(text), format);
}

std::string reportFileName(const std::string& prefix) {
    // tm_mon starts at zero and tm_year at 1900, so 5 March 2026 with "Var Log " gives "Var Log
    // 3-5-2026.doc".
    const std::tm t = localTime(lumi::clock().now());
    return prefix + std::to_string(t.tm_mon + 1) + "-" + std::to_string(t.tm_mday) + "-" +
           std::to_string(t.tm_year + 1900) + ".doc";
}

std::optional<std::string> SaveReportToFile(QWidget* owner, const RichReport& report,
                                            const ReportSaveRequest& request) {
    FileDialogRequest dialog;
    dialog.save = true;
    dialog.title = request.title;
    dialog.filter = request.filter;
    dialog.fileName = reportFileName(request.fileNamePrefix);
    dialog.confirmOverwrite = !request.askOverwrite;  // one question, this routine's
    // Repeats only when the user answers No to overwriting; every other outcome returns.
    for (;;) {
        const auto path = ShowFileDialog(owner, dialog);
        if (!path || path->empty()) return std::nullopt;
        const std::filesystem::path file(*path);  // the dialog's name, already the system's
        std::error_code ec;
        // The error_code form does not throw: a path that cannot be checked counts as not
        // existing, and a real problem then surfaces when saving.
        if (request.askOverwrite && std::filesystem::exists(file, ec)) {
            const int answer = MsgBox("File already exists, Do You Wish to Overwrite it?",
                                      vbYesNoCancel | vbQuestion, "");
            if (answer == vbCancel) return std::nullopt;
            if (answer == vbNo) continue;
        }
        std::string error;
        if (!saveFileAtomically(file, report.toRtf(), &error)) {
            MsgBox("The file could not be saved: " + error, vbOKOnly | vbExclamation, "");
            return std::nullopt;
        }
        return path;
    }
}

}  // namespace lumi::plugins
