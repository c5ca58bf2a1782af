// The group-command plug-in module: its catalogue, plug-in class and group model.
#include "platform/com/ComModule.h"
#include "plugins/nyxGroupCommandPLG/clsGroupInfoObject.h"
#include "plugins/nyxGroupCommandPLG/nyxGroupCommand.h"

class nyxGroupCommandModule : public QObject, public lumi::com::ModuleClasses {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LUMI_COM_MODULE_IID)
    Q_INTERFACES(lumi::com::ComModule)

  public:
    nyxGroupCommandModule() : ModuleClasses(QStringLiteral("nyxGroupCommandPLG"), classes()) {}

  private:
    // Static, because the constructor calls it before the base class exists. The group model is
    // appended to the shell's own entries, so callers can create it by name without the plug-in
    // object; both factories allocate a new object on each call.
    static std::vector<Entry> classes() {
        auto list = lumi::plugins::shellClasses(lumi::plugins::ShellLibrary::GroupCommand,
                                                [] { return new lumi::nyxGroupCommand; });
        list.push_back(
            {QStringLiteral("clsGroupInfo"), [] { return new lumi::clsGroupInfoObject; }});
        return list;
    }
};

#include "nyxGroupCommandPLG.moc"
