// The same playfile drawn by the preview and by the player's renderer,
// compared dot for dot: command files and text frames, converted by the real
// converter and the converted files placed as a send places them, in every
// font, alignment, position, window, colour, display code, date field and
// effect step, on display sizes that are and are not multiples of 8, the
// preview at magnifications 1 to 4. Both sides read one fixed clock.

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "converter/classPFConstructor.h"
#include "converter/classPlayOrderList.h"
#include "core/playfile/FrameInfoClass.h"
#include "messagemaker/translator/clsMMFrames.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/Rtf.h"
#include "player/draw/PlaySequence.h"
#include "player/draw/PlayerClock.h"
#include "player/draw/Renderer.h"
#include "player/window/PlayerWindow.h"
#include "preview/tests/PreviewTableSupport.h"
#include "preview/tests/PreviewTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace lumi::test {
namespace {

namespace fs = std::filesystem;

// The firmware both sides are given.
std::string gFirmware = "RZ4 V3.00";
// The display type both sides are given (one of the player's family, 160 to 169).
int16_t gSignType = 164;
// The player is set to a display turned by 180 degrees.
bool gTurned = false;
// The display record's scroll speed the preview is given (the player's own is 1).
int16_t gScrollSpeed = 1;

// The player's renderer on a w x h display, on a fake clock; what it shows
// last is kept.
struct PlayerFace {
    std::int64_t now = 0;
    player::Frame last;
    std::vector<player::Frame> shown;
    std::unique_ptr<player::Renderer> r;

    PlayerFace(const fs::path& folder, int w, int h) {
        player::RenderHost host;
        host.present = [this](const player::Frame& f) {
            last = f;
            shown.push_back(f);
        };
        host.nowMs = [this] { return now; };
        host.sleepMs = [this](int ms) { now += ms; };
        // The player's fields on the fixed clock.
        host.liveField = [](char kind, char fmt) {
            return playerField(kind, fmt, player::PlayerClock::toLocal(fixedNow()));
        };
        host.countdownSecond = [] {
            return static_cast<int>(
                player::ComputeCountdown(player::PlayerClock::toLocal(fixedNow())).f[0]);
        };
        r = std::make_unique<player::Renderer>(host);
        r->setFolder(folder.string() + "/");
        r->resize(w, h);
        r->scrSpeed = gScrollSpeed;  // the display's own setting
        r->setRotate180(gTurned);
    }
    QImage dots(const player::Frame& f) const { return frameDots(*r, f); }
};

// The player's picture of the coded text on a w x h display.
QImage playerDots(const fs::path& folder, int w, int h, std::string text) {
    PlayerFace face(folder, w, h);
    int done = 1;
    face.r->RenderCodedText(0, 0, text, face.r->work, 0, done);
    return face.dots(face.r->work);
}

// The player's face after playing the entries the converter made of the
// playfile, each converted file placed where a send puts it (its kind's
// folder, its name in capitals), as the player's play order plays them; each
// held `delay` ms, or with `delay` 0 as long as the play order says.
std::unique_ptr<PlayerFace> playedFace(const fs::path& out, int w, int h, FrameInfoClass& pf,
                                       std::uint32_t delay = 0) {
    const fs::path made = out / "converted", folder = out / "player";
    fs::create_directories(made);
    classPFConstructor conv;
    conv.DestinationPath(made.string());
    conv.signtype(gSignType);
    conv.Switch1(0);
    conv.Switch2(0);
    conv.PixelsWide(static_cast<int16_t>(w));
    conv.PixelsHigh(static_cast<int16_t>(h));
    conv.AppDesc(gFirmware);
    // The send's own values of the keys it expands, on the same clock.
    ManualClock sendClock(fixedNow());
    setClock(&sendClock);
    auto list = conv.LoadFrameInfoAndMakeFileWithObject(pf);
    setClock(nullptr);
    EXPECT_TRUE(list && list->num_entries() >= 1);
    std::vector<PlayOrderEntry> entries;
    for (int16_t i = 1; list && i <= list->num_entries(); ++i) {
        std::string file = list->FileName(i);
        std::string name = fs::path(file).filename().string();
        // A custom font is sent from where it was found, a font listed by its
        // name alone from the program folder's font folders.
        if (player::FileKindOfName(name) == 8 && (file == name || !findFile(file)))
            for (const char* fonts : {"CustomFonts/", "Extended/"})
                if (const auto found = findFile(GetAppPath() + fonts + name)) {
                    file = found->string();
                    break;
                }
        for (auto& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const std::string sub(player::FolderNameOfKind(player::FileKindOfName(name)));
        fs::create_directories(folder / sub);
        std::error_code ec;
        EXPECT_TRUE(
            fs::copy_file(file, folder / sub / name, fs::copy_options::overwrite_existing, ec))
            << file << " " << ec.message();
        if (list->UploadOnly(i)) continue;  // fonts the display keeps
        entries.push_back({"C:\\" + sub + "\\" + name,
                           delay ? delay : static_cast<std::uint32_t>(list->Delay(i)),
                           player::EntryCodeOfProtocolEffect(list->Prefix(i)),
                           player::ExitCodeOfProtocolEffect(list->Suffix(i))});
    }
    auto face = std::make_unique<PlayerFace>(folder, w, h);
    playAsThePlayOrderDoes(*face->r, entries);
    return face;
}

QImage playedDots(const fs::path& out, int w, int h, FrameInfoClass& pf) {
    auto face = playedFace(out, w, h, pf);
    return face->dots(face->last.empty() ? face->r->work : face->last);
}

// The preview's picture in display dots at the end of the run; `repaints`
// takes every picture it showed.
// A recorder that also takes what the display shows, scrolling strips and
// all, at every repaint and every change of the strips.
struct Watcher : Recorder {
    PreviewEngine* engine = nullptr;
    std::vector<QImage> seen;
    void present(const PreviewRepaint& r) override {
        Recorder::present(r);
        seen.push_back(engine->composite());
    }
    void overlayChanged() override {
        Recorder::overlayChanged();
        seen.push_back(engine->composite());
    }
};

QImage previewDots(FrameInfoClass& pf, int w, int h, int mag,
                   std::vector<QImage>* repaints = nullptr, std::int64_t* waitedMs = nullptr) {
    PreviewEngine e;
    Watcher rec;
    rec.engine = &e;
    rec.clock.setNow(fixedNow());
    setClock(&rec.clock);
    e.setPresenter(&rec);
    e.setWaiter(&rec);
    e.setClock(&rec.clock);
    DisplayDatabaseClass& d = e.displays();
    const int16_t n = d.AddNewDisplay("Table");
    d.CurrentDisplayNumber(n);
    d.DisplayWidth(static_cast<int16_t>(w));
    d.DisplayHeight(static_cast<int16_t>(h));
    d.DisplayType(std::to_string(gSignType));
    d.AppDesc(gFirmware);
    d.ScrollingTextSpeed(gScrollSpeed);
    e.DisplayNum(n);
    e.Magnification(mag);
    e.FileNameObject(&pf);
    EXPECT_TRUE(e.Play());
    setClock(nullptr);
    if (repaints)
        for (const QImage& img : rec.seen) repaints->push_back(dotsOf(img, w, h, mag));
    if (waitedMs) {
        *waitedMs = 0;
        for (const std::string& wait : rec.waits()) *waitedMs += std::stoll(wait.substr(5));
    }
    return dotsOf(e.movieShown() ? e.composite() : e.screen().bitmap(), w, h, mag);
}

struct Size {
    int w, h;
};
// Sizes the display's modules give, and sizes that are not multiples of 8.
const Size kSizes[] = {{96, 16}, {128, 32}, {72, 24}, {100, 20}};

class PreviewAgainstPlayer : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = makeTempDir("table");
        player_ = dir_ / "player";
        fs::create_directories(player_ / "CMD");
    }

