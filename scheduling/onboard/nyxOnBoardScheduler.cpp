// The on-board scheduler's component module: the catalogue, the plug-in
// class, the schedule store and the settings, by ProgID.
#include "platform/com/ComModule.h"
#include "scheduling/onboard/nyxOnBoardSched.h"

using namespace lumi::onboard;

// Gives the base class a table that pairs each class name with a factory, so an object is made
// only when its factory runs; the module adds no state of its own.
class nyxOnBoardSchedulerModule : public QObject, public lumi::com::ModuleClasses {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LUMI_COM_MODULE_IID)
    Q_INTERFACES(lumi::com::ComModule)

  public:
    // Three entries take the ClassID from their class; the names are plain strings and do not
    // follow a renamed class.
    nyxOnBoardSchedulerModule()
        : ModuleClasses(
              kProject,
              {{"PluginData",
                [] { return new lumi::plugin::PluginCatalogue(kProject, {pluginTexts()}); }},
               {"nyxOnBoardSched", [] { return new nyxOnBoardSched; }, nyxOnBoardSched::ClassID},
               {"clsScheduleAccess", [] { return new clsScheduleAccess; },
                clsScheduleAccess::ClassID},
               {"clsOnBoardSettings", [] { return new clsOnBoardSettings; },
                clsOnBoardSettings::ClassID}}) {}
};

#include "nyxOnBoardScheduler.moc"
