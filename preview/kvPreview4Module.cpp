// The component module of the older build of the preview control: ProgID
// "kvPreview4.kvPreviewControl" creates kvPreviewControl4.

#include <QObject>

#include "platform/com/ComModule.h"
#include "preview/kvPreviewControl4.h"

class kvPreview4Module : public QObject, public lumi::com::ModuleClasses {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LUMI_COM_MODULE_IID)
    Q_INTERFACES(lumi::com::ComModule)
  public:
    kvPreview4Module()
        : ModuleClasses("kvPreview4",
                        {{"kvPreviewControl", [] { return new lumi::kvPreviewControl4; }}}) {}
};

#include "kvPreview4Module.moc"
