#pragma once

// The display picture control without a window: loads a picture file, reduces
// it to 16 colours where the display type needs it, fits it to the display's
// dots by stretching or cropping, keeps it in a cache under a key made of the
// file name and the fit settings, and shows a cached picture magnified on its
// display surface.

#include <QHash>
#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>

#include "controls/kvPicture/PictureSurface.h"
#include "core/display/classFontMaster.h"

namespace lumi {

// The enumerations the picture library publishes.
struct classPictureEnums {
    // Screen pixels per display dot.
    enum PictureMagSettings : int32_t { Normal_1x = 1, Large_2x = 2, Big_3x = 3, Huge_4x = 4 };
    // The font numbers of the LED fonts, as the text controls name them.
    using FontSizes = lumi::FontSizes;
};

class DispPicEngine {
  public:
    DispPicEngine();

    // The visible display surface (leadDisplayEmulator).
    PictureSurface& screen() { return screen_; }

    // True when the picture was loaded and cached under MakeCacheKey(sFilename).
    bool LoadPicture(const std::string& sFilename);
    bool ShowPicture(const std::string& sKeyName, bool Repaint = true);
    void ClearScreen() { BlankSurface(); }
    void CancelLoad() { cancel_ = true; }
    bool IsPictureLoaded(const std::string& sKeyName) const;
    void ClearLoaded() { cache_.clear(); }
    // The surface's image; a blank one is made first when it has none.
    QImage Picture();

    std::string MakeCacheKey(const std::string& name) const;
    // The cached picture under a key, or a null image.
    QImage cached(const std::string& key) const;

    // Values of 9 or less are stored as 48.
    void SignType(int16_t value) { signType_ = value > 9 ? value : 48; }
    int16_t signType() const { return signType_; }
    int16_t DispWidth = 100;
    int16_t DispHeight = 100;
    int32_t Magnification = 1;
    bool Stretch = false;
    bool QuickView = true;
    bool AutoSize = true;
    bool ShowLoading = true;

    // The host's size of the control changed, or a setting that sizes it.
    void setControlSize(int width, int height);
    void resize();
    int controlWidth() const { return controlWidth_; }
    int controlHeight() const { return controlHeight_; }
    std::function<void(int width, int height)> resizeControl;
    // Lets pending window messages run once.
    std::function<void()> yield;

  private:
    void BlankSurface();
    void ShowStatusText(const std::string& text);

    PictureSurface screen_;
    QImage picConverter_;
    QHash<QString, QImage> cache_;
    int16_t signType_ = 48;
    bool loading_ = false;
    bool cancel_ = false;
    int controlWidth_ = 100;
    int controlHeight_ = 100;
};

}  // namespace lumi
