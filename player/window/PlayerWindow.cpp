// The player's window, display face, frame dump and sounds.

#include "player/window/PlayerWindow.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QMargins>
#include <QPainter>
#include <QPalette>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>
#include <algorithm>

#include "platform/widgets/CenterForm.h"

namespace lumi::player {

// Rows are stored from the bottom, so copying them in stored order already flips the picture, and
// mirroring the columns completes the half turn. With 16 by 8, the top left dot sits in stored row
// 7, column 0, and lands at (15, 7).
QImage FrameToImage(const std::vector<std::uint8_t>& frame, int w, int h, bool rotate) {
    QImage img(w, h, QImage::Format_RGB32);
    // Rows are padded to 4 bytes: a width of 10 has 30 bytes of dots and takes (30 + 3) / 4 * 4 =
    // 32.
    const std::size_t stride = static_cast<std::size_t>((w * 3 + 3) / 4 * 4);
    // A short or empty frame gives a black picture of full size, which keeps the reads below
    // inside the buffer.
    if (frame.size() < stride * static_cast<std::size_t>(h)) {
        img.fill(Qt::black);
        return img;
    }
    for (int r = 0; r < h; ++r) {
        auto* out = reinterpret_cast<QRgb*>(img.scanLine(r));
        // Without rotation bitmap row r shows frame row h-1-r; with it, row r
        // shows frame row r mirrored.
        const std::uint8_t* in =
            frame.data() + stride * static_cast<std::size_t>(rotate ? r : h - 1 - r);
        for (int c = 0; c < w; ++c) {
            const std::uint8_t* p = in + 3 * c;
            out[rotate ? w - 1 - c : c] = qRgb(p[2], p[1], p[0]);
        }
    }
    return img;
}

// Both attributes leave the widget's pixels to paintEvent, so the image has to cover the whole
// face; presentFrame builds it at the face's size.
DisplayFace::DisplayFace(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

void DisplayFace::setImage(const QImage& image) {
    image_ = image;
    // repaint draws before it returns; update would wait for the event loop and could merge
    // several frames into one.
    repaint();
}

void DisplayFace::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (image_.isNull())
        p.fillRect(rect(), Qt::black);
    else
        p.drawImage(0, 0, image_);
}

PlayerWindow::PlayerWindow(const QString& appName, int node, int w, int h, int x, int y)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      appName_(appName),
      node_(node),
      w_(w),
      h_(h) {
    setWindowTitle(QStringLiteral("%1   ID=%2").arg(appName).arg(node));
    setAttribute(Qt::WA_OpaquePaintEvent);
    const int cw = std::max(300, w + 8), ch = h + 8;
    setFixedSize(cw, ch);
    // A place stored on another (larger) screen comes back inside this one.
    const QMargins frame = frameMargins(*this);
    // x and y name the corner of the frame, as closeEvent reports it, so the margins are added to
    // get the inner rectangle.
    move(insideScreen(QRect(x + frame.left(), y + frame.top(), cw, ch), frame));
    face_ = new DisplayFace(this);
    face_->setGeometry((cw - w) / 2, (ch - h) / 2, w, h);
}

void PlayerWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
}

void PlayerWindow::presentFrame(const std::vector<std::uint8_t>& frame, bool rotate) {
    face_->setImage(FrameToImage(frame, w_, h_, rotate));
    ++frames_;
    const qint64 second = QDateTime::currentMSecsSinceEpoch() / 1000;
    // The title changes on the first frame of a new second and shows the frames since its last
    // change, this one included: 24 more in the same second and one in the next give 25.
    if (second != lastSecond_) {
        setWindowTitle(QStringLiteral("%1   ID=%2   FPS=%3").arg(appName_).arg(node_).arg(frames_));
        frames_ = 0;
        lastSecond_ = second;
    }
}

void PlayerWindow::closeEvent(QCloseEvent* e) {
    if (!closed_) {
        // Set before the callback, so that a close from inside it does not report twice.
        closed_ = true;
        if (closed) closed(x(), y());
    }
    e->accept();
}

void FrameDump::write(const std::vector<std::uint8_t>& frame, int w, int h, bool rotate) {
    // Only the bytes are compared, and only with the frame before. An empty first frame equals the
    // empty start value and writes nothing.
    if (frame == last_) return;
    last_ = frame;
    QDir().mkpath(QString::fromStdString(folder_));
    const QString name = QStringLiteral("%1/frame-%2.png")
                             .arg(QString::fromStdString(folder_))
                             .arg(++n_, 6, 10, QLatin1Char('0'));
    FrameToImage(frame, w, h, rotate).save(name, "PNG");
}

// Blocks the caller in a local event loop, which still serves timers and windows. A sound cut
// short by stopWhen or the guard also returns true.
bool PlaySoundFile(const std::string& path, const std::function<bool()>& stopWhen) {
    if (path.empty()) return false;
    QSoundEffect effect;
    effect.setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&effect, &QSoundEffect::statusChanged, &loop, [&] {
        if (effect.status() == QSoundEffect::Ready) effect.play();
        if (effect.status() == QSoundEffect::Error) loop.quit();
    });
    QObject::connect(&effect, &QSoundEffect::playingChanged, &loop, [&] {
        if (!effect.isPlaying()) loop.quit();
    });
    guard.start(10 * 60 * 1000);  // no sound runs longer
    // A closed window ends the sound with the program.
    QTimer stop;
    if (stopWhen) {
        QObject::connect(&stop, &QTimer::timeout, &loop, [&] {
            if (stopWhen()) loop.quit();
        });
        stop.start(20);
    }
    // The source was set before the handlers were connected, so a status reached by then sent them
    // no signal. An error must return here, because a quit before exec would not end the loop.
    if (effect.status() == QSoundEffect::Ready) effect.play();
    if (effect.status() == QSoundEffect::Error) return false;
    loop.exec();
    return effect.status() != QSoundEffect::Error;
}

}  // namespace lumi::player
