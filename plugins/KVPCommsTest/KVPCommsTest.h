#pragma once

// The serial port tester plug-in class: opens "Serial Port Test Interface".

#include "plugins/shared/PluginShell.h"

namespace lumi {

class KVPCommsTest : public plugins::PluginShell {
    Q_OBJECT

  public:
    KVPCommsTest();
    Q_INVOKABLE void StartPlugin(QObject*& bActive) override;
    void StartFrameFeature(QObject*& fMyFrm) override;

  private:
    void ShowSerialTester();
};

}  // namespace lumi