    // A playfile of one command-file frame.
    FrameInfoClass commandFrame(const std::string& bytes) {
        const fs::path file = dir_ / ("frame" + std::to_string(++files_) + ".cmd");
        writeBytes(file, bytes);
        FrameInfoClass pf;
        pf.TotalFrames(1);
        pf.CurrentFrame(1);
        pf.FrameType(4);
        pf.DelayTime(10);
        pf.commandfile(file.string());
        return pf;
    }

    // Both pictures of the command file on every size and magnification: the
    // player plays what the converter made of it, as a send gives it.
    void commandFile(const std::string& name, const std::string& bytes, bool dark = false) {
        FrameInfoClass pf = commandFrame(bytes);
        converted(name, pf, dark);
    }

    // The preview's picture of one command file against the player's of
    // other bytes given to it straight.
    void commandFileAgainst(const std::string& name, const std::string& bytes,
                            const std::string& playerBytes) {
        FrameInfoClass pf = commandFrame(bytes);
        compare(name, pf, false,
                [&](int w, int h) { return playerDots(player_, w, h, playerBytes); });
    }

    // Both pictures of a playfile's one frame; the player plays what the
    // converter made of it.
    void converted(const std::string& name, FrameInfoClass& pf, bool dark = false) {
        compare(name, pf, dark,
                [&](int w, int h) { return playedDots(makeTempDir("table-out"), w, h, pf); });
    }

    // The pictures the effect shows on both sides, in order (a picture shown
    // again at once counted once, the black before the first left out),
    // compared at the first, middle and last step.
    // `previewMs` and `playerMs` take the time each side waited in all.
    void steps(const std::string& name, FrameInfoClass& pf, int w, int h, int mag,
               std::uint32_t delay = 0, std::int64_t* previewMs = nullptr,
               std::int64_t* playerMs = nullptr) {
        SCOPED_TRACE(name + " steps on " + std::to_string(w) + "x" + std::to_string(h) + " at " +
                     std::to_string(mag));
        auto face = playedFace(makeTempDir("table-out"), w, h, pf, delay);
        std::vector<QImage> player, preview;
        for (const auto& f : face->shown) player.push_back(face->dots(f));
        // A turned display's window shows each of them turned by 180 degrees.
        if (gTurned)
            for (size_t k = 0; k < face->shown.size(); ++k) {
                const QImage window = player::FrameToImage(face->shown[k], w, h, true);
                ASSERT_TRUE(window.mirrored(true, true).convertToFormat(QImage::Format_RGB32) ==
                            player[k])
                    << "window picture " << k + 1;
            }
        (void)previewDots(pf, w, h, mag, &preview, previewMs);
        if (playerMs) *playerMs = face->now;
        auto distinct = [](const std::vector<QImage>& all) {
            std::vector<QImage> out;
            for (const QImage& img : all) {
                bool dark = true;
                for (int y = 0; y < img.height() && dark; ++y)
                    for (int x = 0; x < img.width() && dark; ++x)
                        dark = (img.pixel(x, y) & 0xFFFFFF) == 0;
                if (out.empty() && dark) continue;
                if (out.empty() || out.back() != img) out.push_back(img);
            }
            return out;
        };
        const auto a = distinct(preview), b = distinct(player);
        ASSERT_EQ(a.size(), b.size()) << "steps shown";
        ASSERT_FALSE(b.empty()) << "nothing shown";
        for (size_t k : {size_t{0}, b.size() / 2, b.size() - 1}) {
            // The middle step to look at: the preview's beside the player's.
            if (const char* out = std::getenv("LUMI_SCREENSHOT_DIR");
                out && *out && k == b.size() / 2 && mag == 1 && w == 96)
                sideBySide(a[k], b[k])
                    .save(QString::fromStdString(std::string(out) + "/steps-" + name + ".png"));
            const std::string diff = differences(a[k], b[k]);
            EXPECT_TRUE(diff.empty()) << "step " << k + 1 << " of " << b.size() << "\n" << diff;
        }
    }

    // A frame of the given kind whose lines are given with their fonts.
    static FrameInfoClass frame(int32_t type, const std::vector<std::string>& lines,
                                const std::vector<int16_t>& fonts,
                                const std::string& picture = {}) {
        FrameInfoClass pf;
        pf.TotalFrames(1);
        pf.CurrentFrame(1);
        pf.FrameType(type);
        pf.DelayTime(10);
        if (!picture.empty()) pf.PicturefileName(picture);
        pf.TotalLinesAllowed(static_cast<int16_t>(lines.size()));
        for (size_t i = 0; i < lines.size(); ++i) {
            pf.CurrentLineNumber(static_cast<int16_t>(i + 1));
            pf.CurrentLineText(lines[i]);
            pf.CurrentLineFont(fonts[i]);
        }
        return pf;
    }

    void textFrame(const std::string& name, const std::vector<std::string>& lines,
                   const std::vector<int16_t>& fonts) {
        FrameInfoClass pf = frame(2, lines, fonts);
        converted(name, pf);
    }

