/*
 * Keeps the toolbar buttons as numbered registry records under the current user and rebuilds both
 * toolbars from them. Saving reads the hidden toolbar alone; loading gathers the records first,
 * then clears both toolbars and adds each button to both in the same order. A hidden button's
 * sourceRecord ties it to its record in the user layout, so a user save and a load both set it
 * anew.
 */
#include "editor/ToolbarLayout.h"

#include <cstdio>

#include "platform/Numbers.h"
#include "platform/RegistryRoutines.h"
#include "platform/Text.h"
#include "pluginhost/users/Privileges.h"

namespace lumi::editor {
namespace {

struct Entry {
    bool Visible = false;
    std::string Key, Desc, Image, Caption, ToolTip;
    int32_t Style = 0;
    int record = 0;
};

// Accepts "True" in either case with blanks around it, or a number other than zero, so "-1" is
// true. Text that is neither counts as false.
bool toBoolean(const std::string& text) {
    if (iequals(trim(text), "True")) return true;
    if (auto n = parseNumber(text)) return *n != 0;
    return false;
}

// The range is checked before the conversion, so "3000000000" gives 0 just as text that is no
// number does.
int32_t toStyle(const std::string& text) {
    auto n = parseNumber(text);
    if (!n || *n < -2147483648.0 || *n > 2147483647.0) return 0;
    return toInt32(*n);
}

// A value that is absent reads as empty text, so a record without "Deleted" counts as present.
std::string text(const RegistryRoutines& r, const char* name) {
    return r.GetRegistryValue(name, Variant(std::string())).toString();
}

// Writes to the subkey the caller has selected. An empty picture key is stored as "0", and
// "Deleted" is stored empty because loading skips a record where it holds text.
void writeRecord(RegistryRoutines& r, const ToolbarButton& b) {
    (void)r.CreateKey();
    (void)r.SetRegistryValue("Visible", b.Visible ? "True" : "False", 1);
    (void)r.SetRegistryValue("Key", b.Key, 1);
    (void)r.SetRegistryValue("Image", b.Image.empty() ? std::string("0") : b.Image, 1);
    (void)r.SetRegistryValue("Caption", b.Caption, 1);
    (void)r.SetRegistryValue("ToolTip", b.ToolTipText, 1);
    (void)r.SetRegistryValue("Style", std::to_string(b.Style), 1);
    (void)r.SetRegistryValue("Desc", b.Description, 1);
    (void)r.SetRegistryValue("Deleted", std::string(), 1);
}

int privilegeOf(const std::string& key) {
    if (key == "Transmit" || key == "TransmitMultiple") return PrivTransmit;
    if (key == "GetInfo") return PrivGetInfo;
    return PrivNone;
}

}  // namespace

std::string buttonSubkey(int position) {
    // Position 7 gives "Button07" and 100 gives "Button100".
    char buf[32];
    std::snprintf(buf, sizeof buf, "Button%02d", position);
    return buf;
}

ToolbarLayout::ToolbarLayout()
    : hidden_(ImageList(hiddenImageKeys())), visible_(ImageList(visibleImageKeys())) {
    hidden_.setButtons(designedHiddenButtons());
    visible_.setButtons(designedVisibleButtons());
}

void ToolbarLayout::SaveToolbarLayout(bool bDefault) {
    RegistryRoutines r;
    r.hKey(HKEY_CURRENT_USER);
    r.KeyRoot(bDefault ? kDefaultLayoutKey : kUserLayoutKey);
    std::vector<std::string> before;
    // Listed before the first write, so the count is that of the earlier layout.
    if (!bDefault) before = r.EnumRegistryKeys(HKEY_CURRENT_USER, kUserLayoutKey);
    const int n = hidden_.count();
    for (int i = 1; i <= n; ++i) {
        r.Subkey(buttonSubkey(i));
        writeRecord(r, hidden_.button(i));
    }
    if (bDefault) return;
    // With 3 buttons now and 6 earlier records, the entries at indexes 3 to 5 go. This has to come
    // before the list-mode record is written, which takes number n + 1, here Button04.
    for (size_t place = static_cast<size_t>(n); place < before.size(); ++place)
        (void)r.DeleteKey(before[place]);
    ToolbarButton listMode;
    listMode.Key = "Wizard";
    listMode.Image = "Tiles";
    listMode.Caption = "Tiles";
    listMode.ToolTipText = "Change to List Mode";
    listMode.Description = "Change to List Mode";
    r.Subkey(buttonSubkey(n + 1));
    writeRecord(r, listMode);
    // The buttons now stand where their records are.
    for (int i = 1; i <= n; ++i) hidden_.button(i).sourceRecord = i;
}

void ToolbarLayout::CreateDefaultToolbarLayout() {
    RegistryRoutines r;
    // What gets stored is the hidden toolbar as it stands at this moment, so call this before a
    // user layout is loaded if the default is to hold the designed buttons.
    if (r.EnumRegistryKeys(HKEY_CURRENT_USER, kDefaultLayoutKey).empty()) SaveToolbarLayout(true);
}

void ToolbarLayout::LoadToolbarLayout(bool bDefault, const PrivilegeCheck& allowed) {
    RegistryRoutines r;
    const char* layoutKey = bDefault ? kDefaultLayoutKey : kUserLayoutKey;
    const auto m = static_cast<int>(r.EnumRegistryKeys(HKEY_CURRENT_USER, layoutKey).size());
    if (m == 0) {
        SaveToolbarLayout(true);
        return;
    }
    std::vector<Entry> entries;
    r.hKey(HKEY_CURRENT_USER);
    r.KeyRoot(layoutKey);
    // The subkey count serves as the highest record number, which relies on the records being
    // numbered from 1 without gaps.
    for (int k = 1; k <= m; ++k) {
        r.Subkey(buttonSubkey(k));
        if (!text(r, "Deleted").empty()) continue;
        Entry e;
        // Skipped records still use up their number: if record 2 is deleted, the second button
        // comes from record 3.
        e.record = k;
        e.Visible = toBoolean(text(r, "Visible"));
        e.Key = text(r, "Key");
        if (e.Key == "Wizard") e.Visible = false;
        e.Desc = text(r, "Desc");
        e.Image = text(r, "Image");
        e.Caption = text(r, "Caption");
        e.ToolTip = text(r, "ToolTip");
        e.Style = toStyle(text(r, "Style"));
        entries.push_back(std::move(e));
    }
    hidden_.clear();
    visible_.clear();
    for (auto& e : entries) {
        // A privilege that is not held hides the button but keeps it on both toolbars. An empty
        // check function hides nothing.
        if (int p = privilegeOf(e.Key); p != PrivNone && allowed && !allowed(p)) e.Visible = false;
        if (!hidden_.add(e.Key, e.Caption, e.Style, e.Image)) continue;
        if (!visible_.add(e.Key, e.Caption, e.Style, e.Image)) {
            hidden_.remove(hidden_.count());  // kept in step: off both toolbars
            continue;
        }
        for (Toolbar* t : {&hidden_, &visible_}) {
            ToolbarButton& b = t->button(t->count());
            b.Description = e.Desc;
            b.ToolTipText = e.ToolTip;
            b.Visible = e.Visible;
            b.Enabled = e.Style != kSeparatorStyle;
        }
        // 0 marks a button that has no record in the user layout.
        hidden_.button(hidden_.count()).sourceRecord = bDefault ? 0 : e.record;
    }
}

}  // namespace lumi::editor
