/*
 * Holds a table of display command keys and their byte sequences: the built-in entries first, then
 * the entries of the key-byte file. The constructor loads it, and lookups and changes then work in
 * memory. A change goes into table_ and also into changes_, which Flush replays over a fresh
 * reading of the file before it saves the merged table and adopts it. The destructor runs Flush
 * too, where mode_, loadFailed_, changes_ and fileMissing_ decide whether anything is written.
 * readFileEntries and serialise share one line format and must change together.
 */
#include "core/commands/clsCommandInterface.h"

#include <cstring>
#include <filesystem>

#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/FileLock.h"
#include "platform/FileRoutines.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/Text.h"

namespace lumi {
namespace {

// Splits and joins the four fields of a line. With another value, a line of an existing file would
// land whole in the key field.
constexpr char kSeparator = '\xFF';

std::string bytesOf(std::initializer_list<int> codes) {
    std::string s;
    for (int c : codes) s += static_cast<char>(c);
    return s;
}

std::string defaultPath() { return GetAppPath() + "db/LumicueLite.dat"; }

}  // namespace

// The number of rows must equal kBuiltInCount, because readFileEntries skips that many lines. The
// order also fixes the entry numbers: "|h:m|" is entry 1, and the first entry from the file is
// entry 15.
std::vector<clsCommandInterface::Entry> clsCommandInterface::builtIns() {
    return {
        {"|h:m|", bytesOf({20}), "", ""},
        {"|hm|", bytesOf({30, 20}), "", ""},
        {"|m/dd/y|", bytesOf({4, 49}), "", ""},
        {"|mmmmmmm_dd,_yyy|", bytesOf({4, 50}), "", ""},
        {"|dddddddd_mmmmmmmm_dd,_yyy|", bytesOf({4, 51}), "", ""},
        {"|mm_d|", bytesOf({4, 52}), "", ""},
        {"|ddddddd|", bytesOf({4, 53}), "", ""},
        {"##F", bytesOf({6}), "", ""},
        {"##C", bytesOf({3}), "", ""},
        {bytesOf({166}), bytesOf({127}), "", ""},
        {"|CMMMMMM_DD,_YYY|", bytesOf({4, 54}), "", ""},
        {"|CDDDDDDD_MMMMMMMM_DD,_YYY|", bytesOf({4, 55}), "", ""},
        {"|CM_D|", bytesOf({4, 56}), "", ""},
        {"|CDDDDDD|", bytesOf({4, 57}), "", ""},
    };
}

std::string clsCommandInterface::KeyByteFilePath() {
    return toLocalPath(GetRegValue("LumicueLite", "Commands", "KeyByteFile", defaultPath()));
}

bool clsCommandInterface::readFileEntries(const std::string& path, std::vector<Entry>& out,
                                          bool* missing) {
    out.clear();
    *missing = false;
    auto file = findFile(path);
    if (!file) {
        *missing = true;
        // A missing file counts as a successful read of no entries, so the constructor keeps the
        // built-ins and Flush may create the file.
        return true;
    }
    std::error_code ec;
    // Something other than a regular file at the path, such as a folder, is a failed read and not
    // a missing file.
    if (!std::filesystem::is_regular_file(*file, ec)) return false;
    auto bytes = loadFile(*file);
    if (!bytes) return false;
    size_t pos = 0, lineNo = 0;
    const std::string& b = *bytes;
    while (pos < b.size()) {
        size_t nl = b.find('\n', pos);
        std::string line = b.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? b.size() : nl + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (++lineNo <= kBuiltInCount) continue;
        auto fields = split(line, kSeparator);
        Entry e{};
        // Fields a short line lacks stay empty, and fields beyond the fourth are dropped.
        for (size_t i = 0; i < e.size() && i < fields.size(); ++i) e[i] = fields[i];
        out.push_back(std::move(e));
    }
    return true;
}

std::string clsCommandInterface::serialise(const std::vector<Entry>& table) {
    std::string out;
    for (const auto& e : table)
        out += e[0] + kSeparator + e[1] + kSeparator + e[2] + kSeparator + e[3] + "\r\n";
    return out;
}

clsCommandInterface::clsCommandInterface(Mode mode) : mode_(mode) {
    table_ = builtIns();
    try {
        std::string path = KeyByteFilePath();
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        std::vector<Entry> entries;
        if (readFileEntries(path, entries, &fileMissing_)) {
            table_.insert(table_.end(), entries.begin(), entries.end());
        } else {
            loadFailed_ = true;
            ErrorReport::report("clsCommandInterface::Initialize", kErrPathFileAccess,
                                "cannot read the key-byte file " + path);
        }
    } catch (const std::exception& e) {
        // The exception may have come at any step of the load, so the table goes back to the plain
        // built-ins.
        table_ = builtIns();
        loadFailed_ = true;
        ErrorReport::report("clsCommandInterface::Initialize", e);
    }
}

clsCommandInterface::~clsCommandInterface() {
    // The result is dropped here, so a caller that must know whether its changes were saved calls
    // Flush first. After a successful Flush this call finds nothing left to write.
    trappedVoid("clsCommandInterface::Terminate", [&] { (void)Flush(); });
}

bool clsCommandInterface::Flush() {
    if (mode_ == Mode::ReadOnly) return true;
    // After a failed load nothing is written, and the result is false if there are changes that
    // stay unsaved.
    if (loadFailed_) return changes_.empty();
    if (changes_.empty() && !fileMissing_) return true;
    SortCommandByLargestFirst();
    std::string path = KeyByteFilePath();
    // When the configured file does not exist, the default path takes over and is stored in the
    // registry, so the next lookup of the path leads there.
    if (!fileExists(path)) path = defaultPath();
    SetRegValue("LumicueLite", "Commands", "KeyByteFile", path);

    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    const std::string target = findFile(path).value_or(path);
    // Apply this instance's changes to the file as it stands now, under its
    // lock, so that keys another instance wrote meanwhile survive.
    FileLock lock = FileLock::forFile(target, true);
    if (!lock.ok()) {
        ErrorReport::report(
            "clsCommandInterface::Terminate", kErrPermissionDenied,
            "cannot lock the key-byte file " + target + ": " + std::strerror(lock.error()));
        // changes_ is kept on this and the later failure returns, so another Flush can try again.
        return false;
    }
    std::vector<Entry> merged = builtIns();
    std::vector<Entry> entries;
    bool missing = false;
    if (!readFileEntries(path, entries, &missing)) {
        ErrorReport::report("clsCommandInterface::Terminate", kErrPathFileAccess,
                            "cannot read the key-byte file " + path);
        return false;
    }
    merged.insert(merged.end(), entries.begin(), entries.end());
    // Changes are applied in the order they were made, so the last one for a key wins. If a new
    // key is set to X and then to Y, the first pass appends it with X and the second finds it and
    // stores Y.
    for (const auto& [key, bytes] : changes_) {
        bool found = false;
        for (auto& e : merged)
            if (e[0] == key) {
                e[1] = bytes;
                found = true;
                break;
            }
        if (!found) merged.push_back({key, bytes, "", ""});
    }

    std::string error;
    if (!saveFileAtomically(target, serialise(merged), &error)) {
        ErrorReport::report("clsCommandInterface::Terminate", kErrPathFileAccess, error);
        return false;
    }
    // Adopted only once the save has succeeded. Entry numbers may differ afterwards, since the
    // merged table includes keys that others added to the file.
    table_ = std::move(merged);
    changes_.clear();
    fileMissing_ = false;
    return true;
}

// Compares exactly, case included, and stops at the first match, so a file entry with the same key
// as a built-in one stays hidden behind it.
int clsCommandInterface::findKey(const std::string& key) const {
    for (size_t i = 0; i < table_.size(); ++i)
        if (table_[i][0] == key) return static_cast<int>(i);
    return -1;
}

int16_t clsCommandInterface::iTotalCommands() const {
    // Capped to fit the 16-bit result: 40000 entries are reported as 32767 and not as a negative
    // number.
    return static_cast<int16_t>(std::min<size_t>(table_.size(), 32767));
}

std::string clsCommandInterface::sCommandKeyByNum(int16_t iCommand) const {
    if (iCommand < 1) return {};
    if (static_cast<size_t>(iCommand) > table_.size()) throw VbError(kErrSubscript);
    return table_[static_cast<size_t>(iCommand - 1)][0];
}

std::string clsCommandInterface::sCommandBytesByNum(int16_t iCommand) const {
    return sCommandBytesByKey(sCommandKeyByNum(iCommand));
}

void clsCommandInterface::sCommandBytesByNum(int16_t iCommand, const std::string& bytes) {
    // A number below 1 yields an empty key, which the setter by key ignores, so setting entry 0
    // changes nothing.
    sCommandBytesByKey(sCommandKeyByNum(iCommand), bytes);
}

std::string clsCommandInterface::sCommandBytesByKey(const std::string& sKey) const {
    int i = findKey(sKey);
    return i < 0 ? sKey : table_[static_cast<size_t>(i)][1];
}

void clsCommandInterface::sCommandBytesByKey(const std::string& sKey, const std::string& bytes) {
    if (sKey.empty() || bytes.empty()) return;
    int i = findKey(sKey);
    if (i >= 0) {
        // Setting the sequence a key already has is not recorded, so it causes no write on
        // release.
        if (table_[static_cast<size_t>(i)][1] == bytes) return;
        table_[static_cast<size_t>(i)][1] = bytes;
    } else {
        table_.push_back({sKey, bytes, "", ""});
    }
    changes_.emplace_back(sKey, bytes);
}

}  // namespace lumi
