/*
 * Passes the properties set on the object to DecideLogin, together with a way to ask the user, and
 * keeps the outcome for the caller to read.
 */
#include "pluginhost/clsLogin.h"

#include "platform/qt/QtText.h"
#include "pluginhost/frmLogin.h"

namespace lumi {

clsLogin::clsLogin(QObject* parent) : QObject(parent) {}

void clsLogin::LogIn() {
    LoginDialogRunner dialog =
        runner_ ? runner_ : [](bool mustBeAdmin) -> std::optional<std::string> {
        // The form is built only when the runner is called, so a decision that needs no dialog
        // creates no window.
        frmLogin form;
        form.bMustBeAdmin = mustBeAdmin;
        form.exec();
        if (!form.LoginSucceeded) return std::nullopt;
        return form.userName();
    };
    LoginDecision d = DecideLogin({privilege_, mustLogin_, mustBeAdmin_, showMessage_}, dialog);
    succeed_ = d.succeed;
    // Without a group in the decision, the earlier name stays.
    if (d.groupName) groupName_ = *d.groupName;
}

QString clsLogin::featureNameText() const { return toQString(featureName_); }
void clsLogin::featureNameText(const QString& v) { featureName_ = fromQString(v); }
QString clsLogin::groupNameText() const { return toQString(groupName_); }

}  // namespace lumi
