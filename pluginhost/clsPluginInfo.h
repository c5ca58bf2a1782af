#pragma once

// Descriptions of installed plug-ins, as parallel lists indexed from 0, which
// the host hands to its callers (a new object per call, owned by the caller).
//
// Setting iTotalPlugins resizes every list, keeping the entries below the new
// count (a count of 0 or less leaves the lists as they were). An index
// outside the lists throws VbError 9 for sDescriptiveName, bIsLoaded,
// bDoesFrameEdit and bDoesPreTransmit; for sPluginNames,
// sPluginDescriptions and sPluginPicture a read gives the empty value and a
// write does nothing.

#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

namespace lumi {

class clsPluginInfo {
  public:
    [[nodiscard]] bool bDoesFrameEdit(int16_t iIndex) const;
    void bDoesFrameEdit(int16_t iIndex, bool v);
    [[nodiscard]] bool bDoesPreTransmit(int16_t iIndex) const;
    void bDoesPreTransmit(int16_t iIndex, bool v);
    std::string sDescriptiveName(int16_t iIndex) const;
    void sDescriptiveName(int16_t iIndex, const std::string& v);
    [[nodiscard]] bool bIsLoaded(int16_t iIndex) const;
    void bIsLoaded(int16_t iIndex, bool v);
    // The plug-in's icon; a null image for Nothing.
    QImage sPluginPicture(int16_t iIndex) const;
    void sPluginPicture(int16_t iIndex, const QImage& v);
    int16_t iTotalPlugins() const { return total_; }
    void iTotalPlugins(int16_t count);
    std::string sPluginDescriptions(int16_t iIndex) const;
    void sPluginDescriptions(int16_t iIndex, const std::string& v);
    // The plug-in's name as it gives it (GetMyName), its ProgID.
    std::string sPluginNames(int16_t iIndex) const;
    void sPluginNames(int16_t iIndex, const std::string& v);

  private:
    struct Entry {
        std::string name, description, descriptiveName;
        QImage picture;
        bool loaded = false, frameEdit = false, preTransmit = false;
    };
    Entry& at(int16_t i);
    const Entry& at(int16_t i) const;
    [[nodiscard]] bool has(int16_t i) const {
        return i >= 0 && static_cast<size_t>(i) < entries_.size();
    }

    std::vector<Entry> entries_;
    int16_t total_ = 0;
};

}  // namespace lumi
