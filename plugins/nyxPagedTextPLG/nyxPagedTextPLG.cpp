// The paged-text creator module: its catalogue and plug-in class.
#include "platform/com/ComModule.h"
#include "plugins/nyxPagedTextPLG/PagedTextWindow.h"

class nyxPagedTextPLGModule : public QObject, public lumi::com::ModuleClasses {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LUMI_COM_MODULE_IID)
    Q_INTERFACES(lumi::com::ComModule)

  public:
    // The base receives the project name and a table that pairs two class names with factories;
    // each factory call makes a new object. The catalogue is built from the same kProject, so
    // module and catalogue agree on the name.
    nyxPagedTextPLGModule()
        : ModuleClasses(lumi::pagedtext::kProject,
                        {{"PluginData",
                          [] {
                              return new lumi::plugin::PluginCatalogue(
                                  lumi::pagedtext::kProject, {lumi::pagedtext::pluginTexts()});
                          }},
                         {"nyxPagedText", [] { return new lumi::pagedtext::nyxPAgedText; }}}) {}
};

#include "nyxPagedTextPLG.moc"
