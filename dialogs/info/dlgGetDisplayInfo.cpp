/*
 * Shows what a display reports about itself and lets the user start, cancel and save a read. The
 * constructor connects a DisplayInfoReader to refresh, which copies the reader's view into the
 * widgets; the widgets hold no results of their own. The first show event queues the first read,
 * and later reads come from the Get Sign Info button, both through runRead. Button clicks and the
 * ID text go back to the reader. Closing during a read only cancels it, and runRead closes the
 * window after the read has returned.
 */
#include "dialogs/info/dlgGetDisplayInfo.h"

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include "core/displays/DisplayDatabaseClass.h"
#include "dialogs/DialogsLibrary.h"
#include "dialogs/info/DisplayInfoReader.h"
#include "dialogs/info/InfoReport.h"
#include "platform/RegAccess.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/CenterForm.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/OneWayClose.h"
#include "platform/widgets/WindowKit.h"
#include "transmission/control/nyxDispTrans.h"

namespace lumi {

namespace {

// The first control of `page` Tab reaches (nullptr when none).
QWidget* firstInfoControlOf(QWidget* page) {
    // The focus chain is a ring, so coming back to the page ends the search. isVisibleTo is used
    // because the window is not on screen yet and isVisible would be false for every control.
    for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain())
        if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
            w->isVisibleTo(page))
            return w;
    return nullptr;
}

// Twips of the design to pixels.
int px(int twips) { return twips / 15; }

// An unknown or empty key gets the plain file icon.
QIcon iconOf(const std::string& key) {
    QStyle* s = QApplication::style();
    if (key == "TEXT") return s->standardIcon(QStyle::SP_FileDialogDetailedView);
    if (key == "GRAPHIC") return s->standardIcon(QStyle::SP_DesktopIcon);
    if (key == "CMD") return s->standardIcon(QStyle::SP_CommandLink);
    if (key == "FONT") return s->standardIcon(QStyle::SP_FileDialogInfoView);
    if (key == "SUM") return s->standardIcon(QStyle::SP_DialogApplyButton);
    return s->standardIcon(QStyle::SP_FileIcon);
}

QTreeWidget* listView(QWidget* parent, const char* name, const QStringList& columns) {
    auto* t = named(new QTreeWidget(parent), name);
    t->setRootIsDecorated(false);
    t->setHeaderLabels(columns);
    t->setAlternatingRowColors(true);
    t->setUniformRowHeights(true);
    return t;
}

// clear deletes the old items, and each new item belongs to the tree it is created in, so nothing
// here has to be freed.
void fillRows(QTreeWidget* t, const std::vector<FileRow>& rows) {
    t->clear();
    for (const FileRow& r : rows) {
        auto* item = new QTreeWidgetItem(t);
        for (std::size_t i = 0; i < r.columns.size(); ++i)
            item->setText(static_cast<int>(i), toQString(r.columns[i]));
        item->setIcon(0, iconOf(r.icon));
    }
}

}  // namespace

dlgGetDisplayInfo::dlgGetDisplayInfo(DisplayDatabaseClass& disp, QWidget* parent)
    : QDialog(parent), disp_(disp), trans_(std::make_unique<nyxDispTrans>()) {
    setObjectName("dlgGetDisplayInfo");
    setWindowTitle("Display Information");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    trans_->setObjectName("nyxDispTrans1");
    // The reader works through *trans_, which therefore has to be created before it.
    reader_ = std::make_unique<DisplayInfoReader>(disp_, *trans_);
    reader_->changed = [this] { refresh(); };
    // build must come before the first refresh, which writes to the labels, lists and buttons
    // without testing the pointers.
    build();
    CenterForm(*this);
    refresh();
    // Escape and the close box cancel a running read (the window closes when
    // it has ended) and otherwise close the window; neither starts a read.
    closeOneWay(this, [this] { return closeRequested(); });
    // It opens on the Basic page's first control (a list), not the tab bar.
    if (QWidget* first = firstInfoControlOf(tab_->widget(0)))
        first->setFocus(Qt::OtherFocusReason);
    else
        cmdOK_->setFocus(Qt::OtherFocusReason);
}

