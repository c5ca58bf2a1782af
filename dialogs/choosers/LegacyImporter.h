#pragma once

// The display chooser's one-time set-up tasks without a window: the import
// of the older product generation's display settings ("Lumi2000.ini" and
// "Display.ini") into an empty display list, with the display's type read
// over its link and a firmware offer, and the export of the display list to
// the scheduler database when the marker file asks for it. Every import step
// is written to the log "bin/Lumicue.log" of the program folder.

#include <cstdint>
#include <string>

namespace lumi {

class DisplayDatabaseClass;
class EventLogFile;
class nyxDispTrans;

// The version number in a text (a firmware file name, a display's
// application description): the dots removed, the first non-zero number that
// begins at one of the positions 1 up to the last but one; 0 when none.
int32_t FirmwareVersionNumber(const std::string& text);

// The three-letter firmware file prefix of a display type's model family;
// "xxx" (which no firmware file carries) for the families without firmware.
std::string FirmwarePrefix(int16_t displayType);

struct BestFirmware {
    std::string fileName;  // the name within the folder; empty when none
    int32_t version = 0;
};
// The firmware file of `folder` whose name begins with `prefix` and ends in
// ".SHX" (letter case ignored) with the highest version number above 0.
BestFirmware FindBestFirmware(const std::string& folder, const std::string& prefix);

enum class LegacyImportEnd {
    Imported,        // the record was saved (and every address looked at)
    NotFound,        // no "Lumi2000.ini"
    NotInitialized,  // "FlushSize" reads -1: nothing imported
    ConnectFailed,   // an address could not be reached: the record stays saved
    WriteFailed,     // the display file could not be written
};

class LegacyImporter {
  public:
    LegacyImporter(DisplayDatabaseClass& list, nyxDispTrans& trans, EventLogFile& log)
        : list_(list), trans_(trans), log_(log) {}
    LegacyImportEnd run();

  private:
    void log(const std::string& line);
    void offerFirmware(const std::string& appDesc, int16_t type);

    DisplayDatabaseClass& list_;
    nyxDispTrans& trans_;
    EventLogFile& log_;
};

// The set-up tasks as the chooser's load step runs them on its display list.
void RunOneTimeSetup(DisplayDatabaseClass& list, nyxDispTrans& trans, EventLogFile& log);

}  // namespace lumi
