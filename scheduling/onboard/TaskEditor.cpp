/*
 * Edits one schedule entry held in a clsScheduleAccess store. The inputs are set first, then load
 * fills the state, the user's edits change it, and SaveTask writes it back as one entry per
 * destination. A new entry exists in the store from load on; provisional_ marks it until it is
 * saved or deleted, and unload removes it if the dialog was cancelled. unload must therefore run
 * after the dialog closes, however it was closed.
 */
#include "scheduling/onboard/TaskEditor.h"

#include <sstream>

#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "platform/Text.h"
#include "scheduling/onboard/PlayfileReport.h"
#include "scheduling/onboard/clsScheduleAccess.h"

namespace lumi::onboard {

namespace {

std::vector<std::string> split(const std::string& text, char at) {
    std::vector<std::string> parts;
    if (text.empty()) return parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, at);) parts.push_back(part);
    // getline yields no part after a final separator, so the empty last part is added here: "a,b,"
    // gives "a", "b" and "". Both callers skip empty names.
    if (text.back() == at) parts.emplace_back();
    return parts;
}

// "True"/"False", or a number where anything but 0 is true.
bool registryFlag(const std::string& value) {
    if (value == "True") return true;
    if (value == "False" || value.empty()) return false;
    const std::string t = trim(value);
    char* end = nullptr;
    const double n = std::strtod(t.c_str(), &end);
    // The whole trimmed text must be a number: "-1" is true, while "12x" and "yes" are false.
    if (end == t.c_str() || *end != '\0') return false;
    return n != 0;
}

// Keeps the order of first appearance and compares letter case too. Since saving makes an entry
// per destination, a name kept twice would be scheduled twice.
void addDestination(std::vector<std::string>& list, const std::string& name) {
    for (const std::string& have : list)
        if (have == name) return;
    list.push_back(name);
}

// Goes through the input once, so the "&" of an entity just written is not escaped again: "a<b&c"
// becomes "a&lt;b&amp;c".
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}

}  // namespace

TaskEditor::TaskEditor() = default;
// Defined here and not in the header, because ownStore_ needs the complete clsScheduleAccess type
// to destroy it and the header only declares that class.
TaskEditor::~TaskEditor() = default;

// Takes "," between names, whereas LoadTask splits the stored target at ";".
void TaskEditor::SetCurrentDisplays(const std::string& list) {
    destinations_.clear();
    for (const std::string& name : split(list, ','))
        if (!name.empty()) addDestination(destinations_, name);
}

void TaskEditor::load() {
    // While loading is on, selecting days and months in the rules does not move the start date or
    // extend the stop date, so the stored dates come through unchanged.
    rules_.setLoading(true);
    m_bCancelled = true;
    strobeVisible_ =
        registryFlag(GetRegValue("Lumicue3", "OnBoardScheduler", "StrobeEnabled", "False"));
    // Without a store from the caller, the editor makes its own; unload releases it.
    if (!obCurrSchedule) {
        ownStore_ = std::make_unique<clsScheduleAccess>();
        obCurrSchedule = ownStore_.get();
    }
    changed_ = false;
    LoadTask();
    priorityIndex_ = 0;
    clsScheduleAccess& s = *obCurrSchedule;
    rules_.LoadDateTimeControls(s.StartDate(iEntryToEdit), s.stopDate(iEntryToEdit),
                                s.StartTime(iEntryToEdit), s.stopTime(iEntryToEdit));
    const int16_t priority = s.Priority(iEntryToEdit);
    // Priorities 1 to 7 map to indexes 0 to 6; a value outside that range keeps index 0.
    if (priority > 0 && priority <= 7) priorityIndex_ = priority - 1;
    // Must follow LoadDateTimeControls, because the month and day lists take their selection from
    // the start date.
    rules_.FillMonthList();
    rules_.UpdateMonthlyLabel();
    rules_.UpdateYearlyLabels();
    rules_.setLoading(false);
}

void TaskEditor::LoadTask() {
    clsScheduleAccess& s = *obCurrSchedule;
    // A new entry gets its defaults in the store first, so the code below loads it just like an
    // existing one. 127 has the seven weekday bits set, which makes it a weekly task for every
    // day.
    if (iEntryToEdit == 0) {
        provisional_ = true;
        iEntryToEdit = s.Add();
        const Date now = nowDate();
        s.TargetDisplay(iEntryToEdit, sDefaultDisplay);
        s.StartDate(iEntryToEdit, now);
        s.stopDate(iEntryToEdit, now);
        s.PatternType(iEntryToEdit, kPatternWeekly);
        s.PatternData(iEntryToEdit, 127);
    }
    playfile_ = s.PlayfileName(iEntryToEdit);
    destinations_.clear();
    for (const std::string& name : split(s.TargetDisplay(iEntryToEdit), ';'))
        if (!name.empty()) addDestination(destinations_, name);
    rules_.LoadPatternControls(s.PatternType(iEntryToEdit), s.PatternData(iEntryToEdit));
    (void)ShowPlayfileDetails();
}

// An empty box counts as fine here; ValidateTask is what insists on a playfile. Emptying the box
// after a failed read makes that check fail too.
bool TaskEditor::ShowPlayfileDetails() {
    if (playfile_.empty()) return true;
    if (playfileReport(playfile_, details_)) return true;
    playfile_.clear();
    (void)MsgBox("Invalid or Corrupt playfile!", vbOKOnly);
    return false;
}