// Defined here, where the types held by the unique_ptr members are complete, as their deletion
// requires.
dlgGetDisplayInfo::~dlgGetDisplayInfo() = default;

void dlgGetDisplayInfo::build() {
    // 602 by 458 pixels: 9030 / 15 across, and 7320 / 15 = 488 less 30 down.
    setFixedSize(px(9030), px(7320) - 30);
    tab_ = named(new QTabWidget(this), "tabDispInfo");
    tab_->setGeometry(0, 0, px(8970), px(5865));
    auto* basic = new QWidget;
    auto* advanced = new QWidget;
    tab_->addTab(basic, "Basic");
    tab_->addTab(advanced, "Advanced");

    const int left[3] = {px(210), px(3225), px(5460)};
    // This table and rowOf run parallel to kTypeLabels, so a label added or moved there needs its
    // column and row changed here.
    const int columnOf[14] = {2, 0, 0, 0, 0, 0, 2, 1, 1, 1, 1, 2, 2, 1};
    // Rows in the design: left column height, width, description, banks,
    // groups; middle frames, plays, bad frames, dimming, group masters; right
    // last download, last variable download, level, type.
    const int rowOf[14] = {3, 1, 0, 2, 3, 4, 0, 0, 1, 2, 3, 2, 1, 4};
    // Label 0 has column 2 and row 3, which puts it at x = 5460 / 15 = 364 and y = 36 - 30 + 3 *
    // 16 = 54.
    for (std::size_t i = 0; i < kTypeLabels.size(); ++i) {
        auto* l = named(new QLabel(basic), kTypeLabels[i]);
        l->setStyleSheet("color: #404040;");
        l->setGeometry(left[columnOf[i]], px(540) - 30 + rowOf[i] * 16, px(3000), 16);
        labels_[i] = l;
    }
    auto* line = named(new QFrame(basic), "Line1");
    line->setFrameShape(QFrame::HLine);
    line->setGeometry(0, px(1725) - 30, px(8970), 2);
    QFont bold("Tahoma");
    bold.setPointSizeF(8.25);
    bold.setBold(true);
    auto heading = [&](const char* name, const char* text, int x, int y, const char* colour) {
        auto* l = named(new QLabel(text, basic), name);
        l->setFont(bold);
        l->setStyleSheet(QString("color: %1;").arg(colour));
        l->setGeometry(x, y, px(2000), 16);
        return l;
    };
    QLabel* dirHead =
        heading("lblDIRContents", "Directory Contents:", px(135), px(1740) - 28, "darkred");
    // The heading must take its final width first, since the count label is placed 6 pixels to the
    // right of it.
    dirHead->adjustSize();
    lblDirNum_ =
        heading("lblDirNum", "", dirHead->x() + dirHead->width() + 6, px(1740) - 28, "blue");
    lstvFiles_ = listView(basic, "lstvFiles",
                          {"FileName", "Creation Time", "Creation Date", "Size Bytes", "Status",
                           "Physical Page#", "Logical Page#", "Page Offset"});
    lstvFiles_->setGeometry(px(135), px(1965) - 28, px(8610), px(1740) - 8);
    QLabel* playHead =
        heading("lblPlayOrder", "Play Order Information:", px(165), px(3690) - 28, "darkred");
    playHead->adjustSize();
    lblPlayEntries_ =
        heading("lblPlayEntries", "", playHead->x() + playHead->width() + 6, px(3690) - 28, "blue");
    lstvPlayorder_ = listView(basic, "lstvPlayorder",
                              {"File Name", "Delay", "Appear Mode             ", "Disappear Mode"});
    lstvPlayorder_->setGeometry(px(135), px(3900) - 28, px(8610), px(1740) - 20);
    lstvAdvancedDiagnostics_ = listView(advanced, "lstvAdvancedDiagnostics", {"Property", "Value"});
    lstvAdvancedDiagnostics_->setGeometry(px(120), px(600) - 30, px(8550), px(4695));
    lstvAdvancedDiagnostics_->setColumnWidth(0, 200);
    lstvFiles_->setColumnWidth(0, 130);
    lstvPlayorder_->setColumnWidth(0, 150);
    lstvPlayorder_->setColumnWidth(2, 190);
    // Page 1 is the Advanced page; its list takes the focus so that the arrow keys scroll it at
    // once.
    connect(tab_, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 1) lstvAdvancedDiagnostics_->setFocus();
    });

    lblStatus_ = named(new QLabel("Working: ", this), "lblStatus");
    QFont status("Arial");
    status.setPointSizeF(9.75);
    status.setBold(true);
    lblStatus_->setFont(status);
    lblStatus_->setStyleSheet("color: red;");
    lblStatus_->setWordWrap(true);
    lblStatus_->setGeometry(px(120), px(5910), px(7740), px(600) - 10);
    lblID_ = named(new QLabel("ID:", this), "lblID");
    QFont idFont("Tahoma");
    idFont.setPointSize(12);
    idFont.setBold(true);
    lblID_->setFont(idFont);
    lblID_->setStyleSheet("color: darkred;");
    lblID_->setGeometry(px(7995) - 30, px(5925), 60, px(375));
    txtID_ = named(new QLineEdit(this), "txtID");
    txtID_->setMaxLength(3);
    // Digits and dots only, and at most three characters; whether they form a usable ID is not
    // checked here.
    txtID_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.]*"), txtID_));
    txtID_->setGeometry(px(8370), px(5925), px(585), px(375));
    txtID_->hide();
    // textEdited fires for typing but not for setText, so the text that refresh puts into the box
    // is not sent back to the reader.
    connect(txtID_, &QLineEdit::textEdited, this,
            [this](const QString& t) { reader_->txtID(fromQString(t)); });

    aniMorph_ = named(new QProgressBar(this), "aniMorph");
    // An empty range makes Qt show a busy bar that moves without a percentage.
    aniMorph_->setRange(0, 0);
    aniMorph_->setTextVisible(false);
    aniMorph_->setGeometry(px(105), px(6300), px(840), 14);
    aniMorph_->hide();

    cmdGetSerialNumber_ = named(new QPushButton("Get Ser. #", this), "cmdGetSerialNumber");
    cmdGetSerialNumber_->setGeometry(px(1305), px(6420), px(885), px(330));
    txtSerialNumber_ = named(new QLineEdit(this), "txtSerialNumber");
    txtSerialNumber_->setGeometry(px(2235), px(6405), px(4470), px(375));
    cmdSetSerialNumber_ = named(new QPushButton("Set Ser. #", this), "cmdSetSerialNumber");
    cmdSetSerialNumber_->setGeometry(px(6765), px(6435), px(885), px(330));
    // The serial number controls are always created, so the rest of the class needs no null tests,
    // but they show only when the registry value is exactly "ON"; a missing value counts as "OFF".
    const bool infrastructure =
        GetRegValue("Lumicue3", "Settings", "Infrastructure", "OFF") == "ON";
    cmdGetSerialNumber_->setVisible(infrastructure);
    txtSerialNumber_->setVisible(infrastructure);
    cmdSetSerialNumber_->setVisible(infrastructure);
    connect(cmdGetSerialNumber_, &QPushButton::clicked, this, [this] {
        runHandler("dlgGetDisplayInfo.cmdGetSerialNumber_Click", [this] {
            // Without a name from the display the box keeps its text.
            if (auto name = reader_->GetNameFromDisplay())
                txtSerialNumber_->setText(toQString(*name));
        });
    });
    connect(cmdSetSerialNumber_, &QPushButton::clicked, this, [this] {
        runHandler("dlgGetDisplayInfo.cmdSetSerialNumber_Click", [this] {
            (void)reader_->SetNameOnDisplay(fromQString(txtSerialNumber_->text()));
        });
    });

    // The three lower buttons in one row, centred on cmdOK's left edge.
    const int w = px(1215), h = px(375), top = height() - h * 5 / 4;
    cmdSaveToFile_ = named(new QPushButton("Save to File", this), "cmdSaveToFile");
    cmdOK_ = named(new QPushButton("Cancel", this), "cmdOK");
    cmdGetSignInfo_ = named(new QPushButton("Get Sign Info", this), "cmdGetSignInfo");
    // With a window width of 602 and a button width of 81, cmdOK starts at x = 261, the save
    // button at 176 and the read button at 345.
    cmdOK_->setGeometry(width() / 2 - w / 2, top, w, h);
    cmdSaveToFile_->setGeometry(width() / 2 - w / 2 - 4 - w, top, w, h);
    cmdGetSignInfo_->setGeometry(width() / 2 + w / 2 + 4, top, w, h);
    // Nothing has been read yet; firstRead enables the button.
    cmdSaveToFile_->setEnabled(false);
    cmdGetSignInfo_->hide();
    // With autoDefault off, a focused button does not take Enter itself but leaves it to
    // keyPressEvent, which picks the action.
    for (QPushButton* b : {cmdSaveToFile_, cmdOK_, cmdGetSignInfo_}) b->setAutoDefault(false);
    connect(cmdOK_, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdGetSignInfo_, &QPushButton::clicked, this, [this] { runRead(true); });
    connect(cmdSaveToFile_, &QPushButton::clicked, this, [this] { cmdSaveToFile_Click(); });
}

