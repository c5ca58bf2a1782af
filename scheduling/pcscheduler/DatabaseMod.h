#pragma once

// The schedule editor's database routines over the scheduler database layer:
// registering a playfile for a display, bringing the display tables in step
// with the display list, the database location, and the small text routines.
// Values go into statements bound; names and paths are stored as given.

#include <memory>
#include <string>

#include "scheduling/database/SchedulerDatabase.h"

class QWidget;

namespace lumi::pcsched {

class clsHeaderType;

// Apostrophes doubled, then every "|" made "l" (a quoted-literal form; no
// stored value goes through it).
std::string ValidString(const std::string& strString);
// Every run of two or more apostrophes made one.
std::string UndoValidString(const std::string& text);
// Waits PauseTime milliseconds while windows stay alive.
void Delay(int PauseTime);

// How the editor opens the database: no file is created; another program's
// lock is waited out by the layer's retry policy with windows kept alive,
// then reported. Tests may shorten it.
OpenOptions& editorOpenOptions();

// Opens the settings' AdminPath (schema brought up to date), waiting out
// another program's locks with windows kept alive. On failure shows what
// the database connection shows and returns nullptr.
std::unique_ptr<SchedulerDatabase> openSchedulerDatabase();
// Opening without messages; the reason in `error`.
std::unique_ptr<SchedulerDatabase> openSchedulerDatabaseQuietly(std::string* error);

enum class RegOutcome { Written, Declined, Failed };

// Stores the entry of one playfile on one display ('Queued', times and code
// from the header) and marks the display changed. Asks before overwriting an
// entry of the same playfile and display (No: Declined). A failure is shown
// with the playfile and the display and answers Failed.
RegOutcome RegPlayfile(const std::string& playfile, const std::string& strDisplayName,
                       const clsHeaderType& header);

// Brings SignList and UserAccess in step with "Displays.dat". A display file
// that is missing or cannot be read leaves both tables as they are, with a
// message. False on any failure (shown).
bool SaveChanges();

// True: the editor has a database, its own path or, without one, the default.
bool IsSchedulerDatabaseSet();
// The open dialog for the database file (starting in "Database" below the
// program folder); the chosen file becomes AdminPath. Empty when cancelled.
std::string GetDatabasePath(QWidget* owner);
// GetDatabasePath, and a chosen file stored in the setting.
void ChangeSchedulerDatabase(QWidget* owner);

// True when the database has at least one enabled display; false on any
// failure.
bool HasEnabledDisplay();

}  // namespace lumi::pcsched
