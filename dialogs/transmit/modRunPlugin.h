#pragma once

// The pre-transmit step of the loaded plug-ins.

#include <QObject>
#include <memory>
#include <vector>

namespace lumi {

class nyxDispTrans;
class nyxPluginMaster;
class FrameInfoClass;

// Runs the pre-transmit method of every loaded plug-in, in list order, with
// the control and the playfile (as its by-name face). A playfile a plug-in
// hands back in place of ours replaces `playfile` for the later plug-ins and
// the conversion; its object goes into `replacements`, which must outlive the
// use of `playfile`. A control handed back is not used: ours stays.
void RunPreTransmitPlugins(nyxDispTrans& control, nyxPluginMaster& host, FrameInfoClass*& playfile,
                           std::vector<std::unique_ptr<QObject>>& replacements);

}  // namespace lumi
