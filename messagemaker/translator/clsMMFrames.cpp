#include "messagemaker/translator/clsMMFrames.h"

namespace lumi {

bool clsMMFrames::LoadFromFile(const std::string&) { return false; }

bool clsMMFrames::DoesNeedBigFonts() { return false; }

}  // namespace lumi
