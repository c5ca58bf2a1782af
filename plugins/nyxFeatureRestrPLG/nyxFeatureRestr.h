#pragma once

// The content restriction plug-in class: the settings window behind an
// administrator login, and the policy enforced on every playfile before it
// is sent.

#include <QObject>

#include "pluginhost/PluginContract.h"

namespace lumi {

inline const QString kFeatureRestrProject = QStringLiteral("nyxFeatureRestrPLG");
const plugin::PluginTexts& featureRestrTexts();

class nyxFeatureRestr : public plugin::PluginBase {
    Q_OBJECT

  public:
    nyxFeatureRestr();

    Q_INVOKABLE void StartPlugin(QObject*& bActive) override;
    bool DoesFrameEdit() override { return false; }
    bool DoesPreTransmit() override { return true; }
    Q_INVOKABLE void StartFrameFeature(QObject*& fMyFrm);
    Q_INVOKABLE void StartPreTransmit(QObject*& nyxObject, QObject*& pFile);

  private:
    QString ShowRestrictionWindow();
};

}  // namespace lumi
