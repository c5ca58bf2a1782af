// The password plug-in module: its catalogue, plug-in class and its own login class.
#include "platform/com/ComModule.h"
#include "pluginhost/clsLogin.h"
#include "plugins/nyxPasswordPLG/nyxPassword.h"

// Registers three classes by name with the project name, each with a factory that returns a new
// heap object. Project and class name together give ids such as "nyxPasswordPLG.nyxPassword".
class nyxPasswordModule : public QObject, public lumi::com::ModuleClasses {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LUMI_COM_MODULE_IID)
    Q_INTERFACES(lumi::com::ComModule)

  public:
    nyxPasswordModule()
        : ModuleClasses(lumi::kPasswordProject,
                        {{"PluginData",
                          [] {
                              // Uses the same texts as nyxPassword's own constructor, so catalogue
                              // and plug-in describe themselves alike.
                              return new lumi::plugin::PluginCatalogue(lumi::kPasswordProject,
                                                                       {lumi::passwordTexts()});
                          }},
                         {"nyxPassword", [] { return new lumi::nyxPassword; }},
                         {"clsLogin", [] { return new lumi::clsLogin; }}}) {}
};

#include "nyxPasswordPLG.moc"
