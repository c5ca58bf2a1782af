// The pack-and-go plug-in module: its catalogue and plug-in class.
#include "platform/com/ComModule.h"
#include "plugins/nyxPackAndGo/PackAndGoWindows.h"

// Offers the plug-in to the component host: under the project name it maps two class names to
// factories, one making a catalogue that holds pluginTexts(), the other a new nyxPackAndGoUtil on
// each call.
class nyxPackAndGoModule : public QObject, public lumi::com::ModuleClasses {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LUMI_COM_MODULE_IID)
    Q_INTERFACES(lumi::com::ComModule)

  public:
    nyxPackAndGoModule()
        : ModuleClasses(lumi::packgo::kProject,
                        {{"PluginData",
                          [] {
                              return new lumi::plugin::PluginCatalogue(
                                  lumi::packgo::kProject, {lumi::packgo::pluginTexts()});
                          }},
                         {"nyxPackAndGoUtil", [] { return new lumi::packgo::nyxPackAndGoUtil; }}}) {
    }
};

#include "nyxPackAndGo.moc"
