#include "dialogs/frameeditor/EditorFaces.h"

#include "core/displays/DisplayDatabaseClass.h"
#include "platform/qt/QtText.h"

namespace lumi {

DisplayRecordFace::DisplayRecordFace(DisplayDatabaseClass& displays, QObject* parent)
    : QObject(parent), displays_(displays) {}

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

}  // namespace lumi