    template <class Player>
    void compare(const std::string& name, FrameInfoClass& pf, bool dark, Player player) {
        bool drawn = false;
        for (const Size& s : sizes_) {
            const QImage shown = player(s.w, s.h);
            for (int y = 0; y < s.h; ++y)
                for (int x = 0; x < s.w; ++x) drawn = drawn || (shown.pixel(x, y) & 0xFFFFFF) != 0;
            for (int mag = 1; mag <= 4; ++mag) {
                SCOPED_TRACE(name + " on " + std::to_string(s.w) + "x" + std::to_string(s.h) +
                             " at " + std::to_string(mag));
                const QImage preview = previewDots(pf, s.w, s.h, mag);
                const std::string diff = differences(preview, shown);
                // Pictures to look at: the preview's beside the player's.
                if (const char* out = std::getenv("LUMI_SCREENSHOT_DIR");
                    out && *out && mag == 1 && s.w == sizes_.front().w) {
                    sideBySide(preview, shown)
                        .save(QString::fromStdString(
                            std::string(out) + "/table-" +
                            ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                            std::to_string(++saved_) + ".png"));
                }
                EXPECT_TRUE(diff.empty()) << diff;
            }
        }
        EXPECT_NE(drawn, dark) << name;
    }

    fs::path dir_, player_;
    int saved_ = 0, files_ = 0;
    std::vector<Size> sizes_{std::begin(kSizes), std::end(kSizes)};
};

std::string rtf(const std::string& text, Color colour, RtfAlign align = RtfAlign::Left) {
    return rtfLine(text, colour, align);
}

const std::string kFontCodes[] = {"0", "1", "2", "4", "5", "7", "8"};

TEST_F(PreviewAgainstPlayer, CommandFileFontsAlignmentsPositionsWindowsAndColours) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::vector<Case> cases;
    for (const std::string& f : kFontCodes)
        cases.push_back({"font code", std::string("\x1c") + f + "Ab1%" + "\x0a\x0d" + "Wj"});
    const std::vector<Case> layout = {
        {"no colour code", "Abc"},
        {"colours", std::string("\x07") + "G" + "\x12" + "R" + "\x19" + "Y" + "\x1e\x09" + "B" +
                        "\x1e\x0f" + "W" + "\x1e\x0e" + "C"},
        {"centre then text", std::string("\x0f") + "AB" + "\x0f" + "C"},
        {"right then text", std::string("\x16") + "AB" + "\x16" + "C"},
        {"left", std::string("AB\x15") + "C" + "\x15"},
        {"center on sign", std::string("\x05") + "Mid" + "\x05"},
        {"center on sign too wide",
         std::string("\x05") + "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789" + "\x05"},
        {"center on sign 16 dots", std::string("\x1c") + "1" + "\x05" + "Hi" + "\x05"},
        {"position", std::string("\x13") + "0203" + "A"},
        {"position 16 dots", std::string("\x1c") + "1" + "AB" + "\x13" + "0202" + "CD"},
        {"line feed 16 dots", std::string("\x1c") + "1" + "AB" + "\x0a\x0d" + "CD"},
        {"absolute position", std::string("\x1e") + "X003010" + "A" + "\x0a\x0d" + "B"},
        {"window centred", std::string("\x1e") + "w010002060013" + "\x0f" + "AB" + "\x0f"},
        {"window right", std::string("\x1e") + "w004000050015" + "\x16" + "AB" + "\x16"},
        {"window centre on sign", std::string("\x1e") + "w008000047015" + "\x05" + "Ok" + "\x05"},
        {"window line feed", std::string("\x1e") + "w000004999999" + "AB" + "\x0a\x0d" + "CD"},
        {"transparent", std::string("AB\x0d\x1f") + "CD"},
    };
    cases.insert(cases.end(), layout.begin(), layout.end());
    for (const Case& c : cases) commandFile(c.name + (" " + c.bytes), c.bytes);
    // A line feed in a window goes to the window's next line, where the
    // player puts the same lines placed in dots.
    commandFileAgainst("window line feed against lines placed",
                       std::string("\x1e") + "w000004999999" + "AB" + "\x0a\x0d" + "CD",
                       std::string("\x1e") + "X004000" + "AB" + "\x1e" + "X012000" + "CD");

    // A picture item: the part from its "from" point at its "to" point.
    QImage pic(16, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            pic.setPixel(x, y, x < 8 ? qRgb(255, 0, 0) : y < 4 ? qRgb(0, 255, 0) : qRgb(0, 0, 255));
    fs::create_directories(player_ / "BMP");
    ASSERT_TRUE(pic.save(QString::fromStdString((player_ / "BMP" / "PIC.BMP").string()), "BMP"));
    const std::string place = "002001010003014007";
    commandFile("picture item", std::string("\x1eY") + place +
                                    (player_ / "BMP" / "PIC.BMP").string() + "\x1eY" + "\x1e" +
                                    "X020040" + "Hi");

    // The same picture in a 24-bit bitmap whose rows are stored top first (a
    // negative height).
    std::string top = "BM";
    auto put = [&top](uint32_t v, int n) {
        for (int k = 0; k < n; ++k) top += static_cast<char>((v >> (8 * k)) & 255);
    };
    const int stride = (24 * pic.width() + 31) / 32 * 4;
    put(static_cast<uint32_t>(54 + stride * pic.height()), 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(static_cast<uint32_t>(pic.width()), 4);
    put(static_cast<uint32_t>(-pic.height()), 4);
    put(1, 2);
    put(24, 2);
    for (int k = 0; k < 6; ++k) put(0, 4);
    for (int y = 0; y < pic.height(); ++y) {
        for (int x = 0; x < pic.width(); ++x) {
            const QRgb c = pic.pixel(x, y);
            put(static_cast<uint32_t>(qBlue(c) | qGreen(c) << 8 | qRed(c) << 16), 3);
        }
        top.append(static_cast<size_t>(stride - 3 * pic.width()), '\0');
    }
    writeBytes(player_ / "BMP" / "TOP.BMP", top);
    commandFile("picture item stored top first", std::string("\x1eY") + place +
                                                     (player_ / "BMP" / "TOP.BMP").string() +
                                                     "\x1eY" + "\x1e" + "X020040" + "Hi");
}

// Every display code the player draws, through the converter.
TEST_F(PreviewAgainstPlayer, EveryDisplayCodeOfACommandFile) {
    const std::string e = "\x1e";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"border 1", std::string("\x01") + "1" + "Ab"},
        {"border 3 green", std::string("\x07\x01") + "3" + "Ab"},
        {"inverse", std::string("A\x11") + "B" + "\x11" + "C"},
        {"fill", std::string("\x07\x17\x12") + "Ab"},
        {"background", std::string("\x18\x07") + "Ab"},
        {"background extended", std::string("\x18") + e + "\x09" + "Ab"},
        {"background from numbers", std::string("\x18") + e + "\x5a" + "010200030" + "Ab"},
        {"clear to the end of the line",
         "ABCDEFGHIJ\x13"
         "0102" +
             e + "\x03" + "Z"},
        {"loop", e + "\x05" + "003" + "A" + e + "\x06" + "B"},
        {"invert", "AB" + e + "\x15" + "0"},
        {"colour from numbers", e + "\x5a" + "255128000" + "Ab"},
        {"text variable", "A" + e + "\x41" + "B"},
        {"counter", "A" + e + "\x55" + "01" + "B"},
        {"cell", "A" + e + "\x56" + "001" + "B"},
        {"exit effect inside", "Ab" + e + "\x17" + "05"},
    };
    for (const auto& [name, bytes] : cases) commandFile(name, bytes);
}

