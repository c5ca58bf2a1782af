/*
 * Leads the user through five pages that gather what a firmware or reset run needs, then starts
 * that run. The widgets hold no logic of their own: a click or toggle passes through run(), which
 * calls the model and then refresh() to copy the model's state back into the window. The
 * constructor first fills in services the caller left empty, builds the pages, connects the
 * signals and only then loads the model, because refresh() touches nearly every widget. Pages are
 * numbered from 1 in the model and the navigation picture, but from 0 in the page stack.
 */
#include "plugins/nyxFirmwarePlugin/dlgFirmwareWizard.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "dialogs/choosers/dlgMultipleDisplays.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/WindowKit.h"
#include "plugins/nyxFirmwarePlugin/dlgDispUpdater.h"
#include "plugins/shared/PluginShared.h"

namespace lumi {

namespace {

const char* const kNodeNames[] = {"shpNavNodeStart", "shpNavNodeChooseOpt", "shpNavNodesChooseDest",
                                  "shpNavNodePickFiles", "shpNavNodesFinish"};
// Indexed by page minus one, so the order must match the order in which the pages are added to the
// stack.
const char* const kNodeLabels[] = {"Start", "Choose Options", "Choose Display",
                                   "Choose Firmware File", "Finish"};

// Nodes are 18 pixels square and 60 apart, for pages counted from 1: page 1 has its top at 20,
// page 3 at 20 + 2 * 60 = 140 and page 5 at 260. Painting and hit testing share this function, so
// a changed layout stays in step for both.
QRect nodeRect(int page) { return QRect(14, 20 + (page - 1) * 60, 18, 18); }

// The navigation picture: a node per page joined by lines, the current one green.
class NavTree : public QWidget {
  public:
    // Asked during painting for the page to mark. While it is unset, no node is drawn green.
    std::function<int()> current;
    // Receives the press position in this widget's own coordinates, the same ones nodeRect() uses.
    std::function<void(const QPoint&)> pressed;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::darkGray, 2));
        // One line from the first centre to the last joins the nodes. It is drawn before them so
        // that the filled circles cover it.
        p.drawLine(nodeRect(1).center(), nodeRect(5).center());
        for (int page = 1; page <= 5; ++page) {
            p.setBrush(current && current() == page ? QColor(0, 255, 0) : QColor(0x80, 0x80, 0x80));
            p.setPen(Qt::black);
            p.drawEllipse(nodeRect(page));
            // The label starts at x 40, right of the node, which ends at 32, and is 22 high from 2
            // above the node, so the text is centred on the circle.
            p.drawText(QRect(40, nodeRect(page).top() - 2, width() - 40, 22), Qt::AlignVCenter,
                       QString::fromLatin1(kNodeLabels[page - 1]));
        }
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (pressed) pressed(e->position().toPoint());
    }
};

}  // namespace

