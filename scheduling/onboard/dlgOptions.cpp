/*
 * Shows the stored database path in a read-only box and lets the user swap it for another file
 * before pressing Done. The path is copied from obOptions into the box at the first show, Change
 * replaces only the text in the box, and Done copies that text back and saves it. Until then the
 * box is the one place that holds a new choice, so both handlers read from it and not from
 * obOptions.
 */
#include "scheduling/onboard/dlgOptions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "dialogs/shared/FileDialogs.h"
#include "platform/Error.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/CenterForm.h"
#include "scheduling/onboard/nyxOnBoardSched.h"

namespace lumi::onboard {

dlgOptions::dlgOptions(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint) {
    setObjectName("dlgOptions");
    setWindowTitle("Options");

    SSTab1_ = new QTabWidget(this);
    SSTab1_->setObjectName("SSTab1");
    auto* page = new QWidget;
    lblDatabase_ = new QLabel("OnBoard Scheduler Database", page);
    lblDatabase_->setObjectName("lblDatabase");
    txtDatabase_ = new QLineEdit(page);
    txtDatabase_->setObjectName("txtDatabase");
    // Read-only, so a new path can only come through the file chooser and not from typing.
    txtDatabase_->setReadOnly(true);
    txtDatabase_->setMinimumWidth(320);
    cmdChange_ = new QPushButton("Change", page);
    cmdChange_->setObjectName("cmdChange");
    auto* row = new QHBoxLayout;
    row->addWidget(txtDatabase_, 1);
    row->addWidget(cmdChange_);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(lblDatabase_);
    pageLayout->addLayout(row);
    pageLayout->addStretch(1);
    SSTab1_->addTab(page, "General Options");

    cmdDone_ = new QPushButton("Done", this);
    cmdDone_->setObjectName("cmdDone");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdDone_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1_);
    layout->addLayout(buttons);
    // Keeps the window at the size its contents ask for, so the minimum width of the path box
    // above also sets the width of the dialog.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdChange_, &QPushButton::clicked, this,
            [this] { trappedVoid("dlgOptions.cmdChange_Click", [this] { cmdChange_Click(); }); });
    connect(cmdDone_, &QPushButton::clicked, this,
            [this] { trappedVoid("dlgOptions.cmdDone_Click", [this] { cmdDone_Click(); }); });
}

void dlgOptions::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog gets a show event each time it is shown; without this guard a second show would
    // overwrite a path just chosen. obOptions must be set before the first show, since the flag is
    // set even when it is null.
    if (loaded_) return;
    loaded_ = true;
    if (obOptions) txtDatabase_->setText(toQString(obOptions->DisplayDatabase()));
    CenterForm(*this);
}

void dlgOptions::cmdChange_Click() {
    FileDialogRequest request;
    const std::string current = fromQString(txtDatabase_->text());
    // Accepts either slash as the separator: "C:\Data\schedule.mdb" is cut at position 7 and gives
    // the folder "C:\Data". A name with no separator gives an empty folder.
    const size_t cut = current.find_last_of("/\\");
    request.initialDir = cut == std::string::npos ? std::string() : current.substr(0, cut);
    request.fileName = current;
    request.filter = "Schedule Database(*.mdb)|*schedule*.mdb";
    const std::optional<std::string> chosen = ShowFileDialog(this, request);
    // An empty result leaves the path in the box as it was.
    if (chosen) txtDatabase_->setText(toQString(*chosen));
}

void dlgOptions::cmdDone_Click() {
    if (obOptions) {
        // The new path has to be in obOptions before SaveSettings is called, or the old one would
        // be saved.
        obOptions->DisplayDatabase(fromQString(txtDatabase_->text()));
        obOptions->SaveSettings();
    }
    accept();
}

}  // namespace lumi::onboard
