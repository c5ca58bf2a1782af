/*
 * Shows the pack-and-go wizard and runs its copy, keeping no packing rules of its own. The wizard
 * dialog passes clicks to a PackWizard and then redraws its widgets from that object in refresh(),
 * so page, paths and button states have one source. Finish hides the wizard and opens the status
 * dialog, which starts a PlayfileCopier from inside its own modal loop and shows the status texts
 * that arrive. The plug-in class at the end opens the wizard modally when the host starts it.
 */
#include "plugins/nyxPackAndGo/PackAndGoWindows.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "dialogs/choosers/dlgNewOpenExisting.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/WindowKit.h"
#include "platform/widgets/clsSpecialFolder.h"
#include "plugins/shared/PluginShared.h"
#include "plugins/shared/WizardNodeStrip.h"

namespace lumi::packgo {

namespace {

// One slot for the whole process, built on first use and returned by reference so that
// setPlayfileChooser can assign to it. While it holds no function it tests false, and the browse
// button opens the real dialog.
std::function<std::string()>& playfileChooser() {
    static std::function<std::string()> chooser;
    return chooser;
}

}  // namespace

// Built on the first call and shared from then on: the module's catalogue and the plug-in object's
// base class both take their texts from here, so the two agree.
const plugin::PluginTexts& pluginTexts() {
    static const plugin::PluginTexts texts{QStringLiteral("nyxPackAndGo.nyxPackAndGoUtil"),
                                           QString::fromLatin1(kDescription),
                                           QStringLiteral("Pack and Go")};
    return texts;
}

// ---- Status window ----------------------------------------------------

dlgCopyPF::dlgCopyPF(QWidget* parent) : QDialog(parent) {
    setObjectName("dlgCopyPF");
    setWindowTitle(QStringLiteral("Pack and Go Status"));
    lblStatus_ = named(new QLabel, "lblStatus");
    lblStatus_->setWordWrap(true);
    // The label wraps, so a long path would otherwise be squeezed into a narrow column.
    lblStatus_->setMinimumWidth(460);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblStatus_);
}

// Blocks until the status window closes. The timer's function uses ok and both parameters by
// reference, which works because exec() keeps this call's frame alive while the copy runs.
bool dlgCopyPF::CopyPlayfileToLocation(const std::string& sPFName, const std::string& sPath) {
    bool ok = false;
    // The copy runs once the status window shows.
    QTimer::singleShot(0, this, [&] {
        runHandler("dlgCopyPF.Form_Activate", [&] {
            PlayfileCopier copier(sPFName, sPath, [this](const std::string& text) {
                lblStatus_->setText(toQString(text));
                // setText only schedules a paint, and the event loop that would carry it out is
                // held up by Run(). Without the direct repaint the window would not follow the
                // copy.
                lblStatus_->repaint();
            });
            // ok starts as false and changes only when Run() returns, so a copy that ends any
            // other way counts as failed.
            ok = copier.Run();
        });
        // Closes the window after success and failure alike; the outcome travels in ok, not in the
        // dialog's result code.
        accept();
    });
    exec();
    return ok;
}

// ---- The wizard -------------------------------------------------------

void dlgPacker::setPlayfileChooser(std::function<std::string()> chooser) {
    // Setting an empty function brings the normal open dialog back.
    playfileChooser() = std::move(chooser);
}

