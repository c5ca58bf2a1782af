// The content restriction plug-in module: its catalogue and plug-in class.
#include "platform/com/ComModule.h"
#include "plugins/nyxFeatureRestrPLG/nyxFeatureRestr.h"

// Because this Q_OBJECT class is defined in a .cpp, the .moc file has to be included after it.
class nyxFeatureRestrModule : public QObject, public lumi::com::ModuleClasses {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LUMI_COM_MODULE_IID)
    Q_INTERFACES(lumi::com::ComModule)

  public:
    // Pairs each class name with a function that makes a new object per call. The catalogue lists
    // the same texts the plug-in reports itself.
    nyxFeatureRestrModule()
        : ModuleClasses(lumi::kFeatureRestrProject,
                        {{"PluginData",
                          [] {
                              return new lumi::plugin::PluginCatalogue(lumi::kFeatureRestrProject,
                                                                       {lumi::featureRestrTexts()});
                          }},
                         {"nyxFeatureRestr", [] { return new lumi::nyxFeatureRestr; }}}) {}
};

#include "nyxFeatureRestrPLG.moc"
