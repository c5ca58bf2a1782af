/*
 * Prepares text for SQL by plain substring replacement; the display sync only reports an error.
 */
#include "core/display/SchedulerSync.h"

#include "platform/Error.h"

namespace lumi {

std::string ReplaceAllText(const std::string& text, const std::string& find, const std::string& replacement) {
    // An empty search text would match without moving pos forward, and the loop would never end.
    if (find.empty()) return text;
    std::string out;
    size_t pos = 0;
    while (true) {
        // Searches the source, not the output, so a doubled quote is not matched again.
        size_t p = text.find(find, pos);
        if (p == std::string::npos) break;
        out.append(text, pos, p - pos);
        out += replacement;
        pos = p + find.size();
    }
    out.append(text, pos, std::string::npos);
    return out;
}

std::string QuoteForSQL(const std::string& text) {
    return ReplaceAllText(ReplaceAllText(text, "'", "''"), "|", "l");
}

void SyncSchedulerDisplays() {
    ErrorReport::report("SyncSchedulerDisplays", 0, "the scheduler database is not available in this build");
}

}  // namespace lumi
