/*
 * Turns the content of the information window into one text of tab separated sections and saves
 * it. InfoReportText appends line after line in a fixed order (version, header, status, labels,
 * advanced rows, files, play order), and WriteInfoReport hands the result to the atomic save. The
 * text is built from the view alone, without another read of the display.
 */
#include "dialogs/info/InfoReport.h"

#include "dialogs/info/InfoText.h"
#include "platform/AtomicFile.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/ProgramVersion.h"

namespace lumi {

using infotext::kCrLf;
using infotext::num;
using infotext::twoDigits;

namespace {

// The order matches the column indexes of a file row; moving a caption means changing the row loop
// in InfoReportText too.
constexpr std::array<const char*, 8> kFileColumns = {
    "FileName", "Creation Time",  "Creation Date", "Size Bytes",
    "Status",   "Physical Page#", "Logical Page#", "Page Offset"};
constexpr std::array<const char*, 4> kPlayColumns = {"File Name", "Delay",
                                                     "Appear Mode             ", "Disappear Mode"};

// A row with too few columns yields empty text, so its tabs are still written.
std::string column(const FileRow& r, std::size_t i) {
    return i < r.columns.size() ? r.columns[i] : std::string();
}

// Commas are dropped before the number is read and grouped anew. A result of six characters gets
// four spaces in front; one of ten or more is left as it is.
std::string sizeColumn(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c != ',') digits += c;
    std::string s = GroupedNumber(static_cast<std::int64_t>(Val(digits)));
    if (s.size() < 10) s.insert(0, 10 - s.size(), ' ');
    return s;
}

}  // namespace

std::string InfoVersionText() {
    return std::to_string(kSuiteVersion.Major) + "." + std::to_string(kSuiteVersion.Minor);
}

std::string InfoReportText(const DisplayInfoView& v, const std::string& header) {
    std::string out;
    auto line = [&out](const std::string& s) { out += s + kCrLf; };
    line("Display Info " + InfoVersionText());
    line(header);
    line("Status=" + v.status);
    line("");
    line("BASIC INFO");
    for (const std::string& l : v.labels) line(l);
    line("");
    line("ADVANCED INFO");
    for (const InfoRow& r : v.advanced.rows()) line(r.name + "=" + r.value);
    line("");
    line("FILE DIRECTORY");
    line(std::to_string(v.files.size()) + " Entry(s)");
    std::string head;
    for (const char* c : kFileColumns) head += std::string(c) + "\t";
    line(head);
    // The two page number columns are followed by two tabs where the heading has one, so a program
    // splitting at tabs finds two extra empty fields in each row.
    for (const FileRow& r : v.files)
        line(column(r, 0) + "\t" + column(r, 1) + "\t" + column(r, 2) + "\t" +
             sizeColumn(column(r, 3)) + "\t" + column(r, 4) + "\t" + column(r, 5) + "\t\t" +
             column(r, 6) + "\t\t" + column(r, 7) + "\t");
    line("");
    line("PLAY ORDER");
    line(std::to_string(v.playOrder.size()) + " Entry(s)");
    head.clear();
    for (const char* c : kPlayColumns) head += std::string(c) + "\t";
    line(head);
    for (const FileRow& r : v.playOrder) {
        std::string l;
        for (std::size_t i = 0; i < kPlayColumns.size(); ++i) l += column(r, i) + "\t";
        line(l);
    }
    return out;
}

bool WriteInfoReport(const std::string& path, const DisplayInfoView& view,
                     const std::string& header, std::string* error) {
    // A report that cannot be written whole leaves the file that was there.
    return saveFileAtomically(toLocalPath(path), InfoReportText(view, header), error);
}

}  // namespace lumi
