// The login form library: the privilege check (clsLogin) for plug-ins, which
// create it by the ProgID "kvLoginFrm.clsLogin".
#include <QObject>

#include "platform/com/ComModule.h"
#include "pluginhost/clsLogin.h"

class kvLoginFrmModule : public QObject, public lumi::com::ModuleClasses {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LUMI_COM_MODULE_IID)
    Q_INTERFACES(lumi::com::ComModule)

  public:
    kvLoginFrmModule()
        : ModuleClasses("kvLoginFrm", {{"clsLogin", [] { return new lumi::clsLogin; }}}) {}
};

#include "kvLoginFrm.moc"
