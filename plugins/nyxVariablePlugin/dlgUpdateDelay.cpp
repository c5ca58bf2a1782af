/*
 * Asks for displays and lets the user give each one a delay before its variable update. Showing
 * the window queues fill, which calls the display chooser and makes one row per name; apply writes
 * a choice into a row, either from the box laid over the current row or from the box that sets all
 * rows. The rows are the only place where the delays are kept until startUpdate joins them into
 * strDelays. Names in strDisplays and minutes in strDelays are both comma-separated and match by
 * position.
 */
#include "plugins/nyxVariablePlugin/dlgUpdateDelay.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "dialogs/choosers/dlgMultipleDisplays.h"
#include "platform/Error.h"
#include "platform/MessageBox.h"
#include "platform/Numbers.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/OneWayClose.h"
#include "platform/widgets/StatusIcons.h"

namespace lumi {

// Pairs of label and minutes. A position in this table is also the item index in both combo boxes
// and the `choice` given to apply, so the order is shared by all of them.
const std::vector<std::pair<std::string, int>>& DelayChoices() {
    static const std::vector<std::pair<std::string, int>> kChoices = {
        {"Now", 0},        {"in 15 Min.", 15},      {"in 30 Min.", 30}, {"in 45 Min.", 45},
        {"in 1 h.", 60},   {"in 1 h. 30 Min.", 90}, {"in 2 h. ", 120},  {"in 3 h.", 180},
        {"in 4 h.", 240},  {"in 5 h.", 300},        {"in 6 h.", 360},   {"in 7 h.", 420},
        {"in 8 h.", 480},  {"in 9 h.", 540},        {"in 10 h.", 600},  {"in 11 h.", 660},
        {"in 12 h.", 720}, {"in 15 h.", 900},       {"in 20 h.", 1200}, {"in 24 h.", 1440},
        {"in 36 h.", 2160}};
    return kChoices;
}

namespace {

// Items are added in table order with nothing before them, which keeps the box index equal to the
// table index.
QComboBox* delayBox(QWidget* parent, const char* name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    for (const auto& [text, minutes] : DelayChoices()) box->addItem(toQString(text), minutes);
    return box;
}

}  // namespace

dlgUpdateDelay::dlgUpdateDelay(QWidget* parent, std::function<std::string()> chooseDisplays)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      choose_(std::move(chooseDisplays)) {
    // A caller may supply its own source of display names; without one the standard chooser window
    // is used.
    if (!choose_) choose_ = [] { return clsGetMultipleDisplays().GetMultipleDisplays(); };
    setObjectName(QStringLiteral("dlgUpdateDelay"));
    setWindowTitle(QStringLiteral("Variable Update Delay Setup"));
    lstvDisplayStatus_ = new QTreeWidget(this);
    lstvDisplayStatus_->setObjectName(QStringLiteral("lstvDisplayStatus"));
    lstvDisplayStatus_->setHeaderLabels(
        {QStringLiteral("Display Name"), QStringLiteral("Update"), QStringLiteral("Delay")});
    lstvDisplayStatus_->setRootIsDecorated(false);
    lstvDisplayStatus_->setColumnWidth(0, 180);
    lstvDisplayStatus_->setColumnWidth(1, 150);
    lstvDisplayStatus_->setFixedSize(420, 220);
    cbDelay_ = delayBox(lstvDisplayStatus_, "cbDelay");
    cbDelay_->hide();
    cbDelayAll_ = delayBox(this, "cbDelayAll");
    auto* lblAll = new QLabel(QStringLiteral("Set for All"), this);
    auto* cmdStart = new QPushButton(QStringLiteral("Start Update"), this);
    cmdStart->setObjectName(QStringLiteral("cmdStartUpdate"));
    auto* cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(lstvDisplayStatus_, 0, 0, 1, 4);
    layout->addWidget(lblAll, 1, 0);
    layout->addWidget(cbDelayAll_, 1, 1);
    layout->addWidget(cmdStart, 1, 2);
    layout->addWidget(cmdCancel, 1, 3);

    // The activated signal comes only from the user's choice, not from setCurrentIndex, so
    // placeBox can set the box without writing back into a row.
    connect(cbDelay_, &QComboBox::activated, this, [this](int i) {
        if (auto* row = lstvDisplayStatus_->currentItem()) apply(row, i);
    });
    connect(cbDelayAll_, &QComboBox::activated, this, [this](int i) {
        for (int r = 0; r < lstvDisplayStatus_->topLevelItemCount(); ++r)
            apply(lstvDisplayStatus_->topLevelItem(r), i);
        // The overlaid box is brought in line by hand, as changing the text of its row does not
        // update it.
        cbDelay_->setCurrentIndex(i);
    });
    connect(lstvDisplayStatus_, &QTreeWidget::currentItemChanged, this, [this] { placeBox(); });
    connect(cmdStart, &QPushButton::clicked, this, [this] { startUpdate(); });
    closeOneWay(
        this,
        [this] {
            bCancel = true;
            return true;
        },
        cmdCancel);
}

void dlgUpdateDelay::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The zero timer defers fill to the event loop, so this window can finish showing before the
    // chooser opens on top of it.
    QTimer::singleShot(0, this, [this] { fill(); });
}

