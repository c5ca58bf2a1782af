#pragma once

// The playfile converter: turns a playfile into the files a display plays,
// written into one output folder, and returns the play order.
//
// Each object owns its output folder: by default a fresh folder under the
// user's cache folder ("lumicue/output-<process>-<n>/"), removed when the
// object is destroyed, so keep the object until its files are sent. Another
// folder can be given with DestinationPath; it is neither emptied nor removed.
//
// The display settings (PixelsHigh, PixelsWide, signtype, Switch1, Switch2,
// AppDesc) and the cancel flag are shared by every converter of a thread; the
// last value set wins. Events are Qt signals: myProgress, CurrentFile,
// ErrorMessage. A conversion never throws: a failure other than those
// reported along the way is reported through ErrorMessage and gives no list.

#include <QObject>
#include <cstdint>
#include <memory>
#include <string>

#include "converter/classPlayOrderList.h"

namespace lumi {

class FrameInfoClass;
class classMasterRoutines;

class classPFConstructor : public QObject {
    Q_OBJECT
  public:
    explicit classPFConstructor(QObject* parent = nullptr);
    ~classPFConstructor() override;

    bool AlternateMode() const;
    void AlternateMode(bool value);

    // Converts the playfile file; null when it cannot be read. A stop
    // coordinate of 0 or less stands for PixelsWide / PixelsHigh.
    std::shared_ptr<classPlayOrderList> LoadFrameInfoAndMakeFile(
        const std::string& sFileName, int16_t iStartX = 0, int16_t iStartY = 0, int16_t iStopX = -1,
        int16_t iStopY = -1, bool bSkipTextFrames = false);
    // Converts the caller's playfile; its current frame and line move.
    std::shared_ptr<classPlayOrderList> LoadFrameInfoAndMakeFileWithObject(
        FrameInfoClass& frInfo, int16_t iStartX = 0, int16_t iStartY = 0, int16_t iStopX = -1,
        int16_t iStopY = -1, bool bSkipTextFrames = false);

    // Values outside 0..255 throw VbError(6).
    void Switch1(int16_t value);
    void Switch2(int16_t value);
    void signtype(int16_t value);
    int16_t PixelsHigh() const;
    int16_t PixelsWide() const;
    void PixelsHigh(int16_t value);
    void PixelsWide(int16_t value);
    // The output folder; a separator is added when it lacks one.
    void DestinationPath(const std::string& value);
    std::string DestinationPath() const { return output_; }
    void CancelCreation();
    void ResetCounters();
    void AppDesc(const std::string& value);

  signals:
    void myProgress(int iPercent);
    void CurrentFile(const QString& sFileName);
    void ErrorMessage(const QString& sMessage);

  private:
    std::shared_ptr<classPlayOrderList> convert(const std::string& file, FrameInfoClass* object,
                                                int16_t startX, int16_t startY, int16_t stopX,
                                                int16_t stopY, bool skip);

    std::string output_;
    std::string ownFolder_;  // the default folder this object made
    std::unique_ptr<classMasterRoutines> worker_;
};

}  // namespace lumi
