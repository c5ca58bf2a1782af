/*
 * Turns a folder choice, from the Qt dialog or a replacement chooser shared by all instances, into
 * a path that exists. GetDirectory resolves StartPath, asks, trims the answer and offers to create
 * a missing folder; a cancel, a refusal or an exception comes back as an empty string.
 */
#include "platform/widgets/clsSpecialFolder.h"

#include <QFileDialog>
#include <filesystem>
#include <mutex>

#include "platform/Error.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/qt/QtText.h"

namespace fs = std::filesystem;

namespace lumi {

namespace {

std::mutex g_mutex;
clsSpecialFolder::Chooser g_chooser;

std::optional<std::string> showDialog(QWidget* owner, const std::string& caption,
                                      const std::string& start) {
    QString dir = QFileDialog::getExistingDirectory(owner, toQString(caption), toQString(start),
                                                    QFileDialog::ShowDirsOnly);
    if (dir.isEmpty()) return std::nullopt;
    return fromQString(dir);
}

// A chosen folder that does not exist (typed by the user) is made on request.
bool ensureExists(const std::string& folder) {
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return true;
    int answer = MsgBox("The Path You Typed Does Not Exist!\r\nWould you like to create it?",
                        vbYesNo + vbQuestion);
    if (answer != vbYes) return false;
    // The error code is not looked at, since the directory test after it decides: a folder made
    // meanwhile by another program counts as success.
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) {
        MsgBox("Could not Create Destination Folder.", vbExclamation);
        return false;
    }
    return true;
}

}  // namespace

void clsSpecialFolder::setChooser(Chooser chooser) {
    std::lock_guard l(g_mutex);
    g_chooser = std::move(chooser);
}

std::string clsSpecialFolder::GetDirectory(QWidget* ownerWindow) const {
    return trapped("clsSpecialFolder.GetDirectory", std::string(), [&]() -> std::string {
        std::string start;
        std::error_code ec;
        if (!StartPath.empty()) {
            // The path as found on disk replaces StartPath; a file or a missing folder leaves
            // `start` empty.
            auto found = findFile(StartPath);
            if (found && fs::is_directory(*found, ec))
                start = fs::absolute(*found, ec).lexically_normal().string();
        }
        Chooser chooser;
        {
            // Only the copy is made under the lock, so the mutex is not held while the user has
            // the modal dialog open.
            std::lock_guard l(g_mutex);
            chooser = g_chooser;
        }
        auto chosen = chooser ? chooser(ownerWindow, DlgCaption, start)
                              : showDialog(ownerWindow, DlgCaption, start);
        if (!chosen || chosen->empty()) return {};
        // "/a/b/" becomes "/a/b"; the size test keeps the root "/" from shrinking to an empty
        // string, which would read as a cancel.
        std::string folder = *chosen;
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        if (!ensureExists(folder)) return {};
        return folder;
    });
}

}  // namespace lumi
