// The component module of the nyxMarquee4 library: creates "nyxMarquee4.nyxMarqueeControl" by
// ProgID or class identifier for hosts that bind late.
#include <QObject>

#include "controls/nyxMarquee4/nyxMarqueeControl.h"
#include "platform/com/ComModule.h"

class nyxMarquee4Module : public QObject, public lumi::com::ModuleClasses {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LUMI_COM_MODULE_IID)
    Q_INTERFACES(lumi::com::ComModule)

  public:
    nyxMarquee4Module()
        : ModuleClasses("nyxMarquee4",
                        {{"nyxMarqueeControl", [] { return new lumi::nyxMarqueeControl; },
                          lumi::nyxMarqueeControl::ClassID}}) {}
};

#include "nyxMarquee4Module.moc"
