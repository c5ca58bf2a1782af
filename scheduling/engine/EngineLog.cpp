#include "scheduling/engine/EngineLog.h"

#include <cctype>
#include <filesystem>

#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Text.h"
#include "platform/Wait.h"

namespace lumi::engine {

namespace fs = std::filesystem;

EngineLog::EngineLog() : file_("dm.log", 1024) {}

void EngineLog::setFile(const std::string& path, double maxLengthKb) {
    file_.FileName(path);
    file_.MaxLength(maxLengthKb);
}

void EngineLog::LogEvent(const std::string& text, int /*level*/) {
    const auto stamp = [] { return formatDate(localNow(), "mm/dd/yyyy hh:nn:ss AM/PM"); };
    if (lines_.size() >= kMaxLines) {
        lines_.pop_front();
        if (selected_ > 0) --selected_;
    }
    lines_.push_back(stamp() + " " + text);
    if (fileEnabled_) {
        if (!file_.EventLog(stamp() + " " + text)) fileError_ = file_.lastError();
    }
    if (following_) selected_ = static_cast<long>(lines_.size()) - 1;
    if (listener_) listener_();
}

void EngineLog::Clear() {
    lines_.clear();
    selected_ = -1;
    // The file and its moved-aside copies: "<stem> Mmm-dd-yyyy hhmm[letter].log".
    const fs::path file = file_.localPath();
    const std::string stem = file.stem().string() + " ";
    const auto archived = [&](const std::string& name) {
        if (name.size() < stem.size() + 4 || !iequals(name.substr(0, stem.size()), stem) ||
            !iequals(name.substr(name.size() - 4), ".log"))
            return false;
        const std::string mid = name.substr(stem.size(), name.size() - stem.size() - 4);
        static constexpr const char* kForm = "Aaa-00-0000 0000";  // then an optional letter
        if (mid.size() != 16 && mid.size() != 17) return false;
        for (std::size_t i = 0; i < mid.size(); ++i) {
            const auto c = static_cast<unsigned char>(mid[i]);
            const char f = i < 16 ? kForm[i] : 'a';
            if ((f == 'A' || f == 'a') ? !std::isalpha(c) : f == '0' ? !std::isdigit(c) : c != f)
                return false;
        }
        return true;
    };
    std::error_code ec;
    fs::remove(file, ec);
    for (const auto& e : fs::directory_iterator(file.parent_path(), ec))
        if (archived(e.path().filename().string())) fs::remove(e.path(), ec);
    if (listener_) listener_();
}

EngineLog& engineLog() {
    static EngineLog log;
    return log;
}

void Delay(int milliseconds) { waitMilliseconds(milliseconds); }

}  // namespace lumi::engine
