/*
 * Keeps a list of recent file names in memory and in a text file of quoted lines. Adding and
 * removing reload the list, change it and write it whole; purging skips the reload because nothing
 * is kept. The getters read only the copy in memory, so another program's change shows up only
 * after a reload. GetFirstFileName and GetNextFile walk that copy with one position per object.
 */
#include "core/settings/MostRecentlyUsed.h"

#include "core/settings/ClassIDGenerator.h"
#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/Text.h"

namespace lumi {
namespace {

// Items of a list file: "quoted" items run to the next quote, others to the
// next comma or line end; blanks before an item are skipped.
std::vector<std::string> parseItems(const std::string& bytes) {
    std::vector<std::string> items;
    size_t i = 0, n = bytes.size();
    auto skipBlanks = [&] {
        while (i < n && (bytes[i] == ' ' || bytes[i] == '\t')) ++i;
    };
    auto skipLineEnd = [&] {
        if (i < n && bytes[i] == '\r') ++i;
        if (i < n && bytes[i] == '\n') ++i;
    };
    while (true) {
        // The end of the file counts only before an item, after blank lines.
        size_t save = i;
        while (i < n &&
               (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
            ++i;
        if (i >= n) break;
        // The scan above only looks ahead; going back keeps a blank line between items as an empty
        // item. The lines a, blank, b give "a", "" and "b", while blank lines after b add nothing.
        i = save;
        skipBlanks();
        std::string item;
        if (i < n && bytes[i] == '"') {
            size_t close = bytes.find('"', i + 1);
            if (close == std::string::npos) throw VbError(kErrInputPastEnd);
            item = bytes.substr(i + 1, close - i - 1);
            i = close + 1;
            skipBlanks();
            if (i < n && bytes[i] == ',')
                ++i;
            else
                skipLineEnd();
        } else {
            size_t end = i;
            while (end < n && bytes[end] != ',' && bytes[end] != '\r' && bytes[end] != '\n') ++end;
            item = rtrim(bytes.substr(i, end - i));
            i = end;
            if (i < n && bytes[i] == ',')
                ++i;
            else
                skipLineEnd();
        }
        items.push_back(std::move(item));
    }
    return items;
}

}  // namespace

MostRecentlyUsed::MostRecentlyUsed() : classDebugID_(GetNextClassDebugID()) {
    trappedVoid("MostRecentlyUsed::Initialize", [&] { GetMRUFromDisk(); });
}

std::string MostRecentlyUsed::WritePath() { return GetAppPath() + "LumicueLite.MRU"; }

std::string MostRecentlyUsed::ReadPath() {
    return GetRegValue("LumicueLite", "Settings", "MRU", WritePath());
}

void MostRecentlyUsed::GetMRUFromDisk() {
    list_.clear();
    try {
        auto file = findFile(ReadPath());
        if (!file) return;
        auto bytes = loadFile(*file);
        if (!bytes) return;
        list_ = parseItems(*bytes);
    } catch (const std::exception&) {
        list_.clear();
    }
}

void MostRecentlyUsed::WriteMRUToDisk() {
    std::string path = WritePath();
    // ReadPath prefers this value, so the next reload looks at the file written below, even if the
    // last one read a file elsewhere.
    SetRegValue("LumicueLite", "Settings", "MRU", path);
    std::string bytes;
    // An empty list is written as one empty quoted item. It reads back as a list holding "", which
    // TotalFilesInList counts as 0 and RemoveEntry drops.
    if (list_.empty()) bytes = "\"\"\r\n";
    for (const auto& item : list_) bytes += "\"" + item + "\"\r\n";
    std::string error;
    if (!saveFileAtomically(path, bytes, &error)) {
        list_.clear();
        ErrorReport::report("MostRecentlyUsed::WriteMRUToDisk", kErrPathFileAccess, error);
    }
}

void MostRecentlyUsed::RemoveEntry(const std::string& sFileName) {
    GetMRUFromDisk();
    // Both sides go through toUpper, so "Show.ply" also removes "SHOW.PLY"; all matches go, not
    // just the first.
    std::string wanted = toUpper(sFileName);
    std::vector<std::string> kept;
    for (auto& item : list_)
        if (!item.empty() && toUpper(item) != wanted) kept.push_back(std::move(item));
    list_ = std::move(kept);
    WriteMRUToDisk();
}

void MostRecentlyUsed::AddEntry(const std::string& sFileName) {
    if (sFileName.empty()) return;
    // The list file has no escape for these; such a name would break the list.
    if (sFileName.find_first_of("\"\r\n") != std::string::npos)
        throw VbError(kErrBadFileName,
                      "a recent file name cannot hold a double quote or a line end");
    GetMRUFromDisk();
    // Removing first moves a known name to the front instead of listing it twice: A, B, C with C
    // added becomes C, A, B.
    RemoveEntry(sFileName);
    list_.insert(list_.begin(), sFileName);
    WriteMRUToDisk();
}

void MostRecentlyUsed::PurgeMRUList() {
    trappedVoid("MostRecentlyUsed::PurgeMRUList", [&] {
        list_.clear();
        WriteMRUToDisk();
    });
}

std::string MostRecentlyUsed::GetNextFile() {
    // Stopping at 32767 keeps the int16_t from overflowing. The position starts at 0, so a walk
    // without GetFirstFileName begins at item 1. Changes to the list do not move it: after A of A,
    // B, adding C makes the next call give A again.
    if (walk_ < 32767) ++walk_;
    return GetFileName(walk_);
}

std::string MostRecentlyUsed::GetFirstFileName() {
    walk_ = 1;
    return GetFileName(1);
}

std::string MostRecentlyUsed::GetFileName(int16_t IndexToFind) const {
    if (IndexToFind < 1 || static_cast<size_t>(IndexToFind) > list_.size()) return {};
    return list_[static_cast<size_t>(IndexToFind - 1)];
}

void MostRecentlyUsed::RemoveFileFromMostRecentlyUsed(const std::string& sFileName) {
    trappedVoid("MostRecentlyUsed::RemoveFileFromMostRecentlyUsed",
                [&] { RemoveEntry(sFileName); });
}

void MostRecentlyUsed::AddFileToMostRecentlyUsedList(const std::string& sFileName) {
    trappedVoid("MostRecentlyUsed::AddFileToMostRecentlyUsedList", [&] { AddEntry(sFileName); });
}

int16_t MostRecentlyUsed::TotalFilesInList() const {
    if (list_.empty() || list_.front().empty()) return 0;
    return static_cast<int16_t>(std::min<size_t>(list_.size(), 32767));
}

}  // namespace lumi
