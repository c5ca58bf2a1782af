#pragma once

// The common file dialog's Open and Save As, replaceable for tests.

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace lumi {

struct FileDialogRequest {
    bool save = false;  // Save As; otherwise Open
    std::string title;
    std::string initialDir;  // either separator; "" for the dialog's own choice
    // Pairs of description and patterns joined by '|', as
    // "WAV Files (*.wav)|*.wav|"; patterns match in any letter case.
    std::string filter;
    int filterIndex = 1;  // from 1; an index past the last pair takes the first
    std::string fileName;
    // Save As: the dialog asks before an existing file is chosen; false when
    // the caller asks its own question.
    bool confirmOverwrite = true;
};

// Shows the modal dialog owned by `owner` (may be null) and returns the chosen
// file's full path as the file system names it (UTF-8, not Windows-1252);
// nullopt when cancelled.
std::optional<std::string> ShowFileDialog(QWidget* owner, const FileDialogRequest& request);

// Replaces the dialog (tests); an empty chooser restores it.
using FileChooser =
    std::function<std::optional<std::string>(QWidget* owner, const FileDialogRequest&)>;
void setFileChooser(FileChooser chooser);

// The filter in Qt's form: "Desc (*.wav *.WAV);;...".
std::string qtFileFilter(const std::string& filter);

}  // namespace lumi
