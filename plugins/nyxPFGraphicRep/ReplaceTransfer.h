#pragma once

// Sends a graphic frame replacement to one display: for each address and
// each node of it (slaves first, the master last) it stops play, converts
// the revised playfile for the node's part of the picture, sends only the
// converted pictures of replaced frames, then the play order, and restarts.

#include <functional>
#include <string>
#include <vector>

#include "transmission/link/classCONNECTION_METHOD.h"

namespace lumi {

class DisplayDatabaseClass;
class FrameInfoClass;
class classPFConstructor;
class nyxDispTrans;

namespace graphicrep {

// The link for the current record: 1 direct (port, baud), 3 modem (port,
// baud, number), anything else the network (address and the stored port);
// the first address answers the opening inquiry.
classCONNECTION_METHOD ConnectionOf(const DisplayDatabaseClass& displays);

class ReplaceTransfer {
  public:
    ReplaceTransfer(nyxDispTrans& control, classPFConstructor& converter, FrameInfoClass& revised,
                    FrameInfoClass& original);

    // The status line ("Sending X", "Skipping X", "Connection Open", ...).
    std::function<void(const std::string&)> onStatus;

    // Short names of replaced pictures, one entry per display frame the
    // revised frame occupies.
    std::vector<std::string> ChangedFiles();
    // Updates the display that `displays` is positioned on; true on success.
    // The link is closed on every way out once it was opened.
    bool UpdateDisplay(const DisplayDatabaseClass& displays);

  private:
    void status(const std::string& text);
    bool readSize(int& slavesWide, int& slavesHigh);
    // Failed: play could not be stopped, the node is done; Abort: a file
    // transfer or the conversion failed and the update ends.
    enum class NodeResult { Ok, Failed, Abort };
    [[nodiscard]] NodeResult updateNode(int node, int column, int row, int slavesWide,
                                        int slavesHigh, const std::vector<std::string>& changed);

    nyxDispTrans& ctl_;
    classPFConstructor& conv_;
    FrameInfoClass& revised_;
    FrameInfoClass& original_;
};

}  // namespace graphicrep
}  // namespace lumi
