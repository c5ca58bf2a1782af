/*
 * Plays and captures PCM bytes through Qt's default audio devices, looked up afresh when needed.
 * Captured bytes gather in one string, from the ready signal and from explicit reads, until the
 * caller takes them; playback reads from a member buffer that has to stay open as long as the sink
 * runs. Starting either direction first stops a running one of the same kind. Volume and mute are
 * kept here as numbers and applied when a source or sink is created and again on each change, so
 * they outlast single recordings and playbacks.
 */
#include "dialogs/audio/QtSoundDevice.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioSource>
#include <QMediaDevices>
#include <mutex>

namespace lumi {
namespace {

constexpr int kBadFormat = 32;   // the device cannot play this format
constexpr int kBadDeviceId = 2;  // there is no such device

QAudioFormat qtFormat(const WavFormat& f) {
    QAudioFormat q;
    q.setSampleRate(static_cast<int>(f.samplesPerSec));
    q.setChannelCount(f.channels);
    // A depth other than 16 is treated as unsigned 8-bit, so the format must have 8 or 16 bits.
    q.setSampleFormat(f.bitsPerSample == 16 ? QAudioFormat::Int16 : QAudioFormat::UInt8);
    return q;
}

// Qt takes a linear factor from 0 to 1: 65535 gives 1.0 and 13107 gives 0.2. The volume is stored
// as it was set, so the bounds are applied here.
qreal toLinear(int32_t volume, bool mute) {
    return mute ? 0.0 : std::clamp(volume, 0, 65535) / 65535.0;
}

std::mutex g_factoryMutex;
SoundDeviceFactory g_factory;

}  // namespace

void setSoundDeviceFactory(SoundDeviceFactory factory) {
    std::lock_guard l(g_factoryMutex);
    g_factory = std::move(factory);
}

std::shared_ptr<SoundDevice> makeSoundDevice() {
    SoundDeviceFactory factory;
    {
        // Only the copy is made under the lock; the factory runs after its release, so one that
        // calls setSoundDeviceFactory does not deadlock.
        std::lock_guard l(g_factoryMutex);
        factory = g_factory;
    }
    if (factory) return factory();
    return std::make_shared<QtSoundDevice>();
}

QtSoundDevice::QtSoundDevice() = default;

QtSoundDevice::~QtSoundDevice() {
    stopCapture();
    stopPlayback();
}

bool QtSoundDevice::hasInput() const { return !QMediaDevices::defaultAudioInput().isNull(); }
bool QtSoundDevice::hasOutput() const { return !QMediaDevices::defaultAudioOutput().isNull(); }

int QtSoundDevice::outputCapabilities(const WavFormat& format) const {
    QAudioDevice out = QMediaDevices::defaultAudioOutput();
    if (out.isNull()) return kBadDeviceId;
    return out.isFormatSupported(qtFormat(format)) ? 0 : kBadFormat;
}

bool QtSoundDevice::startCapture(const WavFormat& format) {
    stopCapture();
    QAudioDevice in = QMediaDevices::defaultAudioInput();
    if (in.isNull() || !in.isFormatSupported(qtFormat(format))) return false;
    source_ = std::make_unique<QAudioSource>(in, qtFormat(format));
    source_->setVolume(toLinear(microphone_.volume, microphone_.mute));
    // stopCapture keeps bytes nobody took, and they must not open the new recording.
    captured_.clear();
    captureIo_ = source_->start();
    if (!captureIo_) {
        source_.reset();
        return false;
    }
    connect(captureIo_, &QIODevice::readyRead, this, [this] {
        QByteArray bytes = captureIo_->readAll();
        captured_.append(bytes.constData(), static_cast<size_t>(bytes.size()));
    });
    return true;
}

std::string QtSoundDevice::takeCaptured() {
    if (captureIo_) {
        QByteArray bytes = captureIo_->readAll();
        captured_.append(bytes.constData(), static_cast<size_t>(bytes.size()));
    }
    return std::exchange(captured_, {});
}

// Reads the last bytes into captured_ before the source goes, so takeCaptured still returns them
// afterwards. captureIo_ belongs to the source, so it is only set to null here, not deleted.
void QtSoundDevice::stopCapture() {
    if (!source_) return;
    if (captureIo_) {
        QByteArray bytes = captureIo_->readAll();
        captured_.append(bytes.constData(), static_cast<size_t>(bytes.size()));
        captureIo_->disconnect(this);
    }
    source_->stop();
    source_.reset();
    captureIo_ = nullptr;
}

bool QtSoundDevice::startPlayback(const WavFormat& format, std::string pcm) {
    // QBuffer::setData does nothing on an open buffer, so the previous playback must be stopped
    // and its buffer closed first.
    stopPlayback();
    QAudioDevice out = QMediaDevices::defaultAudioOutput();
    if (out.isNull() || !out.isFormatSupported(qtFormat(format))) return false;
    playBytes_ = QByteArray(pcm.data(), static_cast<qsizetype>(pcm.size()));
    playBuffer_.setData(playBytes_);
    playBuffer_.open(QIODevice::ReadOnly);
    playBytesPerSec_ = static_cast<int>(format.samplesPerSec * format.blockAlign);
    sink_ = std::make_unique<QAudioSink>(out, qtFormat(format));
    sink_->setVolume(toLinear(speakers_.volume, speakers_.mute));
    connect(sink_.get(), &QAudioSink::stateChanged, this, [this](QAudio::State state) {
        if (state != QAudio::IdleState || !sink_) return;
        // Reported once the sink's own signal has returned.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // This frees the sink, hence the queued call: done directly, it would destroy the
                // object still emitting the signal.
                stopPlayback();
                if (playbackFinished) playbackFinished();
            },
            Qt::QueuedConnection);
    });
    sink_->start(&playBuffer_);
    return true;
}

