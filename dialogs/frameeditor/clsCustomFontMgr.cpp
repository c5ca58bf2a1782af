/*
 * Builds a list of font files with their dot sizes and answers size queries from it. A folder scan
 * passes each matching file to AddFile, which loads it into a short-lived font engine just to read
 * its height and width. FindFont and StdFontSize both write their answer into one shared pair,
 * fontWidth_ and fontHeight_, so a caller must read the size before asking about the next font.
 */
#include "dialogs/frameeditor/clsCustomFontMgr.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/fonts/classFontMaster.h"
#include "platform/FileRoutines.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace lumi {

namespace {

bool isFontFile(const std::filesystem::path& p) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".cff";
}

}  // namespace

void clsCustomFontMgr::LoadCustomFontInformation(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path dir(toLocalPath(folder));
    if (!fs::is_directory(dir, ec)) return;
    std::vector<std::string> names;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_directory(ec) && isFontFile(it->path()))
            names.push_back(it->path().filename().string());
    }
    // Directory order is unspecified, so the sort keeps the entry numbers the same from run to run
    // for the same set of files.
    std::sort(names.begin(), names.end());
    for (const auto& n : names) AddFile(joinPath(folder, n));
}

void clsCustomFontMgr::AddFile(const std::string& path) {
    classFontMaster engine;
    std::string name = path;
    int32_t w = -1, h = -1;
    if (!engine.LoadExistingFont(name, w, h)) return;
    Entry e;
    e.shortName = GetFileNameFromString(path);
    e.fullName = path;
    e.height = static_cast<int16_t>(engine.FontHeight());
    e.width = static_cast<int16_t>(engine.FontWidth());
    entries_.push_back(std::move(e));
}

int16_t clsCustomFontMgr::FindFont(const std::string& fileName) {
    // The fallback size goes in first, so a miss cannot leave the size of an earlier query behind.
    fontWidth_ = 6;
    fontHeight_ = 8;
    const std::string shortName = GetFileNameFromString(fileName);
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].shortName == shortName) {
            fontWidth_ = entries_[i].width;
            fontHeight_ = entries_[i].height;
            return static_cast<int16_t>(i + 1);
        }
    }
    return -1;
}

void clsCustomFontMgr::StdFontSize(int16_t fontNumber) {
    struct Size {
        int16_t w, h;
    };
    static constexpr Size kSizes[12] = {{6, 8},   {6, 8},   {4, 8},   {5, 8},   {5, 8},   {6, 8},
                                        {16, 16}, {16, 16}, {24, 24}, {24, 24}, {24, 32}, {24, 32}};
    // The number is the table index: 10 gives 24 x 32.
    if (fontNumber < 0 || fontNumber > 11) return;
    fontWidth_ = kSizes[fontNumber].w;
    fontHeight_ = kSizes[fontNumber].h;
}

}  // namespace lumi