// Copies the whole view each time, so it can be called at any point after build and as often as
// the reader reports a change.
void dlgGetDisplayInfo::refresh() {
    const DisplayInfoView& v = reader_->view();
    for (std::size_t i = 0; i < kTypeLabels.size(); ++i) {
        labels_[i]->setText(toQString(v.labels[i]));
        // Only this label changes its style with the data; the new style sheet replaces the grey
        // one from build.
        if (std::string(kTypeLabels[i]) == "lblSignTypeBadFrames")
            labels_[i]->setStyleSheet(v.badFramesAlert ? "color: red; font-weight: bold;"
                                                       : "color: black;");
        labels_[i]->adjustSize();  // each label as wide as its text
    }
    lblStatus_->setText(toQString(v.status));
    lblID_->setText(toQString(v.lblID));
    lblID_->adjustSize();
    // Setting equal text would still move the cursor to the end, which would disturb someone
    // typing in the middle of the ID.
    if (fromQString(txtID_->text()) != v.txtID) txtID_->setText(toQString(v.txtID));
    txtID_->setVisible(v.txtIDVisible);
    cmdGetSignInfo_->setVisible(v.getSignInfoVisible);
    cmdOK_->setText(toQString(v.okCaption));
    // closeRequested tests the same view flag, so the close box and this button are blocked
    // together.
    cmdOK_->setEnabled(v.okEnabled);
    aniMorph_->setVisible(v.animating);
    lblDirNum_->setText(toQString(v.dirNum));
    lblPlayEntries_->setText(toQString(v.playEntries));
    // Lists are rebuilt when their rows changed in number (each step rebuilds
    // its list whole, so a change of content comes with a refresh here too).
    const auto& adv = v.advanced.rows();
    // The first row's value is compared as well as the count. Both emptiness tests are needed
    // before topLevelItem(0) and front() are used. When count and first value are equal the items
    // stay, and with them the selection and scroll position.
    if (adv.size() != shownAdvanced_ ||
        (lstvAdvancedDiagnostics_->topLevelItemCount() > 0 && !adv.empty() &&
         lstvAdvancedDiagnostics_->topLevelItem(0)->text(1) != toQString(adv.front().value))) {
        lstvAdvancedDiagnostics_->clear();
        for (const InfoRow& r : adv)
            new QTreeWidgetItem(lstvAdvancedDiagnostics_, {toQString(r.name), toQString(r.value)});
        shownAdvanced_ = adv.size();
    }
    // Here the count alone decides, apart from an empty list, which is cleared on each refresh.
    if (v.files.size() != shownFiles_ || v.files.empty()) {
        fillRows(lstvFiles_, v.files);
        shownFiles_ = v.files.size();
    }
    if (v.playOrder.size() != shownPlay_ || v.playOrder.empty()) {
        fillRows(lstvPlayorder_, v.playOrder);
        shownPlay_ = v.playOrder.size();
    }
}

