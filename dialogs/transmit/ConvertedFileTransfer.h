#pragma once

// Brings a converted playfile to the node at the control's DestinationNode:
// files a display of the RZ4 family already holds are skipped, small files
// are batched when "BufferedXmit" is "True", and the play-order record is
// filled. Also empties the file store of displays outside the RZ4 family.

#include <cstdint>
#include <string>

#include "dialogs/transmit/TransmitState.h"
#include "transmission/protocol/classDIR_ALL.h"

namespace lumi {

class classPlayOrderList;

class ConvertedFileTransfer {
  public:
    explicit ConvertedFileTransfer(TransmitContext& c) : c_(c) {}

    // Sends the entries that pass the filter and fills `order` from
    // iPlayOrderIndex on. The caller sets order.num_entries and the index.
    [[nodiscard]] bool TransferPlayfileFiles(classPlayOrderList& list, classPLAY_ORDER& order,
                                             bool bSendGraphics, bool bSendOthers);
    // Checks, before anything on the display is cleared, that every file
    // of the entries that pass the filter and are to be sent exists and can
    // be read (font files found as the transfer finds them). False after a
    // red line that names the first file that cannot be sent and why.
    [[nodiscard]] bool CheckFilesToSend(classPlayOrderList& list, bool bSendGraphics,
                                        bool bSendOthers);
    // The check alone: the red line's text ("File Not Found <name>", "Unable
    // to read <name>: <why>"), "" when every file can be sent.
    [[nodiscard]] static std::string FileTheSendRefuses(classPlayOrderList& list,
                                                        bool bSendGraphics, bool bSendOthers);
    // Asks the display about one entry.
    bool IsFileCurrentOnDisplay(classPlayOrderList& list, std::int16_t index);
    // Looks one entry up in a listing (none: false).
    bool IsFileCurrentInDirectory(classPlayOrderList& list, std::int16_t index,
                                  const classDIR_ALL* directory);
    [[nodiscard]] bool DeleteUnneededFiles();

  private:
    static void resolveFontFile(classPlayOrderList& list, std::int16_t index,
                                const std::string& appPath);
    TransmitContext& c_;
};

}  // namespace lumi