void QtSoundDevice::stopPlayback() {
    if (!sink_) return;
    // Disconnected first so that the state change caused by stopping is not taken for the end of
    // the sound. The buffer closes last because the sink reads from it.
    sink_->disconnect(this);
    sink_->stop();
    sink_.reset();
    playBuffer_.close();
}

int64_t QtSoundDevice::playedBytes() const {
    if (!sink_) return 0;
    // 1,500,000 microseconds at 22050 bytes per second give 33075 bytes. Without a sink the count
    // is 0, so a caller must read it before stopping.
    return sink_->processedUSecs() * playBytesPerSec_ / 1000000;
}

bool QtSoundDevice::hasMixer() const { return hasInput() || hasOutput(); }

// Null for a line other than these two and for a line whose device is absent; the mixer methods
// turn that into nullopt or false.
QtSoundDevice::Level* QtSoundDevice::levelOf(MixerLine line) {
    if (line == MixerLine::Speakers && hasOutput()) return &speakers_;
    if (line == MixerLine::Microphone && hasInput()) return &microphone_;
    return nullptr;
}

const QtSoundDevice::Level* QtSoundDevice::levelOf(MixerLine line) const {
    return const_cast<QtSoundDevice*>(this)->levelOf(line);
}

std::optional<MixerBounds> QtSoundDevice::mixerControl(MixerLine line,
                                                       MixerControlType type) const {
    if (!levelOf(line)) return std::nullopt;
    return type == MixerControlType::Volume ? MixerBounds{0, 65535} : MixerBounds{0, 1};
}

std::optional<int32_t> QtSoundDevice::mixerValue(MixerLine line, MixerControlType type) const {
    const Level* l = levelOf(line);
    if (!l) return std::nullopt;
    return type == MixerControlType::Volume ? l->volume : int32_t{l->mute};
}

bool QtSoundDevice::setMixerValue(MixerLine line, MixerControlType type, int32_t value) {
    Level* l = levelOf(line);
    if (!l) return false;
    if (type == MixerControlType::Volume)
        l->volume = value;
    else
        l->mute = value != 0;
    applyLevels();
    return true;
}

void QtSoundDevice::applyLevels() {
    if (sink_) sink_->setVolume(toLinear(speakers_.volume, speakers_.mute));
    if (source_) source_->setVolume(toLinear(microphone_.volume, microphone_.mute));
}

}  // namespace lumi
