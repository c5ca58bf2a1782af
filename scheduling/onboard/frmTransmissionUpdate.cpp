/*
 * Runs schedule uploads to displays or exports to a memory card and shows how they go. The caller
 * fills in the public fields and then shows the window; the first show loads the displays and,
 * once the event loop runs again, starts the work. UploadTree is the shared model: the runs are
 * given it, the transmitter's signals write to it, and refresh() copies it into the widgets.
 * selected_ carries the display name to the card export, whose folder goes from the drive panel
 * through cardRoot and CardTargetAccepted. Closing is refused while a run is busy.
 */
#include "scheduling/onboard/frmTransmissionUpdate.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStorageInfo>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <filesystem>
#include <map>

#include "converter/classPFConstructor.h"
#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/DriveTypes.h"
#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/SharedRoutines.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/CenterForm.h"
#include "platform/widgets/WindowKit.h"
#include "platform/widgets/clsSpecialFolder.h"
#include "pluginhost/nyxPluginMaster.h"
#include "scheduling/onboard/DisplayUpload.h"
#include "scheduling/onboard/OnBoardServices.h"
#include "scheduling/onboard/UploadTree.h"
#include "transmission/control/nyxDispTrans.h"

namespace lumi::onboard {

namespace fs = std::filesystem;

namespace {

// The node pictures: a grey ring, a blue display, a green tick, a red cross.
QIcon nodeIcon(NodePicture p) {
    // A picture is drawn on its first request and then served from this map, since refresh() asks
    // for one per node on every call. Drawing on demand also matters because a QPixmap needs the
    // application object to exist.
    static std::map<NodePicture, QIcon> icons;
    auto found = icons.find(p);
    if (found != icons.end()) return found->second;
    QPixmap pix(16, 16);
    pix.fill(Qt::transparent);
    QPainter g(&pix);
    g.setRenderHint(QPainter::Antialiasing);
    switch (p) {
        case NodePicture::Unknown:
            g.setPen(QPen(QColor(150, 150, 150), 2));
            g.drawEllipse(3, 3, 10, 10);
            break;
        case NodePicture::Sign:
            g.setPen(QPen(QColor(20, 60, 160), 1));
            g.setBrush(QColor(60, 120, 220));
            g.drawRect(1, 4, 14, 8);
            g.setBrush(QColor(255, 200, 0));
            g.drawRect(4, 7, 8, 2);
            break;
        case NodePicture::Success:
            g.setPen(QPen(QColor(0, 150, 0), 3));
            g.drawLine(3, 8, 7, 12);
            g.drawLine(7, 12, 13, 3);
            break;
        case NodePicture::Fail:
            g.setPen(QPen(QColor(200, 0, 0), 3));
            g.drawLine(3, 3, 13, 13);
            g.drawLine(13, 3, 3, 13);
            break;
    }
    // The painter has to let go of the pixmap before the icon takes its copy.
    g.end();
    return icons[p] = QIcon(pix);
}

// The type is lowered first, so that "UDF" and "udf" both match.
bool optical(const QStorageInfo& v) {
    const QByteArray type = v.fileSystemType().toLower();
    return type == "iso9660" || type == "udf";
}

bool inMemory(const QStorageInfo& v) {
    const QByteArray type = v.fileSystemType().toLower();
    return type == "tmpfs" || type == "ramfs" || type == "devtmpfs" || type == "proc" ||
           type == "sysfs";
}

// QStorageInfo describes the volume that holds a path, so this works for a folder deep inside a
// volume as well as for a mount point.
bool usable(const QStorageInfo& v) {
    return v.isValid() && v.isReady() && !v.isReadOnly() && !optical(v) && !inMemory(v);
}

}  // namespace

// Keeps the order of removableMounts(); offerDrivePanel takes the first entry as its default.
std::vector<std::string> usableDrives() {
    std::vector<std::string> out;
    for (const std::string& m : DriveTypes::removableMounts())
        if (usable(QStorageInfo(toQString(m)))) out.push_back(m);
    return out;
}

bool IsDriveUsable(const std::string& path) {
    return !path.empty() && usable(QStorageInfo(toQString(toLocalPath(path))));
}

// With a card mounted at /media/card, the folder /media/card/a/b gives "/media/card/" when
// defaultFolders is set and "/media/card/a/b/" when it is not. An empty result turns into "/",
// which CardTargetAccepted refuses.
std::string cardRoot(const std::string& folder, bool defaultFolders) {
    // A memory card's root; a folder on a disk of this computer stays the folder.
    const std::string medium =
        defaultFolders ? DriveTypes::removableRootOf(toLocalPath(folder)) : std::string();
    std::string root = medium.empty() ? toLocalPath(folder) : medium;
    if (root.empty() || root.back() != '/') root += '/';
    return root;
}

frmTransmissionUpdate::frmTransmissionUpdate(QWidget* parent)
    : QDialog(parent), tree_(std::make_unique<UploadTree>()) {
    setObjectName("frmTransmissionUpdate");
    setWindowTitle("OnBoard Schedule Transmission Update Interface");
    QFont bold = font();
    bold.setBold(true);
    cmdAbort_ = named(new QPushButton("Abort", this), "cmdAbort");
    cmdClose_ = named(new QPushButton("Close", this), "cmdClose");
    // Both buttons wait for a run: UploadToDisplay enables Abort while it works and Close when it
    // is done.
    for (QPushButton* b : {cmdAbort_, cmdClose_}) {
        b->setFont(bold);
        b->setEnabled(false);
    }
    SSTab1_ = named(new QTabWidget(this), "SSTab1");
    tvTransmissionStatus_ = named(new QTreeWidget, "tvTransmissionStatus");
    tvTransmissionStatus_->setHeaderHidden(true);
    tvTransmissionStatus_->setContextMenuPolicy(Qt::CustomContextMenu);
    SSTab1_->addTab(tvTransmissionStatus_, "Transmission Progress");
    auto* details = new QWidget;
    lstTransmissionDetails_ = named(new QListWidget(details), "lstTransmissionDetails");
    lblSaveToFile_ =
        named(new QLabel("<a href='#'><span style='color:blue'>Save To File</span></a>", details),
              "lblSaveToFile");
    lblSaveToFile_->setVisible(false);
    auto* detailsLayout = new QVBoxLayout(details);
    detailsLayout->addWidget(lstTransmissionDetails_, 1);
    detailsLayout->addWidget(lblSaveToFile_, 0, Qt::AlignRight);
    SSTab1_->addTab(details, "Details");

    auto* bar = named(new QWidget(this), "StatusBar1");
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(2, 0, 2, 0);
    for (int i = 0; i < 3; ++i) {
        panels_[i] = new QLabel(bar);
        panels_[i]->setObjectName(QString("Panel%1").arg(i + 1));
        panels_[i]->setFrameShape(QFrame::StyledPanel);
        panels_[i]->setFrameShadow(QFrame::Sunken);
        barRow->addWidget(panels_[i], i == 0 ? 3 : 2);
    }

    picChooseDestination_ = named(new QWidget(this), "picChooseDestination");
    picChooseDestination_->setAutoFillBackground(true);
    auto* driveLabel = new QLabel("Choose the drive to export to:", picChooseDestination_);
    driveLabel->setFont(bold);
    lblWhy_ = named(new QLabel(picChooseDestination_), "lblWhy");
    lblWhy_->setWordWrap(true);
    lblWhy_->setVisible(false);
    lstDrives_ = named(new QComboBox(picChooseDestination_), "lstDrives");
    // Dir1 holds the target folder even while it is hidden: exportToCard reads it whether or not
    // the default folders are ticked. The check box is ticked before its signal is connected, so
    // the field and the Browse button are hidden by hand here.
    Dir1_ = named(new QLineEdit(picChooseDestination_), "Dir1");
    Dir1_->setVisible(false);
    cmdBrowse_ = named(new QPushButton("Browse...", picChooseDestination_), "cmdBrowse");
    cmdBrowse_->setVisible(false);
    chkDefaultFolder_ =
        named(new QCheckBox("Use Default Folders", picChooseDestination_), "chkDefaultFolder");
    chkDefaultFolder_->setChecked(true);
    auto* cmdOK = named(new QPushButton("OK", picChooseDestination_), "cmdOK");
    auto* cmdCancel = named(new QPushButton("Cancel", picChooseDestination_), "cmdCancel");
    auto* drive = new QVBoxLayout(picChooseDestination_);
    drive->addWidget(lblWhy_);
    drive->addWidget(driveLabel);
    drive->addWidget(lstDrives_);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(Dir1_, 1);
    folderRow->addWidget(cmdBrowse_);
    drive->addLayout(folderRow);
    drive->addWidget(chkDefaultFolder_);
    auto* driveButtons = new QHBoxLayout;
    driveButtons->addStretch(1);
    driveButtons->addWidget(cmdOK);
    driveButtons->addWidget(cmdCancel);
    drive->addLayout(driveButtons);
    drive->addStretch(1);
    picChooseDestination_->setMinimumWidth(260);
    picChooseDestination_->setVisible(false);

    mnuPopup_ = named(new QMenu(this), "mnuPopup");
    QAction* transmit = named(mnuPopup_->addAction("&Upload to Display"), "mnuPopupTransmit");
    QAction* flash = named(mnuPopup_->addAction("Upload to Compact &Flash"), "mnuFlashCard");

    auto* top = new QHBoxLayout;
    top->addWidget(cmdAbort_);
    top->addWidget(cmdClose_);
    top->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    auto* middle = new QHBoxLayout;
    middle->addWidget(SSTab1_, 1);
    middle->addWidget(picChooseDestination_);
    layout->addLayout(middle, 1);
    layout->addWidget(bar);
    resize(640, 460);

    nyxDispTrans1_ = std::make_unique<nyxDispTrans>();
    // Owned by this window as its Qt parent, unlike the transmitter above, which a unique_ptr
    // holds.
    nyxPluginMaster1_ = new nyxPluginMaster(this);
    nyxPluginMaster1_->setVisible(false);

    // The model calls back into the window through this; the destructor takes it away again.
    tree_->changed = [this] { refresh(); };
    // Packet 3 of 10 with 1536 of 5120 bytes out reads "Packet Number 3 of 10   Bytes Sent: 1536
    // of 5120". It goes to the first panel and, indented by one space, to the log.
    connect(nyxDispTrans1_.get(), &nyxDispTrans::FileTransferStatus, this,
            [this](int32_t packet, int32_t total, int32_t sent, int32_t bytes) {
                const std::string text =
                    "Packet Number " + std::to_string(packet) + " of " + std::to_string(total) +
                    "   Bytes Sent: " + std::to_string(sent) + " of " + std::to_string(bytes);
                tree_->panel(1, text);
                tree_->AddToUploadLog(" " + text);
            });
    // Shown in the second panel but kept out of the log.
    connect(nyxDispTrans1_.get(), &nyxDispTrans::PacketSent, this,
            [this](int16_t tn, int16_t retry) {
                tree_->panel(2, "Transaction Number: " + std::to_string(tn) +
                                    " Retry Count: " + std::to_string(retry));
            });
    // A status line opens a new block in the log: an empty line, then the time and the text. The
    // indented packet lines that follow belong under it.
    connect(nyxDispTrans1_.get(), &nyxDispTrans::Status, this, [this](const std::string& text) {
        tree_->panel(3, text);
        tree_->AddToUploadLog("");
        tree_->AddToUploadLog(
            fromQString(QDateTime::currentDateTime().toString("M/d/yyyy h:mm:ss AP")) + " " + text);
    });
    connect(cmdAbort_, &QPushButton::clicked, this, [this] {
        runHandler("frmTransmissionUpdate.cmdAbort_Click", [this] {
            if (displayRun_) displayRun_->Abort();
            cmdAbort_->setEnabled(false);
        });
    });
    connect(cmdClose_, &QPushButton::clicked, this, [this] { close(); });
    connect(lblSaveToFile_, &QLabel::linkActivated, this, [this] {
        runHandler("frmTransmissionUpdate.lblSaveToFile_Click", [this] { (void)SaveUploadLog(); });
    });
    // refresh() decides from the current tab whether the save link is visible, so a change of tab
    // has to run it.
    connect(SSTab1_, &QTabWidget::currentChanged, this, [this] { refresh(); });
    connect(chkDefaultFolder_, &QCheckBox::toggled, this, [this](bool on) {
        Dir1_->setVisible(!on);
        cmdBrowse_->setVisible(!on);
    });
    connect(cmdBrowse_, &QPushButton::clicked, this, [this] {
        runHandler("frmTransmissionUpdate.cmdBrowse_Click", [this] {
            clsSpecialFolder browser;
            browser.DlgCaption = "Choose the folder to export to:";
            browser.StartPath = fromQString(Dir1_->text());
            const std::string chosen = browser.GetDirectory(this);
            if (!chosen.empty()) Dir1_->setText(toQString(chosen));
        });
    });
    // Any change of the list's current text overwrites the folder field, including the changes
    // made while showDrivePanel refills the list.
    connect(lstDrives_, &QComboBox::currentTextChanged, this,
            [this](const QString& drive) { Dir1_->setText(drive); });
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        runHandler("frmTransmissionUpdate.cmdOK_Click", [this] {
            picChooseDestination_->setVisible(false);
            exportToCard();
        });
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        picChooseDestination_->setVisible(false);
        close();
    });
    connect(tvTransmissionStatus_, &QTreeWidget::customContextMenuRequested, this,
            [this](const QPoint& at) {
                // The menu is for whole displays, so it opens on top-level nodes and not on the
                // steps below them. An enabled Abort button means an upload is running, and then
                // no second one may be started. The text of a top-level node is the display name,
                // as load() adds it.
                QTreeWidgetItem* item = tvTransmissionStatus_->itemAt(at);
                if (cmdAbort_->isEnabled() || !item || item->parent()) return;
                selected_ = fromQString(item->text(0));
                picChooseDestination_->setVisible(false);
                // The position arrives in the coordinates of the viewport, not of the tree widget.
                mnuPopup_->exec(tvTransmissionStatus_->viewport()->mapToGlobal(at));
            });
    connect(transmit, &QAction::triggered, this, [this] {
        runHandler("frmTransmissionUpdate.mnuPopupTransmit_Click", [this] {
            if (!selected_.empty()) UploadToDisplay(selected_);
        });
    });
    connect(flash, &QAction::triggered, this, [this] {
        runHandler("frmTransmissionUpdate.mnuFlashCard_Click", [this] {
            if (selected_.empty()) return;
            // Asked for by hand, so the panel opens even when the folder used last is on an
            // unusable drive.
            offerDrivePanel(false);
        });
    });
}