void dlgGetDisplayInfo::keyPressEvent(QKeyEvent* e) {
    // Enter left to the window: its main action, reading again from an ID
    // typed into the ID box, else the lower button (Cancel, then Close).
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
        (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // The read button is hidden for much of the time, so its visibility is tested before Enter
        // is turned into a click on it.
        if (txtID_->hasFocus() && cmdGetSignInfo_->isVisible() && cmdGetSignInfo_->isEnabled())
            cmdGetSignInfo_->click();
        else if (cmdOK_->isEnabled())
            cmdOK_->click();
        // Returning here keeps QDialog from handling Enter a second time. Enter with Ctrl, Shift
        // or Alt does go on to QDialog, while the keypad's Enter counts as a plain one.
        return;
    }
    QDialog::keyPressEvent(e);
}

void dlgGetDisplayInfo::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    setWindowTitle(toQString("Display Information " + InfoVersionText()));
    // Qt can send further show events, for instance after the window was hidden; the flag keeps
    // them from starting another read.
    if (activated_) return;
    activated_ = true;
    // A zero timer lets the show event finish and the event loop run before the read begins. With
    // the window as context object, the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, [this] { firstRead(); });
}

// The save button is enabled without looking at the outcome, so the status and rows of an
// incomplete read can be saved too.
void dlgGetDisplayInfo::firstRead() {
    runRead(false);
    cmdSaveToFile_->setEnabled(true);
}

