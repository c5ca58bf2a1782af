// The counters plug-in module: its catalogue and plug-in class.
#include "platform/com/ComModule.h"
#include "plugins/nyxCounterPlugin/nyxCounterPlg.h"

class nyxCounterPluginModule : public QObject, public lumi::com::ModuleClasses {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LUMI_COM_MODULE_IID)
    Q_INTERFACES(lumi::com::ComModule)

  public:
    // The lambda makes a new plug-in object at each call and keeps no pointer to it here. The
    // library id is the same one that nyxCounterPlg hands to its own base.
    nyxCounterPluginModule()
        : ModuleClasses(QStringLiteral("nyxCounterPlugin"),
                        lumi::plugins::shellClasses(lumi::plugins::ShellLibrary::Counters,
                                                    [] { return new lumi::nyxCounterPlg; })) {}
};

#include "nyxCounterPlugin.moc"