// Services are taken by value because the lambda that initialises the model fills the gaps in
// them. Each one is tested separately, so a caller can replace the file dialog alone and keep the
// other two. The lambdas that capture this are only stored here; they must not be called before
// the dialog is built.
dlgFirmwareWizard::dlgFirmwareWizard(FirmwareWizardModel::Services services, QWidget* parent)
    : QDialog(parent), model_([&] {
          if (!services.chooseDisplays)
              services.chooseDisplays = [] {
                  // The chooser is made anew for each call, so it keeps no selection between
                  // calls. Its result is a string that names the chosen displays.
                  clsGetMultipleDisplays chooser;
                  return chooser.GetMultipleDisplaysNoGroup();
              };
          if (!services.browse)
              services.browse = [this](const std::string& start, const std::string& filter) {
                  FileDialogRequest request;
                  request.initialDir = start;
                  request.filter = filter;
                  // The dialog is the parent, and an empty optional can come back when there is no
                  // file to report.
                  return ShowFileDialog(this, request);
              };
          if (!services.runUpdates)
              services.runUpdates = [this](const FirmwareRun& run) {
                  // The empty runner makes the list open real job windows. exec() holds this call
                  // until the list is closed, so the model's code after runUpdates goes on only
                  // then.
                  dlgDispUpdater list(run, {}, this);
                  list.exec();
              };
          return services;
      }()) {
    setObjectName(QStringLiteral("dlgFirmwareWizard"));
    setWindowTitle(QStringLiteral("Firmware Update Wizard"));

    auto* nav = new NavTree;
    picNavTree_ = named(nav, "picNavTree");
    nav->setFixedWidth(190);
    // The picture reads the page from the model at each paint, so refresh() need only ask for a
    // repaint and there is no second copy of the page to keep in step.
    nav->current = [this] { return model_.page(); };
    nav->pressed = [this](const QPoint& at) {
        // Starts as false so that a handler that doesn't get as far as the assignment counts as a
        // refusal and beeps. A press between the nodes is passed on too, as node 0.
        bool ok = false;
        run("dlgFirmwareWizard.picNavTree_MouseDown",
            [&] { ok = model_.NavTreeHitTest(nodeAt(at)); });
        if (!ok) QApplication::beep();
    };

    // A page stack that is no focus proxy: the keys go to the page's controls.
    tabs_ = named(new QStackedWidget, "tabWizard");
    // 1 Start
    auto* start = new QWidget;
    auto* l1 = new QVBoxLayout(start);
    auto* title =
        named(new QLabel(QStringLiteral("Firmware Update Wizard")), "lbFirmwareWizardStart");
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    title->setFont(big);
    auto* info =
        named(new QLabel(QStringLiteral(
                  "This wizard steps you through the process of loading a new version of "
                  "Firmware on your display or just resetting and clearing your display. ")),
              "lblStartFraInfoFirmware");
    info->setWordWrap(true);
    l1->addWidget(title);
    l1->addWidget(info);
    l1->addStretch();
    tabs_->addWidget(start);
    // 2 Options
    auto* options = new QWidget;
    auto* l2 = new QVBoxLayout(options);
    l2->addWidget(named(new QLabel(QStringLiteral("Please choose from the following options:")),
                        "lblOptionCapt"));
    // The two radio buttons share a parent, so Qt makes them exclude each other. That is why the
    // model needs to hear from only one of them.
    optJustResetDisplays_ = named(
        new QRadioButton(QStringLiteral("I only want to Reset and Clear my Displays. I don't need "
                                        "to load new firmware!")),
        "optJustResetDisplays");
    opLoadFirmware_ = named(
        new QRadioButton(QStringLiteral("I want to Reset and Clear my Displays. I also want to "
                                        "load a new version of Firmware!")),
        "opLoadFirmware");
    l2->addWidget(optJustResetDisplays_);
    l2->addWidget(opLoadFirmware_);
    l2->addStretch();
    tabs_->addWidget(options);
    // 3 Display
    auto* displays = new QWidget;
    auto* l3 = new QVBoxLayout(displays);
    l3->addWidget(
        named(new QLabel(QStringLiteral("Please choose the display(s) to communicate with:")),
              "lblChooseDisplayInfo"));
    lstvDisplays_ = named(new QTreeWidget, "lstvDisplays");
    // The rows are a flat list, so the space for expanding arrows is dropped.
    lstvDisplays_->setRootIsDecorated(false);
    // The order of these headings must match the order of the strings that refresh() puts in a
    // row.
    lstvDisplays_->setHeaderLabels({QStringLiteral("Display Name"), QStringLiteral("Display Type"),
                                    QStringLiteral("Com Port"), QStringLiteral("Com Baud"),
                                    QStringLiteral("Phone")});
    lblSignMismatchWarning_ = named(
        new QLabel(QStringLiteral("WARNING: Sign types do not match and you are loading firmware! "
                                  "Try selecting one display at a time.")),
        "lblSignMismatchWarning");
    lblSignMismatchWarning_->setStyleSheet(QStringLiteral("color: red"));
    lblSignMismatchWarning_->setWordWrap(true);
    auto* choose = named(new QPushButton(QStringLiteral("Click Here to &Choose Display(s)")),
                         "cmdChooseDisplay");
    l3->addWidget(lstvDisplays_);
    l3->addWidget(lblSignMismatchWarning_);
    l3->addWidget(choose, 0, Qt::AlignLeft);
    tabs_->addWidget(displays);
    // 4 Firmware
    auto* firmware = new QWidget;
    auto* l4 = new QVBoxLayout(firmware);
    // The file controls and their notes sit in a widget of their own so that refresh() can hide
    // them with one call. The external application box stays outside it, since it is shown by a
    // different flag.
    picFirmwareFileSect_ = named(new QWidget, "picFirmwareFileSect");
    auto* section = new QVBoxLayout(picFirmwareFileSect_);
    section->setContentsMargins(0, 0, 0, 0);
    section->addWidget(named(
        new QLabel(QStringLiteral("Please locate the Firmware you wish to upload to the display.")),
        "lblChooseFirmWareInfo"));
    auto* fileRow = new QHBoxLayout;
    txtFirmwareFilename_ = named(new QLineEdit, "txtFirmwareFilename");
    // The name can be changed only through the model, by browsing. Typed text would be lost at the
    // next refresh(), which writes the model's name here.
    txtFirmwareFilename_->setReadOnly(true);
    auto* browse = named(new QPushButton(QStringLiteral("Browse...")), "cmdFirmwareBrowse");
    fileRow->addWidget(txtFirmwareFilename_);
    fileRow->addWidget(browse);
    section->addLayout(fileRow);
    lblFirmwareFileNotification_ = named(new QLabel, "lblFirmwareFileNotification");
    auto* noNeed = named(new QLabel(QStringLiteral(
                             "Firmware is not needed to just reset the display! If you do not "
                             "want to load firmware, hit Back and make the appropriate choice!")),
                         "lblFrimNoNeedJReset");
    // Both notes get the same look and are added in this order. Only the first has its text set by
    // refresh(); the second is fixed.
    for (QLabel* red : {lblFirmwareFileNotification_, noNeed}) {
        red->setStyleSheet(QStringLiteral("color: red"));
        red->setWordWrap(true);
        section->addWidget(red);
    }
    chkUseExternalApp_ =
        named(new QCheckBox(
                  QStringLiteral("Use External Application to Download (For Advanced Users Only)")),
              "chkUseExternalApp");
    l4->addWidget(picFirmwareFileSect_);
    l4->addWidget(chkUseExternalApp_);
    l4->addStretch();
    tabs_->addWidget(firmware);
    // 5 Finish
    auto* finish = new QWidget;
    auto* l5 = new QVBoxLayout(finish);
    l5->addWidget(
        named(new QLabel(QStringLiteral("When you click Finsh, Firmware Update Wizard will:")),
              "lblFinishInfo"));
    l5->addWidget(named(new QLabel(QStringLiteral("- Reset and Clear all the Displays selected")),
                        "lblFinsihResetAndClear"));
    // Kept as a member because refresh() hides it when the firmware panel is hidden, so the
    // summary doesn't promise a load in a reset run.
    lblFinishLoadFirmware_ =
        named(new QLabel(QStringLiteral("- Load Firmware to Displays Selected")),
              "lblFinishLoadFirmware");
    l5->addWidget(lblFinishLoadFirmware_);
    l5->addStretch();
    tabs_->addWidget(finish);

    cmdBack_ = named(new QPushButton(QStringLiteral("< &Back")), "cmdBack");
    cmdNext_ = named(new QPushButton(QStringLiteral("&Next >")), "cmdNext");
    cmdFinish_ = named(new QPushButton(QStringLiteral("&Finish")), "cmdFinish");
    auto* cmdCancel = named(new QPushButton(QStringLiteral("Cancel")), "cmdCancel");
    auto* cmdAbout = named(new QPushButton(QStringLiteral("About")), "cmdAbout");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdAbout);
    buttons->addStretch();
    for (QPushButton* b : {cmdBack_, cmdNext_, cmdFinish_, cmdCancel}) buttons->addWidget(b);
    auto* top = new QHBoxLayout;
    top->addWidget(picNavTree_);
    top->addWidget(tabs_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    resize(720, 380);

    // toggled is sent for switching on and for switching off. Choosing opLoadFirmware_ unchecks
    // this button, which arrives here as on = false, so both choices reach the model through this
    // one connection.
    connect(optJustResetDisplays_, &QRadioButton::toggled, this, [this](bool on) {
        run("dlgFirmwareWizard.optJustResetDisplays_Click", [&] {
            model_.optJustResetDisplays = on;
            model_.RefreshWizardPage();
        });
    });
    // Only stores the value, with no refresh(), so a change here alters nothing else in the window
    // until the next handler runs.
    connect(chkUseExternalApp_, &QCheckBox::toggled, this,
            [this](bool on) { model_.chkUseExternalApp = on; });
    connect(choose, &QPushButton::clicked, this, [this] {
        run("dlgFirmwareWizard.cmdChooseDisplay_Click",
            [this] { model_.ChooseFirmwareDisplays(); });
    });
    connect(browse, &QPushButton::clicked, this, [this] {
        run("dlgFirmwareWizard.cmdFirmwareBrowse_Click",
            [this] { model_.cmdFirmwareBrowse_Click(); });
    });
    connect(cmdNext_, &QPushButton::clicked, this,
            [this] { run("dlgFirmwareWizard.cmdNext_Click", [this] { model_.cmdNext_Click(); }); });
    connect(cmdBack_, &QPushButton::clicked, this,
            [this] { run("dlgFirmwareWizard.cmdBack_Click", [this] { model_.cmdBack_Click(); }); });
    // accept() comes after the handler, so the wizard stays open behind the update list and closes
    // when that has returned.
    connect(cmdFinish_, &QPushButton::clicked, this, [this] {
        run("dlgFirmwareWizard.cmdFinish_Click", [this] { model_.cmdFinish_Click(); });
        accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdAbout, &QPushButton::clicked, this, [this] {
        plugins::ShowLibraryAbout("nyxFirmwarePlugin",
                                  "Reset and Clear Display and also Load Firmware!", this);
    });
    // Done after the connections so that the toggle reaches the model: the button starts
    // unchecked, so this sends on = true. It also runs refresh(), so the widgets used there must
    // exist by now.
    optJustResetDisplays_->setChecked(true);
    run("dlgFirmwareWizard.Form_Load", [this] { model_.Form_Load(); });
}

// Tests the point against the square around each node, with the edges on all four sides left out
// or just beyond. Node 1 spans x 14 to 31 and y 20 to 37, so (15, 21) gives 1 while (14, 20) gives
// 0. Labels start at x 40 and also give 0. The squares don't overlap, so at most one matches and
// the order of the loop has no effect on the result.
int dlgFirmwareWizard::nodeAt(const QPoint& at) const {
    int node = 0;
    for (int page : {1, 2, 4, 3, 5}) {
        const QRect r = nodeRect(page);
        if (at.x() > r.left() && at.x() < r.left() + r.width() && at.y() > r.top() &&
            at.y() < r.top() + r.height())
            node = page;
    }
    return node;
}

// The common path for handlers that may change the page or its contents: where names the handler
// for runHandler, and refresh() is passed as the step that follows the body. A handler that skips
// this leaves the window showing old state.
void dlgFirmwareWizard::run(const char* where, const std::function<void()>& body) {
    runHandler(where, body, [this] { refresh(); });
}

// Copies the model's state into the widgets and changes nothing in the model, which is why it
// reads through a const reference. It can be called again at no cost but the rebuilt list.
void dlgFirmwareWizard::refresh() {
    const FirmwareWizardModel& m = model_;
    // The model's page 1 is index 0 of the stack.
    tabs_->setCurrentIndex(m.page() - 1);
    picNavTree_->update();
    const WizardNavigator::Buttons b = m.buttons();
    cmdBack_->setEnabled(b.back);
    cmdNext_->setEnabled(b.next);
    cmdFinish_->setEnabled(b.finish);
    // The list is rebuilt from nothing each time, so rows don't pile up, but a selection or scroll
    // position in it doesn't survive a refresh. clear() deletes the old items, and the tree owns
    // the new ones.
    lstvDisplays_->clear();
    for (const auto& row : m.rows())
        lstvDisplays_->addTopLevelItem(new QTreeWidgetItem(
            QStringList{toQString(row.name), toQString(row.type), toQString(row.port),
                        toQString(row.baud), toQString(row.phone)}));
    lblSignMismatchWarning_->setVisible(m.mismatchWarning());
    // One flag rules both the file section on page 4 and the line about loading on page 5, so the
    // two pages can't disagree.
    picFirmwareFileSect_->setVisible(m.firmwarePanelShown());
    lblFinishLoadFirmware_->setVisible(m.firmwarePanelShown());
    lblFirmwareFileNotification_->setText(toQString(m.notification()));
    chkUseExternalApp_->setVisible(m.externalAppShown());
    txtFirmwareFilename_->setText(toQString(m.txtFirmwareFilename()));
    // A page newly shown starts on its first control, else on the button
    // that goes on.
    if (m.page() != shownPage_) {
        // Remembering the page keeps later refreshes on it from taking the focus away from the
        // control in use. The field starts at 0, which is no page, so the first refresh places the
        // focus too.
        shownPage_ = m.page();
        // This must come after the visibility and enabled states are set above, since they decide
        // what can take the focus. On a page with no control to focus, the first enabled button in
        // the order Next, Finish, Back gets it.
        if (!focusFirstControl(tabs_->currentWidget()))
            for (QPushButton* b : {cmdNext_, cmdFinish_, cmdBack_})
                if (b->isEnabled()) {
                    b->setFocus(Qt::OtherFocusReason);
                    break;
                }
    }
}

}  // namespace lumi
