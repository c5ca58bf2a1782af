#pragma once

// The variable store of the variables plug-in: a fixed table of named text
// and cell variables, read from and written to the variable file, its data
// published in the registry ("Lumicue3"/"Variables"/"VBLnnn") for the text
// expansion of other components, and the text a variable shows now.
//
// File: the edition's header line, then one line per variable: the seven
// fields joined by the character of code 1, double quotes replaced by the
// character of code 0, the whole enclosed in double quotes; CR LF endings.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumi {

// The capacity and names of an edition.
struct VariableEdition {
    int16_t textVariables;
    int16_t cellVariables;
    const char* defaultFile;
    const char* header;
    const char* fileSetting;  // the "VariablePlugin" value naming the current file

    int16_t capacity() const { return static_cast<int16_t>(textVariables + cellVariables); }
    bool isText(int16_t number) const { return number <= textVariables; }

    static const VariableEdition& general();
    static const VariableEdition& xjq();
};

// What a window lends the store to read a live spreadsheet link.
class VariableLinkHolder {
  public:
    virtual ~VariableLinkHolder() = default;
    virtual void SetFormat(const std::string& format) = 0;
    // The source the holder's link points to now; empty when none.
    virtual std::string SourceDoc() const = 0;
    // Links the holder to `source`; false when that fails.
    virtual bool CreateLink(const std::string& source) = 0;
    // The linked value as text; nullopt when it cannot be had.
    virtual std::optional<std::string> Value() = 0;
};

// One chosen variable.
struct clsVarSetupInfo {
    bool IsText = false;
    int16_t VarNum = 0;
};

class clsVariableAccess {
  public:
    static constexpr char kSeparator = '\x01';

    // ReadOnly: a store that only reads (transmission, audit, chooser) and
    // never writes the file back.
    enum Mode { ReadWrite, ReadOnly };

    // Loads the current file.
    explicit clsVariableAccess(const VariableEdition& edition = VariableEdition::general(),
                               Mode mode = ReadWrite);
    // Saves the current file (unless its last load was refused or the store
    // only reads).
    ~clsVariableAccess();
    clsVariableAccess(const clsVariableAccess&) = delete;
    clsVariableAccess& operator=(const clsVariableAccess&) = delete;

    const VariableEdition& edition() const { return edition_; }

    // An empty path loads the current file. A file of another version shows
    // "Error, this file version is not compatible with this plugin!" and
    // leaves the defaults; that file is then never written over.
    void LoadVariables(const std::string& sFile = {});
    // Writes the current file and publishes every variable's data.
    void SaveVariables();

    // The fields of variable iVarNum (1 .. capacity; VbError 9 outside).
    std::string VariableName(int16_t iVarNum) const { return field(iVarNum, 0); }
    void VariableName(int16_t iVarNum, const std::string& sData) { field(iVarNum, 0) = sData; }
    std::string VariableColor(int16_t iVarNum) const { return field(iVarNum, 1); }
    void VariableColor(int16_t iVarNum, const std::string& sData) { field(iVarNum, 1) = sData; }
    std::string VariableBlink(int16_t iVarNum) const { return field(iVarNum, 2); }
    void VariableBlink(int16_t iVarNum, const std::string& sData) { field(iVarNum, 2) = sData; }
    std::string VariableInverse(int16_t iVarNum) const { return field(iVarNum, 3); }
    void VariableInverse(int16_t iVarNum, const std::string& sData) { field(iVarNum, 3) = sData; }
    std::string VariableData(int16_t iVarNum) const { return field(iVarNum, 4); }
    void VariableData(int16_t iVarNum, const std::string& sData) { field(iVarNum, 4) = sData; }
    std::string VariableOLELink(int16_t iVarNum) const { return field(iVarNum, 5); }
    void VariableOLELink(int16_t iVarNum, const std::string& sData) { field(iVarNum, 5) = sData; }
    // An empty field reads "250" for a text variable, "58" for a cell variable.
    std::string VariableMaxLength(int16_t iVarNum) const;
    void VariableMaxLength(int16_t iVarNum, const std::string& sData) { field(iVarNum, 6) = sData; }

    // The text the variable shows now: its linked value (line ends removed)
    // or its data, cut to its maximum length; the data uncut when anything fails.
    std::string GetDisplayableData(int16_t iVarNum, VariableLinkHolder* oleVarLink);

    // The file-name part of the current file.
    std::string CurrFileName() const;
    const std::string& currentFile() const { return currentFile_; }

    // The file "VarFileLoc" names, or the data folder + the default file (also
    // where "VarFileLoc" still names the default file beside the library).
    std::string currentFileSetting() const;
    // The plug-in library's folder: a default file found there (where earlier
    // runs kept it) is read once when the data folder has none.
    static void setLibraryFolder(std::string folder);
    static std::string libraryFolder();
    // The folder of the default file: the program folder the user's other data
    // use (the library's folder may be shared and read-only). Empty: the
    // program folder.
    static void setDataFolder(std::string folder);
    static std::string dataFolder();

    // The file's text for the records held now (tests and tools).
    std::string fileText() const;

  private:
    using Record = std::array<std::string, 7>;
    Record defaults(int16_t number) const;
    const std::string& field(int16_t number, int index) const;
    std::string& field(int16_t number, int index);

    const VariableEdition& edition_;
    std::vector<Record> records_;
    std::string currentFile_;
    bool refused_ = false;
    Mode mode_ = ReadWrite;
};

}  // namespace lumi
