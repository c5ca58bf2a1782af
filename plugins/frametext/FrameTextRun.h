#pragma once

// How the text plug-ins open their frame window: on the active document's
// playfile (or a scratch one when there is none) and on the frame editor's.

#include <QObject>
#include <functional>

namespace lumi {

class FrameInfoClass;

// Runs `window` on the playfile `bActive` lends, with the document for its
// setdirty calls, then asks the document to refresh. Without a document the
// window gets a scratch playfile whose frame 1 holds "Testing" and "Second".
void RunOnDocument(QObject* bActive,
                   const std::function<void(FrameInfoClass& playfile, QObject* document)>& window);

// Runs `window` on the frame editor's playfile after the editor saved its
// frame, the caret's row as the current line; then the editor shows again,
// without saving its stale view, the frame the window showed last
// (`showLast`) or the one it was editing.
void RunOnFrameEditor(QObject* fMyFrm, bool showLast,
                      const std::function<void(FrameInfoClass& playfile)>& window);

}  // namespace lumi
