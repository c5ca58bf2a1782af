// A command-file frame: the file's items made into the display's command
// bytes as a send makes them (pictures turned into display dots, custom fonts
// numbered, keys expanded and the appear effect set by the converter's own
// routines), then drawn by the display's own renderer on the preview's
// canvas, its waits on the preview's clock and speed.

#include <unistd.h>

#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "converter/classMasterRoutines.h"
#include "converter/classPlayOrderList.h"
#include "core/commands/EmbeddedValues.h"
#include "messagemaker/translator/clsMMBMPInfo.h"
#include "messagemaker/translator/clsMMCmdInfo.h"
#include "messagemaker/translator/clsMMFrameInfo.h"
#include "messagemaker/translator/clsMMFrames.h"
#include "messagemaker/translator/clsMMTextInfo.h"
#include "platform/Clock.h"
#include "platform/FileRoutines.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/SharedRoutines.h"
#include "platform/Text.h"
#include "player/draw/PlaySequence.h"
#include "player/draw/PlayerClock.h"
#include "player/draw/Renderer.h"
#include "preview/PreviewEngine.h"

namespace lumi {

namespace fs = std::filesystem;

namespace {

std::string fileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool writeFileBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// The display's 24-dot fonts as the display keeps them: the 24 x 24 and the
// 24 x 32 font back to back, each behind its head; the shipped file when the
// program folder has one.
std::string font2432Bytes() {
    const std::string app = GetAppPath();
    for (const char* name : {"font2432.cmd", "FONT2432.CMD"})
        if (std::string shipped = fileBytes(app + name); !shipped.empty()) return shipped;
    const std::string a = fileBytes(app + "bin/24x24.cmd"), b = fileBytes(app + "bin/24x32.cmd");
    if (a.empty() || b.empty()) return {};
    return std::string("\x0c\x60\x18\x18", 4) + a + std::string("\x0c\x60\x18\x20", 4) + b;
}

}  // namespace

class PreviewCommandFile {
  public:
    PreviewCommandFile(PreviewEngine& e, int16_t frame) : e_(e), frame_(frame) {}

    void run();
    // The file drew a time, date, temperature or countdown.
    [[nodiscard]] bool live() const { return r_ && r_->liveField; }
    // Draws the file again with the fields as they are now, as the display
    // does during the hold, and shows it.
    void refresh();
    // The converted file holds nothing the display reads: the display
    // passes over its entry at once (no hold, no exit).
    [[nodiscard]] bool passedOver() const { return passedOver_; }

  private:
    bool passedOver_ = false;
    template <typename F>
    void step(F f) {
        try {
            f();
        } catch (const std::exception& ex) {
            e_.raiseError(frame_,
                          "Error in Template CMD # " + std::to_string(item_) + " " + ex.what());
        } catch (...) {
            e_.raiseError(frame_,
                          "Error in Template CMD # " + std::to_string(item_) + " Unknown failure");
        }
    }
    // A position or window parameter that is not a number is reported; the
    // display reads its digits as they come.
    void checkNumbers(const clsMMCmdInfo& cmd);
    int mag() const { return std::max(1, e_.dispW_ / std::max<int>(1, e_.dotsW_)); }
    bool prepareFolder();
    void picture(clsMMBMPInfo& bmp);
    void customFont(clsMMCmdInfo& cmd);
    std::string extendedText(const std::string& text);
    void present(const player::Frame& f);
    QImage picture(const player::Frame& f) const;
    player::Frame canvasDots() const;
    player::Frame dotsOf(const QImage& picture) const;
    player::LocalTime now() const;
    std::string liveField(char kind, char fmt) const;