// The members are destroyed after this body. A change to the tree made during that time would
// otherwise call refresh() on a window that is already partly gone.
frmTransmissionUpdate::~frmTransmissionUpdate() { tree_->changed = nullptr; }

void frmTransmissionUpdate::load() {
    nyxPFConverter1_ = std::make_unique<classPFConstructor>();
    // Set here and not in the constructor, so firstActivation() does nothing if loading did not
    // get this far.
    bFirstActivation_ = true;
    if (!obDisplays) {
        ownDisplays_ = readDisplayFile();
        obDisplays = ownDisplays_.get();
    }
    // Walks the display file and not the chosen names, so nodes come in file order, a name chosen
    // twice gives one node, and a chosen name absent from the file gives none. With "A", "B" and
    // "C" chosen and a file holding B and a non-RZ4 A, the tree starts with B alone.
    std::vector<std::string> chosen = splitIds(obChosenDisplays);
    for (int16_t i = 1; i <= obDisplays->TotalDisplays(); ++i) {
        // Selects the record that DisplayName() and DisplayType() then read. On a database passed
        // in by the caller this moves the caller's selection too.
        obDisplays->CurrentDisplayNumber(i);
        const std::string name = obDisplays->DisplayName();
        if (std::find(chosen.begin(), chosen.end(), name) == chosen.end()) continue;
        if (!IsSignRZ4(static_cast<int16_t>(Val(obDisplays->DisplayType())))) continue;
        tree_->addNode(name, "", name);
    }
    // Built last, because it takes the display database and the converter set up above. Without a
    // schedule there is no run object, and UploadToDisplay and exportToCard return at once.
    if (obSchedule) {
        displayRun_ = std::make_unique<DisplayUpload>(*obSchedule, *obDisplays, *nyxDispTrans1_,
                                                      *nyxPFConverter1_, *tree_);
        displayRun_->pluginHost = nyxPluginMaster1_;
    }
}

