#pragma once

// The password plug-in class: an administrator login, then the user and
// group administration window.

#include <QObject>

#include "pluginhost/PluginContract.h"

namespace lumi {

inline const QString kPasswordProject = QStringLiteral("nyxPasswordPLG");
const plugin::PluginTexts& passwordTexts();

class nyxPassword : public plugin::PluginBase {
    Q_OBJECT

  public:
    nyxPassword();

    Q_INVOKABLE void StartPlugin(QObject*& bActive) override;
    bool DoesFrameEdit() override { return false; }
    bool DoesPreTransmit() override { return false; }
    Q_INVOKABLE void StartFrameFeature(QObject*& fMyFrm);
    Q_INVOKABLE void StartPreTransmit(QObject*& nyxObject, QObject*& pFile);

  private:
    void ShowAdminWindow();
};

}  // namespace lumi
