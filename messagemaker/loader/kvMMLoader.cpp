// The message-maker plug-in module: its catalogue and plug-in class.
#include "messagemaker/loader/kvMMInterface.h"
#include "platform/com/ComModule.h"

// Pairs class names with factories that make a new object per call; behind the project name they
// form ids such as kvMMLoader.PluginData.
class kvMMLoaderModule : public QObject, public lumi::com::ModuleClasses {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LUMI_COM_MODULE_IID)
    Q_INTERFACES(lumi::com::ComModule)

  public:
    kvMMLoaderModule()
        : ModuleClasses(lumi::mm::kProject,
                        {{"PluginData",
                          [] {
                              // One text in the list makes a catalogue of one plug-in, named after
                              // the kvMMInterface entry below.
                              return new lumi::plugin::PluginCatalogue(lumi::mm::kProject,
                                                                       {lumi::mm::pluginTexts()});
                          }},
                         {"kvMMInterface", [] { return new lumi::mm::kvMMInterface; }}}) {}
};

#include "kvMMLoader.moc"
