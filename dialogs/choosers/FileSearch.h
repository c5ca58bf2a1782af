#pragma once

// The playfile search on disk without its window, and the small path
// routines beside it. The walk lists a folder's matches before it enters any
// sub-folder, enters folders in the order the file system lists them, skips
// dot-folders (the hidden ones here) and follows no symbolic link, so a link
// loop ends. Names are the system's text (Windows-1252); folders end in '/'.

#include <functional>
#include <string>
#include <string_view>

namespace lumi {

// True when `name` matches the file mask ('*' and '?', letter case ignored).
bool MatchesMask(std::string_view name, std::string_view mask);

struct FoundFile {
    std::string name;    // the file's name, no folder
    std::string folder;  // its folder, ending in '/'
};

class FileWalker {
  public:
    // Called for each match, in walk order.
    using Sink = std::function<void(const FoundFile&)>;
    // Called once for every directory entry after the matches of its folder
    // were listed (the window shows the folder, lets its message loop run
    // and steps its busy bar).
    using EntryHook = std::function<void(const std::string& folder)>;

    FileWalker(Sink sink, EntryHook hook = {}) : sink_(std::move(sink)), hook_(std::move(hook)) {}

    // Walks `startFolder` (either separator) for `mask`; clears the cancel
    // flag first.
    void SearchDriveForFiles(const std::string& mask, const std::string& startFolder);
    // Stops the walk before its next folder.
    void Cancel() { cancel_ = true; }
    bool cancelled() const { return cancel_; }

  private:
    void SearchFolderTree(const std::string& folder, const std::string& mask);

    Sink sink_;
    EntryHook hook_;
    bool cancel_ = false;
};

// The short (8.3) form of an existing path; for a path that does not exist,
// its first 11 characters (the whole path when shorter).
std::string GetShortFileName(const std::string& path);

// The folder that stands for the Windows system folder: the setting
// "SystemDirectory" of "Lumicue3", section "Settings", without a trailing
// separator; empty when not set. The legacy import looks in its parent.
std::string GetSystemDirectoryPath();

// The text before its first NUL character.
std::string TrimAtNull(const std::string& text);

}  // namespace lumi
