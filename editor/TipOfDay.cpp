/*
 * Reads the tips file into a list of lines, picks one at random and keeps the start-up option in
 * the registry. Load checks the option first unless told not to, then seeds the generator before
 * LoadTips draws the first tip.
 */
#include "editor/TipOfDay.h"

#include <fstream>

#include "platform/Clock.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"

namespace lumi::editor {

bool TipOfDay::ShowTipsAtStartup() {
    return Val(GetRegValue("Lumicue3", "Options", "Show Tips at Startup", "1")) != 0;
}

std::string TipOfDay::TipsFile() { return joinPath(GetAppPath(), "TIPOFDAY.TXT"); }

bool TipOfDay::Load(bool doNotUseReg) {
    if (!doNotUseReg && !ShowTipsAtStartup()) return false;
    // From the Help menu the box only shows the stored option; nothing is
    // written until the user clicks it.
    ticked_ = ShowTipsAtStartup();
    random().seed(static_cast<uint64_t>(clock().now().time_since_epoch().count()));
    return LoadTips(TipsFile());
}

bool TipOfDay::LoadTips(const std::string& sFile) {
    if (sFile.empty()) return false;
    const auto path = findFile(sFile);
    if (!path) return false;
    std::ifstream in(*path, std::ios::binary);
    if (!in) return false;
    // The old list is dropped once the new file is open, so a failed load keeps the earlier tips.
    tips_.clear();
    std::string line;
    while (std::getline(in, line)) {
        // Binary mode can leave the "\r" of a "\r\n" line end in the text. Blank lines stay in the
        // list as tips.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        tips_.push_back(line);
    }
    ShowRandomTip();
    return true;
}

void TipOfDay::ShowRandomTip() {
    if (tips_.empty()) return;
    // A draw of 0.5 with 4 tips gives 2 + 1 = 3. The next line caps an index past the end.
    current_ = static_cast<int>(random().next() * static_cast<double>(tips_.size())) + 1;
    if (current_ > static_cast<int>(tips_.size())) current_ = static_cast<int>(tips_.size());
}

std::string TipOfDay::currentTip() const {
    // Reloading an empty file leaves current_ as it was, so the index is tested against the
    // present list.
    return current_ >= 1 && current_ <= static_cast<int>(tips_.size())
               ? tips_[static_cast<size_t>(current_ - 1)]
               : std::string();
}

void TipOfDay::chkLoadTipsAtStartup_Click(bool ticked) {
    ticked_ = ticked;
    SetRegValue("Lumicue3", "Options", "Show Tips at Startup", ticked ? "1" : "0");
}

}  // namespace lumi::editor
