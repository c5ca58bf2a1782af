// The component module of the nyxLantronixControls2 library: creates
// "nyxLantronixControls2.nyxLANBoxFinder2" by ProgID or class identifier for hosts that bind late.
#include <QObject>

#include "controls/nyxLantronixControls2/nyxLANBoxFinder2.h"
#include "platform/com/ComModule.h"

class nyxLantronixControls2Module : public QObject, public lumi::com::ModuleClasses {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LUMI_COM_MODULE_IID)
    Q_INTERFACES(lumi::com::ComModule)

  public:
    nyxLantronixControls2Module()
        : ModuleClasses("nyxLantronixControls2",
                        {{"nyxLANBoxFinder2", [] { return new lumi::nyxLANBoxFinder2; },
                          lumi::nyxLANBoxFinder2::ClassID}}) {}
};

#include "nyxLantronixControls2Module.moc"
