// The serial port tester module: its catalogue and plug-in class. The plug-in
// class keeps the ProgID of the library's earlier name.
#include "platform/com/ComModule.h"
#include "plugins/KVPCommsTest/KVPCommsTest.h"

class KVPCommsTestModule : public QObject, public lumi::com::ModuleClasses {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LUMI_COM_MODULE_IID)
    Q_INTERFACES(lumi::com::ComModule)

  public:
    KVPCommsTestModule()
        : ModuleClasses(lumi::kCommsTestProject, {{"PluginData",
                                                   [] {
                                                       return new lumi::plugin::PluginCatalogue(
                                                           lumi::kCommsTestProject,
                                                           {lumi::commsTestTexts()});
                                                   }},
                                                  {"KVPCommsTest",
                                                   [] { return new lumi::KVPCommsTest; },
                                                   {},
                                                   lumi::kCommsTestProgId}}) {}
};

#include "KVPCommsTestModule.moc"
