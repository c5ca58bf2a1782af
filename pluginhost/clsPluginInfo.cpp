/*
 * Stores the descriptions of plug-ins by index, starting at 0. The total has to be set before an
 * entry is filled in. The accessors treat a bad index in two ways: some raise the subscript error
 * through at, while those for picture, description and name read as empty and ignore writes.
 */
#include "pluginhost/clsPluginInfo.h"

#include "platform/Error.h"

namespace lumi {

clsPluginInfo::Entry& clsPluginInfo::at(int16_t i) {
    if (!has(i)) throw VbError(kErrSubscript);
    return entries_[static_cast<size_t>(i)];
}
const clsPluginInfo::Entry& clsPluginInfo::at(int16_t i) const {
    if (!has(i)) throw VbError(kErrSubscript);
    return entries_[static_cast<size_t>(i)];
}

// Growing adds entries with default values and keeps the present ones; shrinking drops those at
// the end. A count of 0 or less changes only the total and leaves the stored entries in place.
void clsPluginInfo::iTotalPlugins(int16_t count) {
    total_ = count;
    if (count > 0) entries_.resize(static_cast<size_t>(count));
}

bool clsPluginInfo::bDoesFrameEdit(int16_t i) const { return at(i).frameEdit; }
void clsPluginInfo::bDoesFrameEdit(int16_t i, bool v) { at(i).frameEdit = v; }
bool clsPluginInfo::bDoesPreTransmit(int16_t i) const { return at(i).preTransmit; }
void clsPluginInfo::bDoesPreTransmit(int16_t i, bool v) { at(i).preTransmit = v; }
std::string clsPluginInfo::sDescriptiveName(int16_t i) const { return at(i).descriptiveName; }
void clsPluginInfo::sDescriptiveName(int16_t i, const std::string& v) { at(i).descriptiveName = v; }
bool clsPluginInfo::bIsLoaded(int16_t i) const { return at(i).loaded; }
void clsPluginInfo::bIsLoaded(int16_t i, bool v) { at(i).loaded = v; }

// From here on a bad index raises no error, so callers cannot tell it from an entry whose value is
// empty.
QImage clsPluginInfo::sPluginPicture(int16_t i) const {
    return has(i) ? entries_[static_cast<size_t>(i)].picture : QImage();
}
void clsPluginInfo::sPluginPicture(int16_t i, const QImage& v) {
    if (has(i)) entries_[static_cast<size_t>(i)].picture = v;
}
std::string clsPluginInfo::sPluginDescriptions(int16_t i) const {
    return has(i) ? entries_[static_cast<size_t>(i)].description : std::string();
}
void clsPluginInfo::sPluginDescriptions(int16_t i, const std::string& v) {
    if (has(i)) entries_[static_cast<size_t>(i)].description = v;
}
std::string clsPluginInfo::sPluginNames(int16_t i) const {
    return has(i) ? entries_[static_cast<size_t>(i)].name : std::string();
}
void clsPluginInfo::sPluginNames(int16_t i, const std::string& v) {
    if (has(i)) entries_[static_cast<size_t>(i)].name = v;
}

}  // namespace lumi
