// The component module of the nyxTextEntryControls4 library: creates
// "nyxTextEntryControls4.nyxTextEntry", "nyxTextEntryControls4.clsFontSizes" by ProgID or class
// identifier for hosts that bind late.
#include <QObject>

#include "controls/nyxTextEntryControls4/nyxTextEntry.h"
#include "platform/com/ComModule.h"

class nyxTextEntryControls4Module : public QObject, public lumi::com::ModuleClasses {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LUMI_COM_MODULE_IID)
    Q_INTERFACES(lumi::com::ComModule)

  public:
    nyxTextEntryControls4Module()
        : ModuleClasses(
              "nyxTextEntryControls4",
              {{"nyxTextEntry", [] { return new lumi::nyxTextEntry; }, lumi::nyxTextEntry::ClassID},
               {"clsFontSizes", [] { return new lumi::clsFontSizes; },
                lumi::clsFontSizes::ClassID}}) {}
};

#include "nyxTextEntryControls4Module.moc"
