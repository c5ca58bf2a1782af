/*
 * Shows a fixed table of colours as push buttons and returns the one picked. The table kPlaces
 * drives it all: its index names the button, gives the grid cell and is the value kept in chosen_.
 * Prepare stores the old colour in result_ and marks its box, clicks only move chosen_, and ok()
 * copies the chosen colour into result_ before closing, so a cancelled dialog still answers with
 * the old colour. A small wrapper keeps one dialog alive between calls.
 */
#include "dialogs/frameeditor/dlgColorPick.h"

#include <QGridLayout>
#include <QPushButton>

#include "dialogs/frameeditor/DisplayColour.h"
#include "platform/widgets/CenterForm.h"

namespace lumi {

namespace {

// Index, colour and place (row, column; column -1 spans both).
struct BoxPlace {
    uint32_t colour;
    int row, column;
};
constexpr BoxPlace kPlaces[dlgColorPick::kBoxes] = {
    {255, 1, 0},      {16711935, 0, 0}, {65535, 2, 0},    {65280, 0, 1},
    {16711680, 1, 1}, {16776960, 2, 1}, {16777215, 3, -1}};

// Unpacks the bytes from low to high as red, green and blue: 16711935 is 0xFF00FF and gives
// rgb(255,0,255), while 65535 is 0x00FFFF and gives rgb(255,255,0).
QString boxStyle(uint32_t colour, bool raised) {
    const QString rgb = QString("rgb(%1,%2,%3)")
                            .arg(colour & 0xFF)
                            .arg((colour >> 8) & 0xFF)
                            .arg((colour >> 16) & 0xFF);
    return QString("QPushButton { background: %1; %2 }")
        .arg(rgb, raised ? "border: 3px outset #d0d0d0;" : "border: none;");
}

}  // namespace

uint32_t dlgColorPick::boxColour(int index) { return kPlaces[index].colour; }

dlgColorPick::dlgColorPick(QWidget* parent) : QDialog(parent) {
    setObjectName("dlgColorPick");
    setWindowTitle("Sign Color Picker");
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < kBoxes; ++i) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString("picColor%1").arg(i));
        b->setFixedSize(72, 48);
        // Without focus the boxes stay out of the Tab order, and Enter stays with the default OK
        // button.
        b->setFocusPolicy(Qt::NoFocus);
        b->setStyleSheet(boxStyle(kPlaces[i].colour, false));
        connect(b, &QPushButton::clicked, this, [this, i] { SelectColorBox(i); });
        if (kPlaces[i].column < 0)
            grid->addWidget(b, kPlaces[i].row, 0, 1, 2, Qt::AlignHCenter);
        else
            grid->addWidget(b, kPlaces[i].row, kPlaces[i].column);
        boxes_[i] = b;
    }
    auto* okButton = new QPushButton("OK", this);
    okButton->setObjectName("cmdOK");
    okButton->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("cmdCancel");
    grid->addWidget(okButton, 4, 0);
    grid->addWidget(cancel, 4, 1);
    connect(okButton, &QPushButton::clicked, this, [this] { ok(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    CenterForm(*this);
}

void dlgColorPick::SelectColorBox(int index) {
    for (int i = 0; i < kBoxes; ++i)
        boxes_[i]->setStyleSheet(boxStyle(kPlaces[i].colour, i == index));
    chosen_ = index;
}

void dlgColorPick::Prepare(uint32_t sOldColor) {
    // result_ is set even when no box has this colour; in that case chosen_ and the marked box
    // stay as they were.
    result_ = sOldColor;
    for (int i = 0; i < kBoxes; ++i) {
        if (kPlaces[i].colour == sOldColor) {
            SelectColorBox(i);
            break;
        }
    }
}

void dlgColorPick::ok() {
    result_ = kPlaces[chosen_].colour;
    accept();
}

uint32_t dlgColorPick::GetColor(uint32_t sOldColor) {
    Prepare(sOldColor);
    exec();
    return result_;
}

clsFrm_Color_Picker::clsFrm_Color_Picker() = default;
clsFrm_Color_Picker::~clsFrm_Color_Picker() = default;

dlgColorPick& clsFrm_Color_Picker::window() {
    if (!window_) window_ = std::make_unique<dlgColorPick>();
    return *window_;
}

uint32_t clsFrm_Color_Picker::GetColor(uint32_t sOldColor) { return window().GetColor(sOldColor); }

}  // namespace lumi
