// The restricted-words plug-in module: its catalogue and plug-in class.
#include "platform/com/ComModule.h"
#include "plugins/nyxBadWordCheckerPLG/clsBadWordLibrary.h"
#include "plugins/nyxBadWordCheckerPLG/nyxBadWordChecker.h"
#include "plugins/shared/PluginShared.h"

namespace {

int anchor = 0;  // an address inside this module

}  // namespace

class nyxBadWordCheckerModule : public QObject, public lumi::com::ModuleClasses {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LUMI_COM_MODULE_IID)
    Q_INTERFACES(lumi::com::ComModule)

  public:
    nyxBadWordCheckerModule()
        : ModuleClasses(
              lumi::badword::kProject,
              {{"PluginData",
                [] {
                    return new lumi::plugin::PluginCatalogue(lumi::badword::kProject,
                                                             {lumi::badword::pluginTexts()});
                }},
               {"nyxBadWordChecker", [] { return new lumi::badword::nyxBadWordChecker; }}}) {
        // The word list lies beside the module unless "DatDir" names another file.
        lumi::clsBadWordLibrary::setLibraryFolder(lumi::plugins::moduleFolderOf(&anchor));
    }
};

#include "nyxBadWordCheckerPLG.moc"
