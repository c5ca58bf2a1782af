#pragma once

// The player's face on the screen: an outer window that stays on top, with
// the display window centred inside it, one pixel per dot. Frames are drawn
// whole, one per call of presentFrame; the title counts frames per second.
// Also the frame dump for tests (every changed frame as a PNG file) and the
// sound of .WAV entries.

#include <QImage>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lumi::player {

// A frame (3 bytes a dot, blue, green, red, rows from the bottom) as an
// image the right way up; with rotate the picture is turned by 180 degrees.
QImage FrameToImage(const std::vector<std::uint8_t>& frame, int w, int h, bool rotate);

class DisplayFace : public QWidget {
  public:
    explicit DisplayFace(QWidget* parent);
    void setImage(const QImage& image);

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QImage image_;
};

class PlayerWindow : public QWidget {
  public:
    PlayerWindow(const QString& appName, int node, int w, int h, int x, int y);

    void presentFrame(const std::vector<std::uint8_t>& frame, bool rotate);
    DisplayFace* face() const { return face_; }
    int framesCounted() const { return frames_; }
    // Called once when the window closes, with its top-left position.
    std::function<void(int x, int y)> closed;
    bool isClosed() const { return closed_; }

  protected:
    void paintEvent(QPaintEvent*) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    QString appName_;
    int node_, w_, h_;
    DisplayFace* face_;
    int frames_ = 0;
    qint64 lastSecond_ = -1;
    bool closed_ = false;
};

// Writes each frame that differs from the previous one as DIR/frame-NNNNNN.png.
class FrameDump {
  public:
    explicit FrameDump(std::string folder) : folder_(std::move(folder)) {}
    void write(const std::vector<std::uint8_t>& frame, int w, int h, bool rotate);
    int written() const { return n_; }

  private:
    std::string folder_;
    std::vector<std::uint8_t> last_;
    int n_ = 0;
};

// Plays a sound file to its end, or until `stopWhen` (asked every 20 ms)
// holds; false when it cannot be played.
bool PlaySoundFile(const std::string& path, const std::function<bool()>& stopWhen = {});

}  // namespace lumi::player
