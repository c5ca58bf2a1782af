/*
 * Builds a window of command tabs above a status strip and attaches the Test2Logic behind them.
 * The constructor installs the logic before giving it the connection dialog as a callback, then
 * fills the tabs from the page builders. Variable and cell pages share readBox() and writeBox(),
 * while the play and counter pages generate their rows from loops and tables. Controls that the
 * logic works with are made by object name through helpers, and no signal is connected here, so a
 * changed name cuts a control off from its use.
 */
#include "tools/LinkTester/frmTest2.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "tools/LinkTester/dlgConnectMethod.h"

namespace lumi::linktester {

namespace {

// Makes a control array name: idx("cmbDelay", 2) gives "cmbDelay(2)". The form has to match the
// "name(i)" convention of Test2Logic.
std::string idx(const char* name, int i) {
    return std::string(name) + "(" + std::to_string(i) + ")";
}

// The list has no parent until the caller puts it in a layout, which then takes care of its
// ownership.
QListWidget* listBox(const char* name) {
    auto* l = new QListWidget;
    l->setObjectName(name);
    return l;
}

}  // namespace

frmTest2::frmTest2(QWidget* parent) : PanelWindow(parent) {
    setObjectName("frmTest2");
    setWindowTitle("nyxTestOptions PArt 2");
    // logic() is used on the next line, so the logic has to be installed first.
    setLogic(std::make_unique<Test2Logic>(control(), model()));
    // The dialog is a temporary built for each request, and the method it returns is passed back
    // by value, so nothing refers to the dialog after it is gone.
    logic().setConnectionSource([this] { return dlgConnectMethod(this).GetConnectMethod(); });

    auto* tabs = new QTabWidget;
    tabs->setObjectName("tabCommands");
    innerPage(tabs, "Scheduled Msg", "tabSchedMsg", "Schedule Message Commands", schedulePage());
    innerPage(tabs, "Page Command", "tabPageCmds", "Page Commands", new QWidget);
    innerPage(tabs, "Play Command", "tabPlayCmds", "Play Commands", playPage());
    innerPage(tabs, "Dir Command", "tabDirCmds", "Dir Command", dirPage());
    innerPage(tabs, " Variable Command", "tabVarCmds", "Variable Cmds", variablePage());
    innerPage(tabs, "Cell Command", "tabCellCmds", "Cell Cmds", cellPage());
    innerPage(tabs, "Counter Command", "tabCounterCmds", " Counter Commands", counterPage());

    auto* status = new QGridLayout;
    status->addWidget(statusLabel(260), 0, 0);
    status->addWidget(button("cmdOpenConnection", "Open Connection"), 0, 1);
    status->addWidget(button("cmdCloseConnection", "Close Connection"), 0, 2);
    auto* node = edit("txtNewID");
    // The node entry is held narrow so that it does not compete with the status text for width.
    node->setMaximumWidth(80);
    status->addWidget(node, 0, 3);
    status->addWidget(button("cmdNewID", "Change ID"), 0, 4);
    status->addWidget(button("cmdGetError", "Get Last Error"), 0, 5);
    // Column 5 puts the error text directly under the button that asks for it.
    status->addWidget(label("lblLastError"), 1, 5);
    status->setColumnStretch(0, 1);

    auto* main = new QVBoxLayout(this);
    main->addWidget(tabs, 1);
    main->addLayout(status);
    resize(938, 640);
}

// One command per row, with its entry beside it in column 1 where it needs a value. The empty row
// 6 and column 2 take the spare room and keep the controls packed at the top left.
QWidget* frmTest2::schedulePage() {
    auto* p = new QWidget;
    auto* g = new QGridLayout(p);
    g->addWidget(button("cmdSchedMsgAuto", "Sched Msg Auto"), 0, 0);
    g->addWidget(button("cmdSchedMsgManual", "Sched Msg Manual"), 1, 0);
    g->addWidget(button("cmdSchedMsgPrefix", "Sched Msg PRefix"), 2, 0);
    g->addWidget(edit("txtSchMsgPrefix"), 2, 1);
    g->addWidget(button("cmdSchedMsgSuffix", "Sched MSg Suffix"), 3, 0);
    g->addWidget(edit("txtSchMsgSuffix"), 3, 1);
    g->addWidget(button("cmdSchedMsgDelay", "Sched Msg Delay"), 4, 0);
    g->addWidget(edit("txtSchedMsgDelay"), 4, 1);
    g->addWidget(button("cmdSchedMsgClear", "Sched Msg Clear"), 5, 0);
    g->setRowStretch(6, 1);
    g->setColumnStretch(2, 1);
    return p;
}

QWidget* frmTest2::playPage() {
    auto* p = new QWidget;
    auto* g = new QGridLayout(p);
    // Row 0 holds the headings, so entry i sits in grid row i and the array number equals the row
    // number.
    auto* rows = new QGridLayout;
    // Headings are plain QLabels without an object name, because nothing has to find them later.
    rows->addWidget(new QLabel("File"), 0, 0);
    rows->addWidget(new QLabel("Entry"), 0, 1);
    rows->addWidget(new QLabel("Delay"), 0, 2);
    rows->addWidget(new QLabel("Exit"), 0, 3);
    // Each pass creates the four controls of one play order entry under the same number: i = 2
    // gives "txtPlayOrder(2)", "cmbPrefix(2)", "cmbDelay(2)" and "cmbSuffix(2)".
    for (int i = 1; i <= 4; ++i) {
        rows->addWidget(edit(idx("txtPlayOrder", i)), i, 0);
        rows->addWidget(combo(idx("cmbPrefix", i)), i, 1);
        rows->addWidget(combo(idx("cmbDelay", i), true), i, 2);
        rows->addWidget(combo(idx("cmbSuffix", i)), i, 3);
    }
    // Row 5 is the first free row after the four entries; raising the loop's limit means moving
    // this button too.
    rows->addWidget(button("cmdSendPlayOrder", "Send New Playorder"), 5, 0, 1, 2);
    g->addLayout(rows, 0, 0, 1, 2);
    auto* get = new QVBoxLayout;
    get->addWidget(button("cmdGetPlayOrder", "Get PlayOrder"));
    auto* list = listBox("lstGetPlayOrder");
    // The cap stops the list from making the top row taller than the entry table beside it needs.
    list->setMaximumHeight(110);
    get->addWidget(list);
    g->addLayout(get, 0, 2);

    // This local name hides the inherited control() for the rest of the function, so the display
    // object cannot be reached by that name here.
    auto* control = new QGridLayout;
    // Related commands share a column: the plain pause and stop sit in row 0 with their immediate
    // forms below them in row 1.
    control->addWidget(button("cmdEnableAutoPlay", "Enabled AutoPlay"), 0, 0);
    control->addWidget(button("cmdDisableAutoPlay", "Disable Auto Play"), 1, 0);
    control->addWidget(button("cmdPausePlay", "Pause Play"), 0, 1);
    control->addWidget(button("cmdPausePlayImmediately", "Pause Play Immediately"), 1, 1);
    control->addWidget(button("cmdStopPlay", "Stop Play"), 0, 2);
    control->addWidget(button("cmdStopPlayImmediately", "Stop Play Immediately"), 1, 2);
    control->addWidget(button("cmdResumePlay", "Resume Play"), 0, 3);
    control->addWidget(button("cmdPlayClear", "Play Clear"), 1, 3);
    control->addWidget(button("cmdPlayRestart", "PLay Restart"), 0, 4);
    control->addWidget(edit("txtPlayRestart"), 1, 4);
    g->addLayout(control, 1, 0, 1, 3);

    // The upper line sends a description and the lower one reads it back, into a label and not
    // into the entry, so the text typed is not overwritten.
    auto* desc = new QGridLayout;
    desc->addWidget(edit("txtPLayOrderDescription"), 0, 0);
    desc->addWidget(button("cmdSetPlayOrderDescription", "Set Playorder Description"), 0, 1);
    desc->addWidget(label("lblPLayOrderDescription"), 1, 0);
    desc->addWidget(button("cmdGetPlayOrderDescription", "Get Playorder Description"), 1, 1);
    g->addLayout(desc, 2, 0, 1, 2);
    auto* poll = new QVBoxLayout;
    poll->addWidget(button("cmdPlayPoll", "Play Poll"));
    // The labels are stacked in the order of this list; it sets their position on the page as well
    // as their names.
    for (const char* n :
         {"lblPOLLPLayLoaded", "lblPOLLPLaying", "lblPOLLdefault_loaded", "lblPOLLdefaultenabled"})
        poll->addWidget(label(n));
    g->addLayout(poll, 2, 2);
    g->setRowStretch(3, 1);
    return p;
}

QWidget* frmTest2::dirPage() {
    auto* p = new QWidget;
    auto* g = new QGridLayout(p);
    g->addWidget(button("cmdGetDirInfo", "Get Dir Info"), 0, 0);
    g->addWidget(listBox("lstDirInfo"), 1, 0);
    // Top alignment keeps the button level with Get Dir Info if the row grows.
    g->addWidget(button("cmdClearDir", "Clear Dir"), 0, 1, Qt::AlignTop);
    g->setColumnStretch(0, 1);
    return p;
}

// Builds a box that reads one numbered item: the number entry, the button, then a label for each
// result. The captions are display text, while the other strings are object names. An empty result
// list leaves just the first two rows.
QGroupBox* frmTest2::readBox(const char* numberCaption, const char* numberBox,
                             const char* readButton, const char* readCaption,
                             std::initializer_list<const char*> results) {
    auto* box = new QGroupBox;
    auto* l = new QGridLayout(box);
    l->addWidget(new QLabel(numberCaption), 0, 0);
    l->addWidget(edit(numberBox), 0, 1);
    l->addWidget(button(readButton, readCaption), 1, 0, 1, 2);
    // Rows 0 and 1 are taken, so four results fill rows 2 to 5.
    int r = 2;
    for (const char* n : results) l->addWidget(label(n), r++, 0, 1, 2);
    return box;
}

// Counterpart of readBox() for writing: a number, a text entry across both columns, then the
// buttons one below the other. Each pair gives the object name first and the caption second, the
// reverse of the field tables in variablePage() and counterPage().
QGroupBox* frmTest2::writeBox(const char* numberCaption, const char* numberBox, const char* textBox,
                              std::initializer_list<std::pair<const char*, const char*>> buttons) {
    auto* box = new QGroupBox;
    auto* l = new QGridLayout(box);
    l->addWidget(new QLabel(numberCaption), 0, 0);
    l->addWidget(edit(numberBox), 0, 1);
    l->addWidget(edit(textBox), 1, 0, 1, 2);
    int r = 2;
    for (const auto& [name, caption] : buttons) l->addWidget(button(name, caption), r++, 0, 1, 2);
    return box;
}

QWidget* frmTest2::variablePage() {
    auto* p = new QWidget;
    auto* g = new QGridLayout(p);
    g->addWidget(
        readBox("Variable Number", "txtVarToRead", "cmdReadVariable", "REad Variable",
                {"lblVarReadColor", "lblVarReadBlink", "lblVarReadInverse", "lblVarReadtextvar"}),
        0, 0);
    g->addWidget(writeBox("Variable Number", "txtSetVarNum", "txtSetVarText",
                          {{"cmdSetVariable", "Set Variable"},
                           {"cmdMultiWrite", "MultiWrite"},
                           {"cmdClearVariables", "Clear Variables"}}),
                 0, 1);
    // This box is built by hand because its values are chosen from lists, which neither readBox()
    // nor writeBox() provides.
    auto* att = new QGroupBox;
    auto* al = new QGridLayout(att);
    al->addWidget(new QLabel("Variable Number"), 0, 0);
    al->addWidget(edit("txtVarAttNum"), 0, 1);
    int r = 1;
    // std::pair deduces const char* for each literal whatever its length, so the three pairs have
    // one type, as a braced list in a range-for requires. The caption comes first here.
    for (const auto& [caption, name] :
         {std::pair{"Color", "cmbVarAttColor"}, std::pair{"Blink", "cmbVarAttBlink"},
          std::pair{"Inverse", "cmbVarAttInverse"}}) {
        al->addWidget(new QLabel(caption), r, 0);
        al->addWidget(combo(name), r++, 1);
    }
    // r has moved from 1 to 4 over the three fields, so the button lands just below them, also
    // when a field is added.
    al->addWidget(button("cmdSetVarAttributes", "Set Var Attributes"), r, 0, 1, 2);
    g->addWidget(att, 0, 2);
    g->setRowStretch(1, 1);
    return p;
}

// Uses the same two boxes as the variable page. Column 2 is empty and stretches, so the boxes do
// not spread over the whole window.
QWidget* frmTest2::cellPage() {
    auto* p = new QWidget;
    auto* g = new QGridLayout(p);
    g->addWidget(readBox("Cell Number", "txtCellToREad", "cmdReadCell", "Read Cell info",
                         {"lblCellREadColor", "lblCellREadblink", "lblCellREadinverse",
                          "lblCellREadcellvar"}),
                 0, 0);
    g->addWidget(writeBox("Cell Number", "txtCellToWrite", "txtCellTextToSet",
                          {{"cmdSetCell", "Set Cell Info"}, {"cmdClearCells", "Clear Cell Info"}}),
                 0, 1);
    g->setRowStretch(1, 1);
    g->setColumnStretch(2, 1);
    return p;
}

// Sets three boxes side by side for reading, defining and controlling a counter. The first two
// span both grid rows, which leaves the space under the shorter third box for Clear Counters.
QWidget* frmTest2::counterPage() {
    auto* p = new QWidget;
    auto* g = new QGridLayout(p);
    auto* read = new QGroupBox;
    auto* rl = new QGridLayout(read);
    rl->addWidget(combo("cmbReadCounterCounterNum"), 0, 0);
    rl->addWidget(button("cmdReadCounter", "Read Counter"), 0, 1);
    // Row 0 holds the counter list and its button, so the fourteen result labels fill rows 1 to
    // 14.
    int r = 1;
    for (const char* n :
         {"lblCounterReadCounterNum", "lblCounterReadOperation", "lblCounterReadFrequency",
          "lblCounterReadClear_Mode", "lblCounterReadincdecval", "lblCounterReadformatmode",
          "lblCounterReadautoreload", "lblCounterReadStartVal", "lblCounterReadStopValue",
          "lblCounterReadCurVal", "lblCounterReadStatus", "lblCounterReadColor",
          "lblCounterReadBlink", "lblCounterReadInverse"})
        rl->addWidget(label(n), r++, 0, 1, 2);
    g->addWidget(read, 0, 0, 2, 1);

    auto* def = new QGroupBox;
    auto* dl = new QGridLayout(def);
    // Each entry is a caption and an object name, in display order. The name also decides the kind
    // of control, so its prefix matters here.
    const std::pair<const char*, const char*> defFields[] = {
        {"Counter Num:", "cmbDefineCounterCounterNum"},
        {"Operation:", "cmbDefineCounteroperation"},
        {"Frequency:", "cmbDefineCounterFrequency"},
        {"Clear Mode", "cmbDefineCounterclearmode"},
        {"IncDecVal:", "cmbDefineCounterincdecval"},
        {"Format Mode:", "txtDefineCounterformatmode"},
        {"Auto Reload", "cmbDefineCounterautoreload"},
        {"Start Value:", "txtDefineCounterstartval"},
        {"Stop Value:", "txtDefineCounterstopval"},
    };
    // r is reused from the read box and must start again at 0, or this box would begin with empty
    // rows.
    r = 0;
    for (const auto& [cap, name] : defFields) {
        dl->addWidget(new QLabel(cap), r, 0);
        // A name starting with 'c', as in "cmbDefineCounterFrequency", becomes a combo box; the
        // others, such as "txtDefineCounterstartval", become text entries. A new field needs a
        // name that follows this rule.
        if (name[0] == 'c')
            dl->addWidget(combo(name), r, 1);
        else
            dl->addWidget(edit(name), r, 1);
        ++r;
    }
    // After nine fields r is 9, the first free row.
    dl->addWidget(button("cmdDefineCounter", "Define Counter"), r, 0, 1, 2);
    g->addWidget(def, 0, 1, 2, 1);

    auto* ctl = new QGroupBox;
    auto* cl = new QGridLayout(ctl);
    // These five fields are all lists, so the loop below needs no test of the prefix.
    const std::pair<const char*, const char*> ctlFields[] = {
        {"Counter num", "cmbControlCounterCounterNum"},
        {"Status:", "cmbControlCounterStatus"},
        {"Color", "cmbControlCounterColor"},
        {"Blink", "cmbControlCounterBlink"},
        {"Inverse", "cmbControlCounterInverse"},
    };
    r = 0;
    for (const auto& [cap, name] : ctlFields) {
        cl->addWidget(new QLabel(cap), r, 0);
        cl->addWidget(combo(name), r, 1);
        ++r;
    }
    cl->addWidget(button("cmdControlCounter", "Control Counter"), r, 0, 1, 2);
    g->addWidget(ctl, 0, 2);
    // Aligned to the top, the button stays directly under the control box and not in the middle of
    // the height left by the taller boxes.
    g->addWidget(button("cmdClearCounters", "Clear Counters"), 1, 2, Qt::AlignTop);
    return p;
}

}  // namespace lumi::linktester
