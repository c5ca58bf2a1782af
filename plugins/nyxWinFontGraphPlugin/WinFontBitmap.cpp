/*
 * Draws the bitmap of a rich-text page with no window open and reads the two saving options.
 * CreateTextBitmap finds and loads the rich-text twin, replaces its variables in memory, lays the
 * result out in a document, draws it and hands the picture to SaveFile. The options are looked up
 * again at each call; nothing is kept between calls.
 */
#include "plugins/nyxWinFontGraphPlugin/WinFontBitmap.h"

#include <QTextDocument>

#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "plugins/nyxWinFontGraphPlugin/WinFontPage.h"
#include "plugins/nyxWinFontGraphPlugin/clsSaveReg.h"

namespace lumi::winfont {

bool PreviewBeforeSave() {
    return parseBool(clsSaveReg().GetRegSetting("PrevB4Save", "0")).value_or(false);
}

bool AutoGenerateFileNames() {
    return parseBool(clsSaveReg().GetRegSetting("AutoGenerateFileNames", "1")).value_or(false);
}

std::string CreateTextBitmap(const std::string& defaultPath, const std::string& prevFile, int width,
                             int height, const SpecialCharTable& table, int32_t backColor,
                             const std::string& backgroundFile) {
    // Stays empty when there is no twin or it cannot be loaded; the page is then drawn without
    // text and still goes to SaveFile.
    std::string rtf;
    const std::string twin = TwinOf(prevFile);
    if (!twin.empty()) {
        if (const auto file = findFile(twin)) {
            if (auto bytes = loadFile(*file)) rtf = std::move(*bytes);
        }
    }
    (void)ReplaceChar(rtf, table, localTime(clock().now()));
    QTextDocument doc;
    LoadRtf(doc, rtf);
    const QImage page = RenderPage(doc, width, height, backColor, backgroundFile);
    return SaveFile(page, prevFile, AutoGenerateFileNames(), defaultPath);
}

}  // namespace lumi::winfont
