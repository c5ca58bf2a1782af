/*
 * Runs one file search in a modal window and adds the hits to a tree widget supplied by the
 * caller. FindSomeFiles() stores the request and enters exec(); the show event starts a
 * single-shot timer, and its timeout runs the walk on the GUI thread. During the walk, callbacks
 * add rows, update the labels and pump events, which is how Cancel gets through. The flags
 * walking_ and finished_ prevent a second walk and hold back a close request while one is running.
 */
#include "dialogs/choosers/frmFileSearch.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "dialogs/shared/modRememberPos.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/CenterForm.h"
#include "platform/widgets/OneWayClose.h"
#include "platform/widgets/WindowKit.h"

namespace lumi {

// Both callbacks use widgets that the constructor body creates further down, so no walk may start
// before construction is complete.
frmFileSearch::frmFileSearch(QWidget* parent)
    : QDialog(parent),
      walker_(
          [this](const FoundFile& f) {
              // Passing list_ as the parent appends the item to the tree, so the count shown below
              // already includes it.
              auto* item = new QTreeWidgetItem(list_);
              item->setText(0, toQString(f.name));
              item->setText(1, toQString(f.folder));
              item->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
              lblTotalFileFound_->setText(QString::number(list_->topLevelItemCount()) +
                                          " files have matched the search criteria!");
          },
          [this](const std::string& folder) {
              // A deep folder is shortened in its middle; the whole text is the tip.
              const QString full = "Searching in: " + toQString(folder);
              lblCurrentPathSearching_->setToolTip(full);
              lblCurrentPathSearching_->setText(lblCurrentPathSearching_->fontMetrics().elidedText(
                  full, Qt::ElideMiddle, lblCurrentPathSearching_->contentsRect().width()));
              // The walk keeps the event loop from running, so pending events are handled here,
              // once per reported folder. Without this the labels would not repaint and a click on
              // Cancel would wait until the end.
              QApplication::processEvents();
              // The bar shows activity, not the share done: at its maximum of 100 it drops to 1
              // and the next step makes it 2.
              if (prgSearchProgress_->value() == prgSearchProgress_->maximum())
                  prgSearchProgress_->setValue(1);
              prgSearchProgress_->setValue(prgSearchProgress_->value() + 1);
          }) {
    setObjectName("frmFileSearch");
    setWindowTitle("File Search");
    // No close box: the window cannot be closed from its title bar.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    lblCurrentPathSearching_ = named(new QLabel, "lblCurrentPathSearching");
    lblTotalFileFound_ = named(new QLabel("Total Files Found:"), "lblTotalFileFound");
    prgSearchProgress_ = named(new QProgressBar, "prgSearchProgress");
    prgSearchProgress_->setRange(0, 100);
    prgSearchProgress_->setTextVisible(false);
    cmdCancel_ = named(new QPushButton("Cancel"), "cmdCancel");
    tmrGetMeSomeFiles_ = named(new QTimer(this), "tmrGetMeSomeFiles");
    // The timeout arrives once the modal loop runs, so the window can be painted before the walk
    // occupies the thread.
    tmrGetMeSomeFiles_->setInterval(200);
    tmrGetMeSomeFiles_->setSingleShot(true);
    layout->addWidget(lblCurrentPathSearching_);
    layout->addWidget(lblTotalFileFound_);
    layout->addWidget(prgSearchProgress_);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cmdCancel_);
    layout->addLayout(row);
    // Worked out from left to right in integers: 597 wide, and 4875 / 15 = 325, halved to 162
    // high.
    setFixedSize(8955 / 15, 4875 / 15 / 2);
    // Cancel, Escape and a close request stop the walk; the window stays
    // until the walk has wound down.
    closeOneWay(
        this,
        [this] {
            // Stopping the timer covers a cancel before the walk has begun. During a walk the
            // result is false, and the window goes away through accept() in the timer handler.
            tmrGetMeSomeFiles_->stop();
            walker_.Cancel();
            return !walking_;
        },
        cmdCancel_);
    connect(tmrGetMeSomeFiles_, &QTimer::timeout, this, [this] {
        runHandler("frmFileSearch.tmrGetMeSomeFiles_Timer", [this] { tmrGetMeSomeFiles_Timer(); });
    });
    CenterForm(*this);
    RestoreFormPosition(*this);
    prgSearchProgress_->setValue(0);
}

void frmFileSearch::FindSomeFiles(const std::string& theFileMask, const std::string& DriveToSearch,
                                  QTreeWidget* theListView) {
    // Kept in members because the walk starts later, from the timer, while exec() blocks here. The
    // tree must stay alive until this call returns.
    mask_ = theFileMask;
    folder_ = DriveToSearch;
    list_ = theListView;
    exec();
}

void frmFileSearch::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A window can be shown more than once. As finished_ is not reset, an object that has
    // completed its walk does not start another.
    if (!walking_ && !finished_) tmrGetMeSomeFiles_->start();
}

void frmFileSearch::tmrGetMeSomeFiles_Timer() {
    tmrGetMeSomeFiles_->stop();
    if (!list_) return;
    walking_ = true;
    walker_.SearchDriveForFiles(mask_, folder_);
    walking_ = false;
    // Also set after a cancelled walk: it says that the walk has ended, not that it covered
    // everything.
    finished_ = true;
    // accept() does not pass through closeEvent(), so the position has to be saved here as well.
    SaveFormPosition(*this);
    accept();
}

void frmFileSearch::closeEvent(QCloseEvent* e) {
    SaveFormPosition(*this);
    QDialog::closeEvent(e);
}

}  // namespace lumi
