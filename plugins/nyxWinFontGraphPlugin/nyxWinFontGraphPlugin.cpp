// The Windows-font graphic plug-in module: its catalogue and plug-in class.
#include "platform/com/ComModule.h"
#include "plugins/nyxWinFontGraphPlugin/nyxWinFontGraph.h"

// The host asks for a class by name, as in "nyxWinFontGraphPlugin.PluginData", and each request
// runs a factory that returns a new object. The .moc include at the end is required because this
// Q_OBJECT class is declared in a .cpp file.
class nyxWinFontGraphModule : public QObject, public lumi::com::ModuleClasses {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LUMI_COM_MODULE_IID)
    Q_INTERFACES(lumi::com::ComModule)

  public:
    nyxWinFontGraphModule()
        : ModuleClasses(lumi::winfont::kProject,
                        {{"PluginData",
                          [] {
                              return new lumi::plugin::PluginCatalogue(
                                  lumi::winfont::kProject, {lumi::winfont::pluginTexts()});
                          }},
                         {"nyxWinFontGraph", [] { return new lumi::winfont::nyxWinFontGraph; }}}) {}
};

#include "nyxWinFontGraphPlugin.moc"
