// The picture-list importer module: its catalogue and plug-in class.
#include "platform/com/ComModule.h"
#include "plugins/nyxRavelinFileImporter/RavelinWindows.h"

class nyxRavelinFileImporterModule : public QObject, public lumi::com::ModuleClasses {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LUMI_COM_MODULE_IID)
    Q_INTERFACES(lumi::com::ComModule)

  public:
    // The names are matched as text, so the second must stay as the tests' id has it,
    // nyxRavelinFileImporter.nyxRavelinImp. Each function beside a name runs when an object is
    // asked for, not when the module loads, and makes a new one.
    nyxRavelinFileImporterModule()
        : ModuleClasses(lumi::ravelin::kProject,
                        {{"PluginData",
                          [] {
                              return new lumi::plugin::PluginCatalogue(
                                  lumi::ravelin::kProject, {lumi::ravelin::pluginTexts()});
                          }},
                         {"nyxRavelinImp", [] { return new lumi::ravelin::nyxRavelinImp; }}}) {}
};

#include "nyxRavelinFileImporter.moc"
