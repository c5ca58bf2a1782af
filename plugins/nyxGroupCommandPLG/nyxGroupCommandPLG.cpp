// The group-command plug-in module: its catalogue, plug-in class and group model.
#include "platform/com/ComModule.h"
#include "plugins/nyxGroupCommandPLG/clsGroupInfoObject.h"
#include "plugins/nyxGroupCommandPLG/nyxGroupCommand.h"

class nyxGroupCommandModule : public QObject, public lumi::com::ModuleClasses {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LUMI_COM_MODULE_IID)
    Q_INTERFACES(lumi::com::ComModule)

  public:
    nyxGroupCommandModule()
        : ModuleClasses(lumi::kGroupProject,
                        {{"PluginData",
                          [] {
                              return new lumi::plugin::PluginCatalogue(lumi::kGroupProject,
                                                                       {lumi::groupTexts()});
                          }},
                         {"nyxGroupCommand", [] { return new lumi::nyxGroupCommand; }},
                         {"clsGroupInfo", [] { return new lumi::clsGroupInfoObject; }}}) {}
};

#include "nyxGroupCommandPLG.moc"