void dlgUpdateDelay::fill() {
    strDisplays = choose_();
    // No names chosen leaves the list as it was.
    if (strDisplays.empty()) return;
    try {
        lstvDisplayStatus_->clear();
        // Clearing the list deletes its items, so the remembered row pointer must not be kept.
        placedOn_ = nullptr;
        size_t at = 0;
        // "A,B" gives the rows A and B: the name after the last comma is added before the loop
        // ends, so there is at least one row and topLevelItem(0) below exists.
        for (;;) {
            const size_t comma = strDisplays.find(',', at);
            const std::string name =
                strDisplays.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
            auto* item = new QTreeWidgetItem({toQString(name), QStringLiteral("Now"), QString()});
            item->setData(0, Qt::UserRole, toQString(name));
            item->setIcon(0, statusIcon("Now"));
            lstvDisplayStatus_->addTopLevelItem(item);
            if (comma == std::string::npos) break;
            at = comma + 1;
        }
        lstvDisplayStatus_->setCurrentItem(lstvDisplayStatus_->topLevelItem(0));
        placeBox();
    } catch (const std::exception& e) {
        MsgBox(std::string("Error Selecting Last Used Variables ") + e.what(), vbCritical);
    }
}

// Choice 5, for example, writes "in 1 h. 30 Min." and "90" and sets the "Scheduled" icon. The
// index must lie within the table, as at() throws otherwise.
void dlgUpdateDelay::apply(QTreeWidgetItem* row, int choice) {
    const auto& [text, minutes] = DelayChoices().at(static_cast<size_t>(choice));
    row->setText(1, toQString(text));
    row->setText(2, QString::number(minutes));
    row->setIcon(0, statusIcon(minutes == 0 && text == "Now" ? "Now" : "Scheduled"));
}

void dlgUpdateDelay::placeBox() {
    auto* row = lstvDisplayStatus_->currentItem();
    if (!row) return;
    const QRect r = lstvDisplayStatus_->visualItemRect(row);
    const int x = lstvDisplayStatus_->columnViewportPosition(1);
    // The row rectangle and the column position are both measured in the viewport, so the box has
    // to be its child to land on the cell. Changing the parent hides a widget, hence the show()
    // below.
    cbDelay_->setParent(lstvDisplayStatus_->viewport());
    cbDelay_->setGeometry(x, r.top(), lstvDisplayStatus_->columnWidth(1), r.height() + 4);
    // The row's text comes from the same table as the box's items, so the exact search finds the
    // row's present choice; index 0 is the fallback.
    const int i = cbDelay_->findText(row->text(1));
    cbDelay_->setCurrentIndex(i < 0 ? 0 : i);
    cbDelay_->show();
    placedOn_ = row;
}

// Three rows set to "in 15 Min.", "in 1 h." and "in 2 h. " give "15,60,120", in the order of the
// names in strDisplays. With no rows strDelays keeps its value, and the window is hidden in both
// cases.
void dlgUpdateDelay::startUpdate() {
    if (lstvDisplayStatus_->topLevelItemCount() > 0) {
        strDelays.clear();
        for (int r = 0; r < lstvDisplayStatus_->topLevelItemCount(); ++r) {
            if (r > 0) strDelays += ",";
            strDelays += std::to_string(static_cast<long long>(
                Val(fromQString(lstvDisplayStatus_->topLevelItem(r)->text(2)))));
        }
    }
    hide();
}

}  // namespace lumi