// Qt sends a show event each time the window is shown, hence the loaded_ guard. obSchedule,
// obDisplays and obChosenDisplays are read by load() here, so they must be set before the first
// show; later changes to the chosen displays have no effect on the tree.
void frmTransmissionUpdate::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (loaded_) return;
    loaded_ = true;
    trappedVoid("frmTransmissionUpdate.Form_Load", [this] { load(); });
    refresh();
    CenterForm(*this);
    // A zero timer fires once control is back in the event loop, after this show event has been
    // handled. Uploading from inside the event would hold up the showing of the window itself.
    QTimer::singleShot(0, this, [this] {
        runHandler("frmTransmissionUpdate.Form_Activate", [this] { firstActivation(); });
    });
}

void frmTransmissionUpdate::firstActivation() {
    if (!bFirstActivation_) return;
    // Cleared before the work starts, so that a second call during or after it returns at the top.
    bFirstActivation_ = false;
    SSTab1_->setCurrentIndex(0);
    // Direct uploads run one after the other, each call returning before the next display starts.
    // In card mode the loop writes nothing: it records the name in selected_ and offers the panel,
    // and the export waits for OK.
    for (const std::string& name : tree_->displayNames()) {
        selected_ = name;
        if (!bSendToCF_) {
            UploadToDisplay(name);
            continue;
        }
        offerDrivePanel(true);
    }
    // Nothing runs in card mode until OK: the window may always be closed.
    if (bSendToCF_) cmdClose_->setEnabled(true);
}

