#pragma once

// Walks the importer's wizard to a movie: the list file and the output folder
// from the choosers the test set, the frame rate given or left as shown.

#include <QLineEdit>
#include <QPushButton>

#include "platform/widgets/WindowKit.h"

namespace lumi::test {

inline void buildMovieInWizard(QWidget* wizard, const char* rate = nullptr) {
    const auto click = [&](const char* name) { findNamed<QPushButton>(wizard, name)->click(); };
    click("cmdNext");
    click("cmdNext");
    click("cmdBrowseFile");
    click("cmdNext");
    click("cmdBrowseFolder");
    click("cmdNext");
    if (rate) findNamed<QLineEdit>(wizard, "txtFrameRate")->setText(QString::fromLatin1(rate));
    click("cmdNext");
    click("cmdFinish");
}

}  // namespace lumi::test
