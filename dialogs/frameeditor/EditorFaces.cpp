/*
 * Forwards property reads and calls made by name to the display record, the custom font list and
 * the font engine, converting between QString and std::string on the way. The wrapped objects are
 * held by reference, so they must outlive these faces. The list's FontWidth and FontHeight take no
 * index: they report the font last selected, so FindFont or StdFontSize has to be called first.
 */
#include "dialogs/frameeditor/EditorFaces.h"

#include "core/displays/DisplayDatabaseClass.h"
#include "core/fonts/classFontMaster.h"
#include "dialogs/frameeditor/clsCustomFontMgr.h"
#include "platform/qt/QtText.h"

namespace lumi {

DisplayRecordFace::DisplayRecordFace(DisplayDatabaseClass& displays, QObject* parent)
    : QObject(parent), displays_(displays) {}

// With no displays there is no current record to read, so the getters answer 0 or an empty string
// without asking the database for a field.
bool DisplayRecordFace::positioned() const { return displays_.TotalDisplays() > 0; }

QString DisplayRecordFace::DisplayName() const {
    return positioned() ? toQString(displays_.DisplayName()) : QString();
}

int DisplayRecordFace::DisplayWidth() const { return positioned() ? displays_.DisplayWidth() : 0; }

int DisplayRecordFace::DisplayHeight() const {
    return positioned() ? displays_.DisplayHeight() : 0;
}

QString DisplayRecordFace::DisplayType() const {
    return positioned() ? toQString(displays_.DisplayType()) : QString();
}

QString DisplayRecordFace::ColorsSupported() const {
    return positioned() ? toQString(displays_.ColorsSupported()) : QString();
}

// Tested on the full int before the callers narrow it to int16_t. Without this, 65537 would wrap
// to 1 and read the first entry.
bool CustomFontListFace::inList(int i) const { return i >= 1 && i <= fonts_.TotalEntries(); }
int CustomFontListFace::TotalEntries() const { return fonts_.TotalEntries(); }
int CustomFontListFace::FontWidth() const { return fonts_.FontWidth(); }
int CustomFontListFace::FontHeight() const { return fonts_.FontHeight(); }

QString CustomFontListFace::ShortName(int i) const {
    return inList(i) ? toQString(fonts_.ShortName(static_cast<int16_t>(i))) : QString();
}

QString CustomFontListFace::FullName(int i) const {
    return inList(i) ? toQString(fonts_.FullName(static_cast<int16_t>(i))) : QString();
}

int CustomFontListFace::Height(int i) const {
    return inList(i) ? fonts_.Height(static_cast<int16_t>(i)) : 0;
}

int CustomFontListFace::Width(int i) const {
    return inList(i) ? fonts_.Width(static_cast<int16_t>(i)) : 0;
}

int CustomFontListFace::FindFont(const QString& fileName) {
    return fonts_.FindFont(fromQString(fileName));
}

void CustomFontListFace::StdFontSize(int fontNumber) {
    fonts_.StdFontSize(static_cast<int16_t>(fontNumber));
}

int FontEngineFace::FontWidth() const { return engine_.FontWidth(); }
int FontEngineFace::FontHeight() const { return engine_.FontHeight(); }

void FontEngineFace::LoadFontByNum(int fontNumber, int displayType) {
    engine_.LoadFontByNum(fontNumber, static_cast<int16_t>(displayType));
}

bool FontEngineFace::LoadFont(const QString& fileName) {
    std::string name = fromQString(fileName);
    return engine_.LoadFont(name);
}

int FontEngineFace::LetterWidth(const QString& letter) const {
    return engine_.LetterWidth(fromQString(letter));
}

int FontEngineFace::TextWidth(const QString& text) const {
    return engine_.TextWidth(fromQString(text));
}

}  // namespace lumi