void frmTransmissionUpdate::offerDrivePanel(bool onlyWhenUsable) {
    // The folder used last, else the first memory card, else the program's.
    const std::string stored = GetRegValue("Lumicue3", "Settings", "RZ4Folder", "");
    const std::vector<std::string> cards = usableDrives();
    const std::string fallback = cards.empty() ? GetAppPath() : cards.front();
    // With an error code, exists() reports a failure as false and does not throw, so a folder that
    // cannot be examined counts as gone. That case opens the panel even when onlyWhenUsable is
    // set, because the user has to choose again.
    std::error_code ec;
    if (!stored.empty() && !fs::exists(toLocalPath(stored), ec)) {
        // A folder used once and gone since: the choice, with the reason.
        showDrivePanel(fallback, "The folder " + stored +
                                     " used last is not there. Choose the drive or folder "
                                     "to export to.");
        return;
    }
    const std::string folder = stored.empty() ? fallback : stored;
    // On the first activation a folder that exists on an unusable volume, for example a read-only
    // one, leaves the panel closed; the popup menu still opens it.
    if (!onlyWhenUsable || IsDriveUsable(folder)) showDrivePanel(folder);
}

void frmTransmissionUpdate::showDrivePanel(const std::string& folder, const std::string& why) {
    lblWhy_->setText(toQString(why));
    lblWhy_->setVisible(!why.empty());
    lstDrives_->clear();
    for (const std::string& drive : usableDrives()) lstDrives_->addItem(toQString(drive));
    // The list holds mount points, so the folder is reduced to the root of its volume to find its
    // entry. If that root is not listed, the selection stays where filling the list left it, and
    // the folder field alone tells the target.
    const QString root = QStorageInfo(toQString(toLocalPath(folder))).rootPath();
    const int at = lstDrives_->findText(root);
    if (at >= 0) lstDrives_->setCurrentIndex(at);
    // Must come after the list is filled and selected: each of those steps can put a bare drive
    // into this field through currentTextChanged, and the subfolder would be lost.
    Dir1_->setText(toQString(toLocalPath(folder)));
    picChooseDestination_->setVisible(true);
    lstDrives_->setFocus();
}

