// The PC schedule editor's component module: the catalogue, the plug-in
// class, the schedule interface and its records, by ProgID.
#include "platform/com/ComModule.h"
#include "scheduling/pcscheduler/clsHeaderType.h"
#include "scheduling/pcscheduler/clsScheduleInterface.h"
#include "scheduling/pcscheduler/nyxSchedulerPlg.h"

using namespace lumi::pcsched;

// Q_OBJECT inside a .cpp file needs the generated .moc included at the end, or the class has no
// meta-object and the plug-in cannot link.
class nyxSchedulerModule : public QObject, public lumi::com::ModuleClasses {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LUMI_COM_MODULE_IID)
    Q_INTERFACES(lumi::com::ComModule)

  public:
    // Each entry pairs a class name, which follows kProject in the ProgID, with a factory that
    // makes a new object per call. The class ID is optional: PluginData is listed without one.
    nyxSchedulerModule()
        : ModuleClasses(
              kProject,
              {{"PluginData",
                [] { return new lumi::plugin::PluginCatalogue(kProject, {pluginTexts()}); }},
               {"nyxSchedulerPlg", [] { return new nyxSchedulerPlg; }, nyxSchedulerPlg::ClassID},
               {"clsScheduleInterface", [] { return new clsScheduleInterface; },
                clsScheduleInterface::ClassID},
               {"clsHeaderType", [] { return new clsHeaderType; }, clsHeaderType::ClassID},
               {"clsPlayfileSavedInfo", [] { return new clsPlayfileSavedInfo; },
                clsPlayfileSavedInfo::ClassID}}) {}
};

#include "nyxScheduler.moc"
