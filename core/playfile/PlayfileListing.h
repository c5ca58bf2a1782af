#pragma once

// The printed listing of a playfile as plain text.

#include <string>

namespace lumi {

class FrameInfoClass;

// The report of FillRichTextBoxWithGridInfo as plain text; the playfile's
// current frame is kept.
std::string ListingText(FrameInfoClass& playfile, bool showLongFileNames = true);

}  // namespace lumi
