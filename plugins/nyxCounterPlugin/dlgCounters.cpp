/*
 * Edits counter definitions and control settings on two tabs, with panel_ holding the state and
 * the widgets only showing it. A user action goes through runHandler to a method of panel_, and
 * refresh then copies the panel's state back into the widgets. build has to run before the first
 * refresh, since refresh touches the combos, entries and labels it creates. The send buttons
 * commit what is shown and pass the settings to the function held by sender; done stops the timer
 * and closes the panel once.
 */
#include "plugins/nyxCounterPlugin/dlgCounters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/qt/QtText.h"
#include "platform/widgets/WindowKit.h"
#include "plugins/nyxCounterPlugin/dlgCounterUpdate.h"
#include "plugins/nyxCounterPlugin/nyxCounterPlg.h"
#include "plugins/shared/PluginShared.h"

namespace lumi {

namespace {

using P = CounterPanel;

// Works on a copy of the widget's font, so family and size stay as they were.
void bold(QWidget* w) {
    QFont f = w->font();
    f.setBold(true);
    w->setFont(f);
}

// Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0xFF8000 gives 255, 128, 0.
QColor rgb(uint32_t v) { return QColor((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF); }

}  // namespace

// Returns a reference to one function shared by all windows of this class, so assigning to it
// replaces how settings are sent. The default builds an update window per call and returns when
// that window closes; an action that is neither of the two tested values sends the control
// attributes.
dlgCounters::Sender& dlgCounters::sender() {
    static Sender s = [](int action, clsCounterInfo& settings) {
        dlgCounterUpdate update;  // no owner window
        if (action == CounterUpdate::DefineAndControl)
            update.SendAllCounterInfo(settings);
        else if (action == CounterUpdate::Define)
            update.SendCounterData(settings);
        else
            update.SendCounterAttributes(settings);
    };
    return s;
}

dlgCounters::dlgCounters(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgCounters"));
    setWindowTitle(QStringLiteral("Counter Access Panel"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    build();
    // Bold frames pass their font on: what they hold is shown in the plain font.
    for (QWidget* child : findChildren<QWidget*>()) {
        if (qobject_cast<QComboBox*>(child) || qobject_cast<QLineEdit*>(child) ||
            child == lblDefHelp_ || child == lblCTLHelp_ || child == lblCTLExampleColor_ ||
            child == lblCTLExampleBlink_ || child == lblCTLExampleInverse_)
            child->setFont(font());
    }
    // Opens the panel only after the widgets and their fonts are in place, because the refresh
    // that follows writes to all of them.
    runHandler(
        "dlgCounters.Form_Load", [this] { panel_.Open(); }, [this] { refresh(); });
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// Creates the widgets through small local helpers that also name and connect them. The helpers
// file combos and entries under their panel ids, and refresh loops over those ids, so an id
// without a widget here would leave refresh with nothing valid to write to.
void dlgCounters::build() {
    auto* root = new QVBoxLayout(this);
    auto* menu = new QMenuBar(this);
    QAction* about = menu->addAction(QStringLiteral("&About"));
    about->setObjectName(QStringLiteral("mnuAbout"));
    connect(about, &QAction::triggered, this, [this] {
        runHandler("dlgCounters.mnuAbout_Click", [this] {
            plugins::ShowLibraryAbout("nyxCounterPlugin", kCounterDescription, this);
        });
    });
    root->setMenuBar(menu);

    tabCounterAccess_ = named(new QTabWidget(this), "tabCounterAccess");
    // The tab bar receives the presses on the tabs, so the right-click filter is set on it and not
    // on the tab widget.
    tabCounterAccess_->tabBar()->installEventFilter(this);
    root->addWidget(tabCounterAccess_);

    const auto makeCombo = [this](P::ListId list, const char* name) {
        auto* c = named(new QComboBox(this), name);
        c->setEditable(false);
        combos_[list] = c;
        // QComboBox emits activated only for a choice by the user, so the index that refresh sets
        // does not come back as a click.
        connect(c, qOverload<int>(&QComboBox::activated), this, [this, list](int index) {
            runHandler(
                "dlgCounters.ListClick", [this, list, index] { panel_.ListClick(list, index); },
                [this] { refresh(); });
        });
        return c;
    };
    const auto makeLabel = [this](const char* name, const char* caption) {
        auto* l = named(new QLabel(QString::fromLatin1(caption), this), name);
        bold(l);
        // The filter catches right clicks, and the object name given here is what the panel
        // receives to choose its help text. Renaming a widget therefore changes what the panel is
        // asked for.
        l->installEventFilter(this);
        return l;
    };
    const auto makeFrame = [this](const char* name, const char* caption) {
        auto* f = named(new QGroupBox(QString::fromLatin1(caption), this), name);
        bold(f);
        f->installEventFilter(this);
        return f;
    };
    const auto makeCheck = [this](const char* name, const char* caption, auto handler) {
        auto* c = named(new QCheckBox(QString::fromLatin1(caption), this), name);
        bold(c);
        c->installEventFilter(this);
        // The handler is a pointer to a panel member taking the new tick state. QCheckBox emits
        // clicked for the user's clicks but not for setChecked, so refresh does not call it again.
        connect(c, &QCheckBox::clicked, this, [this, handler](bool ticked) {
            runHandler(
                "dlgCounters.Check_Click", [this, handler, ticked] { (panel_.*handler)(ticked); },
                [this] { refresh(); });
        });
        return c;
    };
    const auto makeEntry = [this](P::Entry entry, const char* name) {
        auto* e = named(new QLineEdit(this), name);
        e->setMaxLength(entry == P::FormatEntry ? 3 : P::kEntryMaxLength);
        e->setFixedWidth(90);
        e->installEventFilter(this);
        entries_[entry] = e;
        // textEdited fires for the user's edits, pasted text included, but not for setText, so
        // refresh can write to the entry without calling the panel again.
        connect(e, &QLineEdit::textEdited, this, [this, entry](const QString& text) {
            runHandler(
                "dlgCounters.Entry_Change",
                [this, entry, text] { panel_.EntryChanged(entry, fromQString(text)); },
                [this] { refresh(); });
        });
        return e;
    };
    // Hands the new label back through the reference, which is how lblDefHelp_ and lblCTLHelp_ get
    // their values.
    const auto helpFrame = [&](const char* frameName, const char* labelName, QLabel*& label) {
        auto* frame =
            makeFrame(frameName, "Help! - Right click on BOLD items for more information!");
        auto* l = new QVBoxLayout(frame);
        label = named(new QLabel(frame), labelName);
        label->setWordWrap(true);
        label->setMinimumHeight(48);
        label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        l->addWidget(label);
        return frame;
    };

    // Definitions tab.
    auto* defs = new QWidget;
    auto* dl = new QVBoxLayout(defs);
    auto* top = new QHBoxLayout;
    top->addWidget(makeCombo(P::CounterDefs, "cmbCounterDefs"));
    chkDEFOverwrite_ = makeCheck("chkDEFOverwrite", "Overwrite if counter already exists.",
                                 &P::chkDEFOverwrite_Click);
    top->addWidget(chkDEFOverwrite_);
    top->addStretch();
    dl->addLayout(top);
    auto* define = makeFrame("fraCounterDefine", "Definition");
    auto* g = new QGridLayout(define);
    const struct {
        const char *label, *caption;
    } defLabels[] = {{"lblDefineCounteroperation", "Operation:"},
                     {"lblDefineCounterfrequency", "Frequency:"},
                     {"lblDefineCounterclearmode", "Clear Mode:"},
                     {"lblDefineCounterincdecval", "Inc Dec Val:"},
                     {"lblDefineCounterformatmode", "Format Mode:"},
                     {"lblDefineCounterautoreload", "Auto Reload:"},
                     {"lblDefineCounterstartvalue", "Start Value:"},
                     {"lblDefineCounterstopval", "Stop Value:"}};
    for (int i = 0; i < 8; ++i) {
        // Fills four rows downwards, then moves two columns right, leaving columns 1 and 3 for the
        // editors: label 5 lands in row 1, column 2.
        const int row = i % 4, col = (i / 4) * 2;
        g->addWidget(makeLabel(defLabels[i].label, defLabels[i].caption), row, col);
    }
    g->addWidget(makeCombo(P::Operation, "cmbDefineCounteroperation"), 0, 1);
    g->addWidget(makeCombo(P::Frequency, "cmbDefineCounterFrequency"), 1, 1);
    g->addWidget(makeCombo(P::ClearMode, "cmbDefineCounterclearmode"), 2, 1);
    g->addWidget(makeCombo(P::IncDecVal, "cmbDefineCounterincdecval"), 3, 1);
    g->addWidget(makeEntry(P::FormatEntry, "txtDefineCounterformatmode"), 0, 3);
    // Stays disabled, since refresh changes the enabled state of the stop entry only. The format
    // text is written by refresh.
    entries_[P::FormatEntry]->setEnabled(false);
    g->addWidget(makeCombo(P::AutoReload, "cmbDefineCounterautoreload"), 1, 3);
    g->addWidget(makeEntry(P::StartEntry, "txtDefineCounterstartval"), 2, 3);
    g->addWidget(makeEntry(P::StopEntry, "txtDefineCounterstopval"), 3, 3);
    chkCounterDefStop_ =
        makeCheck("chkCounterDefStop", "Don't stop. Go Infinite!", &P::chkCounterDefStop_Click);
    g->addWidget(chkCounterDefStop_, 4, 2, 1, 2);
    // The empty column 4 takes the spare width, so the labels stay next to their editors.
    g->setColumnStretch(4, 1);
    dl->addWidget(define);
    dl->addWidget(helpFrame("fraDefinitionDescription", "lblDefHelp", lblDefHelp_));
    // The page was made without a parent; adding it as a tab gives it to the tab widget, which
    // then deletes it. Its position, 0, matters too, because eventFilter tells the tabs apart by
    // index.
    tabCounterAccess_->addTab(defs, QStringLiteral("Counter Definitions"));

    // Control tab.
    auto* ctls = new QWidget;
    auto* cl = new QVBoxLayout(ctls);
    auto* ctop = new QHBoxLayout;
    ctop->addWidget(makeCombo(P::ControlCounterNum, "cmbControlCounterCounterNum"));
    combo(P::ControlCounterNum)->setMinimumContentsLength(24);
    chkCTLUseForAll_ = makeCheck("chkCTLUseForAll", "Use these settings for all Counters!",
                                 &P::chkCTLUseForAll_Click);
    ctop->addWidget(chkCTLUseForAll_);
    ctop->addStretch();
    cl->addLayout(ctop);
    auto* middle = new QHBoxLayout;
    auto* control = makeFrame("fraCounterControl", "Control");
    auto* cg = new QGridLayout(control);
    cg->addWidget(makeLabel("lblControlCounterStatus", "Status:"), 0, 0);
    cg->addWidget(makeCombo(P::Status, "cmbControlCounterStatus"), 0, 1);
    cg->addWidget(makeLabel("lblControlCounterColor", "Color:"), 1, 0);
    cg->addWidget(makeCombo(P::Color, "cmbControlCounterColor"), 1, 1);
    cg->addWidget(makeLabel("lblControlCounterBlink", "Blink:"), 2, 0);
    cg->addWidget(makeCombo(P::Blink, "cmbControlCounterBlink"), 2, 1);
    cg->addWidget(makeLabel("lblControlCounterInvers", "Inverse:"), 3, 0);
    cg->addWidget(makeCombo(P::Inverse, "cmbControlCounterInverse"), 3, 1);
    middle->addWidget(control);
    auto* exampleColumn = new QVBoxLayout;
    picExample_ = named(new QLabel(this), "picExample");
    // refresh sizes the example picture from this label, so the fixed size here also fixes the
    // drawing area.
    picExample_->setFixedSize(150, 50);
    exampleColumn->addWidget(picExample_);
    auto* info = makeFrame("fraCTLExample", "Example Information");
    auto* il = new QVBoxLayout(info);
    lblCTLExampleColor_ = named(new QLabel(info), "lblCTLExampleColor");
    lblCTLExampleBlink_ = named(new QLabel(info), "lblCTLExampleBlink");
    lblCTLExampleInverse_ = named(new QLabel(info), "lblCTLExampleInverse");
    il->addWidget(lblCTLExampleColor_);
    il->addWidget(lblCTLExampleBlink_);
    il->addWidget(lblCTLExampleInverse_);
    exampleColumn->addWidget(info);
    middle->addLayout(exampleColumn);
    cl->addLayout(middle);
    cl->addWidget(helpFrame("fraControlDescription", "lblCTLHelp", lblCTLHelp_));
    tabCounterAccess_->addTab(ctls, QStringLiteral("Counter Control"));

    // Only set up here. refresh starts and stops the timer by the panel's timerRunning flag.
    tmrExampleBlink_ = named(new QTimer(this), "tmrExampleBlink");
    tmrExampleBlink_->setInterval(static_cast<int>(P::kBlinkInterval.count()));
    connect(tmrExampleBlink_, &QTimer::timeout, this, [this] { blinkTick(); });

    auto* buttons = new QHBoxLayout;
    // The last number of each entry is a CounterUpdate action: 1 defines and controls, 2 defines,
    // 3 controls. The values must stay in step with that enum, because sender compares against it.
    const struct {
        const char *name, *caption, *tip;
        int action;
    } sends[] = {
        {"cmdDefineCounters", "Define Counters", "This will define counters on displays!", 2},
        {"cmdControlCounters", "Control Counters", "This will control counters on displays!", 3},
        {"cmdDefAndCtlCounters", "Define and Control Counters",
         "This will define and then control counters on the displays!", 1}};
    for (const auto& s : sends) {
        auto* b = named(new QPushButton(QString::fromLatin1(s.caption), this), s.name);
        b->setToolTip(QString::fromLatin1(s.tip));
        // Copied so that the lambda holds the number itself; the table is gone once build returns.
        const int action = s.action;
        connect(b, &QPushButton::clicked, this, [this, action] { send(action); });
        buttons->addWidget(b);
    }
    buttons->addStretch();
    auto* close = named(new QPushButton(QStringLiteral("Close"), this), "cmdClose");
    bold(close);
    connect(close, &QPushButton::clicked, this, [this] { accept(); });
    buttons->addWidget(close);
    root->addLayout(buttons);
}

// Copies the panel's state to the widgets and reads nothing back as input. It runs after each
// handler, so it writes lists and texts only where they differ and can be called at any time after
// build.
void dlgCounters::refresh() {
    const CounterPanel::State& s = panel_.state();
    for (int l = 0; l < P::kListCount; ++l) {
        QComboBox* c = combos_[l];
        // Clearing and refilling a combo changes its index several times; the blocker keeps those
        // steps from being signalled.
        const QSignalBlocker block(c);
        const auto& items = s.lists[l].items;
        // Compares the count first and then the texts up to the first difference. An unchanged
        // list is not rebuilt, and only its index is set.
        bool same = c->count() == static_cast<int>(items.size());
        for (int i = 0; same && i < c->count(); ++i)
            same = c->itemText(i) == toQString(items[static_cast<size_t>(i)].text);
        if (!same) {
            c->clear();
            for (const auto& item : items) c->addItem(toQString(item.text), item.data);
        }
        c->setCurrentIndex(s.lists[l].index);
    }
    for (int e = 0; e < P::kEntryCount; ++e) {
        const QString text = toQString(s.entries[e]);
        // Writing equal text would still move the cursor to the end, so someone typing in the
        // middle of an entry would lose their place after each key.
        if (entries_[e]->text() != text) entries_[e]->setText(text);
    }
    entries_[P::StopEntry]->setEnabled(s.stopEnabled);
    chkDEFOverwrite_->setChecked(s.overwrite);
    chkCounterDefStop_->setChecked(s.infinite);
    chkCTLUseForAll_->setChecked(s.useForAll);
    lblDefHelp_->setText(toQString(s.defHelp));
    lblCTLHelp_->setText(toQString(s.ctlHelp));

    const auto& e = s.example;
    // When the state holds no drawn example, the labels and the picture keep what they showed
    // before.
    if (e.drawn) {
        lblCTLExampleColor_->setText(toQString(e.colorLabel));
        lblCTLExampleBlink_->setText(toQString(e.blinkLabel));
        lblCTLExampleInverse_->setText(toQString(e.inverseLabel));
        QPixmap picture(picExample_->size());
        picture.fill(rgb(e.background));
        // With the text off, only the filled background is shown, which gives the dark half of a
        // blink.
        if (e.textShown) {
            QPainter p(&picture);
            p.setPen(rgb(e.textColor));
            p.setFont(QFont(QStringLiteral("Arial"), 20));
            // The text area starts 10 pixels down and is shortened by the same amount, so in the
            // 50 pixel high label it is 40 high and ends at the lower edge.
            p.drawText(QRect(0, 10, picture.width(), picture.height() - 10),
                       Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Example"));
        }
        picExample_->setPixmap(picture);
    }
    // Calling start on a running timer would begin its interval again, so frequent refreshes could
    // hold back the next tick. An active timer is therefore left alone.
    if (s.timerRunning && !tmrExampleBlink_->isActive()) tmrExampleBlink_->start();
    if (!s.timerRunning) tmrExampleBlink_->stop();
}

// The tick changes the panel's state first; the refresh after it redraws the example and stops the
// timer if the panel no longer wants it.
void dlgCounters::blinkTick() {
    runHandler(
        "dlgCounters.tmrExampleBlink_Timer", [this] { panel_.Tick(); }, [this] { refresh(); });
}

void dlgCounters::send(int action) {
    runHandler(
        "dlgCounters.cmdSend_Click",
        [this, action] {
            // Entries are committed before the settings are handed over, so a value still being
            // edited is part of what is sent. The refresh in between shows the committed values
            // while the update window is open.
            panel_.CommitShown();
            refresh();
            // With the default function this call blocks until the update window closes. An empty
            // function sends nothing.
            if (sender()) sender()(action, panel_.settings());
        },
        [this] { refresh(); });
}

// Accepting, rejecting and the title bar's close button all end here. closed_ lets the panel's
// Close run once even if done is called again, and the timer stops first so that no tick reaches a
// closed panel.
void dlgCounters::done(int r) {
    if (!closed_) {
        closed_ = true;
        tmrExampleBlink_->stop();
        runHandler("dlgCounters.Form_Unload", [this] { panel_.Close(); });
    }
    QDialog::done(r);
}

bool dlgCounters::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            // The tab bar carries its own object name, so the name of the tab widget is passed in
            // its place; other widgets report the name given in build.
            const std::string name = watched == tabCounterAccess_->tabBar()
                                         ? std::string("tabCounterAccess")
                                         : fromQString(watched->objectName());
            // Index 1 is the control tab, from the order in which build adds the pages.
            const bool controlTab = tabCounterAccess_->currentIndex() == 1;
            runHandler(
                "dlgCounters.MouseDown",
                [this, name, controlTab] { panel_.RightClick(name, controlTab); },
                [this] { refresh(); });
            // A right press on the tab bar ends here, so it does not reach the tabs. For other
            // widgets the press goes on as usual.
            return name != "tabCounterAccess" ? false : true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        for (int e = 0; e < P::kEntryCount; ++e) {
            if (watched != entries_[e]) continue;
            const QString text = static_cast<QKeyEvent*>(event)->text();
            // Only printable characters are tested. Arrow keys have no text and Backspace yields a
            // control character, so both pass and the entry stays editable. Pasted text does not
            // come by this way but reaches the panel through textEdited.
            if (!text.isEmpty() && text.at(0).isPrint() &&
                !P::KeyAccepted(static_cast<char>(text.at(0).toLatin1())))
                return true;  // dropped
        }
    } else if (event->type() == QEvent::FocusOut) {
        for (int e = 0; e < P::kEntryCount; ++e) {
            if (watched != entries_[e]) continue;
            const auto entry = static_cast<P::Entry>(e);
            // Tells the panel that editing has ended and shows what it made of the text. The event
            // then continues to the entry, which needs it for its own focus handling.
            runHandler(
                "dlgCounters.Entry_LostFocus", [this, entry] { panel_.EntryLostFocus(entry); },
                [this] { refresh(); });
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace lumi
