/*
 * Both plug-in entry points open the same serial test window, wait in exec until it closes, and
 * leave their object arguments untouched.
 */
#include "plugins/KVPCommsTest/KVPCommsTest.h"

#include "plugins/KVPCommsTest/frmSerialControl.h"

namespace lumi {

KVPCommsTest::KVPCommsTest() : PluginShell(plugins::ShellLibrary::PortTester) {}

void KVPCommsTest::StartPlugin(QObject*& /*bActive*/) { ShowSerialTester(); }

void KVPCommsTest::StartFrameFeature(QObject*& /*fMyFrm*/) { ShowSerialTester(); }

void KVPCommsTest::ShowSerialTester() {
    frmSerialControl window;
    window.exec();
}

}  // namespace lumi
