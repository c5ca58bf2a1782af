// The serial port tester module: its catalogue and plug-in class on the
// shared plug-in shell. The plug-in class keeps the ProgID of the library's
// earlier name.
#include "platform/com/ComModule.h"
#include "plugins/KVPCommsTest/KVPCommsTest.h"

class KVPCommsTestModule : public QObject, public lumi::com::ModuleClasses {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LUMI_COM_MODULE_IID)
    Q_INTERFACES(lumi::com::ComModule)

  public:
    KVPCommsTestModule()
        : ModuleClasses(
              QString::fromLatin1(
                  lumi::plugins::shellIdentity(lumi::plugins::ShellLibrary::PortTester).project),
              lumi::plugins::shellClasses(lumi::plugins::ShellLibrary::PortTester,
                                          [] { return new lumi::KVPCommsTest; })) {}
};

#include "KVPCommsTestModule.moc"
