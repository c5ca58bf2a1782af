#pragma once

// The pre-transmit step of the loaded plug-ins.

namespace lumi {

class nyxDispTrans;
class nyxPluginMaster;
class FrameInfoClass;

// Runs the pre-transmit method of every loaded plug-in, in list order, with
// the control. The playfile has no by-name face yet, so the plug-ins get
// none and `playfile` stays the caller's; a control a plug-in hands back in
// place of the window's is not used.
void RunPreTransmitPlugins(nyxDispTrans& control, nyxPluginMaster& host, FrameInfoClass*& playfile);

}  // namespace lumi
