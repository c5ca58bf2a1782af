/*
 * Holds the logic behind the variable windows without touching any widget. A tab reads one
 * variable into a set of fields and later writes the edited fields back to the same variable, so
 * Show has to come before Store. Around that are an undo stack, the check of a pasted cell link,
 * the choice of displays and their delays, and the saved update settings. The display choice and
 * the settings share the same stored PromptForDisplay value.
 */
#include "plugins/nyxVariablePlugin/VariableManager.h"

#include <cmath>
#include <filesystem>

#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "plugins/nyxVariablePlugin/VariableLabels.h"
#include "plugins/nyxVariablePlugin/WorkbookLink.h"

namespace lumi {

namespace {

std::string withoutNul(std::string text) {
    std::erase(text, '\0');
    return text;
}

}  // namespace

// Entries count from 1, and the last one doubles as the default. With 7 entries "3" gives 3, while
// "0", "2.5" and "9" all give 7.
int ChosenEntry(const std::string& stored, int last) {
    const double v = Val(stored);
    if (v >= 1 && v <= last && std::floor(v) == v) return static_cast<int>(v);
    return last;
}

VariableTab::VariableTab(clsVariableAccess& store, bool cellTab) : store_(store), cell_(cellTab) {}

// Pairs each caption with the variable's number in the store. Cell captions restart at 1 but their
// numbers continue after the text variables: with 20 of those, "Cell Var: 1" stands for number 21.
std::vector<std::pair<std::string, int16_t>> VariableTab::entries() const {
    const VariableEdition& e = store_.edition();
    std::vector<std::pair<std::string, int16_t>> list;
    if (!cell_) {
        for (int16_t n = 1; n <= e.textVariables; ++n)
            list.emplace_back(
                "Text Var: " + std::to_string(n) + " of " + std::to_string(e.textVariables), n);
    } else {
        for (int16_t c = 1; c <= e.cellVariables; ++c)
            list.emplace_back(
                "Cell Var: " + std::to_string(c) + " of " + std::to_string(e.cellVariables),
                static_cast<int16_t>(e.textVariables + c));
    }
    return list;
}

// Loads variable n and remembers it as the target of the next Store. Missing or invalid choices
// are replaced by their defaults on the way.
VariableFields VariableTab::Show(int16_t n, VariableLinkHolder* holder) {
    VariableFields f;
    f.name = store_.VariableName(n);
    f.color = ChosenEntry(store_.VariableColor(n), 7);
    f.blink = ChosenEntry(store_.VariableBlink(n), 2);
    f.inverse = ChosenEntry(store_.VariableInverse(n), 2);
    f.maxLength = ChosenEntry(store_.VariableMaxLength(n), longest());
    // Reading also writes: the cleaned-up maximum goes straight back to the store, even if the
    // user changes nothing.
    store_.VariableMaxLength(n, std::to_string(f.maxLength));
    std::string data = store_.GetDisplayableData(n, holder);
    if (data.size() > static_cast<size_t>(f.maxLength))
        data.resize(static_cast<size_t>(f.maxLength));
    // Must be kept before the mapping below, which can drop characters and cannot be undone. Store
    // compares the edited text with viewed_ and falls back on this copy when they are equal.
    storedData_ = data;
    if (cell_) data = withoutNul(MapExtendedCharacters(store_.edition(), data));
    f.data = data;
    viewed_ = data;
    f.link = store_.VariableOLELink(n);
    shown_ = n;
    return f;
}

// Does nothing until a variable has been shown. The text is not cut to the maximum here; Show does
// that on reading.
void VariableTab::Store(const VariableFields& f) {
    if (shown_ <= 0) return;
    const int16_t n = shown_;
    store_.VariableName(n, f.name);
    store_.VariableColor(n, std::to_string(f.color));
    store_.VariableBlink(n, std::to_string(f.blink));
    store_.VariableInverse(n, std::to_string(f.inverse));
    // An unchanged mapped view keeps the text as it was typed.
    store_.VariableData(n, cell_ && f.data == viewed_ ? storedData_ : f.data);
    store_.VariableOLELink(n, f.link);
    store_.VariableMaxLength(n, std::to_string(f.maxLength));
}

// Skips only a repeat of the newest entry, so pushing A, A, B, A leaves A, B, A.
void UndoStack::Push(const std::string& text) {
    if (!items_.empty() && items_.back() == text) return;
    items_.push_back(text);
}

// An empty string can be a real entry, so ok is what tells it from an empty stack. Callers that
// don't care may pass null.
std::string UndoStack::Pop(bool* ok) {
    if (items_.empty()) {
        if (ok) *ok = false;
        return {};
    }
    std::string text = std::move(items_.back());
    items_.pop_back();
    if (ok) *ok = true;
    return text;
}

// Returns an empty string both when the clipboard holds no link and when the linked workbook is
// not a file on disk. Only the second case sets the message, so a caller can stay quiet about
// ordinary text.
std::string PastedLink(const std::string& clipboard, std::string* message) {
    const auto link = CellLinkFromClipboard(clipboard);
    if (!link) return {};
    std::error_code ec;
    // The error code overload reports a failed lookup as false instead of throwing.
    if (!std::filesystem::is_regular_file(toLocalPath(link->file), ec)) {
        if (message)
            *message = "Please save the file that contains the link you are trying to paste.";
        return {};
    }
    return CellLinkText(*link);
}

// Mode 0 gives the last opened display and mode 1 the recent selection. Any other mode calls
// choose, or gives an empty string if no function was passed.
std::string DisplaysWithoutPrompt(const std::function<std::string()>& choose) {
    const std::string mode = GetRegValue(kVariablesApp, kVariablesSection, "PromptForDisplay", "2");
    const double v = Val(mode);
    if (v == 0) return GetRegValue("LumicueLite", "RecentDisplay", "LastOpened", "");
    if (v == 1) {
        std::string recent = GetRegValue("LumicueLite", "Display", "Recent", "");
        // The list is stored with byte 0xFF between names, while NowDelays counts commas.
        for (char& c : recent)
            if (c == '\xFF') c = ',';
        return recent;
    }
    return choose ? choose() : std::string();
}

// One zero per display, so "A,B,C" gives "0,0,0". No displays give no delays, not a single zero.
std::string NowDelays(const std::string& displays) {
    if (displays.empty()) return {};
    std::string delays = "0";
    for (char c : displays)
        if (c == ',') delays += ",0";
    return delays;
}

VariableSettings VariableSettings::Load() {
    VariableSettings s;
    s.retryInterval = static_cast<long>(
        Val(GetRegValue(kVariablesApp, kVariablesSection, "RetryInterval", "3600")));
    // The comparison is exact, so only upper-case "TRUE", as Save writes it, turns a prompt on.
    s.promptForDelay =
        GetRegValue(kVariablesApp, kVariablesSection, "PromptForDelay", "FALSE") == "TRUE";
    s.promptForVariable =
        GetRegValue(kVariablesApp, kVariablesSection, "PromptForVariable", "TRUE") == "TRUE";
    const double d = Val(GetRegValue(kVariablesApp, kVariablesSection, "PromptForDisplay", "2"));
    s.promptForDisplay = d < 0 || d > 2 ? 2 : static_cast<int>(d);
    return s;
}

void VariableSettings::Save() const {
    SetRegValue(kVariablesApp, kVariablesSection, "RetryInterval", std::to_string(retryInterval));
    SetRegValue(kVariablesApp, kVariablesSection, "PromptForDelay",
                promptForDelay ? "TRUE" : "FALSE");
    SetRegValue(kVariablesApp, kVariablesSection, "PromptForVariable",
                promptForVariable ? "TRUE" : "FALSE");
    SetRegValue(kVariablesApp, kVariablesSection, "PromptForDisplay",
                std::to_string(promptForDisplay));
}

// Splits the time within one day; whole days are left out, so 90000 gives 1 hour. A negative
// interval counts back from midnight: -1 gives 23:59:59.
RetryParts RetryPartsOf(long interval) {
    long t = interval % 86400;
    if (t < 0) t += 86400;
    return {static_cast<int>(t / 3600), static_cast<int>(t / 60 % 60), static_cast<int>(t % 60)};
}

// The parts are not checked against 24 or 60. 90 minutes alone give 5400, which RetryPartsOf later
// shows as 1 hour 30 minutes. Rounding happens once, on the sum.
long RetryIntervalOf(const std::string& hours, const std::string& minutes,
                     const std::string& seconds) {
    const double total = Val(hours) * 3600 + Val(minutes) * 60 + Val(seconds);
    return std::lround(total);
}

}  // namespace lumi
