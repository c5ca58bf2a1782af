/*
 * Builds the tip window in code and shows in it whatever TipOfDay holds. The constructor only lays
 * out the widgets and wires the buttons, so the tip label stays blank until load() has read the
 * settings and tips. Later clicks go through runHandler to the same TipOfDay, and
 * DisplayCurrentTip copies its current tip to the label.
 */
#include "editor/frmTip.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "platform/qt/QtText.h"
#include "platform/widgets/CenterForm.h"
#include "platform/widgets/WindowKit.h"

namespace lumi::editor {
namespace {

// Fifteen twips make one pixel, whatever the screen's scaling; 3735 x 2715 gives 249 x 181.
// Integer division drops any remainder.
QRect twips(int left, int top, int width, int height) {
    return {left / 15, top / 15, width / 15, height / 15};
}

}  // namespace

frmTip::frmTip(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmTip"));
    setWindowTitle(QStringLiteral("Tip of the Day"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(5415 / 15, 3285 / 15);

    auto* picture = named(new QFrame(this), "Picture1");
    picture->setGeometry(twips(120, 120, 3735, 2715));
    // Without this the frame would not paint the white Window colour set below.
    picture->setAutoFillBackground(true);
    picture->setFrameShape(QFrame::StyledPanel);
    QPalette white = picture->palette();
    white.setColor(QPalette::Window, Qt::white);
    picture->setPalette(white);
    auto* label1 = named(new QLabel(QStringLiteral("Did you know..."), picture), "Label1");
    label1->setGeometry(twips(540, 180, 2655, 255));
    QFont bold = label1->font();
    bold.setBold(true);
    label1->setFont(bold);
    lblTipText_ = named(new QLabel(picture), "lblTipText");
    // Relative to the frame, not the window: (12, 55) here is (20, 63) in the dialog.
    lblTipText_->setGeometry(twips(180, 825, 3255, 1635));
    lblTipText_->setWordWrap(true);
    lblTipText_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblTipText_->setFont(QFont(QStringLiteral("Tahoma"), 9));
    QPalette blue = lblTipText_->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    lblTipText_->setPalette(blue);

    auto* ok = named(new QPushButton(QStringLiteral("OK"), this), "cmdOK");
    ok->setGeometry(twips(4080, 120, 1215, 375));
    ok->setDefault(true);
    auto* next = named(new QPushButton(QStringLiteral("&Next Tip"), this), "cmdNextTip");
    next->setGeometry(twips(4080, 600, 1215, 375));
    chkLoadTipsAtStartup_ =
        named(new QCheckBox(QStringLiteral("&Show Tips at Startup"), this), "chkLoadTipsAtStartup");
    chkLoadTipsAtStartup_->setGeometry(
        twips(120, 2940, 3735, 315));  // room for the text in this font

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(next, &QPushButton::clicked, this, [this] {
        runHandler(
            "frmTip.cmdNextTip_Click", [this] { tip_.ShowRandomTip(); },
            [this] { DisplayCurrentTip(); });
    });
    // clicked, not toggled: the setChecked in load() must not come back here as if the user had
    // ticked the box.
    connect(chkLoadTipsAtStartup_, &QCheckBox::clicked, this, [this](bool on) {
        runHandler("frmTip.chkLoadTipsAtStartup_Click",
                   [&] { tip_.chkLoadTipsAtStartup_Click(on); });
    });
}

// On false the tick and the text are left untouched.
bool frmTip::load(bool doNotUseReg) {
    CenterForm(*this);
    if (!tip_.Load(doNotUseReg)) return false;
    chkLoadTipsAtStartup_->setChecked(tip_.showAtStartupTicked());
    DisplayCurrentTip();
    return true;
}

void frmTip::DisplayCurrentTip() {
    // With no tips the label keeps its text, and currentTip() is not asked.
    if (!tip_.tips().empty()) lblTipText_->setText(toQString(tip_.currentTip()));
}

}  // namespace lumi::editor
