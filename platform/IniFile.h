#pragma once

// Ini files as the Windows profile functions read and write them. An IniFile
// keeps every line it read (comments, unknown sections and keys, their order
// and line ends) and changes only what it is told to; names compare without
// regard to case. Saving is atomic.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumi {

class IniFile {
  public:
    IniFile() = default;
    explicit IniFile(std::filesystem::path file) : file_(std::move(file)) {}

    const std::filesystem::path& file() const { return file_; }
    void setFile(std::filesystem::path f) { file_ = std::move(f); }

    // Reads the file (replacing what the object held). A missing file gives an
    // empty object and false; so does an unreadable one (with *error set).
    [[nodiscard]] bool load(std::string* error = nullptr);
    void loadFromString(std::string_view text);
    // Writes the whole file atomically; new files use CR LF line ends.
    [[nodiscard]] bool save(std::string* error = nullptr) const;
    std::string toString() const;

    // The value with surrounding blanks removed, and one pair of surrounding
    // double or single quotes removed; nullopt when the key is absent.
    std::optional<std::string> get(std::string_view section, std::string_view key) const;
    std::string getString(std::string_view section, std::string_view key,
                          std::string_view def) const;
    // Sets the value in place, or appends the key to its section (the section
    // to the end of the file when new).
    void set(std::string_view section, std::string_view key, std::string_view value);
    bool removeKey(std::string_view section, std::string_view key);
    bool removeSection(std::string_view section);

    std::vector<std::string> sections() const;
    std::vector<std::string> keys(std::string_view section) const;
    bool hasSection(std::string_view section) const;

  private:
    struct Line {
        std::string text;  // without its line end
        std::string eol;   // "\r\n", "\n" or "" for the last line
    };
    // Index of the section header line, or -1.
    int findSection(std::string_view section) const;
    // Index of the key line in the section starting at header `s`, or -1.
    int findKey(int s, std::string_view key) const;
    int sectionEnd(int s) const;

    std::filesystem::path file_;
    std::vector<Line> lines_;
};

// The profile functions over a file: read a value (cut to `maxChars`
// characters, the default when the file, section or key is missing) and write
// one (false when the file cannot be written).
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view def, const std::filesystem::path& file,
                                    size_t maxChars = 254);
bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::filesystem::path& file);

}  // namespace lumi
