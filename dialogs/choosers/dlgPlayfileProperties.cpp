/*
 * Builds a fixed-width dialog of eight text labels and fills them with figures computed from a
 * playfile and a display list. The wrapper class creates the window on first use; it hands over
 * the playfile pointer at once but the display list only when the window is shown. Becoming
 * visible or active triggers a new calculation, so changes made to the playfile while a modeless
 * window is open appear when the user returns to it. Both pointers are borrowed and must outlive
 * their use by the window.
 */
#include "dialogs/choosers/dlgPlayfileProperties.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/FrameInfoClass.h"
#include "dialogs/choosers/PlayfileProperties.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/CenterForm.h"
#include "platform/widgets/WindowKit.h"

namespace lumi {

dlgPlayfileProperties::dlgPlayfileProperties(QWidget* parent) : QDialog(parent) {
    setObjectName("dlgPlayfileProperties");
    setWindowTitle("Properties");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    QFont font("Times New Roman");
    font.setPointSize(12);
    font.setBold(true);
    // Entry i names labels_[i], which CalculateNumbers() fills from texts[i], so this order must
    // match that of the computed texts. The loop below needs one entry for each element of
    // labels_, or it would read past the end.
    const char* names[] = {"lblTotalNUmofDisplayFrames",
                           "lblTotalNumberOfValidPlaylines",
                           "lblTotalPictureFrames",
                           "lblTotalScrollingTextFrames",
                           "lblTotalNumberOfStaticTextFrames",
                           "lblTotalCommandFiles",
                           "lblTotalDelay",
                           "lblPlayTime"};
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        labels_[i] = named(new QLabel, names[i]);
        labels_[i]->setFont(font);
        // Only index 7 fails this test (8 < 8) and shares a row with the star that points to the
        // note below.
        if (i + 1 < labels_.size()) {
            layout->addWidget(labels_[i]);
        } else {
            auto* row = new QHBoxLayout;
            row->addWidget(labels_[i]);
            auto* star = named(new QLabel("*"), "lblStar");
            star->setFont(font);
            row->addWidget(star);
            row->addStretch();
            layout->addLayout(row);
        }
    }
    layout->addSpacing(16);
    auto* note =
        named(new QLabel("* Different Sign Sizes, Sign Type and Configuration might change "
                         "actual play times Based on Single Color Herald 24x96 (with "
                         "Standard Fonts only)"),
              "lblNote");
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignCenter);
    layout->addWidget(note);
    auto* close = named(new QPushButton("Close"), "cmdClose");
    close->setDefault(true);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(close);
    row->addStretch();
    layout->addLayout(row);
    // Integer division gives 402 pixels. The height is not fixed here, so it follows the wrapped
    // note.
    setFixedWidth(6030 / 15);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    CenterForm(*this);
}

void dlgPlayfileProperties::CalculateNumbers() {
    // Until both pointers are set the labels keep their current text, which is empty in a new
    // window.
    if (!PropFrameInfo || !dDispInfo) return;
    runHandler("dlgPlayfileProperties.CalculateNumbers", [this] {
        // The lumi:: prefix is needed: inside this class the plain name finds the member, which
        // takes no arguments.
        const auto texts = lumi::CalculateNumbers(*PropFrameInfo, *dDispInfo);
        for (std::size_t i = 0; i < labels_.size(); ++i)
            labels_[i]->setText(toQString(texts[i].text));
    });
}

void dlgPlayfileProperties::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    CalculateNumbers();
}

void dlgPlayfileProperties::changeEvent(QEvent* e) {
    QDialog::changeEvent(e);
    // Qt sends ActivationChange on losing the focus too; the second test limits the work to
    // gaining it.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) CalculateNumbers();
}

clsFrm_PFile_Props::clsFrm_PFile_Props() = default;
clsFrm_PFile_Props::~clsFrm_PFile_Props() = default;

dlgPlayfileProperties& clsFrm_PFile_Props::ensureWindow() {
    // The window has no parent and belongs to window_, so closing it only hides it and a later
    // Show() uses the same object.
    if (!window_) window_ = std::make_unique<dlgPlayfileProperties>();
    return *window_;
}

// The pointer is kept in the window, so setting it creates the window. A window already on screen
// shows the new figures at its next activation, not at this assignment.
void clsFrm_PFile_Props::PropFrameInfo(FrameInfoClass* playfile) {
    ensureWindow().PropFrameInfo = playfile;
}

FrameInfoClass* clsFrm_PFile_Props::PropFrameInfo() { return ensureWindow().PropFrameInfo; }

void clsFrm_PFile_Props::Show(int16_t mode) {
    dlgPlayfileProperties& w = ensureWindow();
    // Copied on each Show(); a later change of the wrapper's field reaches the window only with
    // the next call.
    w.dDispInfo = dDispInfo;
    // Mode 1 blocks until the dialog is closed; other values open it modeless and return at once.
    if (mode == 1) {
        w.exec();
    } else {
        w.show();
    }
}

}  // namespace lumi
