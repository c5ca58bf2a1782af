#pragma once

// The firmware plug-in class: opens "Firmware Update Wizard" modally, from
// the plug-in menu and from the frame editor alike.

#include "plugins/shared/PluginShell.h"

namespace lumi {

class nyxFirmwareUtil : public plugins::PluginShell {
    Q_OBJECT

  public:
    nyxFirmwareUtil();
    Q_INVOKABLE void StartPlugin(QObject*& bActive) override;
    void StartFrameFeature(QObject*& fMyFrm) override;
};

}  // namespace lumi
