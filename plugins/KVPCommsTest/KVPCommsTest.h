#pragma once

// The serial port tester plug-in class: opens "Serial Port Test Interface".

#include "pluginhost/PluginContract.h"

namespace lumi {

inline const QString kCommsTestProject = QStringLiteral("KVPCommsTest");
// The plug-in's ProgID, kept from the library's earlier name.
inline const QString kCommsTestProgId = QStringLiteral("KVPCommsTestPlg.KVPCommsTest");
const plugin::PluginTexts& commsTestTexts();

class KVPCommsTest : public plugin::PluginBase {
    Q_OBJECT

  public:
    KVPCommsTest();
    Q_INVOKABLE void StartPlugin(QObject*& bActive) override;
    Q_INVOKABLE void StartFrameFeature(QObject*& fMyFrm);
    Q_INVOKABLE void StartPreTransmit(QObject*& nyxObject, QObject*& pFile);

  private:
    void ShowSerialTester();
};

}  // namespace lumi
