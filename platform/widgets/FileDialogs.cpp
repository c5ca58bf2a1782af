/*
 * Asks the user for a file name through Qt's file dialog, or through a chooser set beforehand,
 * which then gets the request unchanged. The '|'-joined filter is first cut into description and
 * pattern pairs, and each pair becomes one Qt name filter; the dialog and qtFileFilter share that
 * step, so both give the same entries. The chooser is the only state kept between calls, and a
 * mutex guards it.
 */
#include "platform/widgets/FileDialogs.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <mutex>
#include <vector>

#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/qt/QtText.h"

namespace lumi {
namespace {

std::mutex g_mutex;
FileChooser g_chooser;

// "*.WAV;*.txt" -> "*.WAV *.wav *.txt *.TXT": both letter cases.
std::string patternsOf(const std::string& patterns) {
    std::string out;
    auto add = [&out](const std::string& p) {
        if (out.find(p) != std::string::npos) return;
        if (!out.empty()) out += ' ';
        out += p;
    };
    size_t start = 0;
    // The last piece has no ';' after it, so the end of the string closes it. Blank pieces add
    // nothing: "*.wav;" gives the same list as "*.wav".
    while (start < patterns.size()) {
        size_t semi = patterns.find(';', start);
        if (semi == std::string::npos) semi = patterns.size();
        std::string p = trim(patterns.substr(start, semi - start));
        if (!p.empty()) {
            add(p);
            add(toLower(p));
            add(toUpper(p));
        }
        start = semi + 1;
    }
    return out;
}

std::vector<std::string> filterEntries(const std::string& filter) {
    std::vector<std::string> parts = split(filter, '|');
    std::vector<std::string> entries;
    // Parts are taken two at a time; an unpaired last part, such as what follows a closing '|', is
    // left out.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (trim(parts[i]).empty() && trim(parts[i + 1]).empty()) continue;
        // A description that shows its patterns already ("Files (*.LQ3)") gets
        // the full list in their place, not a second group after them.
        std::string text = trim(parts[i]);
        // For "WAV Files (*.wav)" the last " (" is at 9 and a '*' follows it, so the text is cut
        // to "WAV Files". "Files (all)" has no '*' there and keeps its bracket.
        const size_t open = text.rfind(" (");
        if (!text.empty() && text.back() == ')' && open != std::string::npos &&
            text.find('*', open) != std::string::npos)
            text = trim(text.substr(0, open));
        entries.push_back(text + " (" + patternsOf(parts[i + 1]) + ")");
    }
    return entries;
}

// Under a window manager the dialog is activated after it shows, and the file
// name box's focus given before that can be lost: it is given again then.
class FileNameFocus : public QObject {
  public:
    explicit FileNameFocus(QFileDialog& dialog) : QObject(&dialog), dialog_(dialog) {
        dialog.installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &dialog_ && event->type() == QEvent::WindowActivate) {
            QWidget* f = QApplication::focusWidget();
            auto* name = dialog_.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            // Focus already on a control inside the dialog stays there; only missing or outside
            // focus is moved. Without a "fileNameEdit" child nothing happens.
            if (name && (!f || !dialog_.isAncestorOf(f)))
                name->setFocus(Qt::ActiveWindowFocusReason);
        }
        return false;
    }

  private:
    QFileDialog& dialog_;
};

}  // namespace

std::string qtFileFilter(const std::string& filter) {
    std::string out;
    for (const auto& e : filterEntries(filter)) {
        if (!out.empty()) out += ";;";
        out += e;
    }
    return out;
}

void setFileChooser(FileChooser chooser) {
    std::lock_guard l(g_mutex);
    g_chooser = std::move(chooser);
}

std::optional<std::string> ShowFileDialog(QWidget* owner, const FileDialogRequest& request) {
    FileChooser chooser;
    {
        // The chooser is copied under the lock and called after its release, so it may call
        // setFileChooser itself without a deadlock.
        std::lock_guard l(g_mutex);
        chooser = g_chooser;
    }
    if (chooser) return chooser(owner, request);

    QFileDialog dialog(owner, toQString(request.title));
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (request.save && !request.confirmOverwrite)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (auto dir = findFile(request.initialDir); dir && !request.initialDir.empty())
        dialog.setDirectory(QString::fromStdString(dir->string()));
    std::vector<std::string> entries = filterEntries(request.filter);
    QStringList filters;
    for (const auto& e : entries) filters << toQString(e);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        int index = request.filterIndex - 1;
        // The request counts from 1 and the list from 0: with two entries, 2 selects the second,
        // while 0 or 3 falls back to the first.
        if (index < 0 || index >= filters.size()) index = 0;
        dialog.selectNameFilter(filters[index]);
    }
    if (!request.fileName.empty()) dialog.selectFile(toQString(request.fileName));
    // The dialog is its parent and deletes it.
    new FileNameFocus(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

}  // namespace lumi
