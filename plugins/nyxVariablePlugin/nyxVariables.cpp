/*
 * Sends the edition's variables to a display just before a transmission, behind a modal window,
 * and connects the plug-in's entry points to its other windows. StartPreTransmit builds the window
 * and UpdateVars blocks in exec(); the first show event queues RunUpdate, which runs on the same
 * thread and then ends the exec(). The flags started_ and done_ keep that to one run and hold the
 * window open until it is over. The plug-in's entry points run inside a trap that carries their
 * name.
 */
#include "plugins/nyxVariablePlugin/nyxVariables.h"

#include <QCloseEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/Error.h"
#include "platform/widgets/OneWayClose.h"
#include "pluginhost/nyxPluginMaster.h"
#include "plugins/nyxVariablePlugin/VariableLabels.h"
#include "plugins/nyxVariablePlugin/WorkbookLink.h"
#include "plugins/nyxVariablePlugin/clsVarUpdater.h"
#include "plugins/nyxVariablePlugin/dlgVarCmdInserter.h"
#include "plugins/nyxVariablePlugin/dlgVariables.h"
#include "transmission/control/nyxDispTrans.h"

namespace lumi {

std::vector<clsVarSetupInfo> AllVariables(const VariableEdition& edition) {
    std::vector<clsVarSetupInfo> all;
    for (std::int16_t n = 1; n <= edition.capacity(); ++n) all.push_back({edition.isText(n), n});
    return all;
}

dlgTransmitVars::dlgTransmitVars(const VariableEdition& edition, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      edition_(edition),
      oleVarGrab_(std::make_unique<WorkbookLinkHolder>()) {
    setObjectName(QStringLiteral("dlgTransmitVars"));
    setWindowTitle(QStringLiteral("Variable Update"));
    lblStatus_ = new QLabel(QStringLiteral("Updating............."), this);
    lblStatus_->setObjectName(QStringLiteral("lblStatus"));
    QFont font = lblStatus_->font();
    font.setPointSize(24);
    font.setBold(true);
    lblStatus_->setFont(font);
    lblStatus_->setStyleSheet(QStringLiteral("color: red"));
    lblStatus_->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(lblStatus_);
    nyxPluginMaster1_ = new nyxPluginMaster(this);
    nyxPluginMaster1_->setObjectName(QStringLiteral("nyxPluginMaster1"));
    nyxPluginMaster1_->hide();
    closeOneWay(this);
}

dlgTransmitVars::~dlgTransmitVars() = default;

bool dlgTransmitVars::RunUpdate(nyxDispTrans* bComm) {
    // Without a control the status text stays at "Updating", since the label is set only after a
    // send was tried.
    if (!bComm) return false;
    clsVarUpdater updater(edition_);
    updater.nyxTransmitionCTL = bComm;
    updater.nyxPluginCTL = nyxPluginMaster1_;
    updater.VarsToSend = AllVariables(edition_);
    updater.oleVarGrab = oleVarGrab_.get();
    std::int16_t dest = -1;
    bool ok = updater.UpdateVariableAttributesOnDisplay(dest);
    // The data goes out only after the attributes were accepted; a failure there skips it and
    // shows "FAILED!".
    if (ok) ok = updater.UpdateVariableDataOnDisplay(dest);
    lblStatus_->setText(ok ? QStringLiteral("Successful") : QStringLiteral("FAILED!"));
    return ok;
}

void dlgTransmitVars::UpdateVars(nyxDispTrans* bComm) {
    // Stored before exec(), because the update queued by showEvent reads it while exec() is still
    // running.
    control_ = bComm;
    exec();
}

void dlgTransmitVars::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window can get more than one show event, for example after being hidden; only the first
    // may start the sends.
    if (started_) return;
    started_ = true;
    // Runs once the window is on screen, so that "Updating" shows.
    QTimer::singleShot(0, this, [this] {
        trappedVoid("dlgTransmitVars.Form_Activate", [this] {
            repaint();
            (void)RunUpdate(control_);
        });
        // Set before accept() and outside the trapped call, so that closeEvent no longer refuses
        // once the update is over, whether or not it succeeded.
        done_ = true;
        accept();
    });
}

void dlgTransmitVars::closeEvent(QCloseEvent* event) {
    if (!done_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

namespace {

const VariableEdition& editionOf(plugins::ShellLibrary library) {
    return library == plugins::ShellLibrary::XJQVariables ? VariableEdition::xjq()
                                                          : VariableEdition::general();
}

}  // namespace

VariablesPlugin::VariablesPlugin(plugins::ShellLibrary library)
    : PluginShell(library), edition_(editionOf(library)) {
    trappedVoid("Class_Initialize", [this] { RegisterVariableLabels(edition_); });
}

bool VariablesPlugin::DoesPreTransmit() {
    return trapped("DoesPreTransmit", false, [this] { return UpdateOnTransmit(edition_); });
}

void VariablesPlugin::StartPlugin(QObject*& /*bActive*/) {
    trappedVoid("StartPlugin", [this] {
        dlgVariables manager(edition_);
        manager.exec();
    });
}

void VariablesPlugin::StartFrameFeature(QObject*& fMyFrm) {
    trappedVoid("StartFrameFeature", [&] {
        dlgVarCmdInserter selector(edition_);
        selector.fFrm = fMyFrm;
        selector.exec();
    });
}

void VariablesPlugin::StartPreTransmit(QObject*& nyxObject, QObject*& /*pFile*/) {
    trappedVoid("StartPreTransmit", [&] {
        dlgTransmitVars window(edition_);
        // The cast gives null for an object of another class; RunUpdate then returns false and the
        // window closes without sending.
        window.UpdateVars(qobject_cast<nyxDispTrans*>(nyxObject));
    });
}

void VariablesPlugin::ExecuteMethod(QString& sMethod, QString& /*strParam1*/,
                                    QString& /*strParam2*/, bool& /*bGetStatus*/) {
    // The comparison is case-sensitive, and any other method name is ignored without an error.
    if (sMethod != QLatin1String("InitVariables")) return;
    trappedVoid("ExecuteMethod", [this] { RegisterVariableLabels(edition_); });
}

}  // namespace lumi
