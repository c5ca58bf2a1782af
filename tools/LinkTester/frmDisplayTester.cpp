/*
 * Builds a window of command tabs above a status strip and attaches the DisplayTesterLogic behind
 * them. The constructor installs the logic first, gives it callbacks for the connection and file
 * dialogs, and then assembles the tabs from the page builders. Each builder returns a widget
 * without a parent, which the tab it is put in takes over. Controls are created by object name
 * through helpers such as button(), edit() and combo(), and no button is connected here, so the
 * names are what identify a control.
 */
#include "tools/LinkTester/frmDisplayTester.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/Paths.h"
#include "platform/widgets/FileDialogs.h"
#include "tools/LinkTester/dlgConnectMethod.h"

namespace lumi::linktester {

namespace {

// A label above its entry, as one small column.
QWidget* stacked(QWidget* top, QWidget* bottom) {
    // The new widget has no parent yet and becomes the parent of both items, so the caller must
    // place it in a layout for it to be owned and shown.
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    // Without this the default layout margins would add up inside the page's grid and push the
    // items out of line with their neighbours.
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(top);
    l->addWidget(bottom);
    return w;
}

// Sets the items side by side in one widget, so that a whole line of controls can fill a single
// grid cell and does not force its column widths on the other rows.
QWidget* row(std::initializer_list<QWidget*> items) {
    auto* w = new QWidget;
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    for (auto* i : items) l->addWidget(i);
    return w;
}

}  // namespace

frmDisplayTester::frmDisplayTester(QWidget* parent) : PanelWindow(parent) {
    setObjectName("frmDisplayTester");
    setWindowTitle("nyx Display Tester");
    // This must come before any use of tester(), which casts the installed logic to
    // DisplayTesterLogic without a check. Installing another type here would make that cast
    // invalid.
    setLogic(std::make_unique<DisplayTesterLogic>(control(), model()));
    // A new dialog is built for each request, so a cancel from an earlier one cannot linger in it.
    tester().setConnectionSource([this] { return dlgConnectMethod(this).GetConnectMethod(); });
    // The chooser opens in the default application folder and passes the dialog's optional result
    // on unchanged, so the logic has to handle an empty one.
    tester().setFileChooser([this]() -> std::optional<std::string> {
        FileDialogRequest req;
        req.initialDir = defaultAppFolder();
        return ShowFileDialog(this, req);
    });

    auto* tabs = new QTabWidget;
    tabs->setObjectName("tabCommands");
    {
        // The Diag tab is put together by hand because it nests a second tab widget with five
        // pages; the other tabs hand a single page to innerPage().
        auto* holder = new QWidget;
        auto* lay = new QVBoxLayout(holder);
        auto* inner = new QTabWidget;
        inner->setObjectName("tabDiagCommands");
        inner->addTab(timePage(), "Time");
        inner->addTab(signTypePage(), "Sign Type");
        inner->addTab(brightnessPage(), "Brightness");
        inner->addTab(misc1Page(), "Misc1");
        inner->addTab(statsPage(), "Stats");
        lay->addWidget(inner);
        tabs->addTab(holder, "Diag");
    }
    innerPage(tabs, "Text", "tabTEXT", "Text Commands", textPage());
    innerPage(tabs, "Graphic", "tabGraphicCmds", "Graphic Cmds", graphicPage());
    innerPage(tabs, "Font", "tabFontCommands", "Font Commands", fontPage());
    innerPage(tabs, "DEFMSG", "tabDefaultMessage", "Default Message Command", defMsgPage());

    auto* status = new QGridLayout;
    status->addWidget(statusLabel(300), 0, 0);
    status->addWidget(button("cmdOpenConnection", "Open Connection"), 0, 1);
    status->addWidget(button("cmdCloseConnection", "Close Connection"), 0, 2);
    status->addWidget(button("cmdGetError", "Get Last Error"), 0, 3);
    status->addWidget(label("lblFileStatus"), 0, 4);
    status->addWidget(label("lblLastError"), 1, 1, 1, 4);
    // The status text takes the spare width, so the buttons keep their size when the window grows.
    status->setColumnStretch(0, 1);

    auto* main = new QVBoxLayout(this);
    // The stretch factor gives extra height to the tabs and leaves the status strip at its natural
    // height.
    main->addWidget(tabs, 1);
    main->addLayout(status);
    resize(938, 617);
}

QWidget* frmDisplayTester::timePage() {
    auto* p = new QWidget;
    auto* g = new QGridLayout(p);
    g->addWidget(label("lblTime"), 0, 0);
    g->addWidget(label("lblDATE"), 1, 0);
    g->addWidget(button("cmdGetTime", "Get Time"), 2, 0);
    // In Qt's mask syntax each 9 demands a digit and the character after the semicolon marks an
    // empty position. text() leaves the blanks out but keeps the separators, so an untouched time
    // field reads "::" and not an empty string.
    g->addWidget(edit("mskTime", "99:99:99;_"), 0, 1);
    // This mask takes one digit, a comma and a space, then three pairs of digits, as in "3,
    // 11-22-33". It checks digits and not ranges, so "9, 99-99-99" also fits.
    g->addWidget(edit("mskDate", "9, 99-99-99;_"), 1, 1);
    g->addWidget(button("cmdSetTime", "Set Time"), 2, 1);
    g->setRowStretch(3, 1);
    g->setColumnStretch(2, 1);
    return p;
}

QWidget* frmDisplayTester::signTypePage() {
    // Label names, first by display column and then by row from top to bottom. The last column has
    // eight names, and its nullptr fills the ninth place so that the loop can skip it.
    static const char* const columns[3][9] = {
        {"lblSignTypeTYPE", "lblSignTypePix_Width", "lblSignTypePixHeight", "lblSignTypeSwitch5",
         "lblSignTypeSwitch4", "lblSignTypeSwitch3", "lblSignTypeSwitch2", "lblSignTypeSwitch1",
         "lblSignTypeAppDesc"},
        {"lblSignTypeMemBanks", "lblSignTypeNodeAdd", "lblSignTypeGroups", "lblSignTypeTotalframes",
         "lblSignTypeTotalPlays", "lblSignTypeHour", "lblSignTypemin", "lblSignTypeSec",
         "lblSignTypeMOn"},
        {"lblSignTypeMday", "lblSignTypeyear", "lblSignTypewday", "lblSignTypeBadFrames",
         "lblSignTypeAutoDim", "lblSignTypeCurLevel", "lblSignTypeBroadcastMaster",
         "lblSignTypeGroupMaster", nullptr},
    };
    auto* p = new QWidget;
    auto* g = new QGridLayout(p);
    // The third list goes to grid column 3, not 2, because grid column 2 is kept for the button.
    // For example columns[2][0] lands at row 0, column 3.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 9; ++r)
            if (columns[c][r]) g->addWidget(label(columns[c][r]), r, c == 2 ? 3 : c);
    g->addWidget(button("cmdGetSignType", "Get Sign Type"), 8, 2);
    // Column 2 gets no stretch, so it stays as narrow as the button while the label columns share
    // the rest.
    for (int c : {0, 1, 3}) g->setColumnStretch(c, 1);
    return p;
}

QWidget* frmDisplayTester::brightnessPage() {
    auto* p = new QWidget;
    auto* g = new QGridLayout(p);
    g->addWidget(combo("cmbSetBrightness"), 0, 0);
    g->addWidget(button("cmdSetBrightness", "Set Brightness"), 1, 0);
    g->addWidget(label("lblBrightnessRange", "Brightness Range"), 0, 1);
    g->addWidget(row({combo("cmbBrightnessRangeMin"), label("lblBrightnessTo", "To"),
                      combo("cmbBrightnessRangeMax")}),
                 0, 2, 1, 2);
    g->addWidget(button("cmdSetBrightnessRange", "Set Brightness Range"), 1, 2, 1, 2);
    // Each pass builds one period as a column of start, stop and level. Names count from 1 and
    // grid columns from 0: i = 3 gives "mskBrightnessSchedStart(3)" in column 2. The number is
    // part of the object name, so changing the base renames the controls.
    for (int i = 1; i <= 4; ++i) {
        const std::string n = "(" + std::to_string(i) + ")";
        auto* start = edit("mskBrightnessSchedStart" + n, "99:99;_");
        auto* stop = edit("mskBrightnessSchedStop" + n, "99:99;_");
        auto* level = combo("cmbbrightnessSched" + n);
        // These fields have no captions on the page, so the tooltips are what tells the user which
        // period and value a field belongs to.
        start->setToolTip(QString("Period %1: start (hh:mm)").arg(i));
        stop->setToolTip(QString("Period %1: stop (hh:mm)").arg(i));
        level->setToolTip(QString("Period %1: level").arg(i));
        g->addWidget(start, 3, i - 1);
        g->addWidget(stop, 4, i - 1);
        g->addWidget(level, 5, i - 1);
    }
    auto* fallback = combo("cmbbrightnessSchedDefault");
    fallback->setToolTip("Default level");
    g->addWidget(fallback, 6, 0);
    g->addWidget(button("cmdSetBrightnessSchedule", "Set Brightness Schedule"), 6, 1, 1, 2);
    // Row 2 holds no widget; its minimum height is the gap between the range controls above and
    // the schedule, which starts at row 3.
    g->setRowMinimumHeight(2, 24);
    g->setRowStretch(7, 1);
    return p;
}

// Lays the small commands out as a grid of three rows and four columns, with the group masters and
// switches in a fifth column at the side. stacked() pairs controls within a cell, which keeps the
// outer grid regular.
QWidget* frmDisplayTester::misc1Page() {
    auto* p = new QWidget;
    auto* g = new QGridLayout(p);
    // Top row.
    g->addWidget(stacked(edit("txtGroups"), button("cmbDIAGGROUPS", "Set Groups")), 0, 0);
    g->addWidget(stacked(label("lblDisplayVersion"), button("cmdGetVersion", "Get Version")), 0, 1);
    auto* test = new QGroupBox("Sign Test");
    test->setObjectName("fraSignTest");
    auto* tl = new QGridLayout(test);
    tl->addWidget(combo("cmbTestCode"), 0, 0, 1, 4);
    tl->addWidget(label("lblTestRow", "Row"), 1, 0);
    tl->addWidget(edit("txtTESTRow"), 1, 1);
    tl->addWidget(label("lblSignCol", "Col"), 1, 2);
    tl->addWidget(edit("txtTESTCol"), 1, 3);
    tl->addWidget(button("cmdSignTEst", "Run Sign Test"), 2, 0, 1, 4);
    g->addWidget(test, 0, 2, 1, 2);
    // One inner grid holds the master fields in rows 0 to 2, the mode list in row 3 and the
    // switches below, so the row numbers of these parts depend on each other.
    auto* masters = new QGridLayout;
    masters->addWidget(label("lblBroadcast", "Broadcast"), 0, 0);
    masters->addWidget(edit("txtBroadcast"), 0, 1);
    masters->addWidget(label("lblGroup", "Group"), 1, 0);
    masters->addWidget(edit("txtMasterGroups"), 1, 1);
    masters->addWidget(button("cmdGroupMaster", "Set Group Masters"), 2, 0, 1, 2);
    masters->addWidget(combo("cmbSwitchMode"), 3, 0, 1, 2);
    // The labels are numbered from 0 but the entries from 1, so i = 1 puts "lblSwitches(0)",
    // captioned "Switch 1", beside "txtSwitches(1)" in row 4. The last pass fills row 8, and the
    // button below takes row 9; another switch would need the button moved down.
    for (int i = 1; i <= 5; ++i) {
        masters->addWidget(
            label("lblSwitches(" + std::to_string(i - 1) + ")", "Switch " + std::to_string(i)),
            3 + i, 0);
        masters->addWidget(edit("txtSwitches(" + std::to_string(i) + ")"), 3 + i, 1);
    }
    masters->addWidget(button("cmdSwitches", "Set Switches"), 9, 0, 1, 2);
    // The column spans the three rows of the page, so its height does not stretch a single row.
    g->addLayout(masters, 0, 4, 3, 1);
    // Middle row.
    g->addWidget(
        stacked(button("cmdSignScanOn", "Set Scan On"), button("cmdSignScanOff", "Set Scan Off")),
        1, 0);
    g->addWidget(
        stacked(button("cmdSetDSTON", "SET DST ON"), button("cmdSetDSTOFF", "Set DST OFF")), 1, 1);
    g->addWidget(stacked(edit("txtTempAdjust"), button("cmdTempCal", "Temp Calibration")), 1, 2);
    g->addWidget(
        stacked(edit("txtTempFreq"), button("cmdTempProbeFrequency", "Set Temp Probe Frequency")),
        1, 3);
    // Bottom row.
    g->addWidget(stacked(button("cmdResetDisplay", "Reset Display"),
                         button("cmdClearRXTXCounts", "Clear RXTX Counts")),
                 2, 0);
    g->addWidget(stacked(button("cmdDefaultEnable", "Enable Default Bitmap"),
                         button("cmdDefaultDisable", "Disable Default Bitmap")),
                 2, 1);
    auto* scroll = new QGridLayout;
    scroll->addWidget(label("lblScrollClear", "Scroll Clear"), 0, 0);
    scroll->addWidget(edit("txtScrollClear"), 0, 1);
    scroll->addWidget(edit("txtScrollRepeat"), 0, 2);
    scroll->addWidget(label("lblScrollTrailer", "Scroll Trailer"), 1, 0);
    scroll->addWidget(edit("txtscrolltrailer"), 1, 1, 1, 2);
    scroll->addWidget(button("cmdSetScrollOptions", "Set Scroll Options"), 2, 0, 1, 3);
    g->addLayout(scroll, 2, 2);
    auto* pixel = pairs({{"lblPixelX", "PixelX", "txtpixelx"},
                         {"lblPixely", "PixelY", "txtpixely"},
                         {"lblPixelC", "Color", "txtpixelc"},
                         {"lblPixels", "On(1)", "txtpixels"}});
    // The button takes row 2 of the grid that pairs() returned, so the rows filled there must stay
    // above it.
    pixel->addWidget(button("cmdPixelControl", "Pixel Control"), 2, 0, 1, 4);
    g->addLayout(pixel, 2, 3);
    // findChildren() also searches nested widgets, so this reaches entries inside stacked() and
    // the Sign Test frame. It has to stay last: an entry added to the page afterwards would not be
    // found and would keep its full width.
    for (auto* e : p->findChildren<QLineEdit*>()) e->setMaximumWidth(120);
    return p;
}

// Creates a two-column list, without rows as yet, above the button that requests the statistics.
QWidget* frmDisplayTester::statsPage() {
    auto* p = new QWidget;
    auto* l = new QVBoxLayout(p);
    auto* list = new QTreeWidget;
    list->setObjectName("lstvAdvancedDiagnostics");
    list->setColumnCount(2);
    list->setHeaderLabels({"Property", "Value"});
    // The rows are meant as a flat list, so the space for expand arrows is dropped.
    list->setRootIsDecorated(false);
    list->setFont(QFont("Tahoma", 9));
    list->setColumnWidth(0, 200);
    l->addWidget(list, 1);
    // Equal stretches on both sides keep the button and its label centred under the list.
    auto* under = new QHBoxLayout;
    under->addStretch(1);
    under->addWidget(button("cmdGetDisplayStats", "Get Display Stats"));
    under->addWidget(label("lblSTATSinitstring"));
    under->addStretch(1);
    l->addLayout(under);
    return p;
}

QWidget* frmDisplayTester::textPage() {
    auto* p = new QWidget;
    auto* g = new QGridLayout(p);
    // The message and scroll editors are separate inner grids, each with a line of settings, the
    // text and the send button. Their column widths stay independent of the commands in the rows
    // below.
    auto* msg = new QGridLayout;
    msg->addWidget(row({label("lblMsgX", "X"), edit("txtMSGX"), label("lblMsgY", "Y"),
                        edit("txtMsgY"), label("lblMsgMode", "Mode"), edit("txtMsgMode")}),
                   0, 0);
    msg->addWidget(edit("txtMsg"), 1, 0);
    msg->addWidget(button("cmdSetTextMsg", "Set Text Message"), 2, 0);
    g->addLayout(msg, 0, 0, 1, 2);
    auto* scr = new QGridLayout;
    scr->addWidget(row({label("lblScrX", "X"), edit("txtScrX"), label("lblScrY", "Y"),
                        edit("txtScrY"), label("lblLen", "Length"), edit("txtScrLen"),
                        label("Label7", "Mode"), combo("cmbScrMode")}),
                   0, 0);
    scr->addWidget(edit("txtScrMsg"), 1, 0);
    scr->addWidget(button("cmdSetScrollMsg", "Set Scroll Message"), 2, 0);
    g->addLayout(scr, 0, 2, 1, 2);
    g->addWidget(button("cmdClearDisplay", "Clear Display"), 1, 0);
    // Each value shares a row() with the button that sends it, which keeps the pair together
    // whatever the width of the grid columns.
    g->addWidget(row({combo("cmbScrollSpeed"), button("cmdSetScrollSpeed", "Set Scroll Speed")}), 1,
                 1);
    g->addWidget(row({combo("cmbSetTabs"), edit("txtSetTabs"), button("cmdSetTabs", "Set Tabs")}),
                 1, 2, 1, 2);
    g->addWidget(row({edit("txtPauseRate"), button("cmdSetPauseRate", "Set Pause Rate")}), 2, 0, 1,
                 2);
    g->addWidget(row({combo("cmbBlinKRate"), button("cmdSetBlinkRate", "Set Blink Rate")}), 2, 2, 1,
                 2);
    g->setRowStretch(3, 1);
    return p;
}

QWidget* frmDisplayTester::graphicPage() {
    auto* p = new QWidget;
    auto* g = new QGridLayout(p);
    g->addWidget(row({edit("txtGraphicFileName"), button("cmdGetGraphicFilename", "...")}), 0, 0);
    g->addWidget(button("cmdSendGraphicFile", "Send Graphic File"), 1, 0);
    g->addWidget(edit("txtGraphicfileToDelete"), 0, 1);
    g->addWidget(button("cmdDeleteGraphicFile", "Delete Graphic File"), 1, 1);
    g->addWidget(edit("txtGraphicFileToDisplay"), 2, 0);
    g->addWidget(button("cmdShowGraphicFile", "Show Graphic File"), 3, 0);
    // The four edge entries span rows 2 and 3, so they sit beside both the file name to display
    // and its button.
    auto* box = pairs({{"lblGraphicLeft", "left", "txtGraphicLeft"},
                       {"lblGraphicTop", "top", "txtGraphicTop"},
                       {"lblGraphicRight", "right", "txtGraphicRight"},
                       {"lblGraphicBot", "bottom", "txtGraphicBot"}});
    g->addLayout(box, 2, 1, 2, 1);
    g->setRowStretch(4, 1);
    return p;
}

QWidget* frmDisplayTester::fontPage() {
    auto* p = new QWidget;
    auto* g = new QGridLayout(p);
    auto* b = button("cmdClearFonts", "Clear Fonts");
    b->setMinimumSize(200, 60);
    // Centring keeps the button at its own size; without an alignment the layout could stretch it
    // across the cell.
    g->addWidget(b, 0, 0, Qt::AlignCenter);
    return p;
}

// Two separate commands share the page: the message and its number on the left, the orientation
// choice on the right. Column 0 takes the spare width so that long messages have room.
QWidget* frmDisplayTester::defMsgPage() {
    auto* p = new QWidget;
    auto* g = new QGridLayout(p);
    g->addWidget(row({label("lblDefMsgNum", "Message number"), edit("txtDefMsgnum")}), 0, 0);
    g->addWidget(edit("txtDefMsg"), 1, 0);
    g->addWidget(button("cmdSetDefMSg", "Set Default Message"), 2, 0);
    g->addWidget(combo("cmbDEfHORZVERT"), 0, 1);
    g->addWidget(button("cmdSetDefMsgHorzVert", "Set Horz Vert"), 1, 1);
    g->setRowStretch(3, 1);
    g->setColumnStretch(0, 1);
    return p;
}

}  // namespace lumi::linktester