// Letters above 127 in a command file, in Windows-1252: the converter codes
// them through the extended fonts of the program folder; a letter those fonts
// lack, or any such letter where there are none, is left out on both sides.
TEST_F(PreviewAgainstPlayer, CommandFileLettersAbove127) {
    const std::vector<std::pair<std::string, std::string>> letters = {
        {"e acute", "\xE9"}, {"u umlaut", "\xFC"}, {"pound", "\xA3"}, {"degree", "\xB0"}};
    const auto cases = [&](const std::string& folder) {
        for (const auto& [name, c] : letters) {
            commandFile(folder + name, "A" + c + "B" + c);
            commandFile(folder + name + " 16 dots", std::string("\x1c") + "1" + c + "Ab" + c);
            commandFile(folder + name + " centred", std::string("\x0f") + c + "Ab" + "\x0f");
            commandFile(folder + name + " in colour",
                        std::string("\x07") + c + "\x1c" + "2" + "x" + c);
        }
        commandFile(folder + "two items", std::string("\xE9\xFC") + "\x1e\x0f" + "\xA3" + "Z");
    };
    cases("no extended fonts: ");
    // Extended fonts with distinct glyphs: the 8-dot one lacks the pound.
    const fs::path ext = fs::path(GetAppPath()) / "Extended";
    struct Remove {
        fs::path p;
        ~Remove() {
            std::error_code ec;
            fs::remove_all(p, ec);
        }
    } remove{ext};
    fs::create_directories(ext);
    std::string f8(100, '\0'), f16(100, '\0');
    for (int k = 0; k < 96; ++k) {
        f8 += static_cast<char>(3 + k % 4);
        for (int r = 0; r < 8; ++r) f8 += static_cast<char>((0x80 >> (r % 3)) | (k << 3 & 0x70));
        f16 += static_cast<char>(5 + k % 6);
        for (int r = 0; r < 16; ++r) {
            f16 += static_cast<char>(0x80 | (r + k) << 2);
            f16 += static_cast<char>(r % 2 ? 0xC0 : 0);
        }
    }
    writeBytes(ext / "Extnd08.CFF", f8);
    writeBytes(ext / "Extnd16.CFF", f16);
    writeBytes(ext / "Extnd08.IDX", std::string("\x00\xE9\x00\xFC\x00\xB0", 6));
    writeBytes(ext / "Extnd16.IDX", std::string("\x00\xB0\x00\xA3\x00\xFC\x00\xE9", 8));
    cases("extended fonts: ");
}

// On XJQ firmware from V2.11E on, a send codes the firmware's own letters
// above 127 as its codes from 128 and leaves the others out: the preview
// draws what the converter sends.
TEST_F(PreviewAgainstPlayer, CommandFileLettersAbove127OnXJQFirmware) {
    struct Firmware {
        std::string saved;
        ~Firmware() { gFirmware = saved; }
    } restore{gFirmware};
    // Extended fonts the XJQ rule must not use.
    const fs::path ext = fs::path(GetAppPath()) / "Extended";
    struct Remove {
        fs::path p;
        ~Remove() {
            std::error_code ec;
            fs::remove_all(p, ec);
        }
    } remove{ext};
    fs::create_directories(ext);
    std::string f8(100, '\0');
    for (int k = 0; k < 96; ++k) {
        f8 += static_cast<char>(3 + k % 4);
        for (int r = 0; r < 8; ++r) f8 += static_cast<char>(0xE0 >> (r % 3));
    }
    writeBytes(ext / "Extnd08.CFF", f8);
    writeBytes(ext / "Extnd08.IDX", std::string("\x00\xE9\x00\xF1\x00\xB0", 6));
    for (const char* firmware : {"XJQ V2.11E", "XJQ V2.12A", "XJQ V2.10A"}) {
        gFirmware = firmware;
        const std::string f = std::string(firmware) + ": ";
        commandFile(f + "n tilde",
                    "Ma\xF1"
                    "ana");
        commandFile(f + "e acute and degree",
                    "A\xE9"
                    "B\xB0");
        commandFile(f + "16 dots", std::string("\x1c") + "1" + "\xE1\xBF" + "Ab");
    }
}

// The message maker's shipped templates, each made into a playfile's
// command-file frame as the message maker makes it, on its own display size.
TEST_F(PreviewAgainstPlayer, ShippedMessageMakerTemplates) {
    ASSERT_TRUE(installResources(GetAppPath()));
    const fs::path shipped = fs::path(GetAppPath()) / "Plugins/MMakerP/Templates";
    ASSERT_TRUE(fs::is_directory(shipped)) << "nothing shipped";
    int templates = 0;
    for (const auto& f : fs::recursive_directory_iterator(shipped)) {
        if (!f.is_regular_file() || f.path().extension() != ".cmd") continue;
        Size size{};
        ASSERT_EQ(std::sscanf(f.path().parent_path().filename().c_str(), "%dx%d", &size.w, &size.h),
                  2)
            << f.path();
        clsMMFrames frames;
        ASSERT_TRUE(frames.LoadFromFile(f.path().string())) << f.path();
        const fs::path made = dir_ / ("message" + std::to_string(++templates) + ".cmd");
        ASSERT_TRUE(frames.WriteToFile(made.string())) << made;
        FrameInfoClass pf;
        pf.TotalFrames(1);
        pf.CurrentFrame(1);
        pf.FrameType(4);
        pf.DelayTime(10);
        pf.commandfile(made.string());
        sizes_ = {size};
        converted(fs::relative(f.path(), shipped).string(), pf);
    }
    EXPECT_GE(templates, 8);
}

