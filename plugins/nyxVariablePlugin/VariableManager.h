#pragma once

// The Variable Manager's rules without a window: what the editing controls
// of a tab show for a variable and what goes back into the store, the data
// boxes' undo stacks, pasting a cell link, the displays an update without a
// prompt reaches, and the update settings.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plugins/nyxVariablePlugin/clsVariableAccess.h"

namespace lumi {

// Where the plug-in's settings live.
inline constexpr const char* kVariablesApp = "Lumicue3";
inline constexpr const char* kVariablesSection = "VariablePlugin";

// The values of a tab's editing controls; the lists hold carried numbers.
struct VariableFields {
    std::string name;
    int color = 7;    // 1 (Red) .. 7 (White)
    int blink = 2;    // 1 Yes, 2 No
    int inverse = 2;  // 1 Yes, 2 No
    int maxLength = 250;
    std::string data;  // what the data box shows
    std::string link;  // the link source box
};

// One tab of the Manager (text or cell variables) over the store.
class VariableTab {
  public:
    VariableTab(clsVariableAccess& store, bool cellTab);

    bool cellTab() const { return cell_; }
    // Entries of the variable list: text, carried variable number.
    std::vector<std::pair<std::string, int16_t>> entries() const;
    // The largest maximum length (250 text, 58 cell).
    int longest() const { return cell_ ? 58 : 250; }

    // The variable shown now; -1 before the first showing, 0 after unloading.
    int16_t shown() const { return shown_; }
    void unload() { shown_ = 0; }

    // Reads variable n into the fields (and writes back the maximum length
    // the list chose).
    VariableFields Show(int16_t n, VariableLinkHolder* holder);
    // Writes the fields back into the shown variable; nothing when none is
    // shown. In the cell tab a data box still holding the mapped view keeps
    // the stored text as typed.
    void Store(const VariableFields& fields);

  private:
    clsVariableAccess& store_;
    bool cell_;
    int16_t shown_ = -1;
    std::string viewed_;      // the data box text the last Show gave
    std::string storedData_;  // the stored data behind it
};

// The entry carrying `stored` among 1..last, or `last` when none does.
int ChosenEntry(const std::string& stored, int last);

// The earlier texts of a data box, newest last.
class UndoStack {
  public:
    // Skipped when the newest entry equals the text.
    void Push(const std::string& text);
    bool empty() const { return items_.empty(); }
    size_t size() const { return items_.size(); }
    // The newest entry, removed; nullopt-like empty flag through `ok`.
    std::string Pop(bool* ok);
    void clear() { items_.clear(); }

  private:
    std::vector<std::string> items_;
};

// Turns the clipboard's text into a link source box text. Empty when the
// clipboard holds no cell link; when its workbook is not a file, `message`
// receives the "Please save the file ..." text and the result is empty.
std::string PastedLink(const std::string& clipboard, std::string* message);

// The displays an update reaches without the delay prompt, by
// "PromptForDisplay": 0 the current display, 1 the last multi-display
// selection, otherwise `choose` (the multi-display chooser). Names joined by
// commas; empty ends the update.
std::string DisplaysWithoutPrompt(const std::function<std::string()>& choose);
// "0" per display, joined by commas.
std::string NowDelays(const std::string& displays);

// The update settings of the settings window.
struct VariableSettings {
    long retryInterval = 3600;  // seconds
    bool promptForDelay = false;
    bool promptForVariable = true;
    int promptForDisplay = 2;  // 0, 1 or 2

    static VariableSettings Load();
    void Save() const;
};

// The interval as hours (a day's whole days dropped), minutes and seconds.
struct RetryParts {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
};
RetryParts RetryPartsOf(long interval);
// Each box read as the number at its start (0 when none).
long RetryIntervalOf(const std::string& hours, const std::string& minutes,
                     const std::string& seconds);

}  // namespace lumi
