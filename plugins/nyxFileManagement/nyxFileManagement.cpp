// The display file manager module: its catalogue and plug-in class.
#include "platform/com/ComModule.h"
#include "plugins/nyxFileManagement/nyxFileManagerPLG.h"

// Hands the host a factory that makes a new nyxFileManagerPLG on every call. Since Q_OBJECT stands
// in a .cpp, the .moc include has to stay at the end.
class nyxFileManagementModule : public QObject, public lumi::com::ModuleClasses {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LUMI_COM_MODULE_IID)
    Q_INTERFACES(lumi::com::ComModule)

  public:
    nyxFileManagementModule()
        : ModuleClasses(QStringLiteral("nyxFileManagement"),
                        lumi::plugins::shellClasses(lumi::plugins::ShellLibrary::FileManager,
                                                    [] { return new lumi::nyxFileManagerPLG; })) {}
};

#include "nyxFileManagement.moc"