// Custom fonts the program folder holds, used by command files as a send
// sends them: the font goes to the display with the frame.
TEST_F(PreviewAgainstPlayer, CustomFontsInsideCommandFiles) {
    const fs::path fonts = fs::path(GetAppPath()) / "CustomFonts";
    struct Remove {
        fs::path p;
        ~Remove() {
            std::error_code ec;
            fs::remove_all(p, ec);
        }
    } remove{fonts};
    fs::create_directories(fonts);
    // A font of 96 letters 16 dots wide and 10 high, each of its own width
    // and pattern.
    std::string tall("\x0c\x60\x10\x0a", 4);
    for (int k = 0; k < 96; ++k) tall += static_cast<char>(32 + k);
    for (int k = 0; k < 96; ++k) {
        tall += static_cast<char>(9 + k % 6);
        for (int slice = 0; slice < 2; ++slice)
            for (int r = 0; r < 10; ++r)
                tall += static_cast<char>(slice == 0         ? (0xC1 >> (r % 4)) | (k << 1 & 0x18)
                                          : (r + k) % 3 == 0 ? 0x80
                                                             : 0);
    }
    writeBytes(fonts / "TALL.CFF", tall);
    // A font of three letters 8 dots high; any other letter is its first.
    std::string few("\x0c\x03\x08\x08", 4);
    few += "ABC";
    for (int k = 0; k < 3; ++k) {
        few += static_cast<char>(5 + k);
        for (int r = 0; r < 8; ++r) few += static_cast<char>((0xF0 >> k) ^ (r % 2 ? 0x88 : 0));
    }
    writeBytes(fonts / "FEW.CFF", few);
    // A font of the same name in a folder of the user's: the few letters.
    const fs::path mine = dir_ / "My Fonts";
    fs::create_directories(mine);
    writeBytes(mine / "TALL.CFF", few);
    const std::string font = "\x1c" + std::string("3");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"by name", font + "TALL.CFF" + "Ab1%"},
        {"by its path", font + (fonts / "TALL.CFF").string() + "Ab1%"},
        {"by a folder of its own", font + (mine / "TALL.CFF").string() + "Ab1%"},
        {"a font of few letters", font + "FEW.CFF" + "ABCZ"},
        {"two fonts and a built-in one",
         font + "TALL.CFF" + "Ab" + font + "FEW.CFF" + "CA" + "\x1c" + "1" + "x"},
        {"centred", std::string("\x0f") + font + "TALL.CFF" + "Mid" + "\x0f"},
        {"in colour on a second line",
         "top\x0a\x0d" + std::string("\x07") + font + "TALL.CFF" + "G" + "\x12" + "r"},
    };
    for (const auto& [name, bytes] : cases) commandFile("custom font " + name, bytes);
}

// Files that draw on after their first show code or effect.
TEST_F(PreviewAgainstPlayer, DrawingAfterTheShowCode) {
    const std::string e = "\x1e";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"show and delay", "A" + e + "\x02" + "B" + e + "\x04" + "0010" + "C"},
        {"shift left", "ABC" + e + "\x02" + e + "\x13" + "011"},
        {"shift right wrapping", "ABC" + e + "\x02" + e + "\x13" + "022"},
        {"shift up", "ABC" + e + "\x02" + e + "\x13" + "013"},
        {"shift down", "ABC" + e + "\x02" + e + "\x13" + "014"},
        {"entry effect inside", "Ab" + e + "\x16" + "05" + "Cd"},
    };
    for (const auto& [name, bytes] : cases) commandFile(name, bytes);
}

// A centred, right-aligned or centred-on-sign text is measured at its
// opening code and every letter drawn in its own colour and font.
TEST_F(PreviewAgainstPlayer, ColoursAndFontsInsideAlignments) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"centre", std::string("\x0f") + "A" + "\x07" + "B" + "\x1c" + "1" + "C" + "\x0f"},
        {"right", std::string("\x16") + "A" + "\x1e\x09" + "B" + "\x1c" + "2" + "C" + "\x16"},
        {"centre on sign", std::string("\x05") + "Mid" + "\x07" + "G" + "\x05"},
        {"centre with a value", std::string("\x0f") + "TEMP" + "\x06" + "\x0f"},
    };
    for (const auto& [name, bytes] : cases) commandFile(name, bytes);
}

// Dates, times, temperatures and the countdown on one fixed clock.
TEST_F(PreviewAgainstPlayer, DateTimeAndCountdownFieldsOnOneClock) {
    for (char form = '1'; form <= '9'; ++form)
        commandFile(std::string("date form ") + form, std::string("\x04") + form);
    commandFile("time", "\x14");
    commandFile("military time", "\x1e\x14");
    commandFile("temperatures", std::string("\x03") + "\x0a\x0d" + "\x06");
    for (char field = '0'; field <= '6'; ++field)
        commandFile(std::string("countdown ") + field, std::string("\x1e\x0d") + field);
}

// A picture item that cannot be read leaves the frame as it is.
TEST_F(PreviewAgainstPlayer, MissingOrDamagedPictureLeavesTheFrame) {
    writeBytes(dir_ / "damaged.bmp", "BM not a picture at all");
    for (const std::string& file :
         {(dir_ / "missing.bmp").string(), (dir_ / "damaged.bmp").string()})
        commandFile("picture " + file,
                    std::string("ABCDEFGH") + "\x1eY" + "000000000000008008" + file + "\x1eY");
}

// The effects a command file runs inside itself, and Venetian Blinds On of a
// text frame, at their first, middle and last step.
TEST_F(PreviewAgainstPlayer, EffectStepsFirstMiddleAndLast) {
    const Size sizes[] = {{96, 16}, {100, 20}};
    for (const Size& size : sizes)
        for (int mag : {1, 2}) {
            for (int n = 1; n < 30; ++n) {
                if (player::Renderer::EntryCodeOfObjectEffect(n) <= 1) continue;
                char code[3];
                std::snprintf(code, sizeof code, "%02d", n);
                FrameInfoClass pf = commandFrame(std::string("Ab") + "\x1e\x16" + code);
                steps(std::string("command-file effect ") + code, pf, size.w, size.h, mag);
            }
            FrameInfoClass pf = frame(2, {rtf("Ab", 0x00FF00)}, {0});
            pf.PrefixCode(121);
            steps("Venetian Blinds On", pf, size.w, size.h, mag);
        }
}

