// The firmware module: its catalogue and plug-in class.
#include "platform/com/ComModule.h"
#include "plugins/nyxFirmwarePlugin/nyxFirmwareUtil.h"

class nyxFirmwarePluginModule : public QObject, public lumi::com::ModuleClasses {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LUMI_COM_MODULE_IID)
    Q_INTERFACES(lumi::com::ComModule)

  public:
    // The lambda makes a new nyxFirmwareUtil at each call and gives it no parent, so the object's
    // lifetime is up to the code that asked for it.
    nyxFirmwarePluginModule()
        : ModuleClasses(QStringLiteral("nyxFirmwarePlugin"),
                        lumi::plugins::shellClasses(lumi::plugins::ShellLibrary::Firmware,
                                                    [] { return new lumi::nyxFirmwareUtil; })) {}
};

#include "nyxFirmwarePlugin.moc"
