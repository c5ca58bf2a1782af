#pragma once

// One item of a command file: a text, command or bitmap item with its flag.
// Items are shared: a caller that edits an item fetched from a frame edits it
// in the list.

#include <memory>
#include <string>

#include "messagemaker/translator/clsMMBMPInfo.h"
#include "messagemaker/translator/clsMMCmdInfo.h"
#include "messagemaker/translator/clsMMTextInfo.h"

namespace lumi {

class clsMMFrames;

class clsMMFrameInfo {
  public:
    // Setting an item (not null) stores it and sets its flag; null changes
    // nothing. Reading gives null while the flag is False.
    std::shared_ptr<clsMMBMPInfo> BitmapInfo() const { return m_isBitmap ? m_bitmap : nullptr; }
    void BitmapInfo(std::shared_ptr<clsMMBMPInfo> item);
    std::shared_ptr<clsMMTextInfo> TextInfo() const { return m_isText ? m_text : nullptr; }
    void TextInfo(std::shared_ptr<clsMMTextInfo> item);
    std::shared_ptr<clsMMCmdInfo> CmdInfo() const { return m_isCommand ? m_command : nullptr; }
    void CmdInfo(std::shared_ptr<clsMMCmdInfo> item);

    bool IsBitmap() const { return m_isBitmap; }
    void IsBitmap(bool v) { m_isBitmap = v; }
    bool IsText() const { return m_isText; }
    void IsText(bool v) { m_isText = v; }
    bool IsCommand() const { return m_isCommand; }
    void IsCommand(bool v) { m_isCommand = v; }

    // The item's bytes; a bitmap wins over a command, a command over a text.
    // Empty with no flag set. A flagged item that is missing adds nothing
    // (see IsComplete).
    std::string GetCommandBytes() const;
    // One line for lists, with the same precedence.
    std::string GetDisplayableDescription() const;

    // False when a flag is set while its item is missing.
    bool IsComplete() const;

  private:
    friend class clsMMFrames;

    std::shared_ptr<clsMMBMPInfo> m_bitmap;
    std::shared_ptr<clsMMTextInfo> m_text;
    std::shared_ptr<clsMMCmdInfo> m_command;
    bool m_isBitmap = false;
    bool m_isText = false;
    bool m_isCommand = false;
    // Bytes that stood in front of this item in the command string and that
    // no item took; written in front of it so the string comes back whole.
    std::string m_keptBefore;
};

}  // namespace lumi