// The entry and exit effects of a text frame, by the editor's names, at
// their first, middle and last step.
struct TextEffect {
    int16_t code;
    const char* name;
};
const TextEffect kTextEntries[] = {
    {5, "RevealFromMiddle"},
    {15, "OverlayFrameWithText"},
    {114, "CheckerBoardOn"},
    {115, "DropOn"},
    {116, "OpenFromMiddleOn"},
    {117, "JawsOn"},
    {118, "ScanHorizontalOn"},
    {119, "PaintOn"},
    {120, "ShootOn"},
    {121, "VenetianBlindsOn"},
    {122, "VerticalBlindsOn"},
    {123, "ScanVerticalOn"},
    {124, "PulseOn"},
    {125, "MarqueeBorderOn"},
    {126, "LineWipeOn"},
    {127, "BorderOn"},
    {128, "BarrelVerticalOn"},
    {129, "BarrelHorizontalOn"},
    {1000, "JumpOn"},
    {2000, "WipeOn"},
    {5000, "ScrollRightToLeft"},
    {5001, "ScrollLeftToRight"},
    {5002, "ScrollBottomToTop"},
    {5003, "ScrollTopToBottom"},
    {10000, "HorizontalLineDrop"},
    {11006, "FadeIn"},
    {12005, "TwinkleOn"},
};
const TextEffect kTextExits[] = {
    {10, "RevealToMiddle"},
    {114, "CheckerBoard"},
    {115, "DropOff"},
    {116, "OpenFromMiddleOff"},
    {117, "JawsOff"},
    {118, "ScanHorizontalOff"},
    {119, "PaintOff"},
    {120, "ShootOff"},
    {121, "VenetianBlindsOff"},
    {122, "VerticalBlindsOff"},
    {123, "ScanVerticalOff"},
    {124, "PulseOff"},
    {125, "MarqueeBorderOff"},
    {126, "LineWipeOff"},
    {127, "BorderOff"},
    {128, "BarrelVerticalOff"},
    {129, "BarrelHorizontalOff"},
    {1000, "JumpOff"},
    {2000, "WipeOff"},
    {5000, "ScrollRightToLeft"},
    {5001, "ScrollLeftToRight"},
    {5002, "ScrollBottomToTop"},
    {5003, "ScrollTopToBottom"},
    {10000, "HorizontalLineDrop"},
    {11006, "FadeOut"},
    {12005, "TwinkleOff"},
};

void PrintTo(const TextEffect& e, std::ostream* os) { *os << e.name; }

class TextFrameEffects : public PreviewAgainstPlayer,
                         public ::testing::WithParamInterface<std::pair<bool, TextEffect>> {
  public:
    // Two lines in two colours, so that every row and column of a step shows.
    void run() {
        const auto& [exit, effect] = GetParam();
        for (const Size& size : {Size{96, 16}, Size{100, 20}})
            for (int mag : {1, 2}) {
                FrameInfoClass pf =
                    frame(2, {rtf("AbW", 0x00FF00), rtf("x9", 0x0000FF, RtfAlign::Right)}, {0, 0});
                if (exit) {
                    pf.SuffixCode(effect.code);
                } else {
                    pf.PrefixCode(effect.code);
                }
                std::int64_t previewMs = 0, playerMs = 0;
                steps(effect.name, pf, size.w, size.h, mag, 10, &previewMs, &playerMs);
                // The same time in all: the effect's steps, the hold, and the
                // step the display waits after jumping a frame on or off.
                EXPECT_EQ(previewMs, playerMs)
                    << effect.name << " on " << size.w << "x" << size.h << " at " << mag;
            }
    }
};

TEST_P(TextFrameEffects, StepsFirstMiddleAndLast) { run(); }

std::vector<std::pair<bool, TextEffect>> textEffects() {
    std::vector<std::pair<bool, TextEffect>> all;
    for (const TextEffect& e : kTextEntries) all.emplace_back(false, e);
    for (const TextEffect& e : kTextExits) all.emplace_back(true, e);
    return all;
}

INSTANTIATE_TEST_SUITE_P(Effects, TextFrameEffects, ::testing::ValuesIn(textEffects()),
                         [](const auto& info) {
                             return std::string(info.param.first ? "Exit" : "Entry") +
                                    info.param.second.name;
                         });

