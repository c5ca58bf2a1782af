// The component module of the core-classes library: the playfile object by
// ProgID "nyxLumicueClasses4.FrameInfoClass" for plug-ins and hosts that bind
// late.
#include <QObject>

#include "core/FrameInfoObject.h"
#include "platform/com/ComModule.h"

class nyxLumicueClasses4Module : public QObject, public lumi::com::ModuleClasses {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LUMI_COM_MODULE_IID)
    Q_INTERFACES(lumi::com::ComModule)

  public:
    nyxLumicueClasses4Module()
        : ModuleClasses("nyxLumicueClasses4",
                        {{"FrameInfoClass", [] { return new lumi::FrameInfoObject; }}}) {}
};

#include "nyxLumicueClasses4Module.moc"
