/*
 * Turns the host's plug-in list into menu entries and hidden-toolbar buttons, and chooses access
 * keys for menu captions. BuildPluginMenu registers a plug-in's picture before adding its button,
 * because Toolbar::add refuses an image key its list lacks. Buttons are taken off again when their
 * plug-in is not loaded or a privilege is missing. Those loops run from the last position to the
 * first, so a removal does not shift the positions still to be visited.
 */
#include "editor/PluginMenu.h"

#include <cctype>

#include "platform/RegistryRoutines.h"
#include "platform/Text.h"
#include "pluginhost/users/Privileges.h"

namespace lumi::editor {

void PluginMenu::BuildPluginMenu(IPluginHost& host, Toolbar& hidden) {
    const auto info = host.GetLoadedPluginsInfo();
    entries_.clear();
    for (const auto& p : info) {
        entries_.push_back({p.descriptiveName, p.progId});
        if (!hidden.images().has(p.descriptiveName))
            (void)hidden.images().add(p.descriptiveName, p.picture);
        // A button already on the toolbar keeps its caption, visibility and sourceRecord; just its
        // menu entry is rebuilt.
        if (hidden.find(p.progId) != 0) continue;
        // The caption is cut to eight characters: "Counter Access!" becomes "Counter " with the
        // trailing space.
        if (!hidden.add(p.progId, p.descriptiveName.substr(0, 8), kButtonStyle, p.descriptiveName))
            continue;
        ToolbarButton& b = hidden.button(hidden.count());
        b.Visible = p.descriptiveName == "Spelling";
        b.Description = p.descriptiveName;
        b.ToolTipText = p.description;
    }
    RegistryRoutines r;
    r.hKey(HKEY_CURRENT_USER);
    r.KeyRoot(kUserLayoutKey);
    for (int pos = hidden.count(); pos >= 1; --pos) {
        const ToolbarButton& b = hidden.button(pos);
        if (b.Key.compare(0, 3, "nyx") != 0) continue;
        bool loaded = false;
        for (const auto& p : info) loaded = loaded || p.progId == b.Key;
        if (loaded) continue;
        if (b.sourceRecord > 0) {
            r.Subkey(buttonSubkey(b.sourceRecord));
            (void)r.SetRegistryValue("Deleted", std::string("Yes"), 1);  // only an existing record
        }
        // b refers into the toolbar's own vector, so it must not be used after this removal.
        hidden.remove(pos);
    }
}

void PluginMenu::RefreshToolbar(Toolbar& hidden, const PrivilegeCheck& allowed) {
    for (int pos = hidden.count(); pos >= 1; --pos) {
        const std::string& key = hidden.button(pos).Key;
        int privilege = PrivNone;
        if (key == "Transmit" || key == "TransmitMultiple")
            privilege = PrivTransmit;
        else if (key == "GetInfo")
            privilege = PrivGetInfo;
        else
            continue;
        // An empty check counts as permission, so nothing is removed.
        if (allowed && !allowed(privilege)) hidden.remove(pos);
    }
}

void InitPlugins(IPluginHost& host, Toolbar& hidden) {
    for (const auto& p : host.GetAllPluginsInfo()) {
        (void)hidden.images().add(p.descriptiveName, p.picture);
        if (!p.loaded) continue;
        if (p.progId == "nyxCounterPlugin.nyxCounterPlg" ||
            p.progId == "nyxXJQVariablePlugin.nyxXJQVariables" ||
            p.progId == "nyxVariablePlugin.nyxVariables")
            host.ExecutePlugInMethod(p.progId, "InitVariables");
    }
}

std::string WithAccessKey(const std::string& caption, std::string& taken) {
    // Bytes from 128 up are refused, so no part of a multi-byte character becomes a key.
    const auto isKey = [](unsigned char c) { return c < 128 && std::isalnum(c); };
    const auto lower = [](unsigned char c) { return static_cast<char>(std::tolower(c)); };
    std::size_t at = std::string::npos;
    // Pass 0 accepts word starts, pass 1 any free letter or digit. "Pack and Go" with "p" taken
    // gives "Pack &and Go"; with "pag" taken it gives "Pa&ck and Go".
    for (int pass = 0; pass < 2 && at == std::string::npos; ++pass)
        for (std::size_t i = 0; i < caption.size(); ++i) {
            const auto c = static_cast<unsigned char>(caption[i]);
            const bool wordStart = i == 0 || !isKey(static_cast<unsigned char>(caption[i - 1]));
            if (isKey(c) && (pass == 1 || wordStart) && taken.find(lower(c)) == std::string::npos) {
                at = i;
                break;
            }
        }
    std::string out;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (i == at) out += '&';
        out += caption[i];
        if (caption[i] == '&') out += '&';
    }
    if (at != std::string::npos) taken += lower(static_cast<unsigned char>(caption[at]));
    return out;
}

}  // namespace lumi::editor