// Scrolling, blinking and inverse lines of text frames, alone and beside
// other lines, at the display's scroll speeds: the pictures the display shows
// in turn, compared at the first, middle and last, and the time they take.
struct LineCase {
    const char* name;
    std::vector<std::string> lines;
    std::vector<int16_t> fonts;
    // Per line: 's' scrolling, 'b' blinking, 'i' inverse, '.' plain.
    std::string kinds;
    int16_t speed = 1;
    std::uint32_t hold = 10;
    int16_t entry = 0;  // the frame's entry effect
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class TextFrameLines : public PreviewAgainstPlayer,
                       public ::testing::WithParamInterface<LineCase> {};

TEST_P(TextFrameLines, ShowTheDisplaysPicturesInTurn) {
    const LineCase& c = GetParam();
    for (const Size& size : {Size{96, 16}, Size{100, 20}})
        for (int mag : {1, 2}) {
            FrameInfoClass pf = frame(2, c.lines, c.fonts);
            pf.DelayTime(c.hold);
            pf.PrefixCode(c.entry);
            for (size_t i = 0; i < c.lines.size(); ++i) {
                pf.CurrentLineNumber(static_cast<int16_t>(i + 1));
                pf.Scrolling(c.kinds[i] == 's');
                pf.Blinking(c.kinds[i] == 'b');
                pf.Inverse(c.kinds[i] == 'i');
            }
            gScrollSpeed = c.speed;
            std::int64_t previewMs = 0, playerMs = 0;
            steps(c.name, pf, size.w, size.h, mag, c.hold, &previewMs, &playerMs);
            gScrollSpeed = 1;
            // The same time in all, with the step the display waits after
            // jumping a frame on.
            EXPECT_EQ(previewMs, playerMs)
                << c.name << " on " << size.w << "x" << size.h << " at " << mag;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TextFrameLines,
    ::testing::Values(
        LineCase{"Scrolling", {rtf("Hello", 0x00FF00)}, {0}, "s"},
        LineCase{"ScrollingAtSpeed2", {rtf("Hello", 0x00FF00)}, {0}, "s", 2},
        LineCase{"ScrollingAtSpeed3", {rtf("Hello", 0x00FF00)}, {0}, "s", 3},
        LineCase{"ScrollingUnderAStillLine",
                 {rtf("Top", 0x0000FF), rtf("Run on", 0x00FF00)},
                 {0, 0},
                 ".s"},
        LineCase{"TwoScrollingLines", {rtf("One", 0x0000FF), rtf("Two", 0x00FF00)}, {0, 0}, "ss"},
        LineCase{"Scrolling16Dots", {rtf("Big", 0x00FFFF)}, {6}, "s"},
        LineCase{"Inverse", {rtf("Ab", 0x00FF00)}, {0}, "i"},
        LineCase{
            "InverseUnderAStillLine", {rtf("Top", 0x0000FF), rtf("Inv", 0x00FF00)}, {0, 0}, ".i"},
        LineCase{"Blinking", {rtf("Ab", 0x00FF00)}, {0}, "b", 1, 2000},
        LineCase{"JawsOnThenScrolling",
                 {rtf("Top", 0x0000FF), rtf("Run on", 0x00FF00)},
                 {0, 0},
                 ".s",
                 1,
                 10,
                 117},
        LineCase{"ScanVerticalOnThenBlinking",
                 {rtf("Top", 0x0000FF), rtf("Blink", 0x00FF00)},
                 {0, 0},
                 ".b",
                 1,
                 2000,
                 123},
        LineCase{"BlinkingUnderAStillLine",
                 {rtf("Top", 0x0000FF), rtf("Blink", 0x00FF00)},
                 {0, 0},
                 ".b",
                 1,
                 3000},
        LineCase{"BlinkingAboveAScrollingLine",
                 {rtf("Blink", 0x0000FF), rtf("Run on", 0x00FF00)},
                 {0, 0},
                 "bs",
                 1,
                 3000},
        LineCase{"ScrollingAboveABlinkingLine",
                 {rtf("Run on", 0x00FF00), rtf("Blink", 0x0000FF)},
                 {0, 0},
                 "sb",
                 1,
                 3000}),
    [](const auto& info) { return std::string(info.param.name); });

// The magnification changed while a text frame's display effect runs: every
// step after the change is shown at the new size.
TEST_F(PreviewAgainstPlayer, ADisplayEffectGoesOnAtANewMagnification) {
    for (const int16_t code : {117, 126, 129}) {
        SCOPED_TRACE(code);
        FrameInfoClass pf = frame(2, {rtf("AbW", 0x00FF00)}, {0});
        pf.PrefixCode(code);
        pf.SuffixCode(code);
        PreviewEngine e;
        Recorder rec;
        e.setPresenter(&rec);
        e.setWaiter(&rec);
        e.setClock(&rec.clock);
        addDisplay(e, 96, 16, 1);
        e.FileNameObject(&pf);
        size_t changedAt = 0;
        int sleeps = 0;
        rec.onSleep = [&](int) {
            if (++sleeps == 3) {
                e.Magnification(3);
                changedAt = rec.repaints.size();
            }
        };
        ASSERT_TRUE(e.Play());
        ASSERT_GT(changedAt, 0u);
        ASSERT_GT(rec.repaints.size(), changedAt + 2);
        for (size_t k = changedAt; k < rec.repaints.size(); ++k)
            EXPECT_EQ(rec.repaints[k].image.size(), QSize(96 * 3, 16 * 3)) << "repaint " << k;
    }
}

// A display turned by 180 degrees: the player's drawing is the same, its
// frame memory upright, and only its window turns each picture; the preview,
// which shows the display as it is read, draws what the frames hold. Each
// case compares both sides step by step with the player turned.
TEST_F(PreviewAgainstPlayer, TurnedDisplays) {
    struct Restore {
        ~Restore() { gTurned = false; }
    } restore;
    gTurned = true;
    for (const Size& size : {Size{96, 16}, Size{100, 20}})
        for (int mag : {1, 3}) {
            FrameInfoClass entry =
                frame(2, {rtf("AbW", 0x00FF00), rtf("x9", 0x0000FF, RtfAlign::Right)}, {0, 0});
            entry.PrefixCode(117);
            entry.SuffixCode(129);
            steps("turned jaws on, barrel off", entry, size.w, size.h, mag, 10);
            FrameInfoClass scroll =
                frame(2, {rtf("Top", 0x0000FF), rtf("Run on", 0x00FF00)}, {0, 0});
            scroll.CurrentLineNumber(2);
            scroll.Scrolling(true);
            steps("turned scrolling line", scroll, size.w, size.h, mag, 10);
            FrameInfoClass blink = frame(2, {rtf("Blink", 0x00FF00)}, {0});
            blink.DelayTime(2000);
            blink.CurrentLineNumber(1);
            blink.Blinking(true);
            steps("turned blinking line", blink, size.w, size.h, mag, 2000);
            FrameInfoClass file =
                commandFrame(std::string("\x07") + "Ab" + "\x1e\x16" + "21" + "\x1e\x0f" + "Cd");
            steps("turned command file", file, size.w, size.h, mag);
        }
}

// Blinking letters of a command file: the steady and the blink picture in
// turn through the frame's hold, as the display's waits turn them.
TEST_F(PreviewAgainstPlayer, BlinkingInCommandFiles) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"blinking word", std::string("A\x0b") + "BC" + "\x0b" + "D"},
        {"all blinking", std::string("\x0b") + "Blink"},
        {"blinking centred in colour", std::string("\x0f\x07\x0b") + "Ab" + "\x0b\x12" + "C\x0f"},
    };
    for (const auto& [name, bytes] : cases)
        for (const std::uint32_t hold : {2000u, 3000u})
            for (const Size& size : {Size{96, 16}, Size{100, 20}})
                for (int mag : {1, 3}) {
                    FrameInfoClass pf = commandFrame(bytes);
                    pf.DelayTime(hold);
                    steps(name + " held " + std::to_string(hold), pf, size.w, size.h, mag, hold);
                }
}

// Every display type of the player's family, on one size.
TEST_F(PreviewAgainstPlayer, EveryDisplayTypeOfThePlayersFamily) {
    sizes_ = {{96, 16}};
    struct Restore {
        ~Restore() { gSignType = 164; }
    } restore;
    for (int16_t type = 160; type <= 169; ++type) {
        gSignType = type;
        const std::string t = " type " + std::to_string(type);
        commandFile("colours and fonts" + t,
                    std::string("\x07") + "G" + "\x1c" + "1" + "\x12" + "R" + "\x1e\x0f" + "W");
        FrameInfoClass pf = frame(2, {rtf("Ab", 0x00FF00)}, {0});
        converted("text frame" + t, pf);
    }
}

