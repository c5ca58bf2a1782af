/*
 * Lets the user edit a ConversionOptions object directly: the widgets start from its values, and
 * each change is written back at once. There is no separate reading of the widgets when Send is
 * pressed, so its handler works on options that are already up to date.
 */
#include "plugins/nyxFileManagement/dlgConversionInfo.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/widgets/WindowKit.h"

namespace lumi {

dlgConversionInfo::dlgConversionInfo(ConversionOptions& options, QWidget* parent)
    : QDialog(parent), options_(options) {
    setObjectName(QStringLiteral("dlgConversionInfo"));
    setWindowTitle(QStringLiteral("File Conversion Information"));
    // Loading comes first because the widgets below take their starting state from options_.
    options_.LoadConversionSettings();

    auto* optConvertFrame = named(
        new QRadioButton(QStringLiteral("Convert file into Display format:")), "optConvertFrame");
    auto* optDoNotConvert =
        named(new QRadioButton(QStringLiteral("Do not convert file. Just send it as it is.")),
              "optDoNotConvert");
    auto* fra = named(new QGroupBox(QStringLiteral("Conversion Options")), "fraConversionOptions");
    auto* chkConvertPhoto =
        named(new QCheckBox(QStringLiteral("Convert to Photorealistic.")), "chkConvertPhoto");
    auto* optCrop =
        named(new QRadioButton(QStringLiteral("Crop Picture to Fit Display")), "optCrop");
    auto* optStretch =
        named(new QRadioButton(QStringLiteral("Stretch Picture to Fit Display")), "optStretch");
    auto* cmdSend = named(new QPushButton(QStringLiteral("Send!")), "cmdSend");
    // Two groups keep the pairs independent, so choosing crop or stretch never clears the choice
    // between converting and sending as is.
    auto* outer = new QButtonGroup(this);
    outer->addButton(optConvertFrame);
    outer->addButton(optDoNotConvert);
    auto* inner = new QButtonGroup(this);
    inner->addButton(optCrop);
    inner->addButton(optStretch);

    // These run before the connections are made, so setting the start state writes nothing back.
    // Both buttons of a pair are set because unchecking one does not check the other: with
    // optConvertFrame false, it is the second line that marks optDoNotConvert.
    optConvertFrame->setChecked(options_.optConvertFrame);
    optDoNotConvert->setChecked(!options_.optConvertFrame);
    optStretch->setChecked(options_.optStretch);
    optCrop->setChecked(!options_.optStretch);
    chkConvertPhoto->setChecked(options_.chkConvertPhoto);
    fra->setEnabled(options_.OptionsEnabled());

    auto* frame = new QVBoxLayout(fra);
    frame->addWidget(chkConvertPhoto);
    frame->addWidget(optCrop);
    frame->addWidget(optStretch);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(optConvertFrame);
    layout->addWidget(fra);
    layout->addWidget(optDoNotConvert);
    layout->addWidget(cmdSend, 0, Qt::AlignRight);

    // One handler serves the pair, since picking optDoNotConvert unchecks this button and arrives
    // here as false. The option is stored before OptionsEnabled() is asked, so the answer can
    // follow the new choice.
    connect(optConvertFrame, &QRadioButton::toggled, this, [this, fra](bool on) {
        options_.optConvertFrame = on;
        fra->setEnabled(options_.OptionsEnabled());
    });
    connect(optStretch, &QRadioButton::toggled, this,
            [this](bool on) { options_.optStretch = on; });
    connect(chkConvertPhoto, &QCheckBox::toggled, this,
            [this](bool on) { options_.chkConvertPhoto = on; });
    connect(cmdSend, &QPushButton::clicked, this, [this] {
        runHandler("dlgConversionInfo.cmdSend_Click", [this] { options_.cmdSend_Click(); });
        accept();
    });
}

}  // namespace lumi
