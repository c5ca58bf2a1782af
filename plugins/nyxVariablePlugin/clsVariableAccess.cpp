/*
 * Holds an edition's variables in memory as records of seven text fields, loaded from the variable
 * file on construction and saved on destruction unless the store is ReadOnly. The file's place is
 * kept in a registry setting that both loading and saving go through, and a save also copies the
 * data values to the registry. The library and data folders are shared by all stores and decide
 * the default path, so they should be set before the first store is built. What a variable shows
 * is worked out on request from its data, its link and its maximum length.
 */
#include "plugins/nyxVariablePlugin/clsVariableAccess.h"

#include <cstdio>
#include <filesystem>
#include <optional>

#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/MessageBox.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/Text.h"

namespace lumi {
namespace fs = std::filesystem;

namespace {

constexpr const char* kApp = "Lumicue3";

std::string& folderOfLibrary() {
    static std::string folder;
    return folder;
}

// Pads to three digits, so 7 gives VBL007 and 160 gives VBL160.
std::string valueName(int16_t number) {
    char name[16];
    std::snprintf(name, sizeof name, "VBL%03d", static_cast<int>(number));
    return name;
}

// The quoted items of a file: each runs from its opening quote to the next
// quote (line ends inside belong to it); an unquoted item runs to the next
// comma or line end without its outer blanks.
std::vector<std::string> fileItems(const std::string& text) {
    std::vector<std::string> items;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
        if (i >= n) break;
        if (text[i] == '"') {
            const size_t close = text.find('"', i + 1);
            if (close == std::string::npos) break;  // an unclosed item ends the file
            items.push_back(text.substr(i + 1, close - i - 1));
            // Anything between the closing quote and the next comma or line end is skipped.
            i = close + 1;
            while (i < n && text[i] != ',' && text[i] != '\n') ++i;
        } else {
            size_t end = i;
            while (end < n && text[end] != ',' && text[end] != '\r' && text[end] != '\n') ++end;
            items.push_back(trim(text.substr(i, end - i)));
            i = end;
            // Steps onto the '\n' of a line end. Without it i would stay on the '\r' and the loop
            // would add empty items without end.
            if (i < n && text[i] == '\r') ++i;
        }
        // Takes one separator only, so an empty item keeps its place: a,,b gives "a", "" and "b".
        if (i < n && (text[i] == ',' || text[i] == '\n')) ++i;
    }
    return items;
}

}  // namespace

// Each edition has its own default file, header and registry setting, so the two never load each
// other's default. The objects are static, which lets stores and updaters keep references to them.
const VariableEdition& VariableEdition::general() {
    static const VariableEdition e{20, 160, "varinfo.vls", "VariableFileNYX1.1", "VarFileLoc"};
    return e;
}

const VariableEdition& VariableEdition::xjq() {
    static const VariableEdition e{256, 160, "XJQvarinfo.vls", "XJQVariableFileNYX1.1",
                                   "XJQVarFileLoc"};
    return e;
}

void clsVariableAccess::setLibraryFolder(std::string folder) {
    folderOfLibrary() = std::move(folder);
}

std::string clsVariableAccess::libraryFolder() { return folderOfLibrary(); }

namespace {
std::string& folderOfData() {
    static std::string folder;
    return folder;
}

// Compares the paths as text after normalising, so "a/./b" equals "a/b". The disk is not
// consulted: the files need not exist, and links are not resolved.
bool samePath(const std::string& a, const std::string& b) {
    return fs::path(toLocalPath(a)).lexically_normal() ==
           fs::path(toLocalPath(b)).lexically_normal();
}
}  // namespace

void clsVariableAccess::setDataFolder(std::string folder) { folderOfData() = std::move(folder); }

std::string clsVariableAccess::dataFolder() {
    return folderOfData().empty() ? GetAppPath() : folderOfData();
}

clsVariableAccess::clsVariableAccess(const VariableEdition& edition, Mode mode)
    : edition_(edition), mode_(mode) {
    LoadVariables();
}

