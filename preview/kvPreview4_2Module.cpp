// The component module of the preview control: ProgID
// "kvPreview4_2.kvPreviewControl" creates kvPreviewControl4_2.

#include <QObject>

#include "platform/com/ComModule.h"
#include "preview/kvPreviewControl4_2.h"

class kvPreview4_2Module : public QObject, public lumi::com::ModuleClasses {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LUMI_COM_MODULE_IID)
    Q_INTERFACES(lumi::com::ComModule)
  public:
    kvPreview4_2Module()
        : ModuleClasses("kvPreview4_2",
                        {{"kvPreviewControl", [] { return new lumi::kvPreviewControl4_2; }}}) {}
};

#include "kvPreview4_2Module.moc"