// Adds the pages to the stack in the order of the wizard's page numbers, which refresh() relies on
// when it turns a number into an index. The widgets are connected after they exist, and the last
// step fills them from the wizard's starting state.
dlgPacker::dlgPacker(QWidget* parent) : QDialog(parent) {
    setObjectName("dlgPacker");
    setWindowTitle(QStringLiteral("Pack & Go Wizard"));
    nodes_ = named(new plugins::WizardNodeStrip(
                       {QStringLiteral("Start"), QStringLiteral("Pick files to pack"),
                        QStringLiteral("Choose Destination"), QStringLiteral("Finish")},
                       [this](int page) {
                           // A refused click beeps and leaves the wizard's page alone; refresh()
                           // follows in both cases, so the strip shows the page that is really
                           // current.
                           if (!wizard_.NodeClick(page)) QApplication::beep();
                           refresh();
                       }),
                   "picNavigation");
    pages_ = named(new QStackedWidget, "SSTab1");

    // 1: start
    auto* start = new QWidget;
    auto* startLayout = new QHBoxLayout(start);
    auto* picture = named(new QLabel, "picStart");
    picture->setPixmap(QPixmap(QStringLiteral(":/nyxPackAndGo/start.png")).scaled(96, 96));
    startLayout->addWidget(picture);
    startLayout->addWidget(
        plugins::wrappedLabel("Pack and Go copies a playfile and every picture, movie, "
                              "command file and sound it uses into one folder."),
        1);
    pages_->addWidget(start);

    // 2: playfile
    auto* pick = new QWidget;
    auto* pickLayout = new QVBoxLayout(pick);
    pickLayout->addWidget(plugins::wrappedLabel("Which playfile would you like to package?"));
    auto* pickRow = new QHBoxLayout;
    txtPlayfile_ = named(new QLineEdit, "txtPlayfile");
    // Read-only, because a typed path would bypass PlayfileChosen, which loads and measures the
    // file, and the next refresh() would overwrite it anyway.
    txtPlayfile_->setReadOnly(true);
    auto* browsePlayfile = plugins::namedButton("Browse...", "cmdBrowsePlayfile");
    pickRow->addWidget(txtPlayfile_, 1);
    pickRow->addWidget(browsePlayfile);
    pickLayout->addLayout(pickRow);
    pickLayout->addStretch();
    pages_->addWidget(pick);

    // 3: destination
    auto* where = new QWidget;
    auto* whereLayout = new QVBoxLayout(where);
    whereLayout->addWidget(plugins::wrappedLabel("Which drive should the file be copied to?"));
    // Both radio buttons become children of the same page widget, although the second sits in a
    // nested row. Qt makes radio buttons with one parent exclude each other, so no button group is
    // needed.
    optFloppy_ = named(new QRadioButton(QStringLiteral("A:\\ drive")), "optFloppy");
    optChoose_ = named(new QRadioButton(QStringLiteral("Choose destination:")), "optChoose");
    whereLayout->addWidget(optFloppy_);
    auto* destRow = new QHBoxLayout;
    txtDestination_ = named(new QLineEdit, "txtDestination");
    txtDestination_->setReadOnly(true);
    auto* browseDestination = plugins::namedButton("Browse...", "cmdBrowseDestination");
    destRow->addWidget(optChoose_);
    destRow->addWidget(txtDestination_, 1);
    destRow->addWidget(browseDestination);
    whereLayout->addLayout(destRow);
    auto* sizes = named(new QGroupBox(QStringLiteral("File Size Information")), "fraSize");
    auto* sizesLayout = new QVBoxLayout(sizes);
    lblNeeded_ = named(new QLabel, "lblNeeded");
    lblAvailable_ = named(new QLabel, "lblAvailable");
    sizesLayout->addWidget(lblNeeded_);
    sizesLayout->addWidget(lblAvailable_);
    whereLayout->addWidget(sizes);
    whereLayout->addStretch();
    pages_->addWidget(where);

    // 4: finish
    auto* finish = new QWidget;
    auto* finishLayout = new QVBoxLayout(finish);
    finishLayout->addWidget(plugins::wrappedLabel("When you click Finish, Pack and Go will:"));
    lblCopyLine_ = named(new QLabel, "lblCopyLine");
    lblCopyLine_->setWordWrap(true);
    finishLayout->addWidget(lblCopyLine_);
    finishLayout->addWidget(plugins::wrappedLabel(
        "If your playfile and its supporting files does not fit into the selected area, "
        "you will need to choose a new destination or make room for the files in the "
        "selected destination."));
    finishLayout->addWidget(plugins::wrappedLabel(
        "Run Pack and Go again if you make any further changes to your playfile."));
    finishLayout->addStretch();
    pages_->addWidget(finish);

    // Back, Next and Finish are kept as members because refresh() enables and disables them; About
    // and Cancel are wired once below and need no later access.
    const plugins::WizardButtonRow row = plugins::makeWizardButtons();
    auto* about = row.about;
    auto* cancel = row.cancel;
    cmdBack_ = row.back;
    cmdNext_ = row.next;
    cmdFinish_ = row.finish;
    QHBoxLayout* buttons = row.row;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(nodes_);
    layout->addWidget(pages_, 1);
    layout->addLayout(buttons);
    resize(560, 340);

    // Button handlers that change the wizard go through here, handing refresh() along with their
    // work. The connections capture act by value, since this local is gone by the time a click
    // arrives.
    const auto act = [this](const char* where, std::function<void()> body) {
        runHandler(where, body, [this] { refresh(); });
    };
    connect(cmdNext_, &QPushButton::clicked, this,
            [act, this] { act("dlgPacker.cmdNext_Click", [this] { wizard_.cmdNext_Click(); }); });
    connect(cmdBack_, &QPushButton::clicked, this,
            [act, this] { act("dlgPacker.cmdBack_Click", [this] { wizard_.cmdBack_Click(); }); });
    // Uses clicked, which Qt does not emit for setChecked(). With toggled, refresh() setting the
    // buttons would call back into the wizard.
    connect(optFloppy_, &QRadioButton::clicked, this, [act, this] {
        act("dlgPacker.optFloppy_Click", [this] { wizard_.optFloppy_Click(); });
    });
    connect(optChoose_, &QRadioButton::clicked, this, [act, this] {
        act("dlgPacker.optChoose_Click", [this] { wizard_.optChoose_Click(); });
    });
    connect(browsePlayfile, &QPushButton::clicked, this, [act, this] {
        act("dlgPacker.cmdBrowsePlayfile_Click", [this] { cmdBrowsePlayfile_Click(); });
    });
    connect(browseDestination, &QPushButton::clicked, this, [act, this] {
        act("dlgPacker.cmdBrowseDestination_Click", [this] { cmdBrowseDestination_Click(); });
    });
    connect(cmdFinish_, &QPushButton::clicked, this,
            [act, this] { act("dlgPacker.cmdFinish_Click", [this] { cmdFinish_Click(); }); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(about, &QPushButton::clicked, this,
            [this] { plugins::ShowLibraryAbout("nyxPackAndGo", kDescription, this); });
    refresh();
}

// Data flows one way here, from the wizard to the widgets, so calling it again without a change is
// harmless.
void dlgPacker::refresh() {
    // The wizard counts pages from 1 and the stack from 0: page 3, the destination, is index 2.
    pages_->setCurrentIndex(wizard_.page() - 1);
    nodes_->setCurrent(wizard_.page());
    cmdBack_->setEnabled(wizard_.backEnabled());
    cmdNext_->setEnabled(wizard_.nextEnabled());
    cmdFinish_->setEnabled(wizard_.finishEnabled());
    txtPlayfile_->setText(toQString(wizard_.txtPlayfile()));
    txtDestination_->setText(toQString(wizard_.txtDestination()));
    // Qt does not let the checked button of an exclusive pair be unchecked directly. On a switch
    // to a chosen folder the first call therefore has no effect, and checking the second button
    // clears the first.
    optFloppy_->setChecked(wizard_.optFloppy());
    optChoose_->setChecked(!wizard_.optFloppy());
    lblNeeded_->setText(toQString(wizard_.lblNeeded()));
    lblAvailable_->setText(toQString(wizard_.lblAvailable()));
    lblCopyLine_->setText(toQString(wizard_.copyLine()));
    // shownPage_ goes in by address because it must outlast this call: refresh() also runs after
    // clicks that stay on the same page.
    plugins::startOnPage(wizard_.page(), &shownPage_, pages_->currentWidget(),
                         {nullptr, nullptr, cmdBack_, cmdNext_, cmdFinish_, nullptr});
}

void dlgPacker::cmdBrowsePlayfile_Click() {
    std::string chosen;
    if (playfileChooser()) {
        // The first pair of parentheses fetches the slot, the second calls the function stored in
        // it. In both branches a cancelled choice reaches the wizard as an empty path.
        chosen = playfileChooser()();
    } else {
        clsFrm_New_Open_PFile dialog;
        dialog.JustShowOpen(true);
        dialog.Show(1);
        if (!dialog.Cancelled()) chosen = dialog.OpenFile();
    }
    (void)wizard_.PlayfileChosen(chosen);
}

void dlgPacker::cmdBrowseDestination_Click() {
    clsSpecialFolder browser;
    // Browsing starts from the destination shown at the moment; the result goes to the wizard even
    // when it is empty, which stands for a cancelled choice.
    browser.StartPath = wizard_.txtDestination();
    wizard_.DestinationChosen(browser.GetDirectory(this));
}

void dlgPacker::cmdFinish_Click() {
    // Finish depends on whether page 4 may be entered, not on being there, so it can be used from
    // an earlier page.
    if (!wizard_.finishEnabled()) return;
    const std::string destination = wizard_.destinationFolder();
    hide();
    dlgCopyPF status;
    (void)status.CopyPlayfileToLocation(wizard_.txtPlayfile(), destination);
    // The wizard closes even after a failed copy; the copier has already told the user the outcome
    // in its own message.
    accept();
}

// ---- The plug-in class ------------------------------------------------

nyxPackAndGoUtil::nyxPackAndGoUtil() : PluginBase(kProject, pluginTexts()) {}

// The wizard lives on the stack and exec() blocks, so the call returns when the wizard is finished
// or cancelled. bActive is left as it came.
void nyxPackAndGoUtil::StartPlugin(QObject*& /*bActive*/) {
    dlgPacker wizard;
    wizard.exec();
}

// Opens the same wizard; the frame is merely handed through to a parameter that StartPlugin
// ignores.
void nyxPackAndGoUtil::StartFrameFeature(QObject*& fMyFrm) { StartPlugin(fMyFrm); }

// Does nothing, in line with DoesPreTransmit() answering false, and leaves both arguments
// untouched.
void nyxPackAndGoUtil::StartPreTransmit(QObject*& /*nyxObject*/, QObject*& /*pFile*/) {}

}  // namespace lumi::packgo
