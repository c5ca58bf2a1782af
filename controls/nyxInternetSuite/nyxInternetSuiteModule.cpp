// The component module of the nyxInternetSuite library: creates "nyxInternetSuite.nyxIPBox",
// "nyxInternetSuite.nyxPhoneNumber", "nyxInternetSuite.nyxSimplePhone",
// "nyxInternetSuite.nyxTAPIPNumber", "nyxInternetSuite.nyxTimeAdjust" by ProgID or class identifier
// for hosts that bind late.
#include <QObject>

#include "controls/nyxInternetSuite/nyxIPBox.h"
#include "controls/nyxInternetSuite/nyxPhoneNumber.h"
#include "controls/nyxInternetSuite/nyxSimplePhone.h"
#include "controls/nyxInternetSuite/nyxTAPIPNumber.h"
#include "controls/nyxInternetSuite/nyxTimeAdjust.h"
#include "platform/com/ComModule.h"

// The Qt plugin object of the library. It adds only the class table; the lookup and creation by
// name belong to its base class. Because Q_OBJECT stands in a source file, the .moc include at the
// end is required for the build.
class nyxInternetSuiteModule : public QObject, public lumi::com::ModuleClasses {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LUMI_COM_MODULE_IID)
    Q_INTERFACES(lumi::com::ComModule)

  public:
    // Each row pairs a class name with a factory and a class identifier. The factories make a new
    // widget without a parent on each call, so no Qt parent deletes it, and a QApplication must
    // exist before one is called. A further control needs its header and a row here.
    nyxInternetSuiteModule()
        : ModuleClasses("nyxInternetSuite",
                        {{"nyxIPBox", [] { return new lumi::nyxIPBox; }, lumi::nyxIPBox::ClassID},
                         {"nyxPhoneNumber", [] { return new lumi::nyxPhoneNumber; },
                          lumi::nyxPhoneNumber::ClassID},
                         {"nyxSimplePhone", [] { return new lumi::nyxSimplePhone; },
                          lumi::nyxSimplePhone::ClassID},
                         {"nyxTAPIPNumber", [] { return new lumi::nyxTAPIPNumber; },
                          lumi::nyxTAPIPNumber::ClassID},
                         {"nyxTimeAdjust", [] { return new lumi::nyxTimeAdjust; },
                          lumi::nyxTimeAdjust::ClassID}}) {}
};

#include "nyxInternetSuiteModule.moc"
