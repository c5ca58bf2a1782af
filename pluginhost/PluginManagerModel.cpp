/*
 * Holds what the Plug-in Manager shows and carries out its commands. After a command the list is
 * read again from the registry through refresh, which rebuilds the items and puts the selection
 * back from the remembered number. Item numbers are 1-based here, while info_ and items_ are
 * indexed from 0.
 */
#include "pluginhost/PluginManagerModel.h"

#include <dlfcn.h>

#include <QFileInfo>

#include "platform/Error.h"
#include "platform/FileRoutines.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "platform/Text.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/qt/QtText.h"
#include "pluginhost/PluginIcons.h"
#include "pluginhost/PluginList.h"

namespace lumi {
namespace {

constexpr const char* kCaption = "Plug-in Manager";

// Looks up the module that contains this very function, which gives the host library's folder even
// when another program has loaded it; "." when the lookup fails.
std::string hostFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&hostFolder), &info) && info.dli_fname)
        return fromQString(QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath());
    return ".";
}

// The folder part of a path; empty when it holds no separator.
std::string folderOf(const std::string& path) {
    return path.find_last_of("\\/") == std::string::npos ? std::string() : GetPathFromString(path);
}

}  // namespace

std::string PluginManagerModel::pluginsPath() {
    return GetRegValue("LumicueLite", "PluginCTL", "PluginsPath", hostFolder() + "/../plugins");
}

void PluginManagerModel::open() {
    remembered_ = 1;
    refresh(true);
}

void PluginManagerModel::refresh(bool withIcons) {
    info_ = ReadPluginsInfo();
    const int16_t count = info_->iTotalPlugins();
    if (count == 0) return;
    items_.clear();
    if (withIcons) {
        icons_.clear();
        for (int16_t i = 0; i < count; ++i) {
            std::string name = info_->sDescriptiveName(i);
            // Number 0 means no built-in icon, and such a name gets no entry in the table.
            if (int n = pluginIconNumber(name)) icons_[name] = n;
        }
    }
    for (int16_t i = 0; i < count; ++i)
        items_.push_back(Item{info_->sPluginNames(i), info_->sDescriptiveName(i),
                              info_->sDescriptiveName(i),
                              info_->bIsLoaded(i) ? "Loaded" : "Unloaded"});
    // If the list has become shorter than the remembered number, nothing is selected, but the
    // number is kept and applies again once the list is long enough.
    selected_ =
        remembered_ >= 1 && remembered_ <= static_cast<int>(items_.size()) ? remembered_ : 0;
    // The highlighted item's description shows without a click.
    if (selected_ >= 1) click(selected_);
}

void PluginManagerModel::click(int number) {
    if (number < 1 || number > static_cast<int>(items_.size())) return;
    remembered_ = number;
    selected_ = number;
    // The description is searched by plug-in name without regard to case, and the first match
    // wins.
    const std::string& key = items_[static_cast<size_t>(number - 1)].key;
    for (int16_t i = 0; i < info_->iTotalPlugins(); ++i)
        if (iequals(info_->sPluginNames(i), key)) {
            description_ = info_->sPluginDescriptions(i);
            break;
        }
}

void PluginManagerModel::setSelectedLoaded(bool load) {
    if (selected_ < 1 || selected_ > static_cast<int>(items_.size()))
        MsgBox("You have not selected any of the plug-ins!", vbOKOnly, kCaption);
    else
        SetPluginLoaded(items_[static_cast<size_t>(selected_ - 1)].key, load);
    // Runs after the message as well. The icon table is left alone, as only the status text is
    // expected to differ.
    refresh(false);
}

void PluginManagerModel::install(const FileChooser& chooser) {
    trappedVoid("dlgLoadPlugins.cmdInstall_Click", [&] {
        std::optional<std::string> file =
            chooser ? chooser(kFilter, "Plug-in Installation", pluginsPath()) : std::nullopt;
        if (file && !file->empty()) {
            // The catalogue's first class name stands for the whole library in the "already
            // installed" test. If the catalogue cannot be created, the bare project name is looked
            // up instead.
            std::string project = ProjectNameOfFile(*file);
            std::string name = project;
            if (auto catalogue = com::CreateObject(toQString(project + ".PluginData"))) {
                QVariantList args{0};
                auto first = com::CallByName(catalogue.get(), u"PluginNames", args);
                if (first.ok()) name = fromQString(first.value.toString());
            }
            if (FindPlugin(name) >= 0) {
                MsgBox("Plug-in Already Installed", vbOKOnly, kCaption);
            } else if (InstallPluginFile(*file)) {
                MsgBox("Plug-in installed successfully", vbOKOnly, kCaption);
                // The folder is stored only after a successful installation; pluginsPath then
                // offers it as the next starting folder.
                SetRegValue("LumicueLite", "PluginCTL", "PluginsPath", folderOf(*file));
            } else {
                MsgBox("Plug-in not installed! The file may be corrupt or not a valid plug-in!",
                       vbOKOnly, kCaption);
            }
        }
    });
    // Stands outside the trapped block, so the list is also read again after a cancelled dialog or
    // a trapped error.
    refresh(true);
}

}  // namespace lumi