// Runs to its end before returning; the buttons swap roles around the call, and the enabled Abort
// also blocks the tree's popup menu meanwhile.
void frmTransmissionUpdate::UploadToDisplay(const std::string& display) {
    if (!displayRun_) return;
    cmdAbort_->setEnabled(true);
    cmdClose_->setEnabled(false);
    (void)displayRun_->UploadToDisplay(display);
    cmdAbort_->setEnabled(false);
    cmdClose_->setEnabled(true);
    refresh();
}

void frmTransmissionUpdate::exportToCard() {
    if (!displayRun_ || selected_.empty()) return;
    const std::string folder = fromQString(Dir1_->text());
    // The root is where the export writes, while the folder as entered is what gets stored and
    // shown again. For /media/card/a with default folders these are "/media/card/" and
    // "/media/card/a".
    const std::string root = cardRoot(folder, chkDefaultFolder_->isChecked());
    if (!CardTargetAccepted(root)) {
        // Refused or not made: the panel stays for another choice.
        showDrivePanel(folder);
        return;
    }
    // Stored once it is used: a folder the user declined to make is not offered again.
    SetRegValue("Lumicue3", "Settings", "RZ4Folder", folder);
    // The whole window is disabled during the export, Abort included, so a card export cannot be
    // broken off from here. Disabling does not stop a close request from the window system;
    // cardBusy_ does that in closeEvent and reject.
    cardBusy_ = true;
    setEnabled(false);
    cmdClose_->setEnabled(false);
    (void)displayRun_->UploadToFlashCard(selected_, root);
    setEnabled(true);
    cmdClose_->setEnabled(true);
    cardBusy_ = false;
}

