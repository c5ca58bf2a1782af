// Custom-font accounting. Counting never changes the playfile: a font file
// that cannot be used is left out of the counts, and only validation repairs
// such lines.

#include <algorithm>
#include <filesystem>
#include <optional>
#include <unordered_set>

#include "core/fonts/classFontMaster.h"
#include "core/playfile/FrameInfoClass.h"
#include "core/playfile/PlayfilePaths.h"
#include "platform/Text.h"

namespace lumi {

namespace {

constexpr int16_t kCustomFont = 12;

// The file size in bytes of a font path; nothing when it cannot be read.
std::optional<uintmax_t> fontFileSize(const std::string& path) {
    const std::string found = PlayfilePaths::existingFile(path);
    if (found.empty()) return std::nullopt;
    std::error_code ec;
    const auto size = std::filesystem::file_size(found, ec);
    if (ec) return std::nullopt;
    return size;
}

}  // namespace

// Calls visit(path) for each custom-font line whose font loads with a
// non-zero cell, `path` being where the loader found (or last looked for) the
// file. visit returns true to stop the walk.
template <class Visit>
void FrameInfoClass::walkCustomFontLines(int16_t skipFrame, int16_t skipLine, Visit&& visit) const {
    classFontMaster loader;
    for (size_t fi = 0; fi < frames_.size(); ++fi) {
        const auto& lines = frames_[fi].Lines;
        for (size_t li = 0; li < lines.size(); ++li) {
            if (static_cast<int>(fi + 1) == skipFrame && static_cast<int>(li + 1) == skipLine)
                continue;
            if (lines[li].LineFontSize != kCustomFont) continue;
            std::string path = lines[li].LineCustomFont;
            int32_t width = -1;
            int32_t height = -1;
            if (!loader.LoadFont(path, width, height)) continue;
            if (static_cast<int64_t>(loader.FontWidth()) * loader.FontHeight() == 0) continue;
            if (visit(path)) return;
        }
    }
}

int32_t FrameInfoClass::TotalCustomFontsUsed() const { return TotalCustomFontsUsedLessThis(0, 0); }

int32_t FrameInfoClass::TotalCustomFontsUsedLessThis(int16_t thisFrame, int16_t thisLine) const {
    std::unordered_set<std::string> seen;
    int32_t count = 0;
    walkCustomFontLines(thisFrame, thisLine, [&](const std::string& path) {
        if (seen.insert(toUpper(path)).second) ++count;
        return false;
    });
    return count;
}

int32_t FrameInfoClass::TotalCustomFontsSizeUsed() const {
    return TotalCustomFntSzUsdLessThis(0, 0);
}

int32_t FrameInfoClass::TotalCustomFntSzUsdLessThis(int16_t thisFrame, int16_t thisLine) const {
    std::unordered_set<std::string> seen;
    int64_t total = 0;
    walkCustomFontLines(thisFrame, thisLine, [&](const std::string& path) {
        if (seen.insert(toUpper(path)).second) {
            if (auto size = fontFileSize(path)) total += static_cast<int64_t>(*size);
        }
        return false;
    });
    return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

bool FrameInfoClass::IsCustomFontAlreadyUsed(const std::string& file) const {
    bool used = false;
    walkCustomFontLines(0, 0, [&](const std::string& path) {
        used = iequals(path, file);
        return used;
    });
    return used;
}

}  // namespace lumi