void TaskEditor::playfileChosen(const std::optional<std::string>& path) {
    if (path) {
        playfile_ = *path;
        (void)ShowPlayfileDetails();
    }
    changed_ = true;
}

void TaskEditor::destinationsChosen(const std::string& names) {
    // An empty answer keeps the destinations there were.
    if (!names.empty()) SetCurrentDisplays(names);
    changed_ = true;
}

void TaskEditor::priorityChosen(int index) {
    if (index < 0 || index > 6) return;
    priorityIndex_ = index;
    changed_ = true;
}

void TaskEditor::strobeClicked(bool on) {
    strobe_ = on;
    changed_ = true;
}

// Reports one problem at a time, in this order. The weekday rule applies to the weekly pattern
// alone, as the other patterns do not use the boxes.
std::string TaskEditor::ValidateTask() const {
    if (playfile_.empty()) return "You must choose a playfile for this task.";
    if (destinations_.empty()) return "You must choose at least one destination for this playfile.";
    if (rules_.pattern() == TaskScheduleRules::kWeekly && rules_.NoWeekdayChosen())
        return "You must choose at least one week day for this playfile to play.";
    return {};
}

// The first destination goes into the edited entry and each further one into an added entry: three
// destinations write one existing and two new entries, alike except for the target. The first
// entry that cannot be added or saved ends the loop with false.
bool TaskEditor::SaveTask() {
    clsScheduleAccess& s = *obCurrSchedule;
    int16_t entry = iEntryToEdit;
    const bool saved = s.transaction([&] {
        for (size_t k = 0; k < destinations_.size(); ++k) {
            if (k > 0) entry = s.Add();
            if (entry == 0) return false;
            s.PlayfileName(entry, playfile_);
            s.TargetDisplay(entry, destinations_[k]);
            s.StartTime(entry, rules_.startTime());
            s.stopTime(entry, rules_.endTime());
            s.StartDate(entry, rules_.startDate());
            s.stopDate(entry, rules_.stopDate());
            s.StatusCode(entry, Status_Active);
            // Undoes the shift made in load: index 0 is stored as priority 1.
            s.Priority(entry, static_cast<int16_t>(priorityIndex_ + 1));
            s.StrobeOn(entry, strobe_);
            int32_t type = 0, data = 0;
            rules_.StorePattern(type, data);
            s.PatternType(entry, type);
            s.PatternData(entry, data);
            if (!s.SaveRow(entry)) return false;
        }
        return true;
    });
    if (!saved) {
        (void)MsgBox("The task could not be saved: " + s.errorText(), vbCritical, "Task Not Saved");
        return false;
    }
    // Reached only after a successful save. The editor now points at the last entry written, and
    // clearing provisional_ keeps unload from removing it.
    iEntryToEdit = entry;
    provisional_ = false;
    SetRegValue("LumicueLite", "Settings", "Strobe", strobe_ ? "1" : "0");
    return true;
}

bool TaskEditor::SaveTaskAndClose() {
    const std::string problem = ValidateTask();
    if (!problem.empty()) {
        (void)MsgBox(problem, vbCritical, "Invalid Task Option");
        return false;
    }
    if (!SaveTask()) return false;
    m_bCancelled = false;
    return true;
}

bool TaskEditor::DeleteTask() {
    if (MsgBox("Are you sure you want to delete this task?", vbYesNo + vbCritical,
               "Task Deletion Confirmation") != vbYes)
        return false;
    if (!obCurrSchedule->Remove(iEntryToEdit)) {
        (void)MsgBox("The task could not be deleted: " + obCurrSchedule->errorText(), vbCritical,
                     "Task Not Deleted");
        return false;
    }
    m_bCancelled = false;
    // The entry is already gone; left set, the mark would say there is still a new entry to
    // remove.
    provisional_ = false;
    return true;
}

bool TaskEditor::requestClose() {
    // The question comes only when something was changed. After "Yes" the dialog closes only if
    // checking and saving succeed; after "No" the task counts as cancelled, and unload drops a new
    // entry.
    if (changed_ && MsgBox("Would you like to save this task?", vbYesNo + vbInformation,
                           "Close without save notification") == vbYes)
        return SaveTaskAndClose();
    m_bCancelled = true;
    return true;
}

void TaskEditor::unload() {
    if (m_bCancelled && provisional_ && obCurrSchedule) {
        // Cleared before the removal, so a second unload does not try it again.
        provisional_ = false;
        if (!obCurrSchedule->Remove(iEntryToEdit))
            (void)MsgBox("The new task could not be removed: " + obCurrSchedule->errorText(),
                         vbExclamation);
    }
    if (ownStore_) {
        // The new entry was removed above while the store still existed. The pointer is cleared
        // along with the editor's own store so it does not dangle; a caller's store stays
        // untouched.
        obCurrSchedule = nullptr;
        ownStore_.reset();
    }
}

std::string taskOverviewHtml(const std::string& playfile, const std::vector<std::string>& names) {
    std::string html = "<p align=center style='font-size:14pt'><b>Task Schedule - Overview<br>" +
                       std::string(55, '_') +
                       "</b></p><div style='font-size:12pt'><ul><li><b>Playfile Name: "
                       "</b></li></ul><p>&nbsp;&nbsp;&nbsp;&nbsp;" +
                       escaped(playfile) + "</p><ul><li><b>Display to schedule for:</b></li></ul>";
    for (const std::string& name : names)
        html += "<p>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;-*-" + escaped(name) + "</p>";
    return html + "</div>";
}

}  // namespace lumi::onboard