clsVariableAccess::~clsVariableAccess() {
    if (mode_ == ReadOnly) return;
    // An exception leaving a destructor would end the program, so the save runs inside
    // trappedVoid.
    trappedVoid("clsVariableAccess.Class_Terminate", [this] { SaveVariables(); });
}

// Cell variables are named from 1 again: number textVariables + 1 is "Cell Var 1".
clsVariableAccess::Record clsVariableAccess::defaults(int16_t number) const {
    const bool text = edition_.isText(number);
    const std::string name = text ? "Text Var " + std::to_string(number)
                                  : "Cell Var " + std::to_string(number - edition_.textVariables);
    return {name, "1", "2", "2", "", "", text ? "250" : "58"};
}

// Variables count from 1 and records_ from 0. A number of 0 or above the capacity raises the
// subscript error before records_ is touched; index must be 0 to 6.
const std::string& clsVariableAccess::field(int16_t number, int index) const {
    if (number < 1 || number > edition_.capacity()) throw VbError(kErrSubscript);
    return records_[static_cast<size_t>(number - 1)][static_cast<size_t>(index)];
}

std::string& clsVariableAccess::field(int16_t number, int index) {
    if (number < 1 || number > edition_.capacity()) throw VbError(kErrSubscript);
    return records_[static_cast<size_t>(number - 1)][static_cast<size_t>(index)];
}

// A file record with fewer than seven fields leaves the length empty, and the same figures as in
// defaults() then apply.
std::string clsVariableAccess::VariableMaxLength(int16_t iVarNum) const {
    const std::string& v = field(iVarNum, 6);
    if (!v.empty()) return v;
    return edition_.isText(iVarNum) ? "250" : "58";
}

// A stored path naming the default file in the library folder counts as the data folder's own
// file, so later saves go to the data folder. Any other stored path is used as it is.
std::string clsVariableAccess::currentFileSetting() const {
    const std::string own = joinPath(dataFolder(), edition_.defaultFile);
    const std::string stored = GetRegValue(kApp, "VariablePlugin", edition_.fileSetting, "");
    if (stored.empty()) return own;
    if (!folderOfLibrary().empty() &&
        samePath(stored, joinPath(folderOfLibrary(), edition_.defaultFile)))
        return own;
    return stored;
}

void clsVariableAccess::LoadVariables(const std::string& sFile) {
    records_.clear();
    // Defaults come first, so a missing or unreadable file, or one with too few records, leaves
    // the remaining variables usable.
    for (int16_t i = 1; i <= edition_.capacity(); ++i) records_.push_back(defaults(i));
    const std::string path = sFile.empty() ? currentFileSetting() : sFile;
    refused_ = false;
    std::optional<fs::path> file = findFile(path);
    // The default file of earlier runs, kept beside the library: read from
    // there this once, saved to the data folder.
    if (!file && sFile.empty() && !folderOfLibrary().empty() &&
        samePath(path, joinPath(dataFolder(), edition_.defaultFile)))
        file = findFile(joinPath(folderOfLibrary(), edition_.defaultFile));
    if (file) {
        if (const auto text = loadFile(*file)) {
            const std::vector<std::string> items = fileItems(*text);
            // A file without any items is not refused: the defaults stand, and a later save may
            // replace it.
            if (!items.empty() && items[0] != edition_.header) {
                MsgBox("Error, this file version is not compatible with this plugin!", vbOKOnly);
                refused_ = true;
            } else {
                // Item 0 is the header, so item v fills record v - 1; items beyond the capacity
                // are ignored.
                for (size_t v = 1; v < items.size() && v <= records_.size(); ++v) {
                    // A quote would end its item in the file, so fileText stores quotes as zero
                    // characters, and they are turned back here.
                    const std::string item = replaceAll(items[v], std::string(1, '\0'), "\"");
                    const std::vector<std::string> pieces = split(item, kSeparator);
                    Record& r = records_[v - 1];
                    // Missing pieces become empty rather than keeping their defaults.
                    for (size_t f = 0; f < r.size(); ++f) r[f] = f < pieces.size() ? pieces[f] : "";
                }
            }
        }
    }
    // Remembers the path asked for, even when the content came from the library folder or no file
    // was found, so SaveVariables writes there.
    SetRegValue(kApp, "VariablePlugin", edition_.fileSetting, path);
    currentFile_ = path;
}

