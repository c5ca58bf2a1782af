/*
 * Loads picture files, fits them to the display size and caches the results, from which they are
 * put on the surface. LoadPicture fills the cache and ShowPicture only reads it, so a picture must
 * be loaded before it can be shown. Both use MakeCacheKey, so a change of QuickView or Stretch in
 * between makes the lookup miss. A load that shows its status can yield to the message loop, and a
 * second load started there cancels the first.
 */
#include "controls/kvPicture/DispPicEngine.h"

#include <exception>

#include "controls/kvPicture/classPicTranslator.h"
#include "platform/Paths.h"
#include "platform/Wait.h"
#include "platform/qt/QtText.h"

namespace lumi {

DispPicEngine::DispPicEngine() {
    yield = [] { doEvents(); };
    screen_.setSize(controlWidth_, controlHeight_);
}

// With both switches on, "a.bmp" gets the key "a.bmpQVstretch", so the stretched and the cropped
// form of one file are kept side by side.
std::string DispPicEngine::MakeCacheKey(const std::string& name) const {
    return name + (QuickView ? "QV" : "") + (Stretch ? "stretch" : "crop");
}

QImage DispPicEngine::cached(const std::string& key) const { return cache_.value(toQString(key)); }

bool DispPicEngine::IsPictureLoaded(const std::string& sKeyName) const {
    return cache_.contains(toQString(MakeCacheKey(sKeyName)));
}

void DispPicEngine::BlankSurface() {
    screen_.CreateBitmap(screen_.ScaleWidth(), screen_.ScaleHeight());
}

void DispPicEngine::ShowStatusText(const std::string& text) {
    screen_.TextColor = 255;
    BlankSurface();
    screen_.DrawText(10, 10, text);
}

QImage DispPicEngine::Picture() {
    if (!screen_.hasImage()) BlankSurface();
    return screen_.image();
}

bool DispPicEngine::LoadPicture(const std::string& sFilename) {
    if (loading_) {
        // Nested in a running load through its message yield: that load stops.
        cancel_ = true;
        return false;
    }
    loading_ = true;
    cancel_ = false;
    // Clears the flag on every way out, early returns and exceptions included. If it stayed set,
    // each later load would be taken for a nested one and refused.
    struct End {
        bool& flag;
        ~End() { flag = false; }
    } end{loading_};
    try {
        SignType(signType_);
        if (sFilename.empty()) {
            BlankSurface();
            return false;
        }
        if (ShowLoading) {
            ShowStatusText("Loading...");
            if (yield) yield();
        }
        QImage picture;
        // A file that is not found and one that cannot be decoded both leave the picture null,
        // which ends the load with false.
        if (const auto found = findFile(sFilename))
            picture.load(QString::fromStdString(found->string()));
        if (!picture.isNull() && ReducesToDots(signType_)) picture = reduceTo16Colours(picture);
        if (picture.isNull()) return false;
        // Checked before the cache is touched, so a cancelled load leaves no entry.
        if (cancel_) {
            if (ShowLoading) ShowStatusText("Cancelled!");
            return false;
        }
        picture = picture.convertToFormat(QImage::Format_RGB32);
        // Stretching ignores the proportions. Cropping keeps the top left corner, and the minimum
        // stops a small picture from being padded: 100 pixels on a display 160 wide stay 100.
        if (Stretch)
            picConverter_ = picture.scaled(DispWidth, DispHeight, Qt::IgnoreAspectRatio,
                                           Qt::FastTransformation);
        else
            picConverter_ = picture.copy(0, 0, std::min<int>(DispWidth, picture.width()),
                                         std::min<int>(DispHeight, picture.height()));
        cache_.insert(toQString(MakeCacheKey(sFilename)), picConverter_);
        if (ShowLoading) ShowStatusText("Loaded!");
        return true;
    } catch (const std::exception&) {
        if (ShowLoading) ShowStatusText("Cancelled!");
        return false;
    }
}

bool DispPicEngine::ShowPicture(const std::string& sKeyName, bool Repaint) {
    const QString key = toQString(MakeCacheKey(sKeyName));
    screen_.AutoRedraw(false);
    if (!cache_.contains(key)) return false;
    picConverter_ = cache_.value(key);
    screen_.setImage(picConverter_);
    // Only the surface is enlarged, the cached picture keeps its size: 64 pixels at a
    // magnification of 2 show as 128.
    screen_.resizeImage(picConverter_.width() * Magnification,
                        picConverter_.height() * Magnification);
    screen_.AutoRedraw(Repaint);
    return true;
}

void DispPicEngine::setControlSize(int width, int height) {
    controlWidth_ = width;
    controlHeight_ = height;
    screen_.setSize(width, height);
}

void DispPicEngine::resize() {
    // AutoSize replaces a size set through setControlSize and tells the host, if it has set a
    // callback.
    if (AutoSize) {
        controlWidth_ = DispWidth * Magnification;
        controlHeight_ = DispHeight * Magnification;
        if (resizeControl) resizeControl(controlWidth_, controlHeight_);
    }
    screen_.setSize(controlWidth_, controlHeight_);
}

}  // namespace lumi