    PreviewEngine& e_;
    int16_t frame_;
    int item_ = 0;
    fs::path folder_;
    int pictures_ = 0;
    bool asIs_ = false;  // the file is sent as it is, its pictures unconverted
    std::unique_ptr<player::Renderer> r_;
    std::string text_;  // the bytes the display reads
    std::int64_t elapsed_ = 0;
    // The extended-font coding of the texts, as a send codes them.
    std::string currentFont_;
    ExtendedLetterState letters_;
};

// The renderer's folder: the display's 24-dot fonts, and the pictures and
// custom fonts of this frame.
bool PreviewCommandFile::prepareFolder() {
    if (e_.displayFolder_.empty()) {
        std::error_code ec;
        const fs::path base =
            e_.tempPath_.empty() ? fs::temp_directory_path(ec) : fs::path(e_.tempPath_);
        for (int n = 0; n < 1000 && e_.displayFolder_.empty(); ++n) {
            const fs::path p =
                base / ("display-" + std::to_string(::getpid()) + "-" +
                        std::to_string(reinterpret_cast<std::uintptr_t>(&e_) % 100000) + "-" +
                        std::to_string(n));
            if (fs::create_directory(p, ec)) e_.displayFolder_ = p.string();
        }
        if (e_.displayFolder_.empty()) return false;
    }
    folder_ = e_.displayFolder_;
    std::error_code ec;
    for (const char* sub : {"BMP", "CMD", "FONT"}) fs::create_directories(folder_ / sub, ec);
    for (const auto& entry : fs::directory_iterator(folder_ / "BMP", ec))
        fs::remove(entry.path(), ec);
    for (const auto& entry : fs::directory_iterator(folder_ / "FONT", ec))
        fs::remove(entry.path(), ec);
    // The display has the 24-dot fonts only when the send lists them: a
    // custom font it was not given is drawn in its 16-dot font then.
    const fs::path big = folder_ / "CMD" / "FONT2432.CMD";
    if (!e_.frames_->UsesBigFonts()) {
        fs::remove(big, ec);
    } else if (!fs::exists(big, ec)) {
        const std::string bytes = font2432Bytes();
        if (!bytes.empty()) (void)writeFileBytes(big, bytes);
    }
    return true;
}

// The picture in display dots at its own size, as it is sent; one that
// cannot be read is not written, and the display leaves the frame as it is.
void PreviewCommandFile::picture(clsMMBMPInfo& bmp) {
    char name[32];
    std::snprintf(name, sizeof name, "CMP%04d.BMP", ++pictures_);
    const std::string source = bmp.BitmapFile();
    bmp.BitmapFile(name);
    if (trim(source).empty()) return;
    if (e_.threeBitPictures() && !asIs_) {
        // Sent as a native frame of the display's size, cut at the
        // picture's top-left corner.
        QImage dots = PreviewEngine::readSendPicture(source);
        if (dots.isNull()) return;
        dots = PreviewEngine::threeBitColours(dots.copy(0, 0, e_.dotsW_, e_.dotsH_));
        (void)dots.convertToFormat(QImage::Format_RGB888)
            .save(QString::fromStdString((folder_ / "BMP" / name).string()), "BMP");
        return;
    }
    QImageReader reader(QString::fromStdString(source));
    QSize own = reader.size();
    // A bitmap stored top first gives its height negative here.
    if (!own.isValid() && reader.canRead()) own = reader.read().size();
    if (!own.isValid()) return;
    DispPicEngine& pic = e_.picTemp_;
    pic.DispHeight = own.height();
    pic.DispWidth = own.width();
    pic.SignType(e_.dispPic_.signType());
    pic.Magnification = 1;
    pic.Stretch = true;
    pic.QuickView = false;
    pic.ShowLoading = false;
    (void)pic.LoadPicture(source);
    if (!pic.ShowPicture(source, false)) return;
    const QImage dots = pic.screen().image().convertToFormat(QImage::Format_RGB888);
    if (dots.isNull()) return;
    (void)dots.save(QString::fromStdString((folder_ / "BMP" / name).string()), "BMP");
}

// A custom font goes to the display with its number in the play order; the
// converter numbers one found nowhere 0, which the display draws in its
// 24 x 32 font when it has the 24-dot fonts, else in its 16-dot font.
void PreviewCommandFile::customFont(clsMMCmdInfo& cmd) {
    std::string source = cmd.CommandParams(2);
    std::string n = "00";
    std::error_code ec;
    // A send takes the font from where the file names it, else that name
    // from the program folder's font folders.
    const bool named =
        GetFileNameFromString(source) != source && fs::is_regular_file(toLocalPath(source), ec);
    for (const char* fonts : {"CustomFonts/", "Extended/"})
        if (const auto found = findFile(GetAppPath() + fonts + GetFileNameFromString(source));
            !named && !trim(source).empty() && found && fs::is_regular_file(*found, ec)) {
            source = found->string();
            break;
        }
    if (!trim(source).empty() && fs::is_regular_file(toLocalPath(source), ec)) {
        const std::string shortName = toUpper(GetFileNameFromString(source));
        if (fs::copy_file(toLocalPath(source), folder_ / "FONT" / shortName,
                          fs::copy_options::overwrite_existing, ec) &&
            r_->registerCustomFont(shortName)) {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%02d", static_cast<int>(r_->customFontCount()));
            n = buf;
        }
    }
    cmd.CommandParams(2, n);
}

// Letters above 127 as a send codes them for the display's firmware, by the
// converter's own routine; an extended font goes to the display with the
// frame, and a letter the display cannot draw is left out.
std::string PreviewCommandFile::extendedText(const std::string& text) {
    letters_.currentFont = currentFont_;
    std::string dropped;
    return CodeExtendedLetters(
        text, letters_, e_.displays_.AppDesc(),
        [&](const std::string& cff) {
            const bool big = toUpper(cff).ends_with("EXTND16.CFF");
            std::error_code ec;
            (void)fs::copy_file(toLocalPath(cff),
                                folder_ / "FONT" / (big ? "EXTND16.CFF" : "EXTND08.CFF"),
                                fs::copy_options::overwrite_existing, ec);
        },
        dropped);
}

void PreviewCommandFile::checkNumbers(const clsMMCmdInfo& cmd) {
    const std::string bytes = cmd.GetCommandBytes();
    if (bytes.empty()) return;
    const int code = static_cast<unsigned char>(bytes[0]);
    const int sub = bytes.size() > 1 ? static_cast<unsigned char>(bytes[1]) : -1;
    const int count = code == 19                 ? 2
                      : code == 30 && sub == 88  ? 2
                      : code == 30 && sub == 119 ? 4
                                                 : 0;
    for (int k = 1; k <= count; ++k)
        step([&] {
            if (!parseNumber(cmd.CommandParams(k))) throw std::runtime_error("Type mismatch");
        });
}

// The picture shown now, in display dots.
player::Frame PreviewCommandFile::canvasDots() const {
    if (!e_.screen_.hasBitmap()) return r_->screen;
    return dotsOf(e_.screen_.bitmap());
}

player::Frame PreviewCommandFile::dotsOf(const QImage& img) const {
    player::Frame f = r_->screen;
    const int m = mag();
    for (int y = 0; y < r_->height(); ++y)
        for (int x = 0; x < r_->width(); ++x) {
            if (x * m >= img.width() || y * m >= img.height()) continue;
            const QRgb c = img.pixel(x * m, y * m);
            r_->setDot(f, x, y,
                       {static_cast<std::uint8_t>(qBlue(c)), static_cast<std::uint8_t>(qGreen(c)),
                        static_cast<std::uint8_t>(qRed(c))});
        }
    return f;
}

// A frame of the renderer, magnified.
QImage PreviewCommandFile::picture(const player::Frame& f) const {
    const int w = r_->width(), h = r_->height(), m = mag();
    QImage img(w * m, h * m, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int yy = 0; yy < m; ++yy) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y * m + yy));
            for (int x = 0; x < w; ++x) {
                const player::Rgb c = r_->dot(f, x, y);
                std::fill_n(line + x * m, m, qRgb(c.r, c.g, c.b));
            }
        }
    }
    return img;
}