TEST_F(PreviewAgainstPlayer, TextFramesInEveryEditorFontAndAlignment) {
    for (int16_t font = 0; font <= 11; ++font)
        textFrame("editor font " + std::to_string(font), {rtf("Ab1%", 0x0000FF)}, {font});
    textFrame("alignments",
              {rtf("Left", 0x00FF00), rtf("Mid", 0x0000FF, RtfAlign::Center),
               rtf("End", 0x00FFFF, RtfAlign::Right)},
              {0, 2, 3});
    textFrame("two lines of 16 dots", {rtf("Ab", 0x0000FF), rtf("Cd", 0x00FF00)}, {6, 0});
    // The border effects' end pictures.
    for (int16_t effect : {125, 127}) {
        FrameInfoClass pf = frame(2, {rtf("Ab", 0x00FF00)}, {0});
        pf.PrefixCode(effect);
        converted("entry effect " + std::to_string(effect), pf);
    }
    // The exits: the marquee leaves the picture with its border, the border
    // exit ends dark.
    for (const auto& [entry, exit] :
         std::vector<std::pair<int16_t, int16_t>>{{0, 125}, {125, 125}, {0, 127}, {127, 127}}) {
        FrameInfoClass pf = frame(2, {rtf("Ab", 0x00FF00)}, {0});
        pf.PrefixCode(entry);
        pf.SuffixCode(exit);
        converted("entry effect " + std::to_string(entry) + " exit effect " + std::to_string(exit),
                  pf, exit == 127);
    }
}

// Pictures smaller than the display, stretched or at their own size, alone
// and under text.
TEST_F(PreviewAgainstPlayer, PicturesSmallerThanTheDisplay) {
    const fs::path src = makeTempDir("table-small");
    QImage img(40, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 40; ++x)
            img.setPixel(x, y,
                         x < 20  ? qRgb(255, 0, 0)
                         : y < 4 ? qRgb(0, 255, 0)
                                 : qRgb(0, 0, 255));
    const std::string still = (src / "small.bmp").string();
    ASSERT_TRUE(img.save(QString::fromStdString(still)));
    for (int16_t display : {int16_t{0}, int16_t{1}})
        for (int32_t type : {1, 3}) {
            FrameInfoClass pf = frame(type, {rtf("Ab", 0x00FF00)}, {0}, still);
            pf.PictureFileDisplay(display);
            converted("display " + std::to_string(display) + " frame type " + std::to_string(type),
                      pf);
        }
}

// A movie smaller than the display, stretched to it or at its own size at
// the top left on black, alone and under text.
TEST_F(PreviewAgainstPlayer, MoviesSmallerThanTheDisplay) {
    const fs::path src = makeTempDir("table-small-movie");
    std::string rgb;
    for (int n = 0; n < 2; ++n)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool left = (x < 20) != (n == 1);
                rgb += static_cast<char>(left ? 255 : 0);
                rgb += static_cast<char>(!left && y < 4 ? 255 : 0);
                rgb += static_cast<char>(!left && y >= 4 ? 255 : 0);
            }
    const std::string movie = (src / "small.avi").string();
    writeBytes(movie + ".rgb", rgb);
    const std::string cmd =
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f rawvideo -pix_fmt rgb24 -s 40x8 "
        "-r 10 -i '" +
        movie + ".rgb' -c:v rawvideo -pix_fmt bgr24 '" + movie + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    for (int16_t display : {int16_t{0}, int16_t{1}})
        for (int32_t type : {1, 3}) {
            FrameInfoClass pf = frame(type, {rtf("Ab", 0x00FF00)}, {0}, movie);
            pf.PictureFileDisplay(display);
            converted(
                "movie display " + std::to_string(display) + " frame type " + std::to_string(type),
                pf);
        }
}

// A picture of blocks of 8 x 8 dots in the plain colours, and a movie of
// three such pictures.
TEST_F(PreviewAgainstPlayer, PictureMovieAndGraphicAndTextFrames) {
    const QRgb colours[] = {qRgb(255, 0, 0),   qRgb(0, 255, 0), qRgb(0, 0, 255),
                            qRgb(255, 255, 0), qRgb(0, 0, 0),   qRgb(255, 255, 255)};
    const fs::path src = makeTempDir("table-src");
    auto block = [&](int x, int y, int shift) { return colours[(x / 8 + y / 8 + shift) % 6]; };
    for (const Size& s : kSizes) {
        QImage img(s.w, s.h, QImage::Format_RGB32);
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) img.setPixel(x, y, block(x, y, 0));
        const std::string still =
            (src / ("blocks" + std::to_string(s.w) + "x" + std::to_string(s.h) + ".bmp")).string();
        ASSERT_TRUE(img.save(QString::fromStdString(still)));
        std::string rgb;
        for (int n = 0; n < 3; ++n)
            for (int y = 0; y < s.h; ++y)
                for (int x = 0; x < s.w; ++x) {
                    const QRgb c = block(x, y, n);
                    rgb += static_cast<char>(qRed(c));
                    rgb += static_cast<char>(qGreen(c));
                    rgb += static_cast<char>(qBlue(c));
                }
        const fs::path movie =
            src / ("blocks" + std::to_string(s.w) + "x" + std::to_string(s.h) + ".avi");
        // FFmpeg's defaults: an information list, rows stored top first.
        writeBytes(movie.string() + ".rgb", rgb);
        const std::string cmd =
            "ffmpeg -nostdin -hide_banner -loglevel error -y -f rawvideo "
            "-pix_fmt rgb24 -s " +
            std::to_string(s.w) + "x" + std::to_string(s.h) + " -r 10 -i '" + movie.string() +
            ".rgb' -c:v rawvideo -pix_fmt bgr24 '" + movie.string() + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    // Each size gets the picture of its own size.
    for (const Size& s : kSizes) {
        const std::string stem =
            (src / ("blocks" + std::to_string(s.w) + "x" + std::to_string(s.h))).string();
        const std::string text = rtf("Ab", 0x00FF00);
        for (const auto& [type, file] : std::vector<std::pair<int32_t, std::string>>{
                 {1, stem + ".bmp"}, {3, stem + ".bmp"}, {1, stem + ".avi"}, {3, stem + ".avi"}}) {
            FrameInfoClass pf = frame(type, {text}, {0}, file);
            SCOPED_TRACE("frame type " + std::to_string(type) + " " + file);
            const fs::path out = makeTempDir("table-out");
            const QImage shown = playedDots(out, s.w, s.h, pf);
            for (int mag = 1; mag <= 4; ++mag) {
                SCOPED_TRACE("magnification " + std::to_string(mag));
                const std::string diff = differences(previewDots(pf, s.w, s.h, mag), shown);
                EXPECT_TRUE(diff.empty()) << diff;
            }
        }
    }
}

}  // namespace
}  // namespace lumi::test
