#include "plugins/KVPCommsTest/KVPCommsTest.h"

#include "plugins/KVPCommsTest/frmSerialControl.h"

namespace lumi {

const plugin::PluginTexts& commsTestTexts() {
    static const plugin::PluginTexts texts{kCommsTestProgId,
                                           QStringLiteral("To test if a port is valid!"),
                                           QStringLiteral("Serial Port Tester")};
    return texts;
}

KVPCommsTest::KVPCommsTest() : PluginBase(kCommsTestProject, commsTestTexts()) {}

void KVPCommsTest::StartPlugin(QObject*& /*bActive*/) { ShowSerialTester(); }

void KVPCommsTest::StartFrameFeature(QObject*& /*fMyFrm*/) { ShowSerialTester(); }

void KVPCommsTest::StartPreTransmit(QObject*& /*nyxObject*/, QObject*& /*pFile*/) {}

void KVPCommsTest::ShowSerialTester() {
    frmSerialControl window;
    window.exec();
}

}  // namespace lumi
