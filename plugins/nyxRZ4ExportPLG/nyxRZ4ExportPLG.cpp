// The card export plug-in module: its catalogue and plug-in class.
#include "platform/com/ComModule.h"
#include "plugins/nyxRZ4ExportPLG/RZ4ExportWindows.h"

class nyxRZ4ExportModule : public QObject, public lumi::com::ModuleClasses {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LUMI_COM_MODULE_IID)
    Q_INTERFACES(lumi::com::ComModule)

  public:
    // The table maps each class name to a lambda that makes a new object: "PluginData" gives a
    // catalogue holding the one entry from pluginTexts(), "nyxRZ4Export" the plug-in itself.
    // Building the table creates neither; that waits until a lambda is called.
    nyxRZ4ExportModule()
        : ModuleClasses(lumi::rz4::kProject,
                        {{"PluginData",
                          [] {
                              return new lumi::plugin::PluginCatalogue(lumi::rz4::kProject,
                                                                       {lumi::rz4::pluginTexts()});
                          }},
                         {"nyxRZ4Export", [] { return new lumi::rz4::nyxRZ4Export; }}}) {}
};

#include "nyxRZ4ExportPLG.moc"