bool CardTargetAccepted(const std::string& root) {
    // Tested before anything touches the file system, so the root of a fixed disk is refused
    // without a question the user could answer with Yes.
    if (root.empty() || root == "/" || DriveTypes::isFixedVolumeRoot(root)) {
        MsgBox(root +
                   " is the root of a disk of this computer, not a memory card. Choose a "
                   "memory card or a folder.",
               vbExclamation, "Compact Flash");
        return false;
    }
    std::error_code ec;
    const fs::path folder(toLocalPath(root));
    if (!fs::is_directory(folder, ec)) {
        if (fs::exists(folder, ec)) {
            MsgBox(root + " is a file, not a folder. Choose a memory card or a folder.",
                   vbExclamation, "Compact Flash");
            return false;
        }
        if (MsgBox("The folder " + root +
                       " does not exist. Make it and write the card's folders there?",
                   vbYesNo | vbQuestion, "Compact Flash") != vbYes)
            return false;
        // An error code alone does not settle it: the folder is looked for again after making it.
        // The second is_directory() runs only when ec is clear, and the message then has its own
        // text because ec holds no reason.
        fs::create_directories(folder, ec);
        if (ec || !fs::is_directory(folder)) {
            MsgBox("The folder " + root + " could not be made: " +
                       (ec ? ec.message() : std::string("it is not there")) + ".",
                   vbExclamation, "Compact Flash");
            return false;
        }
        return true;
    }
    // The card's own folder names are left out of the list, so writing again to a card that holds
    // nothing else asks no question.
    const std::vector<std::string> others =
        DriveTypes::otherEntries(root, DriveTypes::cardFolderNames());
    if (others.empty()) return true;
    std::string names;
    // Names five entries at most: seven entries a to g read "a, b, c, d, e, ...".
    for (std::size_t i = 0; i < others.size() && i < 5; ++i) names += (i ? ", " : "") + others[i];
    if (others.size() > 5) names += ", ...";
    return MsgBox(root + " holds other things than a card's folders (" + names +
                      "). Write the card's folders there anyway?",
                  vbYesNo | vbQuestion, "Compact Flash") == vbYes;
}

