/*
 * Shows the export as a six-page wizard, adds a listing window for a playfile, and holds the
 * plug-in entry that opens the wizard. The choices live in wizard_ rather than in the widgets:
 * handlers change that object, and refresh() copies its state back to the screen. StartPlugin
 * takes the playfile and display name from the host object, InitFrames seeds wizard_ with them,
 * and cmdFourth_Click checks the target before it starts the build. The build runs on the same
 * thread through rz4::RunBuild, which feeds its log text to the last page.
 */
#include "plugins/nyxRZ4ExportPLG/RZ4ExportWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include "core/FrameInfoObject.h"
#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/DriveTypes.h"
#include "core/playfile/FrameInfoClass.h"
#include "core/playfile/PlayfileListing.h"
#include "dialogs/choosers/dlgAddNewOpenRecentDisplay.h"
#include "dialogs/choosers/dlgNewOpenExisting.h"
#include "platform/RegAccess.h"
#include "platform/com/Dispatch.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/WindowKit.h"
#include "platform/widgets/clsSpecialFolder.h"
#include "plugins/nyxRZ4ExportPLG/RZ4Export.h"
#include "plugins/shared/PluginShared.h"
#include "plugins/shared/WizardNodeStrip.h"

namespace lumi::rz4 {

namespace {

// A function-local static shared by all wizards in the process. While it is empty the Browse
// handler opens the real dialog; once set, its result is used instead.
std::function<std::string()>& playfileChooser() {
    static std::function<std::string()> chooser;
    return chooser;
}

std::function<std::string()>& displayChooser() {
    static std::function<std::string()> chooser;
    return chooser;
}

// Besides returning the type, this makes the display the database's current record, which
// RunBuild() relies on when it reads width and height. A name that isn't found returns -1 before
// that step. Text without a leading number comes out of atoi as 0, which is outside the RZ4 range
// as well.
int16_t typeOf(DisplayDatabaseClass& db, const std::string& name) {
    const int16_t n = db.FindDisplayByName(name);
    if (n < 1) return -1;
    db.CurrentDisplayNumber(n);
    return static_cast<int16_t>(std::atoi(db.DisplayType().c_str()));
}

}  // namespace

const plugin::PluginTexts& pluginTexts() {
    static const plugin::PluginTexts texts{QStringLiteral("nyxRZ4ExportPlg.nyxRZ4Export"),
                                           QString::fromLatin1(kDescription),
                                           QStringLiteral("RZ4 Export")};
    return texts;
}

void dlgRZ4ExportWizard::setPlayfileChooser(std::function<std::string()> chooser) {
    playfileChooser() = std::move(chooser);
}

void dlgRZ4ExportWizard::setDisplayChooser(std::function<std::string()> chooser) {
    displayChooser() = std::move(chooser);
}

// Builds the pages in the order of their numbers, restores the last target, connects the signals
// and refreshes once at the end. The order of addWidget() calls matters, because refresh() turns a
// page number straight into a stack index.
dlgRZ4ExportWizard::dlgRZ4ExportWizard(QWidget* parent)
    : QDialog(parent), obDispDB_(std::make_shared<DisplayDatabaseClass>()) {
    setObjectName("dlgRZ4ExportWizard");
    setWindowTitle(QStringLiteral("RZ4 Playfile Export Wizard"));
    std::string file = "Displays.dat";
    (void)obDispDB_->RetrieveAllDisplayInfoFromDisk(file);  // a missing list offers no display

    // Five entries for six pages: the build log has none of its own and shows as "Finish".
    nodes_ = named(new plugins::WizardNodeStrip(
                       {QStringLiteral("Start"), QStringLiteral("Choose Playfile"),
                        QStringLiteral("Choose Display"), QStringLiteral("Choose Destination"),
                        QStringLiteral("Finish")},
                       [this](int page) {
                           // A refused jump beeps, and the refresh after it sets the strip again
                           // from the page wizard_ holds.
                           if (!wizard_.NodeClick(page)) QApplication::beep();
                           refresh();
                       },
                       Qt::Vertical),
                   "picNavigation");
    pages_ = named(new QStackedWidget, "SSTab1");

    // 1
    auto* start = new QWidget;
    auto* startLayout = new QVBoxLayout(start);
    auto* title = new QLabel(QStringLiteral("RZ4 Playfile Export Wizard"));
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    title->setFont(big);
    startLayout->addStretch();
    startLayout->addWidget(title, 0, Qt::AlignCenter);
    startLayout->addStretch();
    pages_->addWidget(start);

    // 2
    auto* pick = new QWidget;
    auto* pickLayout = new QVBoxLayout(pick);
    pickLayout->addWidget(plugins::wrappedLabel("Choose the playfile to export."));
    optCurrentPlayfile_ = named(new QRadioButton, "optCurrentPlayfile");
    optExistingPlayfile_ =
        named(new QRadioButton(QStringLiteral("Use an existing playfile.")), "optExistingPlayfile");
    txtPlayfile_ = named(new QLineEdit, "txtPlayfile");
    // Read-only because typed text would never be read back: refresh() fills the field from
    // wizard_, which the Browse handler feeds.
    txtPlayfile_->setReadOnly(true);
    auto* browse = plugins::namedButton("Browse...", "cmdBrowse");
    auto* viewCurrent = plugins::namedButton("View Details", "lblViewCurrentDetails");
    lblViewSavedDetails_ = plugins::namedButton("View Details", "lblViewSavedDetails");
    for (QPushButton* link : {viewCurrent, lblViewSavedDetails_}) {
        link->setFlat(true);
        link->setCursor(Qt::PointingHandCursor);
        link->setStyleSheet(
            QStringLiteral("QPushButton { color: blue; text-decoration: underline; border: none; }"
                           "QPushButton:disabled { color: gray; }"));
    }
    auto* currentRow = new QHBoxLayout;
    currentRow->addWidget(optCurrentPlayfile_);
    currentRow->addWidget(viewCurrent);
    currentRow->addStretch();
    pickLayout->addLayout(currentRow);
    pickLayout->addWidget(optExistingPlayfile_);
    auto* pathRow = new QHBoxLayout;
    pathRow->addSpacing(20);
    pathRow->addWidget(txtPlayfile_, 1);
    pathRow->addWidget(browse);
    pickLayout->addLayout(pathRow);
    auto* savedRow = new QHBoxLayout;
    savedRow->addSpacing(20);
    savedRow->addWidget(lblViewSavedDetails_);
    savedRow->addStretch();
    pickLayout->addLayout(savedRow);
    pickLayout->addStretch();
    pages_->addWidget(pick);

    // 3
    auto* disp = new QWidget;
    auto* dispLayout = new QVBoxLayout(disp);
    optCurrentDisplay_ =
        named(new QRadioButton(QStringLiteral("Use the Current Display:")), "optCurrentDisplay");
    lblCurrentDisplay_ = named(new QLabel, "lblCurrentDisplay");
    optOtherDisplay_ =
        named(new QRadioButton(QStringLiteral("Use a different display:")), "optOtherDisplay");
    lblOtherDisplay_ = named(new QLabel, "lblOtherDisplay");
    auto* choose = plugins::namedButton("Choose Display", "lnkChooseDisplay");
    dispLayout->addWidget(optCurrentDisplay_);
    dispLayout->addWidget(lblCurrentDisplay_);
    dispLayout->addWidget(optOtherDisplay_);
    auto* otherRow = new QHBoxLayout;
    otherRow->addWidget(lblOtherDisplay_, 1);
    otherRow->addWidget(choose);
    dispLayout->addLayout(otherRow);
    dispLayout->addStretch();
    pages_->addWidget(disp);

    // 4
    auto* dest = new QWidget;
    auto* destLayout = new QVBoxLayout(dest);
    destLayout->addWidget(plugins::wrappedLabel("Choose the drive to export to:"));
    drvDrive_ = named(new QComboBox, "drvDrive");
    // Memory cards and the folder chosen last, never a system disk's root.
    const std::string stored = GetRegValue("Lumicue3", "Settings", "RZ4Folder", "");
    for (const std::string& v : DriveTypes::cardTargets(stored)) drvDrive_->addItem(toQString(v));
    destLayout->addWidget(drvDrive_);
    auto* folderRow = new QHBoxLayout;
    dirFolder_ = named(new QLineEdit, "dirFolder");
    dirFolder_->setReadOnly(true);
    cmdBrowseFolder_ = plugins::namedButton("Browse...", "cmdBrowseFolder");
    folderRow->addWidget(dirFolder_, 1);
    folderRow->addWidget(cmdBrowseFolder_);
    destLayout->addLayout(folderRow);
    chkDefaultFolders_ =
        named(new QCheckBox(QStringLiteral("Use Default Folders")), "chkDefaultFolders");
    destLayout->addWidget(chkDefaultFolders_);
    destLayout->addStretch();
    pages_->addWidget(dest);

    // 5
    auto* fin = new QWidget;
    auto* finLayout = new QVBoxLayout(fin);
    for (const char* line :
         {"When you click Build, the Export Wizard will:", "- Build the selected playfile",
          "- Export the files to the chosen drive.",
          "- Overwrite any existing playfile. (Will not delete existing files though)",
          "If your playfile does not fit into the selected area, you will need to choose a new "
          "destination or make room for the files in the selected destination.",
          "Run this Wizard for each playfile you wish to export or to update any changes made in "
          "the ghapics to the display."})
        finLayout->addWidget(plugins::wrappedLabel(line));
    finLayout->addStretch();
    pages_->addWidget(fin);

    // 6
    rtbBuildLog_ = named(new QTextEdit, "rtbBuildLog");
    rtbBuildLog_->setReadOnly(true);
    pages_->addWidget(rtbBuildLog_);

    const plugins::WizardButtonRow row = plugins::makeWizardButtons();
    auto* about = row.about;
    cmdCancel_ = row.cancel;
    cmdBack_ = row.back;
    cmdNext_ = row.next;
    cmdFinish_ = row.finish;
    QHBoxLayout* buttons = row.row;
    auto* body = new QHBoxLayout;
    body->addWidget(nodes_);
    body->addWidget(pages_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    resize(600, 380);

    // The last target's drive, else the first memory card.
    const std::string last = stored;
    // Set while the drive signal is still unconnected; its handler would otherwise replace this
    // folder with the bare drive when the selection changes below.
    wizard_.folder = last;
    int best = -1;
    size_t bestLength = 0;
    // Picks the longest entry that holds the last folder. With "/media/card/show" stored, "/" and
    // "/media/card" both match, and the lengths 1 and 11 decide for the second. "/media/car"
    // doesn't match, because a slash is added before comparing. "/" is taken as it is, since "//"
    // would not match.
    for (int i = 0; i < drvDrive_->count(); ++i) {
        const std::string v = fromQString(drvDrive_->itemText(i));
        if ((last == v || last.rfind(v == "/" ? v : v + "/", 0) == 0) && v.size() >= bestLength) {
            best = i;
            bestLength = v.size();
        }
    }
    // Without a match the combo box keeps the first entry, which it selected when it was filled.
    if (best >= 0) drvDrive_->setCurrentIndex(best);
    wizard_.drive = fromQString(drvDrive_->currentText());

    // Shared path of most handlers: the body changes wizard_, and refresh() is handed to
    // runHandler along with it. The connections below capture act by value because it is a local
    // of this constructor.
    const auto act = [this](const char* where, std::function<void()> body) {
        runHandler(where, body, [this] { refresh(); });
    };
    connect(cmdNext_, &QPushButton::clicked, this, [act, this] {
        act("dlgRZ4ExportWizard.cmdNext_Click", [this] { wizard_.cmdNext_Click(); });
    });
    connect(cmdBack_, &QPushButton::clicked, this, [act, this] {
        act("dlgRZ4ExportWizard.cmdBack_Click", [this] { wizard_.cmdBack_Click(); });
    });
    connect(cmdFinish_, &QPushButton::clicked, this, [act, this] {
        act("dlgRZ4ExportWizard.cmdFinish_Click", [this] { cmdFourth_Click(); });
    });
    connect(cmdCancel_, &QPushButton::clicked, this, [this] {
        bCancelled = true;
        reject();
    });
    connect(about, &QPushButton::clicked, this,
            [this] { plugins::ShowLibraryAbout("nyxRZ4ExportPLG", kDescription, this); });
    // clicked fires for the user's clicks but not for setChecked(), so refresh() can set the radio
    // buttons without coming back into these handlers.
    connect(optCurrentPlayfile_, &QRadioButton::clicked, this, [act, this] {
        act("dlgRZ4ExportWizard.optCurrentPlayfile_Click",
            [this] { wizard_.optCurrentPlayfile_Click(); });
    });
    connect(optExistingPlayfile_, &QRadioButton::clicked, this, [act, this] {
        act("dlgRZ4ExportWizard.optExistingPlayfile_Click",
            [this] { wizard_.optExistingPlayfile_Click(); });
    });
    connect(viewCurrent, &QPushButton::clicked, this, [act, this] {
        act("dlgRZ4ExportWizard.lblViewCurrentDetails_Click", [this] {
            FrameInfoClass* pf = wizard_.ViewCurrentDetails();
            // exec() blocks, so the refresh comes first and the wizard behind the overview already
            // shows the state left by ViewCurrentDetails().
            refresh();
            if (!pf) return;
            frmPFOverview overview(*pf, QStringLiteral("Playfile Overview"), this);
            overview.exec();
        });
    });
    connect(lblViewSavedDetails_, &QPushButton::clicked, this, [act, this] {
        act("dlgRZ4ExportWizard.lblViewSavedDetails_Click", [this] {
            FrameInfoClass pf;
            const std::string path = wizard_.txtPlayfile();
            const bool loaded = wizard_.ViewSavedDetails(pf);
            refresh();
            if (!loaded) return;
            frmPFOverview overview(pf, QStringLiteral("File Overview: ") + toQString(path), this);
            overview.exec();
        });
    });
    connect(browse, &QPushButton::clicked, this, [act, this] {
        act("dlgRZ4ExportWizard.cmdBrowse_Click", [this] {
            std::string chosen;
            // A cancelled dialog leaves chosen empty, and the empty string is still passed on to
            // PlayfileChosen().
            if (playfileChooser()) {
                chosen = playfileChooser()();
            } else {
                clsFrm_New_Open_PFile dialog;
                dialog.JustShowOpen(true);
                dialog.Show(1);
                if (!dialog.Cancelled()) chosen = dialog.OpenFile();
            }
            (void)wizard_.PlayfileChosen(chosen);
        });
    });
    connect(optCurrentDisplay_, &QRadioButton::clicked, this, [act, this] {
        act("dlgRZ4ExportWizard.optCurrentDisplay_Click",
            [this] { wizard_.optCurrentDisplay_Click(); });
    });
    connect(optOtherDisplay_, &QRadioButton::clicked, this, [act, this] {
        act("dlgRZ4ExportWizard.optOtherDisplay_Click",
            [this] { wizard_.optOtherDisplay_Click(); });
    });
    connect(choose, &QPushButton::clicked, this, [act, this] {
        act("dlgRZ4ExportWizard.lnkChooseDisplay_Click", [this] {
            // Runs before the chooser opens, so cancelling the chooser doesn't take this switch to
            // the other display back.
            wizard_.optOtherDisplay_Click();
            std::string chosen;
            if (displayChooser()) {
                chosen = displayChooser()();
            } else {
                clsFrm_NewOpenDisp chooser;
                chooser.MyDisplayInfo(obDispDB_);
                chooser.Show(1);
                if (!chooser.Cancelled()) chosen = chooser.ChosenDisplayName();
            }
            // The type travels with the name, as -1 if the database doesn't hold it. A cancelled
            // chooser skips the call, so no empty name is passed on.
            if (!chosen.empty()) (void)wizard_.DisplayChosen(chosen, typeOf(*obDispDB_, chosen));
        });
    });
    // A new drive also resets the folder, which drops a subfolder picked on the previous one.
    connect(drvDrive_, &QComboBox::currentTextChanged, this, [this](const QString& drive) {
        wizard_.drive = fromQString(drive);
        wizard_.folder = wizard_.drive;
        refresh();
    });
    connect(chkDefaultFolders_, &QCheckBox::toggled, this, [this](bool on) {
        wizard_.chkDefaultFolders = on;
        refresh();
    });
    connect(cmdBrowseFolder_, &QPushButton::clicked, this, [act, this] {
        act("dlgRZ4ExportWizard.cmdBrowseFolder_Click", [this] {
            clsSpecialFolder browser;
            browser.StartPath = wizard_.folder;
            const std::string chosen = browser.GetDirectory(this);
            // An empty result keeps the folder chosen before.
            if (!chosen.empty()) wizard_.folder = chosen;
        });
    });
    refresh();
}

dlgRZ4ExportWizard::~dlgRZ4ExportWizard() = default;

// Belongs between construction and exec(). A name the database doesn't hold gets type -1, and a
// display outside the RZ4 family fails the same test; both reach wizard_ as an empty name.
void dlgRZ4ExportWizard::InitFrames(FrameInfoClass* playfile, const std::string& currentDisplay) {
    std::string display;
    if (!currentDisplay.empty() && IsRZ4Family(typeOf(*obDispDB_, currentDisplay)))
        display = currentDisplay;
    wizard_.InitFrames(playfile, display);
    wizard_.ShowFrame(1);
    refresh();
}

// The listing is built once, here, so the window doesn't follow later changes to the playfile and
// keeps no reference to it.
frmPFOverview::frmPFOverview(FrameInfoClass& playfile, const QString& title, QWidget* parent)
    : QDialog(parent) {
    setObjectName("frmPFOverview");
    setWindowTitle(title);
    auto* box = named(new QTextEdit, "rtbOverview");
    box->setReadOnly(true);
    // No wrapping and a fixed-width font keep the listing's lines and spacing as ListingText()
    // produced them.
    box->setLineWrapMode(QTextEdit::NoWrap);
    box->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    box->setPlainText(toQString(ListingText(playfile, true)));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box);
    resize(760, 420);
}

// Copies from wizard_ to the widgets and not the other way, so handlers call it after changing
// wizard_. Pages count from 1 and stack indexes from 0: page 6 shows index 5, while the strip,
// which has five entries, is held at 5.
void dlgRZ4ExportWizard::refresh() {
    const WizardButtons b = wizard_.buttons();
    pages_->setCurrentIndex(wizard_.page() - 1);
    nodes_->setCurrent(std::min(wizard_.page(), 5));
    nodes_->setEnabled(b.strip);
    cmdBack_->setEnabled(b.back);
    cmdNext_->setEnabled(b.next);
    cmdFinish_->setEnabled(b.fourth);
    cmdFinish_->setText(toQString(b.fourthCaption));
    cmdCancel_->setEnabled(b.cancel);
    optCurrentPlayfile_->setText(toQString(wizard_.currentPlayfileCaption()));
    optCurrentPlayfile_->setEnabled(wizard_.currentPlayfileEnabled());
    // Qt refuses to uncheck the checked button of an auto-exclusive pair. On a switch to an
    // existing playfile this call therefore changes nothing, and the next line, which checks the
    // other button, clears this one.
    optCurrentPlayfile_->setChecked(wizard_.optCurrentPlayfile());
    optExistingPlayfile_->setChecked(!wizard_.optCurrentPlayfile());
    txtPlayfile_->setText(toQString(wizard_.txtPlayfile()));
    txtPlayfile_->setEnabled(!wizard_.optCurrentPlayfile());
    lblViewSavedDetails_->setEnabled(!wizard_.optCurrentPlayfile());
    optCurrentDisplay_->setEnabled(wizard_.currentDisplayEnabled());
    optCurrentDisplay_->setChecked(wizard_.optCurrentDisplay());
    optOtherDisplay_->setChecked(!wizard_.optCurrentDisplay());
    lblCurrentDisplay_->setText(toQString(wizard_.lblCurrentDisplay()));
    lblCurrentDisplay_->setEnabled(wizard_.currentDisplayEnabled());
    lblOtherDisplay_->setText(toQString(wizard_.lblOtherDisplay()));
    {
        // Unlike clicked, toggled also fires from setChecked(); without the blocker a changed
        // value would start a second refresh() inside this one.
        QSignalBlocker quiet(chkDefaultFolders_);
        chkDefaultFolders_->setChecked(wizard_.chkDefaultFolders);
    }
    dirFolder_->setText(toQString(wizard_.folder));
    dirFolder_->setVisible(!wizard_.chkDefaultFolders);
    cmdBrowseFolder_->setVisible(!wizard_.chkDefaultFolders);
    plugins::startOnPage(wizard_.page(), &shownPage_, pages_->currentWidget(),
                         {nullptr, nullptr, cmdBack_, cmdNext_, cmdFinish_, nullptr});
}

// The same button builds or closes, and its caption tells which. The caption is read up front
// because it comes from the state of wizard_, which the call further down may change. A refusal or
// an answer other than Yes returns before wizard_ hears of the click.
void dlgRZ4ExportWizard::cmdFourth_Click() {
    const bool building = wizard_.buttons().fourthCaption == "Build";
    if (building) {
        bool refused = false;
        const std::string question = clsRZ4FileExporter::TargetQuestion(wizard_.target(), refused);
        if (refused) {
            MsgBox(question, vbExclamation, "Choose Destination");
            return;
        }
        if (!question.empty() &&
            MsgBox(question, vbYesNo | vbQuestion, "Choose Destination") != vbYes)
            return;
    }
    if (!wizard_.cmdFourth_Click()) return;
    if (!building) {
        accept();
        return;
    }
    // Stored before the build starts, so the target is offered again next time even if this build
    // fails. The constructor reads the same key.
    SetRegValue("Lumicue3", "Settings", "RZ4Folder", wizard_.target());
    // The build holds this thread until it ends, so the new page and button states have to be
    // applied before it starts.
    refresh();
    RunBuild();
    wizard_.BuildDone();
}

// Moves the cursor to the end first, so new text lands there even if the user has clicked
// elsewhere in the log. The export ends its lines with "\r\n"; dropping the '\r' leaves a single
// line break.
void dlgRZ4ExportWizard::AppendBuildInfo(const std::string& s) {
    QTextCursor c = rtbBuildLog_->textCursor();
    c.movePosition(QTextCursor::End);
    std::string text = s;
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    c.insertText(toQString(text));
    rtbBuildLog_->setTextCursor(c);
    // Without this the log would not repaint until the build ends, since both share one thread. It
    // also delivers clicks, so the button states set by refresh() before the build matter while it
    // runs.
    QApplication::processEvents();
}

// Collects the choices and calls the free function of the same name; the rz4:: there is needed
// because this member hides it. A null playfile makes that function load playfilePath instead. Its
// result is dropped, as the log text already reports the outcome.
void dlgRZ4ExportWizard::RunBuild() {
    rtbBuildLog_->clear();
    BuildRequest request;
    request.playfile = wizard_.currentPlayfile();
    request.playfilePath = wizard_.txtPlayfile();
    const std::string display = wizard_.chosenDisplay();
    // Has to come before the two size reads, because it selects the record they are taken from.
    const int16_t type = typeOf(*obDispDB_, display);
    request.displayType = type;
    request.displayWidth = obDispDB_->DisplayWidth();
    request.displayHeight = obDispDB_->DisplayHeight();
    request.target = wizard_.target();
    (void)rz4::RunBuild(request, [this](const std::string& s) { AppendBuildInfo(s); });
}

// ---- The plug-in class ------------------------------------------------

nyxRZ4Export::nyxRZ4Export() : PluginBase(kProject, pluginTexts()) {}

// Without a host object the wizard opens with no current playfile or display. The two lookups fail
// independently, so one can be missing while the other is used. The playfile pointer is borrowed
// and must stay valid until exec() returns.
void nyxRZ4Export::StartPlugin(QObject*& bActive) {
    dlgRZ4ExportWizard wizard;
    FrameInfoClass* playfile = nullptr;
    std::string display;
    if (bActive) {
        const com::DispResult pf = com::GetProperty(bActive, u"PlayfileFrameInformation");
        if (pf.ok()) playfile = FrameInfoObject::playfileOf(pf.value.value<QObject*>());
        const com::DispResult current = com::CallByName(bActive, u"CurrentDisplay");
        if (current.ok()) display = fromQString(current.value.toString());
    }
    wizard.InitFrames(playfile, display);
    wizard.exec();
}

// Does nothing, like StartPreTransmit() below: the export is started from StartPlugin().
void nyxRZ4Export::StartFrameFeature(QObject*& /*fMyFrm*/) {}

void nyxRZ4Export::StartPreTransmit(QObject*& /*nyxObject*/, QObject*& /*pFile*/) {}

}  // namespace lumi::rz4
