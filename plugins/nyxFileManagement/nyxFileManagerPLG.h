#pragma once

// The display file manager plug-in class: opens "File Manager" modally.

#include "pluginhost/PluginContract.h"

namespace lumi {

inline const QString kFileManagementProject = QStringLiteral("nyxFileManagement");
const plugin::PluginTexts& fileManagerTexts();

class nyxFileManagerPLG : public plugin::PluginBase {
    Q_OBJECT

  public:
    nyxFileManagerPLG();
    Q_INVOKABLE void StartPlugin(QObject*& bActive) override;
    Q_INVOKABLE void StartFrameFeature(QObject*& fMyFrm);
    Q_INVOKABLE void StartPreTransmit(QObject*& nyxObject, QObject*& pFile);
};

}  // namespace lumi
