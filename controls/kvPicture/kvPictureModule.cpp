// The component module of the kvPicture library: creates "kvPicture.kvDispPic",
// "kvPicture.kvDispMovie" by ProgID or class identifier for hosts that bind late.
#include <QObject>

#include "controls/kvPicture/kvDispMovie.h"
#include "controls/kvPicture/kvDispPic.h"
#include "platform/com/ComModule.h"

class kvPictureModule : public QObject, public lumi::com::ModuleClasses {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LUMI_COM_MODULE_IID)
    Q_INTERFACES(lumi::com::ComModule)

  public:
    kvPictureModule()
        : ModuleClasses(
              "kvPicture",
              {{"kvDispPic", [] { return new lumi::kvDispPic; }, lumi::kvDispPic::ClassID},
               {"kvDispMovie", [] { return new lumi::kvDispMovie; }, lumi::kvDispMovie::ClassID}}) {
    }
};

#include "kvPictureModule.moc"
