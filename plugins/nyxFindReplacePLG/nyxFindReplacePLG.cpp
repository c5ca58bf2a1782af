// The find-and-replace plug-in module: its catalogue and plug-in class.
#include "platform/com/ComModule.h"
#include "plugins/nyxFindReplacePLG/FindReplaceWindow.h"

// Offers two classes by name, the catalogue that lists the plug-in's texts and the plug-in itself;
// a lambda makes a new object on each call. Q_OBJECT in a source file is why the .moc is included
// at the end.
class nyxFindReplaceModule : public QObject, public lumi::com::ModuleClasses {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LUMI_COM_MODULE_IID)
    Q_INTERFACES(lumi::com::ComModule)

  public:
    nyxFindReplaceModule()
        : ModuleClasses(
              lumi::findreplace::kProject,
              {{"PluginData",
                [] {
                    return new lumi::plugin::PluginCatalogue(lumi::findreplace::kProject,
                                                             {lumi::findreplace::pluginTexts()});
                }},
               {"nyxFindReplace", [] { return new lumi::findreplace::nyxFindReplace; }}}) {}
};

#include "nyxFindReplacePLG.moc"
