// The component module of the VornexEventLogger library: creates "VornexEventLogger.EventLogger" by
// ProgID or class identifier for hosts that bind late.
#include <QObject>

#include "controls/VornexEventLogger/EventLogger.h"
#include "platform/com/ComModule.h"

class VornexEventLoggerModule : public QObject, public lumi::com::ModuleClasses {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LUMI_COM_MODULE_IID)
    Q_INTERFACES(lumi::com::ComModule)

  public:
    VornexEventLoggerModule()
        : ModuleClasses("VornexEventLogger", {{"EventLogger", [] { return new lumi::EventLogger; },
                                               lumi::EventLogger::ClassID}}) {}
};

#include "VornexEventLoggerModule.moc"
