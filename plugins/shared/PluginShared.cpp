/*
 * Small services for plug-in libraries: a modal about box, a guard against closing from the window
 * frame, and the folder a module was loaded from.
 */
#include "plugins/shared/PluginShared.h"

#include <dlfcn.h>

#include <QCloseEvent>
#include <filesystem>

#include "platform/MessageBox.h"
#include "platform/widgets/frmAbout.h"

namespace lumi::plugins {

void ShowLibraryAbout(const std::string& title, const std::string& description, QWidget* parent) {
    frmAbout box(libraryAboutInfo(title, description), parent);
    box.exec();
}

bool refuseFrameClose(QCloseEvent* event) {
    // Spontaneous events come from the window system; a close() made by the program is not
    // spontaneous and passes.
    if (!event->spontaneous()) return false;
    event->ignore();
    MsgBox("Please choose Exit to leave this application.", vbOKOnly | vbInformation,
           "Invalid exit attempt!");
    return true;
}

std::string moduleFolderOf(const void* address) {
    Dl_info info{};
    if (!address || dladdr(address, &info) == 0 || !info.dli_fname) return {};
    std::error_code ec;
    // Resolves symbolic links, so the folder is that of the real file; if that fails, the loader's
    // own path is used.
    const auto path = std::filesystem::weakly_canonical(info.dli_fname, ec);
    return (ec ? std::filesystem::path(info.dli_fname) : path).parent_path().string();
}

}  // namespace lumi::plugins
