/*
 * Builds the paths of the template, clipart and output folders below the application folder and
 * lists the template files found in one of them. The number t selects a shared family or a kind of
 * clipart, and sizes become folder names such as 128x32.
 */
#include "messagemaker/loader/MessageMakerFolders.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/Text.h"

namespace lumi::mm {

namespace fs = std::filesystem;

std::string SharedFamilyOf(int t) {
    struct Range {
        int from, to;
        const char* family;
    };
    // Both ends belong to a range, and no two ranges overlap, so their order is free. A number in
    // a gap, such as 42, falls through to "Common".
    static constexpr Range kRanges[] = {{16, 25, "Zephyrline"},
                                        {32, 41, "Common"},
                                        {48, 57, "Common"},
                                        {80, 89, "Common"},
                                        {64, 73, "Deskora"},
                                        {96, 103, "Other"},
                                        {104, 111, "One Line Kestrel"},
                                        {112, 121, "Quorvane"},
                                        {128, 137, "Gridon"},
                                        {144, 153, "Tessaline"},
                                        {161, 161, "RZ-4 - Glidecast"}};
    for (const auto& r : kRanges)
        if (t >= r.from && t <= r.to) return r.family;
    return "Common";
}

namespace {

std::string sizeName(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace

std::string TemplateFolder(const std::string& family, int width, int height) {
    // The text is appended without a separator, so GetAppPath() has to end in one.
    return GetAppPath() + "Plugins/MMakerP/Templates/" + family + "/" + sizeName(width, height);
}

std::string ClipartFolder(int t, bool colors, int width, int height) {
    // The order decides: 165 is SHADED even with colors set, and 85 is TRICOLOR even without.
    const char* kind = (t >= 160 && t <= 169)             ? "SHADED"
                       : ((t >= 80 && t <= 89) || colors) ? "TRICOLOR"
                                                          : "MONOCHROME";
    return GetAppPath() + "Plugins/MMakerP/Clipart/" + kind + "/" + sizeName(width, height);
}

std::string OutputFolder() { return GetAppPath() + "Plugins/MMakerP/Output"; }

bool ListTemplateFolder(const std::string& folder, std::vector<std::string>& out,
                        std::string& error) {
    out.clear();
    const auto dir = findFile(folder);
    // A folder that is not there counts as an empty list, not as an error.
    if (!dir || !fs::is_directory(*dir)) return true;
    std::error_code ec;
    fs::directory_iterator it(*dir, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    std::vector<std::string> names;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) {
            error = ec.message();
            return false;
        }
        const std::string name = storedNameOf(it->path().filename());
        // More than four characters are required, so a file named just ".cmd" is left out, as is a
        // directory with that ending.
        if (name.size() > 4 && toUpper(name.substr(name.size() - 4)) == ".CMD" &&
            it->is_regular_file(ec))
            names.push_back(name);
    }
    // Directory iteration has no fixed order; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    for (const auto& n : names) out.push_back(joinPath(folder, n));
    return true;
}

std::string ReplaceLastThree(const std::string& path, const std::string& ext) {
    // The dot stays, so "A.CMD" with "BMP" becomes "A.BMP". A path under three characters yields
    // ext alone.
    return (path.size() >= 3 ? path.substr(0, path.size() - 3) : std::string()) + ext;
}

}  // namespace lumi::mm