// A picture put on the canvas and repainted.
static void showOnCanvas(PreviewSurface& s, const QImage& img) {
    s.setBitmap(img);
    s.PaintEffect = 0;
    s.AutoRepaint(true);
    s.ForceRepaint();
    s.AutoRepaint(false);
}

void PreviewCommandFile::present(const player::Frame& f) { showOnCanvas(e_.screen_, picture(f)); }

player::LocalTime PreviewCommandFile::now() const {
    const Clock& clk = e_.clock_ ? *e_.clock_ : clock();
    return player::PlayerClock::toLocal(clk.now());
}

// The display's time, date and countdown fields; the temperatures are samples.
std::string PreviewCommandFile::liveField(char kind, char fmt) const {
    const player::LocalTime t = now();
    return player::FormatLiveField(t, kind, fmt, 20, 75);
}

void PreviewCommandFile::run() {
    e_.keepMovieLastPicture();
    e_.movieShown_ = false;
    e_.frames_->CurrentFrame(frame_);
    for (auto& s : e_.strips_) s->marquee.TextToScroll("");
    if (!e_.screen_.hasBitmap())
        e_.screen_.CreateBitmap(e_.screen_.ScaleWidth(), e_.screen_.ScaleHeight());
    if (!prepareFolder()) {
        e_.raiseError(frame_, "Error in Template CMD # 0 the preview folder cannot be made");
        return;
    }
    player::RenderHost host;
    host.present = [this](const player::Frame& f) { present(f); };
    host.nowMs = [this] { return elapsed_; };
    host.sleepMs = [this](int ms) {
        e_.WaitScaled(ms);
        elapsed_ += ms;
        if (e_.requested()) r_->ending = true;
    };
    host.playEnabled = [this] { return !e_.requested(); };
    host.liveField = [this](char kind, char fmt) { return liveField(kind, fmt); };
    host.countdownSecond = [this] {
        return static_cast<int>(player::ComputeCountdown(now()).f[0]);
    };
    r_ = std::make_unique<player::Renderer>(host);
    // One display: the effects' random draws go on from the engine's
    // renderer and back to it.
    player::Renderer& display = e_.displayRenderer();
    r_->setRandomState(display.randomState());
    struct Back {
        player::Renderer& to;
        const player::Renderer& from;
        ~Back() { to.setRandomState(from.randomState()); }
    } back{display, *r_};
    r_->setFolder(folder_.string() + "/");
    r_->resize(e_.dotsW_, e_.dotsH_);
    r_->screen = canvasDots();
    r_->work = r_->blink = r_->screen;
    // The frame's appear effect as the display's entry runs it; a file sent
    // as it is keeps its keys and show codes.
    const int16_t prefix = e_.frames_->PrefixCode();
    const bool asIs = e_.frames_->SendCommandFileAsIs();
    asIs_ = asIs;
    r_->currentEntryCode = player::EntryCodeOfProtocolEffect(PrefixCodeForEffect(prefix));
    // Sent as an overlay text over the frame before it: drawn over that
    // frame's composed picture and brought on with its entry effect.
    // Composed itself under the overlay text after it, it is drawn over the
    // same picture, and that frame's entry effect stays for the text after.
    const bool overUnderlay = !e_.underlay_.isNull() && r_->currentEntryCode == 19;
    if (overUnderlay) {
        r_->work = r_->blink = dotsOf(e_.underlay_);
        r_->shownFrame = &r_->work;
        r_->overlayEntryCode = e_.underlayEntry_;
    }
    // Composed under the overlay text after it: no entry effect of its own.
    if (e_.composing_) {
        r_->currentEntryCode = 102;
        r_->composeOverShown = overUnderlay;
    }
    const std::shared_ptr<const EmbeddedKeyTable> keys =
        e_.runKeys_ ? e_.runKeys_ : EmbeddedCommandKeys();

    clsMMFrames file;
    (void)file.LoadFromFile(e_.frames_->commandfile());
    const int16_t total = file.TotalFrames();
    for (int16_t j = 1; j <= total; ++j) {
        item_ = j;
        auto it = file.GetFrame(j);
        if (!it) continue;
        if (it->IsBitmap() && it->BitmapInfo()) step([&] { picture(*it->BitmapInfo()); });
        if (it->IsText() && it->TextInfo())
            step([&] {
                clsMMTextInfo& t = *it->TextInfo();
                t.SetText(extendedText(t.GetText()));
                if (!asIs && (t.TextType() == 1 || t.TextType() == 2))
                    t.SetText(ExpandCommandFileKeys(t.GetText(), 0, 0, *keys));
            });
        if (!it->IsCommand() || !it->CmdInfo()) continue;
        clsMMCmdInfo& cmd = *it->CmdInfo();
        checkNumbers(cmd);
        if (cmd.CommandString() != "\x1c") continue;
        currentFont_ = trim(cmd.CommandParams(1));
        if (Val(cmd.CommandParams(1)) == 3) {
            step([&] { customFont(cmd); });
            currentFont_ += cmd.CommandParams(2);
        }
    }
    item_ = total + 1;
    if (!asIs) step([&] { SetCommandFileAppearEffect(file, prefix); });
    // Full-colour displays start in white, the others in their red.
    const auto type = static_cast<int16_t>(Val(e_.displays_.DisplayType()));
    // As the display reads a command file: its first 1023 bytes up to a zero
    // byte; one with nothing in it leaves the display as it was.
    std::string text = file.WriteToString();
    if (text.size() > 1023) text.resize(1023);
    // A file the display reads nothing of is passed over; one whose text
    // ends before its first byte is drawn as an empty text.
    if (text.empty()) {
        passedOver_ = true;
        if (e_.singleFrameMode_ == 1 || e_.singleFrameMode_ == 2)
            step([&] { e_.writeCacheFile(frame_); });
        return;
    }
    if (const size_t zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
    if (!(IsSignRZ4(type) || type == 128)) {
        const bool keep = text.size() >= 2 && text[0] == 30 && text[1] == 1;
        text.insert(keep ? 2 : 0, "\x12");
    }
    text_ = text;
    step([&] {
        // As the display plays the file's entry: the entry's appearance
        // comes at the end when the file showed nothing itself.
        int done = 0;
        std::string copy = text;
        const int rc = r_->RenderCodedText(0, 0, copy, r_->work, 0, done);
        const bool blinks = rc == 1 && !r_->scrollRunning && e_.singleFrameMode_ == 0;
        if (blinks) {
            // The blinking parts in their other phase, in the blink frame.
            copy = text;
            int again = 1;
            (void)r_->RenderCodedText(0, 0, copy, r_->blink, 1, again);
        }
        if (!done && !e_.requested())
            r_->RunEntryEffect(r_->currentEntryCode == 19 ? r_->overlayEntryCode
                                                          : r_->currentEntryCode);
        if (blinks) {
            // The two phases as the entry effect left them (the border
            // effects draw into both), shown in turn in the hold.
            e_.cmdBlink_[0] = picture(r_->work);
            e_.cmdBlink_[1] = picture(r_->blink);
            e_.cmdBlinking_ = true;
        }
        if (e_.composing_) {
            e_.composed_ = picture(r_->work);
            e_.composedEntry_ =
                overUnderlay ? e_.underlayEntry_
                             : player::EntryCodeOfProtocolEffect(PrefixCodeForEffect(prefix));
            // Shown only when the file showed itself.
            if (!done) return;
        }
        // A stop shows what was drawn up to it; after an effect of the
        // file's own, only what was drawn after its last effect is shown.
        if (!done || e_.requested() || r_->FinishedFrameToShow()) present(r_->work);
    });
    if (e_.singleFrameMode_ == 1 || e_.singleFrameMode_ == 2)
        step([&] {
            if (!e_.screen_.hasBitmap())
                e_.screen_.CreateBitmap(e_.screen_.ScaleWidth(), e_.screen_.ScaleHeight());
            e_.writeCacheFile(frame_);
        });
}

void PreviewCommandFile::refresh() {
    r_->refreshPass = true;
    r_->shownFrame = &r_->work;
    std::string copy = text_;
    int done = 1;
    (void)r_->RenderCodedText(0, 0, copy, r_->work, 0, done);
    if (e_.cmdBlinking_) {
        copy = text_;
        (void)r_->RenderCodedText(0, 0, copy, r_->blink, 1, done);
        e_.cmdBlink_[0] = picture(r_->work);
        e_.cmdBlink_[1] = picture(r_->blink);
    }
    present(r_->work);
}

bool PreviewEngine::commandFilePassedOver() const { return cmdFile_ && cmdFile_->passedOver(); }

bool PreviewEngine::passedOverByTheDisplay(int16_t iFrame) {
    if (older() || iFrame < 1 || iFrame > frames_->TotalFrames()) return false;
    frames_->CurrentFrame(iFrame);
    if (frames_->FrameType() != 4) return false;
    clsMMFrames file;
    (void)file.LoadFromFile(frames_->commandfile());
    return file.WriteToString().empty();
}

void PreviewEngine::ShowCommandFileFrame(int16_t iFrame) {
    cmdBlinking_ = false;
    cmdFile_ = std::make_shared<PreviewCommandFile>(*this, iFrame);
    cmdFile_->run();
}

// As the display holds a text entry: one with live fields is drawn again
// after every 30 s while more than 30 s remain.
void PreviewEngine::WaitCommandFileHold(int64_t ms) {
    const std::shared_ptr<PreviewCommandFile> file = std::move(cmdFile_);
    auto hold = [this](int64_t part, bool last) {
        if (cmdBlinking_)
            WaitBlinking(part, last);
        else
            WaitScaled(part);
    };
    int64_t rest = ms;
    if (file && file->live() && singleFrameMode_ == 0) {
        const auto parts = player::LiveFieldHoldParts(ms);
        rest = parts.back();
        for (size_t k = 0; k + 1 < parts.size(); ++k) {
            hold(parts[k], false);
            if (requested()) break;
            file->refresh();
        }
    }
    hold(rest, true);
    // The display's screen frame keeps the steady picture while the phases
    // are shown in turn: the exit effect and the next entry start from it.
    if (cmdBlinking_ && screen_.hasBitmap() && cmdBlink_[0].size() == screen_.bitmap().size())
        screen_.setBitmap(cmdBlink_[0]);
    cmdBlinking_ = false;
}

// As the display's waits: passes of at most 15 ms, the other picture after
// every 35 passes more, and once more when the hold ends (`last`).
void PreviewEngine::WaitBlinking(int64_t ms, bool last) {
    int countdown = 35, shown = 0;
    auto turn = [&] {
        shown = 1 - shown;
        showOnCanvas(screen_, cmdBlink_[shown]);
    };
    for (int64_t elapsed = 0;;) {
        if (countdown > 0)
            --countdown;
        else {
            turn();
            countdown = 35;
        }
        if (elapsed >= ms || requested()) break;
        const int64_t slice = std::min<int64_t>(ms - elapsed, 15);
        WaitScaled(slice);
        elapsed += slice;
    }
    if (last && !requested()) turn();
}

}  // namespace lumi
