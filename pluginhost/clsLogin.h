#pragma once

// The privilege check: set Privilege (and MustLogin, MustBeAdmin,
// ShowMessage as needed), call LogIn, read LoginSucceed and GroupName. A
// check never reuses an object. The members are also reachable by name
// (properties and LogIn), for plug-ins that create the class by ProgID.

#include <QObject>
#include <QString>
#include <string>

#include "pluginhost/users/LoginRules.h"

namespace lumi {

class clsLogin : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool LoginSucceed READ LoginSucceed WRITE LoginSucceed)
    Q_PROPERTY(bool MustLogin READ MustLogin WRITE MustLogin)
    Q_PROPERTY(bool MustBeAdmin READ MustBeAdmin WRITE MustBeAdmin)
    Q_PROPERTY(bool AccessSettings READ AccessSettings WRITE AccessSettings)
    Q_PROPERTY(bool ShowMessage READ ShowMessage WRITE ShowMessage)
    Q_PROPERTY(QString FeatureName READ featureNameText WRITE featureNameText)
    Q_PROPERTY(int Privilege READ privilegeNumber WRITE privilegeNumber)
    Q_PROPERTY(QString GroupName READ groupNameText)

  public:
    explicit clsLogin(QObject* parent = nullptr);

    [[nodiscard]] bool LoginSucceed() const { return succeed_; }
    void LoginSucceed(bool v) { succeed_ = v; }
    Q_INVOKABLE void LogIn();
    [[nodiscard]] bool MustLogin() const { return mustLogin_; }
    void MustLogin(bool v) { mustLogin_ = v; }
    [[nodiscard]] bool MustBeAdmin() const { return mustBeAdmin_; }
    void MustBeAdmin(bool v) { mustBeAdmin_ = v; }
    [[nodiscard]] bool AccessSettings() const { return accessSettings_; }
    void AccessSettings(bool v) { accessSettings_ = v; }
    const std::string& FeatureName() const { return featureName_; }
    void FeatureName(const std::string& v) { featureName_ = v; }
    Privileges Privilege() const { return privilege_; }
    void Privilege(Privileges p) { privilege_ = p; }
    const std::string& GroupName() const { return groupName_; }
    [[nodiscard]] bool ShowMessage() const { return showMessage_; }
    void ShowMessage(bool v) { showMessage_ = v; }

    // Replaces the login dialog for this object (tests); an empty runner
    // restores frmLogin.
    void setDialogRunner(LoginDialogRunner runner) { runner_ = std::move(runner); }

  private:
    QString featureNameText() const;
    void featureNameText(const QString& v);
    int privilegeNumber() const { return privilege_; }
    void privilegeNumber(int v) { privilege_ = static_cast<Privileges>(v); }
    QString groupNameText() const;

    bool succeed_ = false;
    bool mustLogin_ = false;
    bool mustBeAdmin_ = false;
    bool accessSettings_ = false;
    bool showMessage_ = true;
    std::string featureName_;
    Privileges privilege_ = PrivNone;
    std::string groupName_;
    LoginDialogRunner runner_;
};

}  // namespace lumi
