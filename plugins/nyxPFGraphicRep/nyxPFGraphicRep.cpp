// The graphic frame replacer module: its catalogue and plug-in class.
#include "platform/com/ComModule.h"
#include "plugins/nyxPFGraphicRep/nyxGraphicRep.h"

// Offers two classes by name, each through a factory that makes a new object per call and returns
// a raw pointer. As a Q_OBJECT class declared in a .cpp file, it needs the .moc include at the
// end.
class nyxPFGraphicRepModule : public QObject, public lumi::com::ModuleClasses {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LUMI_COM_MODULE_IID)
    Q_INTERFACES(lumi::com::ComModule)

  public:
    nyxPFGraphicRepModule()
        : ModuleClasses(lumi::graphicrep::kProject,
                        {{"PluginData",
                          [] {
                              return new lumi::plugin::PluginCatalogue(
                                  lumi::graphicrep::kProject, {lumi::graphicrep::pluginTexts()});
                          }},
                         {"nyxGraphicRep", [] { return new lumi::graphicrep::nyxGraphicRep; }}}) {}
};

#include "nyxPFGraphicRep.moc"
