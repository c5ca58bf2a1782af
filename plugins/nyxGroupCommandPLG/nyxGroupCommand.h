#pragma once

// The group-command plug-in class: StartPlugin and StartFrameFeature both
// open the Group Command window.

#include <QObject>

#include "pluginhost/PluginContract.h"

namespace lumi {

inline const QString kGroupProject = QStringLiteral("nyxGroupCommandPLG");
inline constexpr const char* kGroupDescription = "Set multiple display to a group in RS-485 comm.";
const plugin::PluginTexts& groupTexts();

class nyxGroupCommand : public plugin::PluginBase {
    Q_OBJECT

  public:
    // Loads the application settings, as every object of the library does.
    nyxGroupCommand();

    Q_INVOKABLE void StartPlugin(QObject*& bActive) override;
    bool DoesFrameEdit() override { return false; }
    bool DoesPreTransmit() override { return false; }
    Q_INVOKABLE void StartFrameFeature(QObject*& fMyFrm);
    Q_INVOKABLE void StartPreTransmit(QObject*& nyxObject, QObject*& pFile);

  private:
    QString ShowGroupCommand();
};

}  // namespace lumi