// Writes the header and then one quoted line per record. Records carry no number, so their order
// alone ties a line to its variable.
std::string clsVariableAccess::fileText() const {
    std::string text = "\"" + std::string(edition_.header) + "\"\r\n";
    for (const Record& r : records_) {
        std::string line;
        for (size_t f = 0; f < r.size(); ++f) {
            if (f) line += kSeparator;
            line += r[f];
        }
        text += "\"" + replaceAll(line, "\"", std::string(1, '\0')) + "\"\r\n";
    }
    return text;
}

void clsVariableAccess::SaveVariables() {
    if (refused_) return;  // a file of another version stays as it is
    const std::string path = currentFileSetting();
    SetRegValue(kApp, "VariablePlugin", edition_.fileSetting, path);
    // The file comes first: when it cannot be written the data values stay
    // as they were too.
    std::string why;
    if (!saveFileAtomically(toLocalPath(path), fileText(), &why)) {
        ErrorReport::report("clsVariableAccess.SaveVariables", kErrPathFileAccess,
                            "The variables were not saved: " + why);
        return;
    }
    // The data values in one change of the store.
    std::vector<std::pair<std::string, std::string>> data;
    for (int16_t i = 1; i <= edition_.capacity(); ++i) {
        // Field 4 is the data value. Every variable is written, empty ones too, so older values
        // are replaced.
        data.emplace_back(valueName(i), records_[static_cast<size_t>(i - 1)][4]);
    }
    SetRegValues(kApp, "Variables", data);
}

// A link that cannot be followed, or a maximum length that is not a usable number, falls back to
// the stored data, uncut.
std::string clsVariableAccess::GetDisplayableData(int16_t iVarNum, VariableLinkHolder* oleVarLink) {
    const std::string data = VariableData(iVarNum);
    std::string text = data;
    const std::string link = VariableOLELink(iVarNum);
    if (!link.empty()) {
        if (!oleVarLink) return data;
        oleVarLink->SetFormat("CF_TEXT");
        // The holder keeps its last link, so asking again for the same source does not create it
        // anew.
        if (oleVarLink->SourceDoc() != link && !oleVarLink->CreateLink(link)) return data;
        const auto value = oleVarLink->Value();
        if (!value) return data;
        // Line ends are removed, not replaced by a blank: "ab\r\ncd" shows as "abcd".
        text = replaceAll(*value, "\r\n", "");
    }
    const auto max = parseNumber(VariableMaxLength(iVarNum));
    if (!max || *max < 0) return data;
    // Read as a whole number (a Long): beyond one it is no length either.
    int32_t n = 0;
    try {
        n = toInt32(*max);
    } catch (const VbError&) {
        return data;
    }
    // With a maximum of 5, "Welcome" becomes "Welco"; a maximum of 0 gives an empty text.
    return text.size() > static_cast<size_t>(n) ? text.substr(0, static_cast<size_t>(n)) : text;
}

// A backslash takes precedence, and '/' is looked for only when there is none: "C:\dir\a.vls"
// gives "a.vls" and "/dir/b.vls" gives "b.vls". A path with neither comes back whole.
std::string clsVariableAccess::CurrFileName() const {
    const size_t slash = currentFile_.find_last_of('\\');
    if (slash == std::string::npos) {
        const size_t unix = currentFile_.find_last_of('/');
        return unix == std::string::npos ? currentFile_ : currentFile_.substr(unix + 1);
    }
    return currentFile_.substr(slash + 1);
}

}  // namespace lumi
