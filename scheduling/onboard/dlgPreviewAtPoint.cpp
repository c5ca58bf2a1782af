/*
 * Puts controls around a PreviewAtPoint model that decides what plays at a given moment. The model
 * is made at the first show from the pointers the caller has set; after that a change of display
 * or time goes into the model, and refresh() redraws the controls from it. While the code itself
 * fills the controls, syncing_ is true and their change signals are ignored. The Preview button
 * asks the model for one joined playfile and passes it on to the services.
 */
#include "scheduling/onboard/dlgPreviewAtPoint.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "core/playfile/FrameInfoClass.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/CenterForm.h"
#include "platform/widgets/WindowKit.h"
#include "scheduling/onboard/OnBoardServices.h"
#include "scheduling/onboard/PreviewAtPoint.h"
#include "scheduling/onboard/QtDates.h"

namespace lumi::onboard {

dlgPreviewAtPoint::dlgPreviewAtPoint(QWidget* parent) : QDialog(parent) {
    setObjectName("dlgPreviewAtPoint");
    setWindowTitle("Schedule Preview @ Point in time");
    cmbDisplayList_ = named(new QComboBox(this), "cmbDisplayList");
    // Qt shows this text while no entry is current (index -1), so the list itself needs no row for
    // it.
    cmbDisplayList_->setPlaceholderText("All Displays");
    dtPreviewTime_ = named(new QDateTimeEdit(this), "dtPreviewTime");
    dtPreviewTime_->setDisplayFormat("hh:mm AP  MMM-dd-yyyy");
    auto* rule = named(new QFrame(this), "lnTop");
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    auto* frame =
        named(new QGroupBox("Playfiles that will play on the sign at the selected time.", this),
              "fraPLayfiles");
    lstPlayfiles_ = named(new QListWidget(frame), "lstPlayfiles");
    (new QVBoxLayout(frame))->addWidget(lstPlayfiles_);
    cmdPreview_ =
        named(new QPushButton(style()->standardIcon(QStyle::SP_MediaPlay), "Preview", this),
              "cmdPreview");
    QFont bold("MS Sans Serif", 12);
    bold.setBold(true);
    cmdPreview_->setFont(bold);

    auto* top = new QGridLayout;
    top->addWidget(new QLabel("Display to view:", this), 0, 0);
    top->addWidget(cmbDisplayList_, 0, 1);
    top->addWidget(new QLabel("Time To Preview @", this), 1, 0);
    top->addWidget(dtPreviewTime_, 1, 1);
    top->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(rule);
    layout->addWidget(frame, 1);
    layout->addWidget(cmdPreview_, 0, Qt::AlignHCenter);
    resize(520, 380);

    // setCurrentIndex in load() raises this signal too, so syncing_ has to filter it out. Before
    // load() has made the model there is nothing to change either.
    connect(cmbDisplayList_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (syncing_ || !model_) return;
        runHandler(
            "dlgPreviewAtPoint.cmbDisplayList_Click", [&] { model_->choose(index); },
            [this] { refresh(); });
    });
    // refresh() sets this control from the model, which raises the same signal; without the
    // syncing_ test that would write the value back and start another refresh.
    connect(dtPreviewTime_, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& t) {
        if (syncing_ || !model_) return;
        runHandler(
            "dlgPreviewAtPoint.dtPreviewTime_Change", [&] { model_->moment(fromQDateTime(t)); },
            [this] { refresh(); });
    });
    connect(cmdPreview_, &QPushButton::clicked, this, [this] {
        runHandler("dlgPreviewAtPoint.cmdPreview_Click", [this] { cmdPreview_Click(); });
    });
}

// Defined here because the header only forward-declares PreviewAtPoint, and unique_ptr needs the
// complete type to delete it.
dlgPreviewAtPoint::~dlgPreviewAtPoint() = default;

void dlgPreviewAtPoint::showEvent(QShowEvent* event) {
    // The model doubles as the "already loaded" mark. If load() returned early because a pointer
    // was null, the next show tries again.
    if (!model_) trappedVoid("dlgPreviewAtPoint.Form_Load", [this] { load(); });
    QDialog::showEvent(event);
}

void dlgPreviewAtPoint::load() {
    if (!obCurrSched || !obDisplays) return;
    model_ = std::make_unique<PreviewAtPoint>(*obCurrSched, *obDisplays);
    // Must come before displays() and chosen() are read below, as it prepares the list with the
    // caller's display preselected.
    model_->FillDisplayList(sDisplayToSelect);
    syncing_ = true;
    for (const std::string& name : model_->displays())
        cmbDisplayList_->addItem(style()->standardIcon(QStyle::SP_ComputerIcon), toQString(name));
    cmbDisplayList_->setCurrentIndex(model_->chosen());
    syncing_ = false;
    model_->moment(nowDate());
    refresh();
    CenterForm(*this);
}

void dlgPreviewAtPoint::refresh() {
    syncing_ = true;
    // Reads the moment back from the model, so the control shows what the model holds and not what
    // was last typed.
    dtPreviewTime_->setDateTime(toQDateTime(model_->moment()));
    lstPlayfiles_->clear();
    for (const std::string& line : model_->lines()) lstPlayfiles_->addItem(toQString(line));
    cmdPreview_->setEnabled(model_->previewEnabled());
    syncing_ = false;
}

void dlgPreviewAtPoint::cmdPreview_Click() {
    // The joined playfile is owned here and is freed when this handler returns, after
    // previewPlayfile has finished with the reference. With no display selected the name passed
    // along is empty.
    std::unique_ptr<FrameInfoClass> joined = model_->joinedPlayfile();
    services().previewPlayfile(fromQString(cmbDisplayList_->currentText()), *joined);
}

}  // namespace lumi::onboard