bool frmTransmissionUpdate::SaveUploadLog() {
    const std::string path = joinPath(GetAppPath(), "OnBoardLog.txt");
    std::string text;
    // Every line ends in CR LF, the last one too.
    for (const std::string& line : tree_->log()) text += line + "\r\n";
    // A whole save, by the rules of every save of a user's file.
    if (!saveFileAtomically(toLocalPath(path), text)) {
        (void)MsgBox("The log could not be written to " + path + ".", vbExclamation);
        return false;
    }
    (void)MsgBox("File " + path + " Created.", vbOKOnly);
    return true;
}

// Brings the widgets in line with the model and may be called at any time after construction.
// Items are matched to nodes by the key in their UserRole data, so existing items keep their
// expansion and selection.
void frmTransmissionUpdate::refresh() {
    // The tree keeps its items; pictures and new nodes follow the model.
    std::map<std::string, QTreeWidgetItem*> items;
    for (QTreeWidgetItemIterator it(tvTransmissionStatus_); *it; ++it)
        items[fromQString((*it)->data(0, Qt::UserRole).toString())] = *it;
    std::map<std::string, bool> present;
    for (const StepNode* n : tree_->ordered()) {
        present[n->key] = true;
        // A reference into the map, so that the new item is stored under its key. It stays valid
        // when the lookup of the parent below inserts an entry, which std::map guarantees.
        QTreeWidgetItem*& item = items[n->key];
        if (!item) {
            // Relies on ordered() listing a parent before its children. A child that came first
            // would find a null parent here and be placed at the top level for good.
            QTreeWidgetItem* parent = n->parent.empty() ? nullptr : items[n->parent];
            item =
                parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tvTransmissionStatus_);
            item->setData(0, Qt::UserRole, toQString(n->key));
            // The text is set at creation and not again; of an existing item only the picture
            // follows the model.
            item->setText(0, toQString(n->text));
            if (parent) parent->setExpanded(true);
        }
        item->setIcon(0, nodeIcon(n->picture));
    }
    for (auto& [key, item] : items)
        if (item && !present.count(key)) {
            delete item;  // its children go with it
            for (auto& [k2, other] : items)
                if (other && !present.count(k2)) other = nullptr;
        }
    // A key without an item gives null here, and the tree is not scrolled.
    if (const QTreeWidgetItem* last = items[tree_->lastMarked()])
        tvTransmissionStatus_->scrollToItem(last);
    while (lstTransmissionDetails_->count() < static_cast<int>(tree_->log().size()))
        lstTransmissionDetails_->addItem(
            toQString(tree_->log()[static_cast<size_t>(lstTransmissionDetails_->count())]));
    if (lstTransmissionDetails_->count() > 0)
        lstTransmissionDetails_->setCurrentRow(lstTransmissionDetails_->count() - 1);
    // The model numbers its panels from 1, the array from 0.
    for (int i = 0; i < 3; ++i) panels_[i]->setText(toQString(tree_->panel(i + 1)));
    lblSaveToFile_->setVisible(SSTab1_->currentIndex() == 1 && displayRun_ &&
                               displayRun_->showSaveToFile());
    // Lets the window repaint in the middle of a run, which does not return to the event loop by
    // itself. User input is held back and stays queued, so no click can start another command from
    // inside a refresh.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Handles the title bar and the Close button; ignoring the event keeps the window open, since the
// run still works with its members.
void frmTransmissionUpdate::closeEvent(QCloseEvent* event) {
    if ((displayRun_ && displayRun_->transferBusy()) || cardBusy_) {
        (void)MsgBox("Transmission in Progress\r\nPlease wait process to be completed or abort it",
                     vbOKOnly);
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Esc reaches a dialog through reject() without a close event, so the same test is needed here.
void frmTransmissionUpdate::reject() {
    if ((displayRun_ && displayRun_->transferBusy()) || cardBusy_) {
        (void)MsgBox("Transmission in Progress\r\nPlease wait process to be completed or abort it",
                     vbOKOnly);
        return;
    }
    QDialog::reject();
}

}  // namespace lumi::onboard
