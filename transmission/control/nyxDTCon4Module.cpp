// The component module of the transmission control: ProgID
// "nyxDTCon4.nyxDispTrans" creates nyxDispTrans for hosts and plug-ins that
// bind late.
#include <QObject>

#include "platform/com/ComModule.h"
#include "transmission/control/nyxDispTrans.h"

class nyxDTCon4Module : public QObject, public lumi::com::ModuleClasses {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LUMI_COM_MODULE_IID)
    Q_INTERFACES(lumi::com::ComModule)

  public:
    nyxDTCon4Module()
        : ModuleClasses("nyxDTCon4", {{"nyxDispTrans", [] { return new lumi::nyxDispTrans; }}}) {}
};

#include "nyxDTCon4Module.moc"
