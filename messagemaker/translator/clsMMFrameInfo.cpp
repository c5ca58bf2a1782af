/*
 * Holds a text, a command or a bitmap behind a flag and passes requests for bytes or a description
 * on to it. Setting one item leaves the other flags as they are, so several can be set at once.
 * The two readers therefore test text, command and bitmap in that order, and a later flagged item
 * replaces the result of an earlier one.
 */
#include "messagemaker/translator/clsMMFrameInfo.h"

#include "messagemaker/translator/kvMMTranslatorTypes.h"

namespace lumi {

void clsMMFrameInfo::BitmapInfo(std::shared_ptr<clsMMBMPInfo> item) {
    if (!item) return;
    m_bitmap = std::move(item);
    m_isBitmap = true;
}

void clsMMFrameInfo::TextInfo(std::shared_ptr<clsMMTextInfo> item) {
    if (!item) return;
    m_text = std::move(item);
    m_isText = true;
}

void clsMMFrameInfo::CmdInfo(std::shared_ptr<clsMMCmdInfo> item) {
    if (!item) return;
    m_command = std::move(item);
    m_isCommand = true;
}

bool clsMMFrameInfo::IsComplete() const {
    return (!m_isText || m_text) && (!m_isCommand || m_command) && (!m_isBitmap || m_bitmap);
}

std::string clsMMFrameInfo::GetCommandBytes() const {
    std::string out;
    if (m_isText && m_text) out = m_text->GetCommandBytes();
    // A flagged command replaces the text even when its item is missing: with both flags set and
    // no command item, the result is empty, not the text.
    if (m_isCommand) out = m_command ? m_command->GetCommandBytes() : std::string();
    if (m_isBitmap) out = m_bitmap ? m_bitmap->GetCommandBytes() : std::string();
    return out;
}

std::string clsMMFrameInfo::GetDisplayableDescription() const {
    std::string out;
    if (m_isText && m_text) out = m_text->TextToShow();
    if (m_isCommand) out = m_command ? m_command->CommandDescription() : std::string();
    if (m_isBitmap) {
        if (!m_bitmap) return {};
        out = (m_bitmap->DisplayMethod() == MM_BMP_DispMethod::Scroll ? "Scrolling" : "Static");
        out += "Bitmap Image=" + m_bitmap->BitmapFile();
    }
    return out;
}

}  // namespace lumi
