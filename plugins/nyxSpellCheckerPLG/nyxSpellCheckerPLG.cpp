// The spelling plug-in module: its catalogue and plug-in class.
#include "platform/com/ComModule.h"
#include "plugins/nyxSpellCheckerPLG/SpellWindows.h"
#include "plugins/shared/PluginShared.h"

namespace {

int anchor = 0;  // an address inside this module

}  // namespace

class nyxSpellCheckerModule : public QObject, public lumi::com::ModuleClasses {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LUMI_COM_MODULE_IID)
    Q_INTERFACES(lumi::com::ComModule)

  public:
    nyxSpellCheckerModule()
        : ModuleClasses(lumi::spelling::kProject,
                        {{"PluginData",
                          [] {
                              return new lumi::plugin::PluginCatalogue(
                                  lumi::spelling::kProject, {lumi::spelling::pluginTexts()});
                          }},
                         {"nyxSpellChecker", [] { return new lumi::spelling::nyxSpellChecker; }}}) {
        // The dictionaries lie beside the module.
        lumi::spelling::setLibraryFolder(lumi::plugins::moduleFolderOf(&anchor));
    }
};

#include "nyxSpellCheckerPLG.moc"