// With fresh set the read goes through the reader's button handler, otherwise straight to
// GetDisplayInfo. The update flag is copied before each read because the owner sets it after
// construction.
void dlgGetDisplayInfo::runRead(bool fresh) {
    runHandler(
        "dlgGetDisplayInfo.GetDisplayInfo",
        [this, fresh] {
            reader_->UpdateDisplayData = UpdateDisplayData;
            if (fresh)
                reader_->cmdGetSignInfo_Click();
            else
                reader_->GetDisplayInfo();
        },
        [this] { refresh(); });
    // Set by closeRequested during the read. Closing waits until here so that the window is not
    // closed while its reader is still working.
    if (closeAfterRead_) done(QDialog::Rejected);
}

// The reader decides what the button means and returns true when the window should close. close
// starts as false, so a handler that fails before the assignment leaves the window open.
void dlgGetDisplayInfo::cmdOK_Click() {
    bool close = false;
    runHandler(
        "dlgGetDisplayInfo.cmdOK_Click", [this, &close] { close = reader_->cmdOK_Click(); },
        [this] { refresh(); });
    if (close) done(QDialog::Accepted);
}

void dlgGetDisplayInfo::cmdSaveToFile_Click() {
    runHandler("dlgGetDisplayInfo.cmdSaveToFile_Click", [this] {
        FileDialogRequest r;
        r.save = true;
        r.title = "Save As";
        r.initialDir = librarySettings().LastPlayfilePath();
        r.filter = "Text Files (*.TXT)|*.TXT";
        const std::optional<std::string> path = ShowFileDialog(this, r);
        // A cancelled dialog or an empty name ends the handler without writing or reporting
        // anything.
        if (!path || path->empty()) return;
        std::string why;
        // A failure goes to the error report, as the handler's own would.
        if (!WriteInfoReport(*path, reader_->view(), reader_->sInfoHeader(), &why))
            throw VbError(kErrPathFileAccess, why);
    });
}

// True lets the window close now. During a read the answer is false, and the request is remembered
// in closeAfterRead_ for runRead to carry out.
bool dlgGetDisplayInfo::closeRequested() {
    if (!reader_->view().okEnabled) return false;  // a cancel is being completed
    if (reader_->running()) {
        // Cancel the read; the window closes once it has ended.
        closeAfterRead_ = true;
        // Takes the same path as a click on the lower button, so both ways of cancelling leave the
        // reader in the same state.
        cmdOK_Click();
        return false;
    }
    return true;
}

}  // namespace lumi
