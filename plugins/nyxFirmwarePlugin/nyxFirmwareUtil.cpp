/*
 * Opens the wizard as a modal dialog on the stack, so both entry points return only after it has
 * closed, and neither reads or changes its argument.
 */
#include "plugins/nyxFirmwarePlugin/nyxFirmwareUtil.h"

#include "plugins/nyxFirmwarePlugin/dlgFirmwareWizard.h"

namespace lumi {

nyxFirmwareUtil::nyxFirmwareUtil() : PluginShell(plugins::ShellLibrary::Firmware) {}

void nyxFirmwareUtil::StartPlugin(QObject*& /*bActive*/) {
    dlgFirmwareWizard wizard;
    wizard.exec();
}

void nyxFirmwareUtil::StartFrameFeature(QObject*& /*fMyFrm*/) {
    QObject* none = nullptr;
    StartPlugin(none);
}

}  // namespace lumi
