/*
 * Opens the user administration window only after a successful administrator login, whether the
 * host starts the plug-in or calls its frame entry.
 */
#include "plugins/nyxPasswordPLG/nyxPassword.h"

#include "pluginhost/clsLogin.h"
#include "plugins/nyxPasswordPLG/AdminWindows.h"

namespace lumi {

const plugin::PluginTexts& passwordTexts() {
    static const plugin::PluginTexts texts{QStringLiteral("nyxPasswordPLG.nyxPassword"),
                                           QString::fromLatin1(kPasswordDescription),
                                           QStringLiteral("Password")};
    return texts;
}

nyxPassword::nyxPassword() : PluginBase(kPasswordProject, passwordTexts()) {}

void nyxPassword::StartPlugin(QObject*& /*bActive*/) {
    clsLogin login;
    // Both conditions must be set before LogIn runs, since they govern that login.
    login.MustLogin(true);
    login.MustBeAdmin(true);
    login.LogIn();
    if (!login.LoginSucceed()) return;
    ShowAdminWindow();
}

void nyxPassword::StartFrameFeature(QObject*& /*fMyFrm*/) {
    // StartPlugin takes a reference to a pointer, so it needs a named variable; a bare nullptr
    // would not bind.
    QObject* none = nullptr;
    StartPlugin(none);
}

void nyxPassword::StartPreTransmit(QObject*& /*nyxObject*/, QObject*& /*pFile*/) {}

void nyxPassword::ShowAdminWindow() {
    dlgNewPluginPwd window;
    window.LoadData();
    window.exec();
}

}  // namespace lumi
