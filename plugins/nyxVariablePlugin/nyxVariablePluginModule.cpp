// The variables plug-in module; built twice: the general edition and, with
// LUMI_VARIABLES_XJQ, the customer edition.
#include "platform/com/ComModule.h"
#include "plugins/nyxVariablePlugin/clsVariableAccess.h"
#include "plugins/nyxVariablePlugin/nyxVariables.h"
#include "plugins/shared/PluginShared.h"

namespace {

#ifdef LUMI_VARIABLES_XJQ
constexpr auto kLibrary = lumi::plugins::ShellLibrary::XJQVariables;
#else
constexpr auto kLibrary = lumi::plugins::ShellLibrary::Variables;
#endif

int folderAnchor = 0;  // lies in this module: its address tells the module's folder

}  // namespace

class nyxVariablePluginModule : public QObject, public lumi::com::ModuleClasses {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LUMI_COM_MODULE_IID)
    Q_INTERFACES(lumi::com::ComModule)

  public:
    nyxVariablePluginModule()
        : ModuleClasses(QString::fromLatin1(lumi::plugins::shellIdentity(kLibrary).project),
                        lumi::plugins::shellClasses(
                            kLibrary, [] { return new lumi::VariablesPlugin(kLibrary); })) {
        lumi::clsVariableAccess::setLibraryFolder(lumi::plugins::moduleFolderOf(&folderAnchor));
    }
};

#include "nyxVariablePluginModule.moc"
