#pragma once

// The display command keys: fourteen built-in keys ("|h:m|", "##C", ...) and
// the keys of the key-byte file (db/LumicueLite.dat in the program folder, or
// the file the registry value KeyByteFile names), each with the byte sequence
// sent to the display in its place.
//
// An instance loads the file when created. On release it writes the file
// only when it changed the table (or the file did not exist), never after a
// failed load, and merges its changes into the file as it then stands, so
// two instances keep each other's keys. A ReadOnly instance never writes.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace lumi {

class clsCommandInterface {
  public:
    enum class Mode { ReadWrite, ReadOnly };

    explicit clsCommandInterface(Mode mode = Mode::ReadWrite);
    ~clsCommandInterface();
    clsCommandInterface(const clsCommandInterface&) = delete;
    clsCommandInterface& operator=(const clsCommandInterface&) = delete;

    // The sequence of the key of entry iCommand (first entry with that key).
    // Numbers above iTotalCommands throw VbError(9).
    std::string sCommandBytesByNum(int16_t iCommand) const;
    void sCommandBytesByNum(int16_t iCommand, const std::string& bytes);
    // The key of entry iCommand; "" below 1; VbError(9) above the count.
    std::string sCommandKeyByNum(int16_t iCommand) const;
    // The sequence of the first entry whose key matches exactly; the key
    // itself when none does.
    std::string sCommandBytesByKey(const std::string& sKey) const;
    // Sets the sequence of the first entry with that key, or appends one.
    // An empty key or sequence changes nothing.
    void sCommandBytesByKey(const std::string& sKey, const std::string& bytes);
    int16_t iTotalCommands() const;
    // Leaves the order as it is.
    void SortCommandByLargestFirst() {}

    // Writes now what a release would write; false when changes could not
    // be written (a failed load or a failed write).
    bool Flush();

    // Where the table lives.
    static std::string KeyByteFilePath();

    using Entry = std::array<std::string, 4>;  // key, bytes, two kept fields
    static constexpr int kBuiltInCount = 14;

  private:
    int findKey(const std::string& key) const;  // table index, -1 when none
    static std::vector<Entry> builtIns();
    static std::string serialise(const std::vector<Entry>& table);
    // Reads the file's entries after the built-in lines; false when the file
    // exists but cannot be read. *missing tells a missing file.
    [[nodiscard]] static bool readFileEntries(const std::string& path, std::vector<Entry>& out,
                                              bool* missing);

    Mode mode_;
    std::vector<Entry> table_;                                  // table_[0] is entry 1
    std::vector<std::pair<std::string, std::string>> changes_;  // keys set, in order
    bool loadFailed_ = false;
    bool fileMissing_ = false;
};

}  // namespace lumi
