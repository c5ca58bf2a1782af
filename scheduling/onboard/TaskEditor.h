#pragma once

// The schedule entry dialog without its widgets: which entry is edited, its
// playfile and destinations, priority and strobe, the dates and pattern (the
// rules class), and loading, checking, saving, deleting and closing. The
// dialog shows this state and forwards the user's edits.

#include <memory>
#include <string>
#include <vector>

#include "scheduling/onboard/TaskScheduleRules.h"

namespace lumi::onboard {

class clsScheduleAccess;

class TaskEditor {
  public:
    TaskEditor();
    ~TaskEditor();

    // Inputs, set before load().
    clsScheduleAccess* obCurrSchedule = nullptr;
    int16_t iEntryToEdit = 0;  // 0 asks for a new entry
    std::string sDefaultDisplay;
    // False once the task was saved or deleted.
    bool m_bCancelled = true;

    // Replaces the destinations by the names of a ","-separated list.
    void SetCurrentDisplays(const std::string& list);

    // Loads the entry (a new one is added to the store at once and removed
    // again unless saved).
    void load();
    // Sets the strobe box as the caller wants it; not an edit.
    void presetStrobe(bool on) { strobe_ = on; }

    // State.
    const std::string& playfile() const { return playfile_; }
    const std::string& details() const { return details_; }
    const std::vector<std::string>& destinations() const { return destinations_; }
    int priorityIndex() const { return priorityIndex_; }  // 0 .. 6
    bool strobe() const { return strobe_; }
    bool strobeFrameVisible() const { return strobeVisible_; }
    bool changed() const { return changed_; }
    bool provisional() const { return provisional_; }
    TaskScheduleRules& rules() { return rules_; }
    const TaskScheduleRules& rules() const { return rules_; }
    clsScheduleAccess& store() { return *obCurrSchedule; }

    // User edits; each marks the task as changed.
    void playfileChosen(const std::optional<std::string>& path);
    void destinationsChosen(const std::string& names);
    void priorityChosen(int index);
    void strobeClicked(bool on);
    // A date, time or pattern control was changed (the rules already ran).
    void datesEdited() { changed_ = true; }

    // Reads the playfile box's file for the details tab; false (after its
    // message, with the box emptied) when it is not a playfile.
    bool ShowPlayfileDetails();
    // The first failing rule's message, empty when the task is complete.
    std::string ValidateTask() const;

    // Each returns true when the dialog is to close.
    bool SaveTaskAndClose();
    bool DeleteTask();
    bool requestClose();  // asks to save when anything was changed
    // Leaving the dialog: an unsaved new entry is removed from the store.
    void unload();

  private:
    bool SaveTask();
    void LoadTask();

    std::unique_ptr<clsScheduleAccess> ownStore_;
    TaskScheduleRules rules_;
    std::string playfile_;
    std::string details_;
    std::vector<std::string> destinations_;
    int priorityIndex_ = 0;
    bool strobe_ = false;
    bool strobeVisible_ = false;
    bool provisional_ = false;
    bool changed_ = false;
};

// The overview page that printing the task information gives (plain text of
// its lines): title, playfile, destinations.
std::string taskOverviewHtml(const std::string& playfile, const std::vector<std::string>& names);

}  // namespace lumi::onboard
