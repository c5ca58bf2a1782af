// Command-file frames drawn by the preview and by the player, compared step
// by step: the real converter between them and the converted files placed as
// a send places them. Both sides read one clock that starts on a fixed time
// and moves only with their waits.

#include <gtest/gtest.h>

#include <QImage>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <sstream>

#include "converter/classPFConstructor.h"
#include "converter/classPlayOrderList.h"
#include "core/playfile/FrameInfoClass.h"
#include "core/settings/SettingsInfoClass.h"
#include "dialogs/transmit/ConvertedFileTransfer.h"
#include "player/draw/PlaySequence.h"
#include "player/draw/PlayerClock.h"
#include "player/draw/Renderer.h"
#include "preview/tests/PreviewTableSupport.h"
#include "preview/tests/PreviewTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace lumi::test::command_file_table {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFirmware = "RZ4 V3.00";
constexpr int16_t kSignType = 164;

// One picture shown, in display dots, with the milliseconds waited before it.
struct Shown {
    QImage dots;
    std::int64_t at = 0;
};

// The player's renderer on a fake clock that starts at fixedNow().
struct PlayerFace {
    std::int64_t now = 0;
    std::vector<Shown> shown;
    std::unique_ptr<player::Renderer> r;

    PlayerFace(const fs::path& folder, int w, int h) {
        player::RenderHost host;
        host.present = [this](const player::Frame& f) { shown.push_back({dots(f), now}); };
        host.nowMs = [this] { return now; };
        host.sleepMs = [this](int ms) { now += ms; };
        host.liveField = [this](char kind, char fmt) { return playerField(kind, fmt, local()); };
        host.playSound = [](const std::string&) { return true; };
        host.countdownSecond = [this] {
            return static_cast<int>(player::ComputeCountdown(local()).f[0]);
        };
        r = std::make_unique<player::Renderer>(host);
        r->setFolder(folder.string() + "/");
        r->resize(w, h);
    }
    player::LocalTime local() const {
        return player::PlayerClock::toLocal(fixedNow() + std::chrono::milliseconds(now));
    }
    QImage dots(const player::Frame& f) const { return frameDots(*r, f); }
};

// A native frame of display type 161 (a byte a dot, in bands of eight rows
// a column at a time; red, green and blue the byte's three low bits) as the
// dots the player reads from a native frame file: the player draws what
// that display shows.
std::string dotsOf161(const std::string& packed, int w, int h) {
    std::string dots(static_cast<size_t>(w) * h * 3, '\0');
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t at = 8 * (static_cast<size_t>(x) + static_cast<size_t>(y / 8) * w) + 7 -
                              static_cast<size_t>(y % 8);
            const int v = at < packed.size() ? static_cast<unsigned char>(packed[at]) : 0;
            const size_t o = (static_cast<size_t>(h - 1 - y) * w + x) * 3;
            dots[o] = static_cast<char>(v & 4 ? 255 : 0);
            dots[o + 1] = static_cast<char>(v & 2 ? 255 : 0);
            dots[o + 2] = static_cast<char>(v & 1 ? 255 : 0);
        }
    return dots;
}

// A native frame of display type 161 of the display's size under a bitmap's
// name (a command file's picture), as the bitmap of those dots that the
// player reads.
void writeBitmapOf161(const fs::path& file, const std::string& packed, int w, int h) {
    const std::string dots = dotsOf161(packed, w, h);
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t o = (static_cast<size_t>(h - 1 - y) * w + x) * 3;
            img.setPixel(
                x, y,
                qRgb(static_cast<unsigned char>(dots[o + 2]),
                     static_cast<unsigned char>(dots[o + 1]), static_cast<unsigned char>(dots[o])));
        }
    EXPECT_TRUE(img.convertToFormat(QImage::Format_RGB888)
                    .save(QString::fromStdString(file.string()), "BMP"))
        << file;
}

// The real converter's play order of the playfile, its files written to
// `made`, as a send converts it for a display of `signType`, w x h dots.
std::shared_ptr<classPlayOrderList> convertAsTheSendDoes(FrameInfoClass& pf, int w, int h,
                                                         int16_t signType, const fs::path& made) {
    fs::create_directories(made);
    classPFConstructor conv;
    conv.DestinationPath(made.string());
    conv.signtype(signType);
    conv.Switch1(0);
    conv.Switch2(0);
    conv.PixelsWide(static_cast<int16_t>(w));
    conv.PixelsHigh(static_cast<int16_t>(h));
    conv.AppDesc(kFirmware);
    // The send's own values of the keys it expands, on the same clock.
    ManualClock sendClock(fixedNow());
    setClock(&sendClock);
    auto list = conv.LoadFrameInfoAndMakeFileWithObject(pf);
    setClock(nullptr);
    EXPECT_TRUE(list && list->num_entries() >= 1);
    return list;
}

// Why the send refuses the playfile as converted for a display of w x h
// dots, before the display is touched: the send's own check of the files
// ("" when it sends them).
std::string sendRefuses(FrameInfoClass& pf, int w, int h) {
    auto list = convertAsTheSendDoes(pf, w, h, kSignType, makeTempDir("cmd-table-send"));
    return list ? ConvertedFileTransfer::FileTheSendRefuses(*list, true, true) : "no play order";
}

// What the player shows of the entries the converter made of the playfile,
// each converted file placed where a send puts it; each held `delay` ms, or
// with `delay` 0 as long as the play order says.
std::vector<Shown> playerShows(FrameInfoClass& pf, int w, int h, std::uint32_t delay,
                               std::int64_t* total = nullptr, int16_t signType = kSignType) {
    const fs::path out = makeTempDir("cmd-table-out");
    const fs::path folder = out / "player";
    auto list = convertAsTheSendDoes(pf, w, h, signType, out / "converted");
    PlayerFace face(folder, w, h);
    std::vector<PlayOrderEntry> entries;
    for (int16_t i = 1; list && i <= list->num_entries(); ++i) {
        std::string name = fs::path(list->FileName(i)).filename().string();
        for (auto& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // The player knows a native frame by ".BSP" alone; a cut picture's
        // ".BCP" is the same frame.
        if (signType == 161 && name.ends_with(".BCP")) name.replace(name.size() - 3, 3, "BSP");
        const std::string sub(player::FolderNameOfKind(player::FileKindOfName(name)));
        fs::create_directories(folder / sub);
        std::error_code ec;
        // A font found nowhere is listed by its whole name and the send is
        // refused; the display never gets it.
        if (player::FileKindOfName(name) == 8 && !fs::exists(list->FileName(i), ec)) continue;
        if (signType == 161 && player::PlayKindOfName(name) == 5)
            writeBytes(folder / sub / name, dotsOf161(readBytes(list->FileName(i)), w, h));
        else if (const std::string bytes = readBytes(list->FileName(i));
                 signType == 161 && player::FileKindOfName(name) == 0 && !bytes.starts_with("BM"))
            writeBitmapOf161(folder / sub / name, bytes, w, h);
        else
            EXPECT_TRUE(fs::copy_file(list->FileName(i), folder / sub / name,
                                      fs::copy_options::overwrite_existing, ec))
                << name << " " << ec.message();
        if (list->UploadOnly(i)) continue;
        entries.push_back({"C:\\" + sub + "\\" + name,
                           delay ? delay : static_cast<std::uint32_t>(list->Delay(i)),
                           player::EntryCodeOfProtocolEffect(list->Prefix(i)),
                           player::ExitCodeOfProtocolEffect(list->Suffix(i))});
    }
    playAsThePlayOrderDoes(*face.r, entries);
    if (total) *total = face.now;
    return face.shown;
}

// The preview's repaints, each with the milliseconds its clock moved before it.
struct TimedRecorder : Recorder {
    std::vector<std::int64_t> at;
    // With an engine, each movie picture (a change of the host's composite
    // picture) counts as a repaint too.
    const PreviewEngine* engine = nullptr;
    void present(const PreviewRepaint& r) override {
        Recorder::present(r);
        at.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - fixedNow())
                         .count());
    }
    void overlayChanged() override {
        Recorder::overlayChanged();
        if (!engine) return;
        PreviewRepaint r;
        r.image = engine->composite();
        present(r);
    }
};

// What the preview shows of the playfile, played once.
std::vector<Shown> previewShows(FrameInfoClass& pf, int w, int h, int mag,
                                std::int64_t* total = nullptr, bool movies = false,
                                int16_t signType = kSignType) {
    PreviewEngine e;
    TimedRecorder rec;
    if (movies) rec.engine = &e;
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
    d.DisplayType(std::to_string(signType));
    d.AppDesc(kFirmware);
    d.ScrollingTextSpeed(1);
    e.DisplayNum(n);
    e.Magnification(mag);
    e.FileNameObject(&pf);
    EXPECT_TRUE(e.Play());
    setClock(nullptr);
    if (total)
        *total = std::chrono::duration_cast<std::chrono::milliseconds>(rec.clock.now() - fixedNow())
                     .count();
    std::vector<Shown> out;
    for (size_t k = 0; k < rec.repaints.size(); ++k)
        out.push_back({dotsOf(rec.repaints[k].image, w, h, mag), rec.at[k]});
    return out;
}

// The pictures in order, one shown again at once counted once, the black
// before the first left out.
std::vector<Shown> distinct(const std::vector<Shown>& all) {
    std::vector<Shown> out;
    for (const Shown& s : all) {
        bool dark = true;
        for (int y = 0; y < s.dots.height() && dark; ++y)
            for (int x = 0; x < s.dots.width() && dark; ++x)
                dark = (s.dots.pixel(x, y) & 0xFFFFFF) == 0;
        if (out.empty() && dark) continue;
        if (out.empty() || out.back().dots != s.dots) out.push_back(s);
    }
    return out;
}

// The two pictures side by side, enlarged, for a person to look at.
void saveForLooking(const std::string& name, const QImage& preview, const QImage& player) {
    const char* dir = std::getenv("LUMI_SCREENSHOT_DIR");
    if (!dir || !*dir) return;
    std::string file = name;
    for (auto& c : file)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
    (void)sideBySide(preview, player)
        .save(QString::fromStdString(std::string(dir) + "/cmdtable-" + file + ".png"));
}

struct Size {
    int w, h;
};

class CommandFileTable : public ::testing::Test {
  protected:
    void SetUp() override { dir_ = makeTempDir("cmd-table"); }

    FrameInfoClass commandFrame(const std::string& bytes, int16_t prefix = 0, double delay = 10,
                                int16_t suffix = 0) {
        const fs::path file = dir_ / ("frame" + std::to_string(++files_) + ".cmd");
        writeBytes(file, bytes);
        FrameInfoClass pf;
        pf.TotalFrames(1);
        pf.CurrentFrame(1);
        pf.FrameType(4);
        pf.DelayTime(delay);
        pf.PrefixCode(prefix);
        pf.SuffixCode(suffix);
        pf.commandfile(file.string());
        return pf;
    }

    // Every picture either side shows, in order, compared dot for dot;
    // with `timed` each also at the moment it came.
    // `pictures` (when not 0): how many the player shows.
    void sameShows(const std::string& name, FrameInfoClass& pf, const Size& s, int mag,
                   bool timed = false, size_t pictures = 0, bool ownDelays = false) {
        SCOPED_TRACE(name + " on " + std::to_string(s.w) + "x" + std::to_string(s.h) + " at " +
                     std::to_string(mag));
        pf.CurrentFrame(1);
        const auto delay = ownDelays ? 0u : static_cast<std::uint32_t>(pf.DelayTime());
        const auto player = distinct(playerShows(pf, s.w, s.h, delay));
        const auto preview = distinct(previewShows(pf, s.w, s.h, mag));
        ASSERT_FALSE(player.empty()) << "nothing shown";
        if (pictures) {
            EXPECT_EQ(player.size(), pictures) << "pictures the player shows";
        }
        if (mag == 1)
            saveForLooking(name,
                           preview.empty() ? player[0].dots : preview[preview.size() / 2].dots,
                           player[player.size() / 2].dots);
        ASSERT_EQ(preview.size(), player.size()) << "pictures shown";
        for (size_t k = 0; k < player.size(); ++k) {
            const std::string diff = differences(preview[k].dots, player[k].dots);
            EXPECT_TRUE(diff.empty()) << "picture " << k + 1 << " of " << player.size() << "\n"
                                      << diff;
            if (timed) {
                EXPECT_EQ(preview[k].at, player[k].at) << "picture " << k + 1;
            }
        }
    }

    // A picture of 8 x 8 dot blocks, `odd` and `even` in turn.
    std::string checkerPicture(const Size& s, const std::string& stem, QRgb odd, QRgb even) {
        QImage img(s.w, s.h, QImage::Format_RGB32);
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) img.setPixel(x, y, (x / 8 + y / 8) % 2 ? odd : even);
        const std::string file = (dir_ / (stem + std::to_string(++files_) + ".bmp")).string();
        EXPECT_TRUE(img.save(QString::fromStdString(file)));
        return file;
    }

    fs::path dir_;
    int files_ = 0;
};

const std::string kE = "\x1e";

// Keys in the texts of a command file: the converter expands them with its
// own values before the file is sent, so the display draws those values;
// every picture (each step of a scroll) at the display's moment.
struct KeyCase {
    const char* name;
    std::string bytes;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class CommandFileKeys : public CommandFileTable, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(CommandFileKeys, AreDrawnAsTheConverterSendsThem) {
    for (const Size& s : {Size{96, 16}, Size{100, 20}})
        for (int mag : {1, 2}) {
            FrameInfoClass pf = commandFrame(GetParam().bytes);
            sameShows(GetParam().name, pf, s, mag, true);
        }
}

// A scrolling text item across the whole display.
std::string scroll(const std::string& text) {
    return std::string(1, '\x1b') + "000000" + text + '\x1b';
}

INSTANTIATE_TEST_SUITE_P(Texts, CommandFileKeys,
                         ::testing::Values(KeyCase{"ScrollingTime", scroll("At |hm| now")},
                                           KeyCase{"ScrollingTwelveHourTime", scroll("|h:m|")},
                                           KeyCase{"ScrollingDates", scroll("|mm_d| |m/dd/y|")},
                                           KeyCase{"ScrollingCapitalDate", scroll("|CM_D|")},
                                           KeyCase{"ScrollingInColour", "\x07" + scroll("T |hm|")},
                                           KeyCase{"StaticTime", "Now |hm|"},
                                           KeyCase{"StaticWeekdayAfterAPosition",
                                                   "\x13" + std::string("0101") + "|ddddddd|"},
                                           KeyCase{"StaticTemperatureKey", "T ##C"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A file sent as it is reaches the display with its keys and show codes as
// they stand, and the frame's appear effect comes at its end.
TEST_F(CommandFileTable, AFileSentAsItIsKeepsItsKeysAndShowCodes) {
    for (const Size& s : {Size{96, 16}, Size{100, 20}}) {
        FrameInfoClass pf = commandFrame("AB" + kE + "\x02" + "|hm|" + scroll("|mm_d|"), 117);
        pf.SendCommandFileAsIs(true);
        sameShows("sent as it is", pf, s, 1);
    }
}

// Live fields of a command file during its hold: drawn again after every
// 30 s while more than 30 s remain, as the display holds a text entry (a file
// that shows part of itself first shows that part again at each drawing).
struct HoldCase {
    const char* name;
    std::string bytes;
    double delay;
    size_t pictures;  // distinct pictures the player shows
};

void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.name; }

class CommandFileHold : public CommandFileTable, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(CommandFileHold, LiveFieldsAreDrawnAgainAsOnThePlayer) {
    for (const Size& s : {Size{96, 16}, Size{100, 20}})
        for (int mag : {1, 3}) {
            FrameInfoClass pf = commandFrame(GetParam().bytes, 0, GetParam().delay);
            sameShows(GetParam().name, pf, s, mag, true, GetParam().pictures);
        }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, CommandFileHold,
    ::testing::Values(HoldCase{"MilitaryTimeFor95s", kE + "\x14", 95000, 3},
                      HoldCase{"TwelveHourTimeFor95s", "\x14", 95000, 3},
                      HoldCase{"CountdownSecondsFor65s", kE + "\x0d" + "6", 65000, 3},
                      HoldCase{"CountdownSecondsFor30sIsNotSplit", kE + "\x0d" + "6", 30000, 1},
                      HoldCase{"CountdownSecondsFor30sAndAHalf", kE + "\x0d" + "6", 30500, 1},
                      HoldCase{"TimeAfterAShowCode", "AB" + kE + "\x02" + kE + "\x14", 65000, 6},
                      HoldCase{"BlinkingTime", "\x0b" + kE + "\x14" + "\x0b", 35000, 0},
                      HoldCase{"NoLiveFieldFor95s", "Plain", 95000, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A text frame whose line holds a time or date key: the converter sends the
// key as the display's own field, which the display draws again in the hold.
class TextFrameHold : public CommandFileTable, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(TextFrameHold, LiveFieldsAreDrawnAgainAsOnThePlayer) {
    for (const Size& s : {Size{96, 16}, Size{100, 20}})
        for (int mag : {1, 2}) {
            FrameInfoClass pf;
            pf.TotalFrames(1);
            pf.CurrentFrame(1);
            pf.FrameType(2);
            pf.DelayTime(GetParam().delay);
            pf.TotalLinesAllowed(1);
            pf.CurrentLineNumber(1);
            pf.CurrentLineText(rtfLine(GetParam().bytes, 0x00FF00));
            pf.CurrentLineFont(0);
            sameShows(GetParam().name, pf, s, mag, true, GetParam().pictures);
        }
}

INSTANTIATE_TEST_SUITE_P(Keys, TextFrameHold,
                         ::testing::Values(HoldCase{"MilitaryTimeFor95s", "At |hm|", 95000, 3},
                                           HoldCase{"MilitaryTimeFor65s", "|hm| now", 65000, 2},
                                           HoldCase{"TimeFor30sIsNotSplit", "At |hm|", 30000, 1},
                                           HoldCase{"TwelveHourTimeFor65s", "|h:m| now", 65000, 2},
                                           HoldCase{"TwelveHourTimeFor10s", "At |h:m|", 10000, 1},
                                           HoldCase{"DateFor95s", "|mm_d|", 95000, 1},
                                           HoldCase{"NoKeyFor95s", "Plain", 95000, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A frame with a time, date or countdown field is held whole seconds on the
// display (500 ms holds nothing, 2999 ms two seconds): the preview holds it
// as long, and the frame after it comes at the display's moment.
class LiveFieldHoldInSeconds : public CommandFileTable,
                               public ::testing::WithParamInterface<double> {};

TEST_P(LiveFieldHoldInSeconds, AsOnThePlayer) {
    const double delay = GetParam();
    const Size s{96, 16};
    auto then = [](FrameInfoClass& pf) {
        pf.TotalFrames(2);
        pf.CurrentFrame(2);
        pf.FrameType(2);
        pf.DelayTime(10);
        pf.TotalLinesAllowed(1);
        pf.CurrentLineNumber(1);
        pf.CurrentLineText(rtfLine("Zz", 0x0000FF));
        pf.CurrentLineFont(0);
        pf.CurrentFrame(1);
    };
    for (const std::string kind : {"command file", "text frame", "countdown"}) {
        SCOPED_TRACE(kind);
        FrameInfoClass pf =
            commandFrame(kind == "countdown" ? kE + "\x0d" + "6" : std::string("\x14"), 0, delay);
        if (kind == "text frame") {
            pf.FrameType(2);
            pf.TotalLinesAllowed(1);
            pf.CurrentLineNumber(1);
            pf.CurrentLineText(rtfLine("At |hm|", 0x00FF00));
            pf.CurrentLineFont(0);
        }
        std::int64_t playerMs = 0, previewMs = 0;
        (void)playerShows(pf, s.w, s.h, 0, &playerMs);
        (void)previewShows(pf, s.w, s.h, 1, &previewMs);
        EXPECT_EQ(previewMs, playerMs) << "held in all";
        then(pf);
        sameShows(kind + " then a frame", pf, s, 1, true);
    }
}

INSTANTIATE_TEST_SUITE_P(Delays, LiveFieldHoldInSeconds,
                         ::testing::Values(500.0, 999.0, 2999.0, 30500.0, 61999.0),
                         [](const auto& info) {
                             return "Ms" + std::to_string(static_cast<int>(info.param));
                         });

// A command-file frame's own appear effect, at every step, with and without
// a show code in the file.
struct AppearCase {
    const char* name;
    int16_t prefix;
};

void PrintTo(const AppearCase& c, std::ostream* os) { *os << c.name; }

class CommandFileAppear : public CommandFileTable,
                          public ::testing::WithParamInterface<AppearCase> {};

TEST_P(CommandFileAppear, StepsAreTheDisplays) {
    for (const auto& [s, mag] :
         {std::pair{Size{96, 16}, 1}, std::pair{Size{96, 16}, 2}, std::pair{Size{100, 20}, 1}}) {
        FrameInfoClass plain =
            commandFrame(std::string("\x07") + "Ab" + "\x12" + "c", GetParam().prefix);
        sameShows(std::string(GetParam().name) + " at the end", plain, s, mag);
        FrameInfoClass shown = commandFrame("Ab" + kE + "\x02" + "Cd", GetParam().prefix);
        sameShows(std::string(GetParam().name) + " at the show code", shown, s, mag);
    }
}

// The editor's effect codes a frame may come on and leave with, by name,
// after the cases `first`.
std::vector<AppearCase> effectCodes(std::initializer_list<AppearCase> first) {
    std::vector<AppearCase> all(first);
    for (const AppearCase c : std::initializer_list<AppearCase>{
             {"Five", 5},       {"Ten", 10},       {"E114", 114},    {"E115", 115},
             {"E116", 116},     {"E117", 117},     {"E118", 118},    {"E119", 119},
             {"E120", 120},     {"E121", 121},     {"E122", 122},    {"E123", 123},
             {"E124", 124},     {"E125", 125},     {"E126", 126},    {"E127", 127},
             {"E128", 128},     {"E129", 129},     {"E1000", 1000},  {"E2000", 2000},
             {"E5000", 5000},   {"E5001", 5001},   {"E5002", 5002},  {"E5003", 5003},
             {"E10000", 10000}, {"E11006", 11006}, {"E12005", 12005}})
        all.push_back(c);
    return all;
}

INSTANTIATE_TEST_SUITE_P(Effects, CommandFileAppear,
                         ::testing::ValuesIn(effectCodes({{"None", 0}, {"Overlay", 15}})),
                         [](const auto& info) { return std::string(info.param.name); });

// A command-file frame's exit effect, at every step and in time, after a
// file that shows itself at its end and after one with a show code.
class CommandFileExit : public CommandFileTable,
                        public ::testing::WithParamInterface<AppearCase> {};

TEST_P(CommandFileExit, StepsAndTimeAreTheDisplays) {
    for (const auto& [s, mag] :
         {std::pair{Size{96, 16}, 1}, std::pair{Size{96, 16}, 2}, std::pair{Size{100, 20}, 1}}) {
        FrameInfoClass plain =
            commandFrame(std::string("\x07") + "Ab" + "\x12" + "c", 0, 10, GetParam().prefix);
        sameShows(std::string(GetParam().name) + " after the end", plain, s, mag, true);
        FrameInfoClass shown = commandFrame("Ab" + kE + "\x02" + "Cd", 0, 10, GetParam().prefix);
        sameShows(std::string(GetParam().name) + " after a show code", shown, s, mag, true);
    }
}

INSTANTIATE_TEST_SUITE_P(Effects, CommandFileExit, ::testing::ValuesIn(effectCodes({})),
                         [](const auto& info) { return std::string(info.param.name); });

// A command file that leaves with an exit effect of its own: after the
// exit the display shows the file's text no more, and the next frame comes
// over what the exit left; text drawn after the exit is shown.
TEST_F(CommandFileTable, AFileLeavingWithItsOwnExitShowsItsTextNoMore) {
    const Size s{96, 16};
    FrameInfoClass alone = commandFrame("Ab", 1000);
    const auto abShows = distinct(playerShows(alone, s.w, s.h, 10));
    ASSERT_FALSE(abShows.empty());
    const QImage ab = abShows.back().dots;
    for (const char* exit : {"02", "05", "09", "13"}) {
        SCOPED_TRACE(std::string("exit ") + exit);
        for (const bool after : {false, true}) {
            FrameInfoClass pf = commandFrame(
                "Ab" + kE + "\x02" + kE + "\x17" + exit + (after ? "Cd" : ""), 1000, 500);
            pf.TotalFrames(2);
            pf.CurrentFrame(2);
            pf.FrameType(2);
            pf.DelayTime(10);
            pf.TotalLinesAllowed(1);
            pf.CurrentLineNumber(1);
            pf.CurrentLineText(rtfLine("Zz", 0x0000FF));
            pf.CurrentLineFont(0);
            pf.CurrentFrame(1);
            const auto shows = distinct(playerShows(pf, s.w, s.h, 0));
            size_t abSeen = 0;
            for (const Shown& sh : shows) abSeen += sh.dots == ab;
            EXPECT_EQ(abSeen, 1u) << "pictures of the text before the exit";
            if (after) {
                // The text drawn after the exit is shown: the file's text and more.
                bool more = false;
                for (const Shown& sh : shows) {
                    int extra = 0;
                    bool covers = true;
                    for (int y = 0; y < s.h && covers; ++y)
                        for (int x = 0; x < s.w; ++x) {
                            const bool lit = (ab.pixel(x, y) & 0xFFFFFF) != 0;
                            const bool on = (sh.dots.pixel(x, y) & 0xFFFFFF) != 0;
                            if (lit && sh.dots.pixel(x, y) != ab.pixel(x, y)) covers = false;
                            extra += !lit && on;
                        }
                    more = more || (covers && extra > 0);
                }
                EXPECT_TRUE(more) << "the text drawn after the exit is never shown";
            }
            sameShows(std::string("own exit ") + exit + (after ? " then text" : ""), pf, s, 1,
                      true);
        }
    }
}

// A picture frame's entry and exit effects, at every step and in time: the
// display runs them on the picture, and a picture-and-text frame's text
// comes over its picture at once after the entry.
struct PictureEffectCase {
    const char* name;
    int16_t prefix, suffix;
};

void PrintTo(const PictureEffectCase& c, std::ostream* os) { *os << c.name; }

class PictureFrameEffects : public CommandFileTable,
                            public ::testing::WithParamInterface<PictureEffectCase> {
  protected:
    // Blocks of 8 x 8 dots in red, green, blue and black.
    std::string blocks(const Size& s) {
        QImage img(s.w, s.h, QImage::Format_RGB32);
        const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(0, 0, 0)};
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) img.setPixel(x, y, colours[(x / 8 + y / 8) % 4]);
        const std::string file =
            (dir_ / ("blocks" + std::to_string(s.w) + "x" + std::to_string(s.h) + ".bmp")).string();
        EXPECT_TRUE(img.save(QString::fromStdString(file)));
        return file;
    }
};

TEST_P(PictureFrameEffects, StepsAndTimeAreTheDisplays) {
    for (const auto& [s, mag] :
         {std::pair{Size{96, 16}, 1}, std::pair{Size{96, 16}, 2}, std::pair{Size{100, 20}, 1}}) {
        const std::string picture = blocks(s);
        for (int32_t type : {1, 3}) {
            FrameInfoClass pf;
            pf.TotalFrames(1);
            pf.CurrentFrame(1);
            pf.FrameType(type);
            pf.DelayTime(10);
            pf.PrefixCode(GetParam().prefix);
            pf.SuffixCode(GetParam().suffix);
            pf.PicturefileName(picture);
            pf.PictureFileType(0);
            pf.PictureFileDisplay(0);
            if (type == 3) {
                pf.TotalLinesAllowed(1);
                pf.CurrentLineNumber(1);
                pf.CurrentLineText(rtfLine("Ab", 0xFFFFFF));
                pf.CurrentLineFont(0);
            }
            sameShows(std::string(GetParam().name) + " frame type " + std::to_string(type), pf, s,
                      mag, true);
        }
    }
}

// Every effect code a frame of pictures may come on and leave with.
std::vector<PictureEffectCase> frameEffects() {
    std::vector<PictureEffectCase> all;
    for (const AppearCase& c : effectCodes({{"None", 0}}))
        all.push_back({c.name, c.prefix, c.prefix});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Effects, PictureFrameEffects, ::testing::ValuesIn(frameEffects()),
                         [](const auto& info) { return std::string(info.param.name); });

// A movie of the display's size, `pictures` pictures at `fps` frames a
// second: red and blue blocks that move one block a picture.
std::string makeMovie(const fs::path& dir, const Size& s, int pictures, int fps) {
    const std::string movie =
        (dir / ("movie" + std::to_string(s.w) + "x" + std::to_string(s.h) + "-" +
                std::to_string(pictures) + "-" + std::to_string(fps) + ".avi"))
            .string();
    // Made once a folder: the same numbers make the same movie.
    if (fs::exists(movie)) return movie;
    std::string rgb;
    for (int n = 0; n < pictures; ++n)
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) {
                const bool red = ((x / 8 + y / 8 + n) % 2) == 0;
                rgb += static_cast<char>(red ? 255 : 0);
                rgb += static_cast<char>(0);
                rgb += static_cast<char>(red ? 0 : 255);
            }
    writeBytes(movie + ".rgb", rgb);
    const std::string cmd =
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f rawvideo -pix_fmt rgb24 -s " +
        std::to_string(s.w) + "x" + std::to_string(s.h) + " -r " + std::to_string(fps) + " -i '" +
        movie + ".rgb' -c:v rawvideo -pix_fmt bgr24 '" + movie + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return movie;
}

// Puts the movie delay settings back as `old` holds them.
void restoreMovieDelay(const SettingsInfoClass& old) {
    SettingsInfoClass now;
    now.GetSettingsFromDisk("LumicueLite.ini");
    now.AVIFixedDelay(old.AVIFixedDelay());
    now.AVIDelay(old.AVIDelay());
    EXPECT_TRUE(now.SaveSettingsToDisk("LumicueLite.ini"));
}

// A picture-and-text frame over a movie whose line holds a time key: the
// display draws the text again on the movie's last picture after every 30 s
// of the hold. Compared from the first picture with text on, in time from it.
TEST_F(CommandFileTable, TextOverAMovieIsDrawnAgainAsOnThePlayer) {
    // Both sides play the movie at one fixed time a picture.
    SettingsInfoClass saved;
    saved.GetSettingsFromDisk("LumicueLite.ini");
    SettingsInfoClass fixed = saved;
    fixed.AVIFixedDelay(true);
    fixed.AVIDelay(100);
    ASSERT_TRUE(fixed.SaveSettingsToDisk("LumicueLite.ini"));
    struct Restore {
        SettingsInfoClass& s;
        ~Restore() { restoreMovieDelay(s); }
    } restore{saved};
    for (const Size& s : {Size{96, 16}, Size{100, 20}}) {
        const std::string movie = makeMovie(dir_, s, 2, 10);
        ASSERT_FALSE(HasFailure());
        for (const auto& [type, mag] : {std::pair{kSignType, 1}, std::pair{kSignType, 2},
                                        std::pair{int16_t{161}, 1}, std::pair{int16_t{161}, 2}}) {
            SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + " at " +
                         std::to_string(mag) + " on type " + std::to_string(type));
            FrameInfoClass pf;
            pf.TotalFrames(1);
            pf.CurrentFrame(1);
            pf.FrameType(3);
            pf.DelayTime(95000);
            pf.PicturefileName(movie);
            pf.PictureFileType(1);
            pf.PictureFileDisplay(0);
            pf.TotalLinesAllowed(1);
            pf.CurrentLineNumber(1);
            pf.CurrentLineText(rtfLine("|hm| now", 0x00FF00));
            pf.CurrentLineFont(0);
            auto player = distinct(playerShows(pf, s.w, s.h, 0, nullptr, type));
            auto preview = distinct(previewShows(pf, s.w, s.h, mag, nullptr, false, type));
            // The movie's own pictures come first: both from a movie file,
            // the first alone when sent as pictures (the last is composed
            // with the text).
            const size_t before = type == 161 ? 1 : 2;
            ASSERT_GT(player.size(), before);
            player.erase(player.begin(), player.begin() + static_cast<std::ptrdiff_t>(before));
            if (type == 161) {
                ASSERT_GT(preview.size(), before);
                preview.erase(preview.begin(), preview.begin() + 1);
            }
            if (mag == 1 && !preview.empty())
                saveForLooking("text over a movie", preview.back().dots, player.back().dots);
            EXPECT_EQ(player.size(), 3u) << "pictures of the hold on the player";
            ASSERT_EQ(preview.size(), player.size()) << "pictures of the hold";
            for (size_t k = 0; k < player.size(); ++k) {
                const std::string diff = differences(preview[k].dots, player[k].dots);
                EXPECT_TRUE(diff.empty()) << "picture " << k + 1 << "\n" << diff;
                EXPECT_EQ(preview[k].at - preview[0].at, player[k].at - player[0].at)
                    << "picture " << k + 1;
            }
        }
    }
}

// The movie settings of the settings file for one test, put back after it.
struct MovieSettings {
    SettingsInfoClass saved;
    MovieSettings(bool fixedDelay, int32_t delay) {
        saved.GetSettingsFromDisk("LumicueLite.ini");
        SettingsInfoClass s = saved;
        s.AVIFixedDelay(fixedDelay);
        s.AVIDelay(delay);
        EXPECT_TRUE(s.SaveSettingsToDisk("LumicueLite.ini"));
    }
    // A save writes only what changed since its object was read, so the
    // old values are set on a fresh read.
    ~MovieSettings() { restoreMovieDelay(saved); }
};

FrameInfoClass movieFrame(const std::string& movie, int32_t type, double delay, int16_t prefix,
                          int16_t suffix) {
    FrameInfoClass pf;
    pf.TotalFrames(1);
    pf.CurrentFrame(1);
    pf.FrameType(type);
    pf.DelayTime(delay);
    pf.PrefixCode(prefix);
    pf.SuffixCode(suffix);
    pf.PicturefileName(movie);
    pf.PictureFileType(1);
    pf.PictureFileDisplay(0);
    if (type == 3) {
        pf.TotalLinesAllowed(1);
        pf.CurrentLineNumber(1);
        pf.CurrentLineText(rtfLine("Ab", 0x00FF00));
        pf.CurrentLineFont(0);
    }
    return pf;
}

// Every picture of a movie frame on both sides, each at its moment, and the
// time the frame takes as a whole; the player holds each entry as long as
// the play order says.
void sameMovieShows(const std::string& name, FrameInfoClass& pf, const Size& s, int mag,
                    int16_t signType = kSignType) {
    SCOPED_TRACE(name + " on " + std::to_string(s.w) + "x" + std::to_string(s.h) + " at " +
                 std::to_string(mag));
    std::int64_t playerTotal = 0, previewTotal = 0;
    const auto player = distinct(playerShows(pf, s.w, s.h, 0, &playerTotal, signType));
    const auto preview = distinct(previewShows(pf, s.w, s.h, mag, &previewTotal, true, signType));

    ASSERT_FALSE(player.empty()) << "nothing shown";
    if (mag == 1)
        saveForLooking(name, preview.empty() ? player[0].dots : preview[preview.size() / 2].dots,
                       player[player.size() / 2].dots);
    // The movie's pictures come at the display's pace on both sides.
    EXPECT_EQ(previewTotal, playerTotal) << "the frame's time";
    ASSERT_EQ(preview.size(), player.size()) << "pictures shown";
    for (size_t k = 0; k < player.size(); ++k) {
        const std::string diff = differences(preview[k].dots, player[k].dots);
        EXPECT_TRUE(diff.empty()) << "picture " << k + 1 << " of " << player.size() << "\n" << diff;
        EXPECT_EQ(preview[k].at, player[k].at) << "picture " << k + 1;
    }
}

// A movie frame's entry and exit effects, at every step and in time: the
// display plays a movie without effects; a picture-and-text frame's text
// comes over the movie's last picture with the frame's entry effect and
// leaves with its exit effect.
class MovieFrameEffects : public CommandFileTable,
                          public ::testing::WithParamInterface<PictureEffectCase> {};

TEST_P(MovieFrameEffects, StepsAndTimeAreTheDisplays) {
    MovieSettings settings(false, 50);
    for (const auto& [s, mag] :
         {std::pair{Size{96, 16}, 1}, std::pair{Size{96, 16}, 2}, std::pair{Size{100, 20}, 1}}) {
        const std::string movie = makeMovie(dir_, s, 3, 10);
        for (int32_t type : {1, 3}) {
            // Held a movie picture's time: the pace is the same on both sides.
            FrameInfoClass pf = movieFrame(movie, type, 100, GetParam().prefix, GetParam().suffix);
            sameMovieShows(
                std::string(GetParam().name) + " movie frame type " + std::to_string(type), pf, s,
                mag);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Effects, MovieFrameEffects, ::testing::ValuesIn(frameEffects()),
                         [](const auto& info) { return std::string(info.param.name); });

// The movie's pace: the display plays a movie at its own frame rate, then
// holds its last picture as long as the play order says.
struct PaceCase {
    const char* name;
    int fps;
    double delay;
    bool fixedDelay;
    int32_t fixedMs;
};

void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.name; }

class MoviePace : public CommandFileTable, public ::testing::WithParamInterface<PaceCase> {};

TEST_P(MoviePace, IsTheDisplays) {
    const PaceCase& c = GetParam();
    MovieSettings settings(c.fixedDelay, c.fixedMs);
    for (const Size& s : {Size{96, 16}, Size{100, 20}}) {
        const std::string movie = makeMovie(dir_, s, 3, c.fps);
        for (int32_t type : {1, 3})
            for (int mag : {1, 2}) {
                FrameInfoClass pf = movieFrame(movie, type, c.delay, 0, 0);
                sameMovieShows(std::string(c.name) + " movie frame type " + std::to_string(type),
                               pf, s, mag);
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, MoviePace,
                         ::testing::Values(PaceCase{"TenASecondHeld50", 10, 50, false, 0},
                                           PaceCase{"TenASecondHeld3000", 10, 3000, false, 0},
                                           PaceCase{"FourASecondHeld100", 4, 100, false, 0},
                                           PaceCase{"TwentyFiveASecondHeld500", 25, 500, false, 0},
                                           PaceCase{"FixedDelay300", 10, 1000, true, 300}),
                         [](const auto& info) { return std::string(info.param.name); });

// A movie frame on a display that plays no movie file (type 161 of the
// family): the send gives it as a picture entry a movie picture, the first
// with the frame's entry effect, the last of a graphic frame with its exit
// effect; each held the movie's time a picture (the fixed movie delay when
// set), the last one the frame's delay on top. Under a picture-and-text
// frame's text the last picture is composed with the text and comes on with
// it. Every picture and effect step, in time, on both sides.
class MoviePictureFrames : public CommandFileTable,
                           public ::testing::WithParamInterface<PictureEffectCase> {};

TEST_P(MoviePictureFrames, StepsAndTimeAreTheDisplays) {
    struct Form {
        const char* name;
        Size display, movie;
        int mag;
        int16_t shown;   // PictureFileDisplay: 0 stretched, 1 its own size
        int16_t frames;  // AVIFrames: 1 the first picture alone
    };
    const Form forms[] = {
        {"full", {96, 16}, {96, 16}, 1, 0, 0},    {"full", {96, 16}, {96, 16}, 2, 0, 0},
        {"full", {100, 20}, {100, 20}, 1, 0, 0},  {"stretched", {100, 20}, {60, 12}, 2, 0, 0},
        {"own size", {96, 16}, {48, 8}, 1, 1, 0}, {"first picture", {96, 16}, {96, 16}, 1, 0, 1}};
    for (bool fixedDelay : {false, true}) {
        MovieSettings settings(fixedDelay, 70);
        for (const Form& f : forms) {
            const std::string movie = makeMovie(dir_, f.movie, 3, 10);
            for (int32_t type : {1, 3}) {
                FrameInfoClass pf =
                    movieFrame(movie, type, 150, GetParam().prefix, GetParam().suffix);
                pf.PictureFileDisplay(f.shown);
                pf.AVIFrames(f.frames);
                sameMovieShows(std::string(GetParam().name) + " " + f.name + " movie frame type " +
                                   std::to_string(type) +
                                   (fixedDelay ? " fixed delay" : " own rate"),
                               pf, f.display, f.mag, 161);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Effects, MoviePictureFrames,
                         ::testing::Values(PictureEffectCase{"None", 0, 0},
                                           PictureEffectCase{"Ten", 10, 10},
                                           PictureEffectCase{"E114", 114, 114},
                                           PictureEffectCase{"E121", 121, 121},
                                           PictureEffectCase{"E1000", 1000, 1000},
                                           PictureEffectCase{"E2000", 2000, 2000},
                                           PictureEffectCase{"E5000", 5000, 5001},
                                           PictureEffectCase{"E11006", 11006, 11006},
                                           PictureEffectCase{"E12005", 12005, 12005}),
                         [](const auto& info) { return std::string(info.param.name); });

// The same movie in two frames: the send converts it once and lists its
// pictures again for the second, the last of them with the frame's entry
// effect as well; type 161.
TEST_F(CommandFileTable, AMovieSentAgainAsPicturesIsShownAsTheDisplayShowsIt) {
    MovieSettings settings(false, 70);
    const Size s{96, 16};
    const std::string movie = makeMovie(dir_, s, 3, 10);
    for (int32_t type : {1, 3}) {
        FrameInfoClass pf = movieFrame(movie, type, 150, 5000, 5001);
        pf.TotalFrames(2);
        pf.CurrentFrame(2);
        pf.FrameType(type);
        pf.DelayTime(150);
        pf.PrefixCode(5002);
        pf.SuffixCode(5003);
        pf.PicturefileName(movie);
        pf.PictureFileType(1);
        pf.PictureFileDisplay(0);
        if (type == 3) {
            pf.TotalLinesAllowed(1);
            pf.CurrentLineNumber(1);
            pf.CurrentLineText(rtfLine("Cd", 0x00FF00));
            pf.CurrentLineFont(0);
        }
        sameMovieShows("movie twice frame type " + std::to_string(type), pf, s, 1, 161);
    }
}

// Outside the family the player cannot stand in: there the preview shows a
// movie frame as the send's play order for that display lists it, a
// picture an entry, each when the entries before it have been held; the
// whole movie and a movie shown by its first picture alone.
TEST_F(CommandFileTable, MoviePicturesOutsideTheFamilyFollowThePlayOrder) {
    constexpr int16_t kType = 48;
    const Size s{96, 16};
    MovieSettings settings(false, 70);
    const std::string movie = makeMovie(dir_, s, 3, 10);
    for (int16_t frames : {0, 1}) {
        SCOPED_TRACE(frames == 1 ? "first picture alone" : "whole movie");
        FrameInfoClass pf = movieFrame(movie, 1, 150, 0, 0);
        pf.AVIFrames(frames);
        const fs::path made = makeTempDir("cmd-table-order");
        classPFConstructor conv;
        conv.DestinationPath(made.string());
        conv.signtype(kType);
        conv.Switch1(0);
        conv.Switch2(0);
        conv.PixelsWide(static_cast<int16_t>(s.w));
        conv.PixelsHigh(static_cast<int16_t>(s.h));
        conv.AppDesc(kFirmware);
        auto list = conv.LoadFrameInfoAndMakeFileWithObject(pf);
        ASSERT_TRUE(list);
        std::vector<std::int64_t> due;  // when each entry comes on
        std::int64_t at = 0;
        for (int16_t i = 1; i <= list->num_entries(); ++i) {
            if (list->UploadOnly(i)) continue;
            due.push_back(at);
            at += list->Delay(i);
        }
        ASSERT_EQ(due.size(), frames == 1 ? 1u : 3u) << "entries of the play order";
        std::int64_t total = 0;
        const auto preview = distinct(previewShows(pf, s.w, s.h, 1, &total, true, kType));
        ASSERT_EQ(preview.size(), due.size()) << "pictures shown";
        // Each jump on may add one effect step of the display.
        for (size_t k = 0; k < due.size(); ++k)
            EXPECT_NEAR(static_cast<double>(preview[k].at), static_cast<double>(due[k]), 50.0)
                << "picture " << k + 1;
        EXPECT_NEAR(static_cast<double>(total), static_cast<double>(at), 50.0)
            << "the frame's time";
    }
}

// ---- Pictures on display type 161 in its own colours -------------------

// A picture's colours: a tone that is neither full nor off on every
// channel, or a gradient.
struct ToneCase {
    const char* name;
    QRgb (*dot)(int x, int y, int w, int h);
};

void PrintTo(const ToneCase& c, std::ostream* os) { *os << c.name; }

// Blocks of 8 x 8 dots of `tone` between white ones, the tone block
// moved on by `n` blocks.
QRgb toneBlocks(QRgb tone, int x, int y, int n) {
    return (x / 8 + y / 8 + n) % 2 == 0 ? tone : qRgb(255, 255, 255);
}

// The case's picture of w x h dots, picture `n` of a movie.
QImage tonePicture(const ToneCase& c, int w, int h, int n = 0) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, c.dot(x + 8 * n, y, w, h));
    return img;
}

// A movie of `pictures` of the case's pictures, ten a second.
std::string toneMovie(const fs::path& dir, const ToneCase& c, const Size& s, int pictures) {
    std::string rgb;
    for (int n = 0; n < pictures; ++n) {
        const QImage img = tonePicture(c, s.w, s.h, n);
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) {
                const QRgb p = img.pixel(x, y);
                rgb += static_cast<char>(qRed(p));
                rgb += static_cast<char>(qGreen(p));
                rgb += static_cast<char>(qBlue(p));
            }
    }
    const std::string movie = (dir / (std::string("tones-") + c.name + "-" + std::to_string(s.w) +
                                      "x" + std::to_string(s.h) + ".avi"))
                                  .string();
    writeBytes(movie + ".rgb", rgb);
    const std::string cmd =
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f rawvideo -pix_fmt rgb24 -s " +
        std::to_string(s.w) + "x" + std::to_string(s.h) + " -r 10 -i '" + movie +
        ".rgb' -c:v rawvideo -pix_fmt bgr24 '" + movie + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return movie;
}

// Display type 161 gets each picture of a picture frame, a movie and a
// command file as a native frame, each dot three colour bits: the preview
// shows every picture as the player shows the frames the send packed.
class PicturesOn161 : public CommandFileTable, public ::testing::WithParamInterface<ToneCase> {
  protected:
    static constexpr int16_t kType = 161;

    std::string pictureFile(const QImage& img, const std::string& stem) {
        const std::string file = (dir_ / (stem + std::to_string(++files_) + ".bmp")).string();
        EXPECT_TRUE(img.save(QString::fromStdString(file), "BMP"));
        return file;
    }

    // Every picture either side shows, in order, dot for dot.
    void samePictures(const std::string& name, FrameInfoClass& pf, const Size& s, int mag) {
        SCOPED_TRACE(std::string(GetParam().name) + " " + name + " on " + std::to_string(s.w) +
                     "x" + std::to_string(s.h) + " at " + std::to_string(mag));
        const auto player = distinct(playerShows(pf, s.w, s.h, 0, nullptr, kType));
        const auto preview = distinct(previewShows(pf, s.w, s.h, mag, nullptr, false, kType));
        ASSERT_FALSE(player.empty()) << "nothing shown";
        if (mag == 1)
            saveForLooking(std::string("161 ") + GetParam().name + " " + name,
                           preview.empty() ? player[0].dots : preview.back().dots,
                           player.back().dots);
        ASSERT_EQ(preview.size(), player.size()) << "pictures shown";
        for (size_t k = 0; k < player.size(); ++k) {
            const std::string diff = differences(preview[k].dots, player[k].dots);
            EXPECT_TRUE(diff.empty()) << "picture " << k + 1 << " of " << player.size() << "\n"
                                      << diff;
        }
    }
};

TEST_P(PicturesOn161, StillFramesShowTheDisplaysColours) {
    struct Form {
        const char* name;
        int16_t shown;  // PictureFileDisplay: 0 stretched, 1 its own size
        int dw, dh;     // the picture's size beside the display's
    };
    const Form forms[] = {
        {"stretched", 0, -40, -6}, {"own size smaller", 1, -40, -6}, {"own size larger", 1, 12, 4}};
    for (const Size& s : {Size{96, 16}, Size{100, 20}})
        for (const Form& f : forms) {
            const std::string picture =
                pictureFile(tonePicture(GetParam(), s.w + f.dw, s.h + f.dh), "still");
            for (int32_t type : {1, 3})
                for (int mag : {1, 2}) {
                    FrameInfoClass pf;
                    pf.TotalFrames(1);
                    pf.CurrentFrame(1);
                    pf.FrameType(type);
                    pf.DelayTime(100);
                    pf.PicturefileName(picture);
                    pf.PictureFileType(0);
                    pf.PictureFileDisplay(f.shown);
                    if (type == 3) {
                        pf.TotalLinesAllowed(1);
                        pf.CurrentLineNumber(1);
                        pf.CurrentLineText(rtfLine("Ab", 0x00FF00));
                        pf.CurrentLineFont(0);
                    }
                    samePictures(std::string(f.name) + " frame type " + std::to_string(type), pf, s,
                                 mag);
                }
        }
}

TEST_P(PicturesOn161, MovieFramesShowTheDisplaysColours) {
    MovieSettings settings(false, 70);
    for (const Size& s : {Size{96, 16}, Size{100, 20}}) {
        const std::string movie = toneMovie(dir_, GetParam(), s, 3);
        for (int32_t type : {1, 3})
            for (int mag : {1, 2}) {
                FrameInfoClass pf = movieFrame(movie, type, 150, 0, 0);
                sameMovieShows(std::string("161 ") + GetParam().name + " movie frame type " +
                                   std::to_string(type),
                               pf, s, mag, kType);
            }
    }
}

TEST_P(PicturesOn161, CommandFilePicturesShowTheDisplaysColours) {
    for (const Size& s : {Size{96, 16}, Size{100, 20}}) {
        const std::string picture =
            pictureFile(tonePicture(GetParam(), s.w / 2, s.h / 2), "cmdpic");
        // Placed at the display's corner, and a part of it further in.
        char whole[24];
        std::snprintf(whole, sizeof whole, "000000000000%03d%03d", s.w, s.h);
        const std::string places[] = {whole, "004002020003030008"};
        for (const std::string& place : places)
            for (int mag : {1, 2}) {
                FrameInfoClass pf = commandFrame(kE + "Y" + place + picture + kE + "Y");
                samePictures("command file picture " + place, pf, s, mag);
            }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tones, PicturesOn161,
    ::testing::Values(
        ToneCase{"Grey128",
                 [](int x, int y, int, int) { return toneBlocks(qRgb(128, 128, 128), x, y, 0); }},
        ToneCase{"Grey126",
                 [](int x, int y, int, int) { return toneBlocks(qRgb(126, 126, 126), x, y, 0); }},
        ToneCase{"DarkRed100",
                 [](int x, int y, int, int) { return toneBlocks(qRgb(100, 0, 0), x, y, 0); }},
        ToneCase{"Orange",
                 [](int x, int y, int, int) { return toneBlocks(qRgb(255, 128, 0), x, y, 0); }},
        ToneCase{"OnTheLine",
                 [](int x, int y, int, int) { return toneBlocks(qRgb(127, 126, 200), x, y, 0); }},
        ToneCase{"Gradient",
                 [](int x, int y, int w, int h) {
                     const int r = (x % w) * 255 / std::max(1, w - 1);
                     return qRgb(r, y * 255 / std::max(1, h - 1), 255 - r);
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// A frame with a sound on a display of the family that plays sounds: the
// send gives it no exit effect, so the display keeps its picture after the
// hold while the sound plays.
class FrameWithASound : public CommandFileTable,
                        public ::testing::WithParamInterface<PictureEffectCase> {};

TEST_P(FrameWithASound, LeavesWithoutItsExitEffect) {
    const fs::path sound = dir_ / "chime.wav";
    writeBytes(sound, "RIFF\x04\x00\x00\x00WAVE");
    const Size s{96, 16};
    for (int mag : {1, 2}) {
        FrameInfoClass text;
        text.TotalFrames(1);
        text.CurrentFrame(1);
        text.FrameType(2);
        text.DelayTime(10);
        text.PrefixCode(GetParam().prefix);
        text.SuffixCode(GetParam().suffix);
        text.TotalLinesAllowed(1);
        text.CurrentLineNumber(1);
        text.CurrentLineText(rtfLine("Ab", 0x00FF00));
        text.CurrentLineFont(0);
        text.AudioFile(sound.string());
        sameShows(std::string(GetParam().name) + " text frame with a sound", text, s, mag, true);
        FrameInfoClass cmd = commandFrame("AB", GetParam().prefix, 10, GetParam().suffix);
        cmd.AudioFile(sound.string());
        sameShows(std::string(GetParam().name) + " command-file frame with a sound", cmd, s, mag,
                  true);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Effects, FrameWithASound,
    ::testing::Values(PictureEffectCase{"None", 0, 0}, PictureEffectCase{"Ten", 10, 10},
                      PictureEffectCase{"E114", 114, 114}, PictureEffectCase{"E121", 121, 121},
                      PictureEffectCase{"E125", 125, 125}, PictureEffectCase{"E2000", 2000, 2000},
                      PictureEffectCase{"E11006", 11006, 11006}),
    [](const auto& info) { return std::string(info.param.name); });

// A picture, text or command-file frame leaving with its exit effect, then a
// text frame: the next frame comes when the display's exit has ended, the
// step it waits after a jump off included.
class NextFrameAfterTheExit : public CommandFileTable,
                              public ::testing::WithParamInterface<AppearCase> {};

TEST_P(NextFrameAfterTheExit, ComesAtTheDisplaysMoment) {
    for (const Size& s : {Size{96, 16}, Size{100, 20}}) {
        QImage img(s.w, s.h, QImage::Format_RGB32);
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x)
                img.setPixel(x, y, (x / 8 + y / 8) % 2 ? qRgb(255, 0, 0) : qRgb(0, 255, 0));
        const std::string picture = (dir_ / ("next" + std::to_string(s.w) + ".bmp")).string();
        ASSERT_TRUE(img.save(QString::fromStdString(picture)));
        for (int32_t type : {1, 2, 4}) {
            FrameInfoClass pf =
                commandFrame(std::string("\x07") + "Ab" + "\x12" + "c", 0, 10, GetParam().prefix);
            pf.TotalFrames(2);
            pf.FrameType(type);
            if (type == 1) {
                pf.PicturefileName(picture);
                pf.PictureFileType(0);
                pf.PictureFileDisplay(0);
            } else if (type == 2) {
                pf.TotalLinesAllowed(1);
                pf.CurrentLineNumber(1);
                pf.CurrentLineText(rtfLine("Ab", 0x00FF00));
                pf.CurrentLineFont(0);
            }
            pf.CurrentFrame(2);
            pf.FrameType(2);
            pf.DelayTime(10);
            pf.TotalLinesAllowed(1);
            pf.CurrentLineNumber(1);
            pf.CurrentLineText(rtfLine("Zz", 0x0000FF));
            pf.CurrentLineFont(0);
            pf.CurrentFrame(1);
            sameShows(std::string(GetParam().name) + " frame type " + std::to_string(type), pf, s,
                      1, true);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Effects, NextFrameAfterTheExit, ::testing::ValuesIn(effectCodes({})),
                         [](const auto& info) { return std::string(info.param.name); });

// Every picture of a frame with scrolling lines on both sides, each at its
// moment (every step of the scroll), and the time the frames take in all.
void sameScrollShows(const std::string& name, FrameInfoClass& pf, const Size& s, int mag) {
    SCOPED_TRACE(name + " on " + std::to_string(s.w) + "x" + std::to_string(s.h) + " at " +
                 std::to_string(mag));
    std::int64_t playerTotal = 0, previewTotal = 0;
    const auto player = distinct(playerShows(pf, s.w, s.h, 0, &playerTotal));
    const auto preview = distinct(previewShows(pf, s.w, s.h, mag, &previewTotal, true));
    EXPECT_EQ(previewTotal, playerTotal) << "the frames' time";
    ASSERT_FALSE(player.empty()) << "nothing shown";
    ASSERT_EQ(preview.size(), player.size()) << "pictures shown";
    int late = 0;
    for (size_t k = 0; k < player.size(); ++k) {
        EXPECT_EQ(differences(preview[k].dots, player[k].dots), "") << "picture " << k + 1;
        if (preview[k].at != player[k].at && ++late <= 3) {
            ADD_FAILURE() << "picture " << k + 1 << " of " << player.size() << " at "
                          << preview[k].at << " ms, on the player at " << player[k].at << " ms";
        }
    }
    EXPECT_EQ(late, 0) << "pictures at another moment than the player's";
    EXPECT_EQ(preview.back().at, player.back().at) << "the next frame";
}

// A frame held 0 ms, followed by a text frame: the display holds it no
// longer than its own drawing takes (its effects, scrolls, blinking, movie),
// so the next frame comes at the moment the player shows it.
struct ZeroDelayCase {
    const char* name;
    const char* kind;  // of the first frame
};

void PrintTo(const ZeroDelayCase& c, std::ostream* os) { *os << c.name; }

class ZeroDelay : public CommandFileTable, public ::testing::WithParamInterface<ZeroDelayCase> {
  protected:
    // The first frame of kind `kind`, held 0 ms and leaving with `suffix`,
    // then a text frame held 10 ms.
    FrameInfoClass playfile(const Size& s, int16_t suffix) {
        const std::string kind = GetParam().kind;
        FrameInfoClass pf;
        pf.TotalFrames(2);
        pf.CurrentFrame(1);
        pf.DelayTime(0);
        pf.PrefixCode(0);
        pf.SuffixCode(suffix);
        auto line = [&](const std::string& text, bool scrolling, bool blinking) {
            pf.TotalLinesAllowed(1);
            pf.CurrentLineNumber(1);
            pf.CurrentLineText(rtfLine(text, 0x00FF00));
            pf.CurrentLineFont(0);
            pf.Scrolling(scrolling);
            pf.Blinking(blinking);
        };
        if (kind == "picture" || kind == "picture and text") {
            pf.FrameType(kind == "picture" ? 1 : 3);
            pf.PicturefileName(blocks(s));
            pf.PictureFileType(0);
            pf.PictureFileDisplay(0);
            if (kind != "picture") line("Ab", false, false);
        } else if (kind == "movie" || kind == "movie and text") {
            pf.FrameType(kind == "movie" ? 1 : 3);
            pf.PicturefileName(makeMovie(dir_, s, 3, 10));
            pf.PictureFileType(1);
            pf.PictureFileDisplay(0);
            if (kind != "movie") line("Ab", false, false);
        } else if (kind == "text" || kind == "scrolling line" || kind == "blinking line") {
            pf.FrameType(2);
            line("Ab", kind == "scrolling line", kind == "blinking line");
        } else if (kind == "time key") {
            pf.FrameType(2);
            line("At |hm|", false, false);
        } else {
            const std::string bytes =
                kind == "command file"            ? std::string("\x07") + "Ab" + "\x12" + "c"
                : kind == "blinking command file" ? std::string("A\x0b") + "BC" + "\x0b" + "D"
                                                  : kE + "\x14";
            const fs::path file = dir_ / ("zero" + std::to_string(++files_) + ".cmd");
            writeBytes(file, bytes);
            pf.FrameType(4);
            pf.commandfile(file.string());
        }
        pf.CurrentFrame(2);
        pf.FrameType(2);
        pf.DelayTime(10);
        pf.PrefixCode(0);
        pf.SuffixCode(0);
        pf.TotalLinesAllowed(1);
        pf.CurrentLineNumber(1);
        pf.CurrentLineText(rtfLine("Zz", 0x0000FF));
        pf.CurrentLineFont(0);
        pf.CurrentFrame(1);
        return pf;
    }

    std::string blocks(const Size& s) {
        return checkerPicture(s, "zero-blocks", qRgb(255, 0, 0), qRgb(0, 0, 255));
    }
};

TEST_P(ZeroDelay, HoldsNoLongerThanTheDisplay) {
    MovieSettings settings(false, 50);
    const std::string kind = GetParam().kind;
    const bool movie = kind.rfind("movie", 0) == 0;
    for (const auto& [s, mag] : {std::pair{Size{96, 16}, 1}, std::pair{Size{100, 20}, 2}})
        // Without an exit, after a jump off and after the display's own exit.
        for (const int16_t suffix : {int16_t{0}, int16_t{1000}, int16_t{117}}) {
            FrameInfoClass pf = playfile(s, suffix);
            const std::string name = kind + " leaving with " + std::to_string(suffix);
            if (movie) {
                sameMovieShows(name, pf, s, mag);
            } else if (kind == "scrolling line") {
                // Every step of the scroll at its moment, the time in all
                // and the moment the next frame comes.
                sameScrollShows(name, pf, s, mag);
            } else {
                sameShows(name, pf, s, mag, true);
            }
        }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, ZeroDelay,
    ::testing::Values(
        ZeroDelayCase{"Picture", "picture"}, ZeroDelayCase{"PictureAndText", "picture and text"},
        ZeroDelayCase{"Text", "text"}, ZeroDelayCase{"ScrollingLine", "scrolling line"},
        ZeroDelayCase{"BlinkingLine", "blinking line"}, ZeroDelayCase{"TimeKey", "time key"},
        ZeroDelayCase{"CommandFile", "command file"},
        ZeroDelayCase{"BlinkingCommandFile", "blinking command file"},
        ZeroDelayCase{"CommandFileTime", "command file time"}, ZeroDelayCase{"Movie", "movie"},
        ZeroDelayCase{"MovieAndText", "movie and text"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two frames in turn: the first of one kind (text, picture, picture and
// text, command file, movie, movie and text), then a text frame.
class TwoFrames : public CommandFileTable {
  protected:
    // `count` random playfiles from `seed`, of the kinds `only` names
    // (comma-separated; empty: every kind), each compared with the player.
    void randomPlayfiles(int count, unsigned seed, const std::string& only);

    // Frame `f` of `pf` as a frame of kind `kind`, held `delay` ms.
    void frameOfKind(FrameInfoClass& pf, int16_t f, const std::string& kind, const Size& s,
                     double delay, int16_t prefix, int16_t suffix) {
        pf.CurrentFrame(f);
        pf.DelayTime(delay);
        pf.PrefixCode(prefix);
        pf.SuffixCode(suffix);
        auto line = [&](const std::string& text, Color colour) {
            pf.TotalLinesAllowed(1);
            pf.CurrentLineNumber(1);
            pf.CurrentLineText(rtfLine(text, colour));
            pf.CurrentLineFont(0);
        };
        if (kind == "picture" || kind == "picture and text") {
            pf.FrameType(kind == "picture" ? 1 : 3);
            pf.PicturefileName(blocks(s));
            pf.PictureFileType(0);
            pf.PictureFileDisplay(0);
            if (kind != "picture") line("Ab", 0xFFFFFF);
        } else if (kind == "movie" || kind == "movie and text") {
            pf.FrameType(kind == "movie" ? 1 : 3);
            pf.PicturefileName(makeMovie(dir_, s, 3, 10));
            pf.PictureFileType(1);
            pf.PictureFileDisplay(0);
            if (kind != "movie") line("Ab", 0x00FF00);
        } else if (kind == "text") {
            pf.FrameType(2);
            line("Ab", 0x00FF00);
        } else if (kind == "overlay text") {
            pf.FrameType(2);
            line("    Zz", 0x0000FF);
        } else {
            const fs::path file = dir_ / ("two" + std::to_string(++files_) + ".cmd");
            writeBytes(file, kind == "overlay command file"
                                 ? std::string("     ") + "\x12" + "Yz"
                                 : std::string("\x07") + "Ab" + "\x12" + "c");
            pf.FrameType(4);
            pf.commandfile(file.string());
        }
    }

    // Red blocks on black, 8 x 8 dots each.
    std::string blocks(const Size& s) {
        return checkerPicture(s, "two-blocks", qRgb(0, 0, 0), qRgb(255, 0, 0));
    }

    // The first frame of kind `kind`, then a text frame of kind `second`.
    FrameInfoClass twoFrames(const std::string& kind, const Size& s, double delay, int16_t prefix,
                             int16_t suffix, const std::string& second = "text",
                             int16_t secondPrefix = 0) {
        FrameInfoClass pf;
        pf.TotalFrames(2);
        frameOfKind(pf, 1, kind, s, delay, prefix, suffix);
        frameOfKind(pf, 2, second, s, 10, secondPrefix, 0);
        if (second == "text") {
            pf.CurrentLineText(rtfLine("Zz", 0x0000FF));
        }
        pf.CurrentFrame(1);
        return pf;
    }
};

const char* const kFrameKinds[] = {"text",         "picture", "picture and text",
                                   "command file", "movie",   "movie and text"};

// An exit code the send gives the display as no exit at all: the display
// keeps the frame's picture on, and the next frame comes over it.
class ExitTheDisplayHasNot : public TwoFrames, public ::testing::WithParamInterface<AppearCase> {};

TEST_P(ExitTheDisplayHasNot, KeepsThePictureUntilTheNextFrame) {
    MovieSettings settings(false, 50);
    for (const auto& [s, mag] : {std::pair{Size{96, 16}, 1}, std::pair{Size{100, 20}, 2}})
        for (const std::string kind : kFrameKinds) {
            const bool movie = kind.rfind("movie", 0) == 0;
            FrameInfoClass pf = twoFrames(kind, s, movie ? 100 : 10, 0, GetParam().prefix);
            const std::string name = std::string(GetParam().name) + " " + kind;
            if (!movie) {
                sameShows(name, pf, s, mag, true);
                continue;
            }
            sameMovieShows(name, pf, s, mag);
            // A movie sent as pictures (bands of eight rows).
            if (s.h % 8 == 0) sameMovieShows(name + " as pictures", pf, s, mag, 161);
        }
}

INSTANTIATE_TEST_SUITE_P(Codes, ExitTheDisplayHasNot,
                         ::testing::Values(AppearCase{"Overlay", 15}, AppearCase{"E217", 217},
                                           AppearCase{"E218", 218}, AppearCase{"E9999", 9999},
                                           AppearCase{"E20000", 20000}, AppearCase{"E130", 130},
                                           AppearCase{"E3", 3}, AppearCase{"E20050", 20050}),
                         [](const auto& info) { return std::string(info.param.name); });

// A frame followed by one the send gives the display with entry code 19
// (an overlay text, or a picture with the overlay effect): the display
// composes the first, never shows it alone, holds it no time and runs no
// exit; an overlay text is drawn over it and the two come on with the first
// frame's entry effect, a picture takes its place.
class BeforeAnOverlayText : public TwoFrames, public ::testing::WithParamInterface<AppearCase> {};

TEST_P(BeforeAnOverlayText, ComesOnWithTheOverlay) {
    for (const auto& [s, mag] : {std::pair{Size{96, 16}, 1}, std::pair{Size{100, 20}, 2}})
        for (const std::string kind : {"text", "picture", "command file"})
            for (const std::string overlay :
                 {"overlay text", "overlay command file", "picture", "picture and text"}) {
                FrameInfoClass pf = twoFrames(kind, s, 500, GetParam().prefix, 114, overlay, 15);
                sameShows(std::string(GetParam().name) + " " + kind + " then " + overlay, pf, s,
                          mag, true);
            }
}

INSTANTIATE_TEST_SUITE_P(Effects, BeforeAnOverlayText,
                         ::testing::Values(AppearCase{"None", 0}, AppearCase{"E1000", 1000},
                                           AppearCase{"E114", 114}, AppearCase{"E121", 121},
                                           AppearCase{"E125", 125}, AppearCase{"E2000", 2000},
                                           AppearCase{"E5000", 5000}, AppearCase{"E11006", 11006}),
                         [](const auto& info) { return std::string(info.param.name); });

// A looped section: the send gives the display the loop's count as the
// first frame's entry code and the end as the last frame's exit code, and the
// display plays the section once; so does the preview.
TEST_F(TwoFrames, ALoopedSectionPlaysOnceAsOnTheDisplay) {
    const Size s{96, 16};
    for (const int16_t count : {int16_t{20002}, int16_t{20003}, int16_t{20009}}) {
        FrameInfoClass pf;
        pf.TotalFrames(3);
        frameOfKind(pf, 1, "text", s, 500, count, 0);
        frameOfKind(pf, 2, "picture", s, 500, 0, 20001);
        frameOfKind(pf, 3, "overlay text", s, 500, 0, 0);
        pf.CurrentFrame(1);
        std::int64_t playerMs = 0, previewMs = 0;
        (void)playerShows(pf, s.w, s.h, 0, &playerMs);
        (void)previewShows(pf, s.w, s.h, 1, &previewMs);
        EXPECT_EQ(previewMs, playerMs) << "held in all, count " << count;
        sameShows("loop of " + std::to_string(count - 20000), pf, s, 1, true);
    }
}

// A loop's last frame before an overlay: the send gives the display the
// loop's end as a plain jump off, so the display composes that frame under the
// overlay as any other (no hold, no exit of its own) and plays on.
TEST_F(TwoFrames, ALoopsLastFrameBeforeAnOverlayIsComposedUnderIt) {
    for (const auto& [s, mag] : {std::pair{Size{96, 16}, 1}, std::pair{Size{64, 8}, 2}})
        for (const std::string kind : {"text", "picture", "picture and text"})
            for (const std::string overlay : {"overlay text", "picture", "picture and text"})
                for (const int16_t prefix : {int16_t{0}, int16_t{2000}, int16_t{10000}}) {
                    const std::string name =
                        kind + " E" + std::to_string(prefix) + " ending a loop, then " + overlay;
                    FrameInfoClass pf = twoFrames(kind, s, 2999, prefix, 20001, overlay, 15);
                    std::int64_t playerMs = 0;
                    (void)playerShows(pf, s.w, s.h, 0, &playerMs);
                    EXPECT_LT(playerMs, 2999) << name << ": the player held the loop's end";
                    sameShows(name, pf, s, mag, true, 0, true);
                }
    // The whole loop: its start, its end, then the overlay.
    const Size s{96, 16};
    FrameInfoClass pf;
    pf.TotalFrames(3);
    frameOfKind(pf, 1, "text", s, 1500, 20002, 0);
    frameOfKind(pf, 2, "picture", s, 2999, 0, 20001);
    frameOfKind(pf, 3, "overlay text", s, 500, 15, 1000);
    sameShows("loop of two, then an overlay text", pf, s, 1, true, 0, true);
}

// The frame after a movie: its entry effect starts from the movie's last
// picture, which stays on the display after the movie.
TEST_F(TwoFrames, AFrameAfterAMovieEntersFromItsLastPicture) {
    MovieSettings settings(false, 50);
    for (const auto& [s, mag] : {std::pair{Size{96, 16}, 1}, std::pair{Size{100, 20}, 2}})
        for (const std::string next : {"text", "picture", "command file"})
            for (const int16_t prefix :
                 {int16_t{2000}, int16_t{121}, int16_t{5000}, int16_t{114}}) {
                FrameInfoClass pf = twoFrames("movie", s, 100, 0, 0, next, prefix);
                sameMovieShows("movie then " + next + " E" + std::to_string(prefix), pf, s, mag);
            }
}

// A blinking line over a still picture: the display blinks it over the
// picture in its hold, as it blinks a text frame's line.
TEST_F(TwoFrames, ABlinkingLineOverAStillPictureBlinks) {
    for (const auto& [s, mag] : {std::pair{Size{96, 16}, 1}, std::pair{Size{100, 20}, 2}})
        for (const int16_t prefix : {int16_t{1000}, int16_t{121}}) {
            FrameInfoClass pf = twoFrames("picture and text", s, 2000, prefix, 114);
            pf.CurrentFrame(1);
            pf.CurrentLineNumber(1);
            pf.Blinking(true);
            const auto shows = distinct(playerShows(pf, s.w, s.h, 0));
            // The two phases come in turn in the hold: pictures shown again.
            size_t again = 0;
            for (size_t k = 0; k < shows.size(); ++k)
                for (size_t j = 0; j + 1 < k; ++j) again += shows[j].dots == shows[k].dots;
            EXPECT_GT(again, 2u) << "the player did not blink the line";
            sameShows("blinking over a picture E" + std::to_string(prefix), pf, s, mag, true);
        }
}

// An empty command file: the display passes over its entry at once, with
// no hold and no exit, and the next frame comes at once. One whose text ends
// before its first byte is an empty text, held and left as any other.
TEST_F(TwoFrames, AnEmptyCommandFileIsPassedOverAtOnce) {
    const Size s{96, 16};
    for (const std::string& bytes : {std::string(), std::string("\0AB", 3)}) {
        SCOPED_TRACE(bytes.empty() ? "empty" : "zero first");
        FrameInfoClass pf = twoFrames("text", s, 3000, 1000, 114);
        pf.CurrentFrame(1);
        const fs::path file = dir_ / ("empty" + std::to_string(++files_) + ".cmd");
        writeBytes(file, bytes);
        pf.FrameType(4);
        pf.commandfile(file.string());
        std::int64_t playerMs = 0, previewMs = 0;
        (void)playerShows(pf, s.w, s.h, 0, &playerMs);
        (void)previewShows(pf, s.w, s.h, 1, &previewMs);
        EXPECT_EQ(previewMs, playerMs) << "held in all";
        if (bytes.empty()) {
            EXPECT_LT(playerMs, 3000) << "the player held the empty file";
        }
        sameShows("empty command file then text", pf, s, 1, true);
    }
}

// A picture-and-text frame before an overlay text: its text entry is
// itself sent as an overlay text, and both are composed on the frame's
// picture, so that the picture shows under its text and the overlay.
TEST_F(TwoFrames, APictureAndTextFrameBeforeAnOverlayKeepsItsPicture) {
    for (const auto& [s, mag] : {std::pair{Size{96, 16}, 1}, std::pair{Size{100, 20}, 2}})
        for (const std::string overlay : {"overlay text", "overlay command file"})
            for (const int16_t prefix : {int16_t{0}, int16_t{1000}, int16_t{121}}) {
                const std::string name =
                    "picture and text then " + overlay + " E" + std::to_string(prefix);
                SCOPED_TRACE(name);
                FrameInfoClass pf = twoFrames("picture and text", s, 500, prefix, 114, overlay, 15);
                const auto shows = distinct(playerShows(pf, s.w, s.h, 0));
                ASSERT_FALSE(shows.empty());
                // Below the text line only the picture's blocks are lit; the
                // overlay's letters stand after its four blanks.
                const QImage& last = shows.back().dots;
                int below = 0, letters = 0;
                for (int y = 0; y < s.h; ++y)
                    for (int x = 0; x < s.w; ++x) {
                        const bool lit = (last.pixel(x, y) & 0xFFFFFF) != 0;
                        below += lit && y >= 8;
                        letters += lit && y < 8 && x >= 24 && x < 36;
                    }
                EXPECT_GT(below, 0) << "the frame's picture is not under the overlay";
                EXPECT_GT(letters, 0) << "no overlay text over the picture";
                sameShows(name, pf, s, mag, true);
            }
}

// Every picture of a playfile holding movies on both sides, each at its
// moment, each frame held its own delay (the movies' pictures at the
// display's pace, their period less 1 ms).
void sameShowsWithMovies(const std::string& name, FrameInfoClass& pf, const Size& s, int mag,
                         int /*movies*/) {
    SCOPED_TRACE(name + " on " + std::to_string(s.w) + "x" + std::to_string(s.h) + " at " +
                 std::to_string(mag));
    pf.CurrentFrame(1);
    std::int64_t playerTotal = 0, previewTotal = 0;
    const auto player = distinct(playerShows(pf, s.w, s.h, 0, &playerTotal));
    const auto preview = distinct(previewShows(pf, s.w, s.h, mag, &previewTotal, true));
    ASSERT_FALSE(player.empty()) << "nothing shown";
    EXPECT_EQ(previewTotal, playerTotal) << "the playfile's time";
    ASSERT_EQ(preview.size(), player.size()) << "pictures shown";
    for (size_t k = 0; k < player.size(); ++k) {
        const std::string diff = differences(preview[k].dots, player[k].dots);
        EXPECT_TRUE(diff.empty()) << "picture " << k + 1 << " of " << player.size() << "\n" << diff;
        EXPECT_EQ(preview[k].at, player[k].at) << "picture " << k + 1;
    }
}

// Random playfiles of two to four frames, each of a random kind with random
// entry and exit effects and delays (loops, empty command files and frames
// before overlays among them), compared picture for picture and moment for
// moment through the real converter. The seed is printed;
// LUMI_PREVIEW_RANDOM_SEED repeats a run, LUMI_PREVIEW_RANDOM_FROM=K compares
// from its playfile K on. Each frame is held its own delay
// on both sides.
void TwoFrames::randomPlayfiles(int count, unsigned seed, const std::string& only) {
    std::cout << "random playfiles: seed " << seed << ", " << count << " playfiles\n";
    RecordProperty("seed", static_cast<int>(seed));
    std::mt19937 rng(seed);
    auto pick = [&](auto& list) { return list[rng() % std::size(list)]; };
    std::vector<std::string> kinds = {"text",
                                      "picture",
                                      "picture and text",
                                      "command file",
                                      "overlay text",
                                      "overlay command file",
                                      "empty command file",
                                      "blinking text",
                                      "blinking picture and text",
                                      "blinking command file",
                                      "blinking movie and text",
                                      "live text",
                                      "live date",
                                      "live countdown",
                                      "live command file",
                                      "live picture and text",
                                      "live movie and text",
                                      "movie",
                                      "movie and text"};
    // Pictures not stretched, more lines, other fonts, line options.
    for (const char* k :
         {"picture at its own size", "two-line text", "text in a font", "text with line options"})
        kinds.emplace_back(k);
    // Scrolling texts, custom fonts by folder and missing, damaged command files.
    for (const char* k : {"scrolling text", "still and scrolling text", "custom font by folder",
                          "missing custom font", "damaged command file"})
        kinds.emplace_back(k);
    if (!only.empty()) {
        std::vector<std::string> chosen;
        std::stringstream list(only);
        for (std::string k; std::getline(list, k, ',');)
            if (std::find(kinds.begin(), kinds.end(), k) != kinds.end()) chosen.push_back(k);
        ASSERT_FALSE(chosen.empty()) << "no known kind in LUMI_PREVIEW_RANDOM_KINDS";
        kinds = chosen;
    }
    const int16_t entries[] = {0, 15, 1000, 114, 121, 2000, 5000, 10000, 20002,
                               // More of the display's codes, and a loop of three.
                               5, 10, 115, 116, 117, 118, 119, 120, 122, 123, 124, 125, 126, 127,
                               128, 129, 5001, 5002, 5003, 11006, 12005, 20000, 20003};
    const int16_t exits[] = {0, 1000, 114, 121, 2000, 5001, 20001,
                             // More of the display's codes.
                             5, 10, 115, 116, 117, 118, 119, 120, 122, 123, 124, 125, 126, 127, 128,
                             129, 5000, 5002, 5003, 10000, 11006, 12005, 20000};
    const double delays[] = {0, 10, 500, 999, 1500, 2999};
    // A live field's frame is held whole seconds: delays that are not.
    const double liveDelays[] = {0, 500, 999, 1500, 2999, 30500, 61999};
    // Movies of either side read the one movie setting: their own rate.
    const MovieSettings movieSettings(false, 50);
    const Size sizes[] = {{96, 16}, {100, 20}, {64, 8}};
    // A font of a user's folder: 96 letters, 8 dots wide and 7 high, each
    // of its own width and pattern.
    const fs::path myFonts = dir_ / "My Fonts";
    fs::create_directories(myFonts);
    std::string myFont("\x0c\x60\x08\x07", 4);
    for (int k = 0; k < 96; ++k) myFont += static_cast<char>(32 + k);
    for (int k = 0; k < 96; ++k) {
        myFont += static_cast<char>(4 + k % 4);
        for (int r = 0; r < 7; ++r) myFont += static_cast<char>((0xE0 >> (r % 3)) ^ (k & 0x10));
    }
    writeBytes(myFonts / "MINE.CFF", myFont);
    // Command files cut or holding codes the display does not know.
    const std::string damaged[] = {
        std::string("Ab") + "\x1e",          std::string("Ab") + "\x1c",
        std::string("Ab") + "\x13" + "02",   std::string("Ab") + "\x1e\x16" + "0",
        std::string("A") + "\x1e\x7f" + "b", std::string("A") + "\x0e" + "b" + "\x10" + "c",
        std::string("\x07") + "Ab" + "\x18", std::string("Ab") + "\x1e\x04" + "12",
        std::string("Ab") + "\x1b",          std::string("\x1c") + "3" + "Ab"};
    bool scrolls = false;
    int refusals = 0;
    for (int n = 0; n < count; ++n) {
        const Size size = pick(sizes);
        FrameInfoClass pf;
        const int frames = 2 + static_cast<int>(rng() % 3);
        pf.TotalFrames(static_cast<int16_t>(frames));
        std::string name = "playfile " + std::to_string(n + 1) + ":";
        int movies = 0;
        std::string fonts;                 // the playfile's kind of custom font
        std::vector<std::string> nowhere;  // the fonts it names that exist nowhere
        for (int16_t f = 1; f <= frames; ++f) {
            std::string kind = pick(kinds);
            // The first frame shows something.
            if (f == 1 && kind == "empty command file") kind = kinds.front();
            const int16_t entry = pick(entries);
            const int16_t exit = pick(exits);
            const bool live = kind.starts_with("live ");
            const bool blinking = kind.starts_with("blinking ");
            const double delay = live ? pick(liveDelays) : pick(delays);
            name += " [" + kind + " " + std::to_string(entry) + "/" + std::to_string(exit) + " " +
                    std::to_string(static_cast<int>(delay)) + "]";
            if (live || blinking) kind = kind.substr(kind.find(' ') + 1);
            movies += kind.starts_with("movie");
            if (kind == "empty command file") {
                frameOfKind(pf, f, "command file", size, delay, entry, exit);
                const fs::path file = dir_ / ("random" + std::to_string(++files_) + ".cmd");
                writeBytes(file, "");
                pf.commandfile(file.string());
                continue;
            }
            if (kind == "picture at its own size") {
                // Smaller or larger than the display, at its top left.
                frameOfKind(pf, f, "picture", size, delay, entry, exit);
                const Size own{size.w * (2 + static_cast<int>(rng() % 3)) / 3 + 3,
                               size.h * (2 + static_cast<int>(rng() % 3)) / 3 + 1};
                pf.PicturefileName(
                    checkerPicture(own, "random-own", qRgb(0, 255, 0), qRgb(0, 0, 255)));
                pf.PictureFileDisplay(1);
                name += "(" + std::to_string(own.w) + "x" + std::to_string(own.h) + ")";
                continue;
            }
            if (kind == "scrolling text" || kind == "still and scrolling text") {
                frameOfKind(pf, f, "text", size, delay, entry, exit);
                const bool still = kind != "scrolling text" && size.h >= 16;
                pf.TotalLinesAllowed(still ? 2 : 1);
                pf.CurrentLineNumber(still ? 2 : 1);
                pf.CurrentLineText(rtfLine("Run on", 0x00FF00));
                pf.CurrentLineFont(0);
                pf.Scrolling(true);
                scrolls = true;
                continue;
            }
            // A playfile with a font found nowhere cannot be sent: it takes
            // no other custom font, whose number the display would not know.
            if (kind == "custom font by folder" || kind == "missing custom font") {
                if (fonts.empty()) fonts = kind;
                kind = fonts;
            }
            if (kind == "custom font by folder" || kind == "missing custom font" ||
                kind == "damaged command file") {
                frameOfKind(pf, f, "command file", size, delay, entry, exit);
                const fs::path file = dir_ / ("random" + std::to_string(++files_) + ".cmd");
                const std::string font = "\x1c" + std::string("3");
                const size_t cut = kind == "damaged command file" ? rng() % std::size(damaged) : 0;
                if (kind == "damaged command file") name += " (damage " + std::to_string(cut) + ")";
                // A font code at the start names a font by the rest of the file.
                if (kind == "missing custom font")
                    nowhere.push_back((dir_ / "Gone" / "GONE.CFF").string());
                else if (kind == "damaged command file" && damaged[cut].starts_with(font))
                    nowhere.push_back(damaged[cut].substr(font.size()));
                writeBytes(file, kind == "custom font by folder"
                                     ? font + (myFonts / "MINE.CFF").string() + "Ab1%"
                                 : kind == "missing custom font"
                                     ? font + (dir_ / "Gone" / "GONE.CFF").string() + "Ab"
                                     : damaged[cut]);
                pf.commandfile(file.string());
                continue;
            }
            if (kind == "text with line options") {
                // Inverse or merged lines, a frame over the one before.
                frameOfKind(pf, f, rng() % 2 ? "text" : "picture and text", size, delay, entry,
                            exit);
                unsigned options = rng() % 8;
                // Inverse letters merged on black light nothing to compare.
                if (pf.FrameType() == 2 && (options & 3) == 3) options &= ~2u;
                pf.CurrentLineNumber(1);
                pf.Inverse(options & 1);
                pf.Merge(options & 2);
                pf.OverlayFrame(options & 4);
                name += "(type " + std::to_string(pf.FrameType()) +
                        (options & 1 ? " inverse" : "") + (options & 2 ? " merged" : "") +
                        (options & 4 ? " overlay frame" : "") + ")";
                continue;
            }
            if (kind == "two-line text" || kind == "text in a font") {
                frameOfKind(pf, f, "text", size, delay, entry, exit);
                if (kind == "two-line text") {
                    pf.TotalLinesAllowed(2);
                    pf.CurrentLineNumber(2);
                    pf.CurrentLineText(rtfLine("Cd", 0x0000FF));
                    pf.CurrentLineFont(0);
                } else {
                    const auto font = static_cast<int16_t>(rng() % 12);
                    pf.CurrentLineNumber(1);
                    pf.CurrentLineFont(font);
                    name += "(font " + std::to_string(font) + ")";
                }
                continue;
            }
            const bool ownFile = kind == "countdown" || kind == "command file";
            frameOfKind(pf, f,
                        kind == "date" ? "text"
                        : ownFile      ? "command file"
                                       : kind,
                        size, delay, entry, exit);
            if (ownFile && (live || blinking)) {
                // A time, a countdown in seconds, or a blinking word.
                const fs::path file = dir_ / ("random" + std::to_string(++files_) + ".cmd");
                writeBytes(file, kind == "countdown" ? kE + "\x0d" + "6"
                                 : live              ? std::string("T") + "\x14"
                                                     : std::string("A\x0b") + "BC" + "\x0b" + "D");
                pf.commandfile(file.string());
            } else if (live) {
                pf.CurrentLineNumber(1);
                pf.CurrentLineText(rtfLine(kind == "date" ? "|mm_d|" : "At |hm|", 0x00FF00));
            } else if (blinking) {
                pf.CurrentLineNumber(1);
                pf.Blinking(true);
            }
        }
        pf.CurrentFrame(1);
        const int mag = 1 + static_cast<int>(rng() % 2);
        const bool scrolled = std::exchange(scrolls, false);
        if (const char* from = std::getenv("LUMI_PREVIEW_RANDOM_FROM");
            from && n + 1 < std::atoi(from))
            continue;
        // The send refuses a playfile naming a font found nowhere, by the
        // font's whole name, before the display is touched: the display
        // shows nothing of it to compare. It refuses no other.
        if (const std::string refused = sendRefuses(pf, size.w, size.h);
            !refused.empty() || !nowhere.empty()) {
            const bool named =
                std::find(nowhere.begin(), nowhere.end(),
                          refused.substr(std::min(refused.size(), size_t{15}))) != nowhere.end();
            EXPECT_TRUE(refused.starts_with("File Not Found ") && named)
                << "the send's reason: \"" << refused << "\"";
            if (HasFailure()) {
                ADD_FAILURE() << "seed " << seed << ", " << name;
                return;
            }
            ++refusals;
            continue;
        }
        if (movies) sameShowsWithMovies(name, pf, size, mag, movies);
        // A scroll's steps are the strips' pictures too.
        else if (scrolled)
            sameScrollShows(name, pf, size, mag);
        else
            sameShows(name, pf, size, mag, true, 0, true);
        if (HasFatalFailure() || HasNonfatalFailure()) {
            ADD_FAILURE() << "seed " << seed << ", " << name;
            return;
        }
    }
    std::cout << "random playfiles: " << count - refusals
              << " compared, refused by the send: " << refusals << "\n";
}

unsigned randomSeed() {
    if (const char* s = std::getenv("LUMI_PREVIEW_RANDOM_SEED"); s && *s)
        return static_cast<unsigned>(std::strtoul(s, nullptr, 10));
    return std::random_device{}();
}

// The longer run, when LUMI_PREVIEW_RANDOM_PLAYFILES asks for that many
// playfiles: every kind at once (Families/RandomFamilies.EveryKind runs 100
// in every test run). LUMI_PREVIEW_RANDOM_KINDS: a comma-separated part of
// the kinds.
TEST_F(TwoFrames, RandomPlayfilesAgreeWithThePlayer) {
    const char* asked = std::getenv("LUMI_PREVIEW_RANDOM_PLAYFILES");
    if (!asked || !*asked) GTEST_SKIP() << "set LUMI_PREVIEW_RANDOM_PLAYFILES to run";
    const char* only = std::getenv("LUMI_PREVIEW_RANDOM_KINDS");
    randomPlayfiles(std::atoi(asked), randomSeed(), only ? only : "");
}

// Families of kinds, each run on a seed of its own every time:
// LUMI_PREVIEW_FAMILY_PLAYFILES playfiles each (100).
struct KindFamily {
    const char* name;
    const char* kinds;
};

void PrintTo(const KindFamily& f, std::ostream* os) { *os << f.name; }

class RandomFamilies : public TwoFrames, public ::testing::WithParamInterface<KindFamily> {};

TEST_P(RandomFamilies, AgreeWithThePlayer) {
    const char* asked = std::getenv("LUMI_PREVIEW_FAMILY_PLAYFILES");
    randomPlayfiles(asked && *asked ? std::atoi(asked) : 100, randomSeed(), GetParam().kinds);
}

INSTANTIATE_TEST_SUITE_P(
    Families, RandomFamilies,
    ::testing::Values(KindFamily{"CommandFiles",
                                 "command file,overlay text,overlay command file,"
                                 "empty command file,text"},
                      KindFamily{"TextsAndPictures",
                                 "text,picture,picture and text,picture at its own size,"
                                 "two-line text,text in a font,text with line options"},
                      KindFamily{"BlinkingLiveAndMovies",
                                 "blinking text,blinking picture and text,blinking command file,"
                                 "blinking movie and text,live text,live date,live countdown,"
                                 "live command file,live picture and text,live movie and text,"
                                 "movie,movie and text,text,picture,picture and text"},
                      KindFamily{"ScrollsFontsAndDamage",
                                 "scrolling text,still and scrolling text,custom font by folder,"
                                 "missing custom font,damaged command file,text"},
                      // Every kind at once: the mixes across the families.
                      KindFamily{"EveryKind", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Scrolling lines of a text frame, then a text frame: every step of the
// scroll comes at the moment the display shows it.
struct ScrollCase {
    const char* name;
    std::vector<std::string> texts;
    std::vector<int16_t> fonts;
    std::string kinds;  // per line: 's' scrolling, '.' still
    int16_t entry = 0;
};

void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.name; }

class ScrollSteps : public CommandFileTable, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(ScrollSteps, ComeAtTheDisplaysMoments) {
    const ScrollCase& c = GetParam();
    for (const auto& [s, mag] : {std::pair{Size{96, 16}, 1}, std::pair{Size{100, 20}, 2}}) {
        FrameInfoClass pf;
        pf.TotalFrames(2);
        pf.CurrentFrame(1);
        pf.FrameType(2);
        pf.DelayTime(10);
        pf.PrefixCode(c.entry);
        pf.TotalLinesAllowed(static_cast<int16_t>(c.texts.size()));
        for (size_t i = 0; i < c.texts.size(); ++i) {
            pf.CurrentLineNumber(static_cast<int16_t>(i + 1));
            pf.CurrentLineText(rtfLine(c.texts[i], i % 2 ? 0x0000FF : 0x00FF00));
            pf.CurrentLineFont(c.fonts[i]);
            pf.Scrolling(c.kinds[i] == 's');
        }
        pf.CurrentFrame(2);
        pf.FrameType(2);
        pf.DelayTime(10);
        pf.TotalLinesAllowed(1);
        pf.CurrentLineNumber(1);
        pf.CurrentLineText(rtfLine("Zz", 0x0000FF));
        pf.CurrentLineFont(0);
        pf.CurrentFrame(1);
        sameScrollShows(c.name, pf, s, mag);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ScrollSteps,
    ::testing::Values(ScrollCase{"OneLine", {"Hello"}, {0}, "s"},
                      ScrollCase{"UnderAStillLine", {"Top", "Run on"}, {0, 0}, ".s"},
                      ScrollCase{"TwoLines", {"One", "Two"}, {0, 0}, "ss"},
                      ScrollCase{"SixteenDots", {"Big"}, {6}, "s"},
                      ScrollCase{"AfterJawsOn", {"Top", "Run on"}, {0, 0}, ".s", 117},
                      ScrollCase{"AfterWipeOn", {"Hello"}, {0}, "s", 2000}),
    [](const auto& info) { return std::string(info.param.name); });

// A text frame with a time field held past a minute's turn: drawn again in
// the hold, it leaves with its exit effect as it now stands, not as it came
// on, on the player and in the preview.
TEST_F(TwoFrames, ALiveFieldsTextLeavesAsItNowStands) {
    for (const auto& [s, mag] : {std::pair{Size{96, 16}, 1}, std::pair{Size{100, 20}, 2}})
        for (const double delay : {31999.0, 61999.0})
            for (const int16_t exit : {int16_t{121}, int16_t{114}, int16_t{2000}}) {
                const std::string name =
                    "held " + std::to_string(static_cast<int>(delay)) + " E" + std::to_string(exit);
                SCOPED_TRACE(name);
                FrameInfoClass pf;
                pf.TotalFrames(1);
                frameOfKind(pf, 1, "text", s, delay, 0, exit);
                pf.CurrentLineText(rtfLine("At |hm|", 0x00FF00));
                const auto shows = distinct(playerShows(pf, s.w, s.h, 0));
                // The last picture drawn in the hold, then the exit's steps:
                // each lights no dot that picture does not.
                size_t redrawn = shows.size();
                for (size_t k = 0; k < shows.size(); ++k)
                    if (shows[k].at >= 30000 && redrawn == shows.size()) redrawn = k;
                ASSERT_LT(redrawn + 1, shows.size()) << "no redrawing and exit after it";
                for (size_t k = redrawn + 1; k < shows.size(); ++k) {
                    int stale = 0;
                    for (int y = 0; y < s.h; ++y)
                        for (int x = 0; x < s.w; ++x)
                            stale += (shows[k].dots.pixel(x, y) & 0xFFFFFF) != 0 &&
                                     shows[k].dots.pixel(x, y) != shows[redrawn].dots.pixel(x, y);
                    EXPECT_EQ(stale, 0) << "exit picture " << k - redrawn << " shows the old text";
                }
                frameOfKind(pf, 1, "text", s, delay, 0, exit);
                pf.CurrentLineText(rtfLine("At |hm|", 0x00FF00));
                sameShows(name, pf, s, mag, true, 0, true);
            }
}

// A blinking line over a movie's last picture: the display blinks it over
// the picture in the hold, as over a still picture.
TEST_F(TwoFrames, ABlinkingLineOverAMovieBlinks) {
    MovieSettings settings(false, 50);
    for (const auto& [s, mag] : {std::pair{Size{96, 16}, 1}, std::pair{Size{100, 20}, 2}})
        for (const int16_t prefix : {int16_t{0}, int16_t{1000}, int16_t{121}}) {
            FrameInfoClass pf = twoFrames("movie and text", s, 2000, prefix, 114);
            pf.CurrentFrame(1);
            pf.CurrentLineNumber(1);
            pf.Blinking(true);
            const auto shows = distinct(playerShows(pf, s.w, s.h, 0));
            size_t again = 0;
            for (size_t k = 0; k < shows.size(); ++k)
                for (size_t j = 0; j + 1 < k; ++j) again += shows[j].dots == shows[k].dots;
            EXPECT_GT(again, 2u) << "the player did not blink the line";
            sameMovieShows("blinking over a movie E" + std::to_string(prefix), pf, s, mag);
        }
}

// Frame 1 of `pf` made to blink its line or show a time field in it.
void blinkOrLiveLine(FrameInfoClass& pf, const std::string& how) {
    pf.CurrentFrame(1);
    pf.CurrentLineNumber(1);
    if (how == "blinking")
        pf.Blinking(true);
    else if (how == "live")
        pf.CurrentLineText(rtfLine("At |hm|", 0x00FF00));
}

// A text or picture-and-text frame with a blinking line or a time field,
// before a frame sent with the overlay code: the display composes it as it
// is first drawn, shows no phase of its blink, holds it no time, and draws an
// overlay text over it; a picture takes its place.
TEST_F(TwoFrames, ABlinkingOrLiveTextBeforeAnOverlayIsComposedUnderIt) {
    for (const auto& [s, mag] : {std::pair{Size{96, 16}, 1}, std::pair{Size{100, 20}, 2}})
        for (const std::string how : {"blinking", "live"})
            for (const std::string kind : {"text", "picture and text"})
                for (const std::string overlay : {"overlay text", "picture", "picture and text"})
                    for (const int16_t prefix : {int16_t{0}, int16_t{1000}, int16_t{121}}) {
                        FrameInfoClass pf = twoFrames(kind, s, 500, prefix, 114, overlay, 15);
                        blinkOrLiveLine(pf, how);
                        sameShows(
                            how + " " + kind + " then " + overlay + " E" + std::to_string(prefix),
                            pf, s, mag, true);
                    }
}

// A movie the display plays from its file before an overlay text or a
// picture with the overlay code: the movie is played and not held, an
// overlay text comes over its last picture with the movie's entry effect
// (over the movie's own text when it has one), a picture takes its place.
TEST_F(TwoFrames, AMovieBeforeAnOverlayIsPlayedNotHeld) {
    MovieSettings settings(false, 50);
    for (const auto& [s, mag] : {std::pair{Size{96, 16}, 1}, std::pair{Size{100, 20}, 2}})
        for (const std::string kind : {"movie", "movie and text"})
            for (const std::string overlay : {"overlay text", "picture", "picture and text"})
                for (const int16_t prefix : {int16_t{0}, int16_t{2000}, int16_t{121}}) {
                    FrameInfoClass pf = twoFrames(kind, s, 500, prefix, 114, overlay, 15);
                    sameMovieShows(kind + " then " + overlay + " E" + std::to_string(prefix), pf, s,
                                   mag);
                }
}

// A frame before a movie sent with the overlay code: the display composes
// the frame for the movie, which takes its place: the frame is never shown
// nor held, and no blink of it goes on in the movie's hold.
TEST_F(TwoFrames, AFrameBeforeAMovieWithTheOverlayEffectGivesItsPlace) {
    MovieSettings settings(false, 50);
    for (const auto& [s, mag] : {std::pair{Size{96, 16}, 1}, std::pair{Size{100, 20}, 2}})
        for (const std::string kind :
             {"text", "picture", "blinking text", "blinking picture and text", "movie"})
            for (const std::string next : {"movie", "movie and text"}) {
                const bool blinking = kind.starts_with("blinking ");
                const std::string first = blinking ? kind.substr(9) : kind;
                FrameInfoClass pf = twoFrames(first, s, 2999, 1000, 114, next, 15);
                pf.CurrentFrame(2);
                pf.DelayTime(1500);
                if (blinking) blinkOrLiveLine(pf, "blinking");
                sameShowsWithMovies(kind + " then " + next, pf, s, mag, kind == "movie" ? 2 : 1);
            }
}

// The border effects draw into the display's blink frame and keep their
// border in its work frame: a blinking line that comes on with one shows the
// phases the effect left in the hold, and a line with a time field over a
// picture or a movie is drawn again over the picture as it stands, border
// and all.
TEST_F(TwoFrames, BorderEffectsLeaveTheirFramesToTheHold) {
    MovieSettings settings(false, 50);
    const Size s{96, 16};
    for (const int16_t prefix : {int16_t{125}, int16_t{127}}) {
        for (const std::string kind : {"text", "picture and text", "movie and text"}) {
            const std::string name = kind + " E" + std::to_string(prefix);
            FrameInfoClass blinking = twoFrames(kind, s, 1999, prefix, 0);
            blinkOrLiveLine(blinking, "blinking");
            sameShowsWithMovies("blinking " + name, blinking, s, 1, kind.starts_with("movie"));
        }
        for (const std::string kind : {"picture and text", "movie and text"})
            for (const int mag : {1, 2}) {
                FrameInfoClass live = twoFrames(kind, s, 61999, prefix, 121);
                blinkOrLiveLine(live, "live");
                sameShowsWithMovies("live " + kind + " E" + std::to_string(prefix), live, s, mag,
                                    kind.starts_with("movie"));
            }
    }
}

// An overlay text with a time field held past 30 s over a composed picture
// or movie: the display draws it again over what it stands on, with no
// effect (so its exit comes at the display's moment), and over the border a
// border effect left.
TEST_F(TwoFrames, AnOverlayTextWithATimeFieldIsDrawnAgainAtOnce) {
    MovieSettings settings(false, 50);
    const Size s{96, 16};
    for (const std::string kind : {"picture", "picture and text", "movie"})
        for (const int16_t prefix : {int16_t{0}, int16_t{1000}, int16_t{125}, int16_t{127}})
            for (const int16_t exit : {int16_t{5002}, int16_t{114}}) {
                FrameInfoClass pf = twoFrames(kind, s, 10, prefix, 0, "text", 15);
                pf.CurrentFrame(2);
                pf.DelayTime(61999);
                pf.SuffixCode(exit);
                pf.CurrentLineText(rtfLine("    |hm|", 0x0000FF));
                sameShowsWithMovies(kind + " E" + std::to_string(prefix) +
                                        " then a time overlay leaving with " + std::to_string(exit),
                                    pf, s, 1, kind == "movie");
            }
}

// A text frame with a scrolling line (alone, or under a still line; of a
// text frame or over a picture) before a frame the send gives the display
// as an overlay text: the display draws it and runs the whole scroll, then
// holds it no time and runs no exit; the next frame comes at once.
TEST_F(TwoFrames, AScrollingTextFrameBeforeAnOverlayIsNeitherHeldNorLeft) {
    for (const auto& [s, mag] : {std::pair{Size{96, 16}, 1}, std::pair{Size{100, 20}, 2}})
        for (const std::string first : {"text", "picture and text"})
            for (const bool still : {false, true})
                for (const std::string next : {"picture", "overlay text", "overlay command file"})
                    for (const int16_t prefix : {int16_t{0}, int16_t{121}}) {
                        const std::string name = first + (still ? " with a still line" : "") +
                                                 " then " + next + " E" + std::to_string(prefix);
                        SCOPED_TRACE(name);
                        FrameInfoClass pf = twoFrames(first, s, 500, prefix, 114, next, 15);
                        pf.CurrentFrame(1);
                        pf.TotalLinesAllowed(still ? 2 : 1);
                        pf.CurrentLineNumber(still ? 2 : 1);
                        pf.CurrentLineText(rtfLine("Run on", 0x00FF00));
                        pf.CurrentLineFont(0);
                        pf.Scrolling(true);
                        pf.CurrentFrame(1);
                        // The player runs the scroll: a picture a step.
                        if (mag == 1 && prefix == 0) {
                            EXPECT_GT(distinct(playerShows(pf, s.w, s.h, 0)).size(), 60u)
                                << "the player lost the scroll";
                        }
                        sameScrollShows(name, pf, s, mag);
                    }
}

// A command file naming a custom font found nowhere: the converter numbers
// it 0, which the display draws in its 24 x 32 font when the send gave it
// the 24-dot fonts (another frame uses them), else in its 16-dot font; the
// preview draws what that display shows.
TEST_F(CommandFileTable, AMissingCustomFontIsDrawnAsByADisplayWithOrWithoutThe24DotFonts) {
    const std::string gone = (dir_ / "Gone Fonts" / "GONE.CFF").string();
    const std::string font = "\x1c" + std::string("3");
    const Size s{96, 32};
    for (const std::string big : {"", "text font 8", "text font 10", "command file 24 x 32"})
        for (const std::string& bytes :
             {font + gone + "Ab",
              std::string("\x07") + "x" + font + gone + "Ab" + "\x1c" + "0" + "c"}) {
            const std::string name = "missing font" + (big.empty() ? "" : " beside a " + big);
            FrameInfoClass pf = commandFrame(bytes);
            if (!big.empty()) {
                pf.TotalFrames(2);
                pf.CurrentFrame(2);
                pf.DelayTime(10);
                if (big.starts_with("text")) {
                    pf.FrameType(2);
                    pf.TotalLinesAllowed(1);
                    pf.CurrentLineNumber(1);
                    pf.CurrentLineText(rtfLine("Zz", 0x0000FF));
                    pf.CurrentLineFont(big.ends_with("8") ? 8 : 10);
                } else {
                    const fs::path file = dir_ / "big.cmd";
                    writeBytes(file, "\x1c" + std::string("5") + "Zz");
                    pf.FrameType(4);
                    pf.commandfile(file.string());
                }
                pf.CurrentFrame(1);
            }
            sameShows(name, pf, s, 1);
        }
}

// Playfiles of a few frames, each of a kind with its entry and exit effect
// and delay, as the random table builds them (kinds of TwoFrames, and "empty
// command file": a command file with nothing in it).
struct FrameSpec {
    std::string kind;
    int16_t entry = 0, exit = 0;
    double delay = 10;
};

class FrameSequences : public TwoFrames {
  protected:
    FrameInfoClass playfile(const std::vector<FrameSpec>& frames, const Size& s) {
        FrameInfoClass pf;
        pf.TotalFrames(static_cast<int16_t>(frames.size()));
        int16_t f = 0;
        for (const FrameSpec& spec : frames) {
            ++f;
            const bool empty = spec.kind == "empty command file";
            frameOfKind(pf, f, empty ? "command file" : spec.kind, s, spec.delay, spec.entry,
                        spec.exit);
            if (!empty) continue;
            const fs::path file = dir_ / ("empty" + std::to_string(++files_) + ".cmd");
            writeBytes(file, "");
            pf.commandfile(file.string());
        }
        pf.CurrentFrame(1);
        return pf;
    }

    static std::string nameOf(const std::vector<FrameSpec>& frames) {
        std::string name;
        for (const FrameSpec& f : frames)
            name += "[" + f.kind + " " + std::to_string(f.entry) + "/" + std::to_string(f.exit) +
                    " " + std::to_string(static_cast<int>(f.delay)) + "]";
        return name;
    }

    void sameSequenceShows(const std::vector<FrameSpec>& frames) {
        for (const auto& [s, mag] :
             {std::pair{Size{96, 16}, 1}, std::pair{Size{100, 20}, 2}, std::pair{Size{64, 8}, 1}}) {
            FrameInfoClass pf = playfile(frames, s);
            sameShows(nameOf(frames), pf, s, mag, true, 0, true);
        }
    }
};

// Whether a picture has lit dots in the columns [from, to) of the rows
// [top, bottom).
bool litIn(const QImage& dots, int from, int to, int top = 0, int bottom = 1 << 20) {
    for (int y = top; y < std::min(bottom, dots.height()); ++y)
        for (int x = from; x < std::min(to, dots.width()); ++x)
            if ((dots.pixel(x, y) & 0xFFFFFF) != 0) return true;
    return false;
}

// An empty command file shows nothing and the display passes over it at
// once; the look-ahead for an overlay text looks past it. A frame followed
// by an empty file sent as an overlay is shown with its hold and exit (it
// was composed for an overlay that never came, and never shown), and a
// frame followed by an empty file and then an overlay text is composed
// under that overlay.
TEST_F(FrameSequences, AnEmptyCommandFileIsLookedPastByTheOverlayLookAhead) {
    const std::vector<std::vector<FrameSpec>> table = {
        {{"command file", 5000, 114, 999}, {"empty command file", 15, 0, 2999}},
        {{"text", 1000, 0, 500}, {"empty command file", 15, 0, 500}},
        {{"overlay text", 1000, 1000, 999},
         {"empty command file", 2000, 121, 2999},
         {"overlay command file", 15, 114, 999}},
        {{"command file", 0, 114, 999},
         {"command file", 2000, 5001, 999},
         {"empty command file", 5000, 2000, 500},
         {"overlay text", 15, 121, 2999}},
        {{"overlay command file", 114, 20001, 1500},
         {"empty command file", 15, 5001, 1500},
         {"overlay text", 20002, 2000, 999}},
        {{"picture", 1000, 114, 500},
         {"empty command file", 15, 0, 500},
         {"empty command file", 0, 0, 10},
         {"overlay text", 15, 0, 500}},
    };
    for (const auto& frames : table) {
        SCOPED_TRACE(nameOf(frames));
        sameSequenceShows(frames);
    }
    // The player: a frame before an empty file sent as an overlay shows.
    const Size s{96, 16};
    FrameInfoClass lost = playfile(table[1], s);
    const auto lostShows = distinct(playerShows(lost, s.w, s.h, 0));
    ASSERT_FALSE(lostShows.empty()) << "the frame before the empty file is lost";
    EXPECT_TRUE(litIn(lostShows.back().dots, 0, 12)) << "its text is not shown";
    // The picture comes on under the overlay after the two empty files:
    // its blocks below the overlay's line, the overlay's letters after its
    // four blanks.
    FrameInfoClass joined = playfile(table.back(), s);
    const auto joinedShows = distinct(playerShows(joined, s.w, s.h, 0));
    ASSERT_FALSE(joinedShows.empty());
    const QImage& last = joinedShows.back().dots;
    EXPECT_TRUE(litIn(last, 0, s.w, 8, s.h)) << "the picture is not under the overlay";
    EXPECT_TRUE(litIn(last, 24, 36, 0, 8)) << "no overlay text over the picture";
}

// A loop's end is only an exit code to the display: the frame that ends a
// loop is composed under an overlay text after it as any other.
TEST_F(FrameSequences, ALoopsEndBeforeAnOverlayIsComposedUnderIt) {
    const std::vector<std::vector<FrameSpec>> table = {
        {{"overlay command file", 10000, 20001, 0}, {"command file", 15, 114, 500}},
        {{"overlay text", 121, 20001, 2999}, {"command file", 15, 5001, 999}},
        {{"text", 1000, 20001, 500}, {"overlay text", 15, 0, 500}},
        {{"command file", 20002, 0, 500},
         {"command file", 0, 20001, 500},
         {"overlay command file", 15, 0, 500}},
    };
    for (const auto& frames : table) {
        SCOPED_TRACE(nameOf(frames));
        sameSequenceShows(frames);
    }
}

// The display's random effects (checkers, twinkle) draw from one sequence
// for all its entries: after a command file's effect the next frame's effect
// goes on from where the file's left it.
TEST_F(FrameSequences, RandomEffectsGoOnFromTheFrameBefore) {
    const std::vector<std::vector<FrameSpec>> table = {
        {{"command file", 114, 0, 10}, {"text", 114, 0, 10}},
        {{"command file", 12005, 0, 10}, {"text", 12005, 12005, 10}},
        {{"text", 114, 0, 10}, {"command file", 114, 114, 10}, {"text", 114, 0, 10}},
        {{"command file", 114, 2000, 1500}, {"overlay text", 114, 1000, 10}},
    };
    for (const auto& frames : table) {
        SCOPED_TRACE(nameOf(frames));
        sameSequenceShows(frames);
    }
}

// A scrolling text frame that starts a loop (or carries 20000): the count
// goes to the display in the play order alone, not as the scroll's own
// effect (nor as digits drawn before it), so the display brings the scroll
// on with the entry's code, as the preview does.
TEST_F(TwoFrames, AScrollingTextFrameStartingALoopComesOnWithItsEntrysCode) {
    for (const auto& [s, mag] : {std::pair{Size{100, 20}, 1}, std::pair{Size{96, 16}, 2}})
        for (const std::string first : {"command file", "text"})
            for (const int16_t entry :
                 {int16_t{20000}, int16_t{20001}, int16_t{20002}, int16_t{20009}}) {
                FrameInfoClass pf = twoFrames(first, s, 500, 2000, 115, "text", entry);
                pf.CurrentFrame(2);
                pf.CurrentLineNumber(1);
                pf.Scrolling(true);
                pf.CurrentFrame(1);
                sameScrollShows(first + " then a scroll E" + std::to_string(entry), pf, s, mag);
            }
}

// Two command files naming the same custom font found nowhere: the
// converter numbers it 0 in both, as the preview does, so the display draws
// both in the font it draws a font it was not given in (on a display eight
// dots high, the 16-dot font draws nothing).
TEST_F(TwoFrames, ACustomFontFoundNowhereIsNumbered0EachTimeItIsNamed) {
    const std::string gone = (dir_ / "Gone Fonts" / "GONE.CFF").string();
    const std::string bytes = "\x1c" + std::string("3") + gone + "Ab";
    for (const Size s : {Size{64, 8}, Size{96, 32}})
        for (const int16_t entry : {int16_t{0}, int16_t{121}}) {
            FrameInfoClass pf;
            pf.TotalFrames(3);
            frameOfKind(pf, 1, "picture", s, 500, 0, 129);
            for (int16_t f = 2; f <= 3; ++f) {
                frameOfKind(pf, f, "command file", s, 500, f == 2 ? 115 : entry, 10);
                const fs::path file = dir_ / ("gone" + std::to_string(++files_) + ".cmd");
                writeBytes(file, bytes);
                pf.commandfile(file.string());
            }
            pf.CurrentFrame(1);
            sameShows("twice missing E" + std::to_string(entry), pf, s, 1, true, 0, true);
        }
}

// Playfiles of blinking, live-field and movie frames among texts and
// pictures, built as the random table builds them: "blinking " or "live "
// before a kind of TwoFrames, "live date" and "live countdown".
class BlinkingAndLiveSequences : public TwoFrames {
  protected:
    FrameInfoClass playfile(const std::vector<FrameSpec>& frames, const Size& s) {
        FrameInfoClass pf;
        pf.TotalFrames(static_cast<int16_t>(frames.size()));
        int16_t f = 0;
        for (const FrameSpec& spec : frames) {
            ++f;
            const bool live = spec.kind.starts_with("live ");
            const bool blinking = spec.kind.starts_with("blinking ");
            const std::string kind =
                live || blinking ? spec.kind.substr(spec.kind.find(' ') + 1) : spec.kind;
            const bool ownFile = kind == "countdown" || kind == "command file";
            frameOfKind(pf, f,
                        kind == "date" ? "text"
                        : ownFile      ? "command file"
                                       : kind,
                        s, spec.delay, spec.entry, spec.exit);
            if (ownFile && (live || blinking)) {
                const fs::path file = dir_ / ("sequence" + std::to_string(++files_) + ".cmd");
                writeBytes(file, kind == "countdown" ? kE + "\x0d" + "6"
                                 : live              ? std::string("T") + "\x14"
                                                     : std::string("A\x0b") + "BC" + "\x0b" + "D");
                pf.commandfile(file.string());
            } else if (live) {
                pf.CurrentLineNumber(1);
                pf.CurrentLineText(rtfLine(kind == "date" ? "|mm_d|" : "At |hm|", 0x00FF00));
            } else if (blinking) {
                pf.CurrentLineNumber(1);
                pf.Blinking(true);
            }
        }
        pf.CurrentFrame(1);
        return pf;
    }

    static std::string nameOf(const std::vector<FrameSpec>& frames) {
        std::string name;
        for (const FrameSpec& f : frames)
            name += "[" + f.kind + " " + std::to_string(f.entry) + "/" + std::to_string(f.exit) +
                    " " + std::to_string(static_cast<int>(f.delay)) + "]";
        return name;
    }

    // Every picture at its moment on each of `sizes` at its magnification.
    void sameSequenceShows(const std::vector<FrameSpec>& frames,
                           const std::vector<std::pair<Size, int>>& sizes) {
        int movies = 0;
        for (const FrameSpec& f : frames) movies += f.kind.find("movie") != std::string::npos;
        for (const auto& [s, mag] : sizes) {
            FrameInfoClass pf = playfile(frames, s);
            if (movies)
                sameShowsWithMovies(nameOf(frames), pf, s, mag, movies);
            else
                sameShows(nameOf(frames), pf, s, mag, true, 0, true);
        }
    }
};

// A blinking command file brought on with a border effect: the effect
// draws its border into the display's blink frame as well (the marquee its
// other phase, the double frame over the steady picture), so the phases the
// hold shows in turn are the ones the effect left, not the file's own two.
TEST_F(BlinkingAndLiveSequences, ABlinkingCommandFileBlinksThePhasesABorderEffectLeft) {
    MovieSettings settings(false, 50);
    const std::vector<std::vector<FrameSpec>> table = {
        {{"blinking command file", 127, 0, 500}},
        {{"blinking command file", 125, 0, 500}},
        {{"blinking command file", 127, 119, 500}},
        {{"blinking command file", 125, 2000, 0}, {"text", 0, 0, 500}},
        {{"movie and text", 20003, 116, 500},
         {"blinking command file", 125, 2000, 0},
         {"live countdown", 128, 121, 61999}},
        {{"live picture and text", 119, 12005, 30500},
         {"text", 125, 116, 1500},
         {"blinking command file", 15, 117, 1500},
         {"live text", 5000, 128, 30500}},
        {{"blinking command file", 127, 119, 500},
         {"live command file", 127, 11006, 30500},
         {"movie", 12005, 120, 1500}},
    };
    for (const auto& frames : table) {
        SCOPED_TRACE(nameOf(frames));
        sameSequenceShows(frames, {{Size{64, 8}, 1}, {Size{96, 16}, 2}});
    }
}

// A movie the display plays from its file: it waits out each picture's
// period less 1 ms, so the frames after the movie come at the display's
// moments, and a countdown drawn on the turn of a second shows the
// display's second.
TEST_F(BlinkingAndLiveSequences, AMoviesPicturesComeAtTheDisplaysPace) {
    MovieSettings settings(false, 50);
    const Size s{96, 16};
    for (const std::string movie : {"movie", "movie and text"})
        for (const double delay : {698.0, 700.0, 702.0}) {
            const std::vector<FrameSpec> frames = {{movie, 0, 0, delay},
                                                   {"live countdown", 0, 0, 1500}};
            SCOPED_TRACE(nameOf(frames));
            FrameInfoClass pf = playfile(frames, s);
            std::int64_t playerMs = 0, previewMs = 0;
            const auto player = distinct(playerShows(pf, s.w, s.h, 0, &playerMs));
            const auto preview = distinct(previewShows(pf, s.w, s.h, 1, &previewMs, true));
            EXPECT_EQ(previewMs, playerMs) << "the playfile's time";
            ASSERT_EQ(preview.size(), player.size()) << "pictures shown";
            for (size_t k = 0; k < player.size(); ++k) {
                EXPECT_EQ(preview[k].at, player[k].at) << "picture " << k + 1;
                EXPECT_EQ(differences(preview[k].dots, player[k].dots), "") << "picture " << k + 1;
            }
        }
    // The sequence that showed it, every picture compared.
    sameSequenceShows({{"blinking movie and text", 12005, 2000, 1500},
                       {"live countdown", 11006, 129, 2999},
                       {"live movie and text", 127, 0, 30500}},
                      {{s, 1}});
}

// A text frame's line in a custom font found nowhere: the send numbers it
// 0, and the display draws it in its 16-dot font, or in its 24 x 32 font
// when the playfile also sends the 24-dot fonts; so does the preview, a line
// after it still at the row the converter gives it.
TEST_F(TwoFrames, ATextLineInACustomFontFoundNowhereIsDrawnAsByTheDisplay) {
    const std::string gone = (dir_ / "Gone Fonts" / "GONE.CFF").string();
    for (const Size s : {Size{96, 32}, Size{96, 16}, Size{64, 8}})
        for (const std::string beside : {"", "two lines", "text font 10", "scroll"}) {
            FrameInfoClass pf;
            pf.TotalFrames(beside.starts_with("text") ? 2 : 1);
            frameOfKind(pf, 1, "text", s, 500, 1000, 0);
            pf.CurrentLineNumber(1);
            pf.CurrentLineFont(12);
            pf.LineCustomFont(gone);
            if (beside == "two lines") {
                pf.TotalLinesAllowed(2);
                pf.CurrentLineNumber(2);
                pf.CurrentLineText(rtfLine("Cd", 0x0000FF));
                pf.CurrentLineFont(0);
            } else if (beside == "scroll") {
                pf.Scrolling(true);
            } else if (!beside.empty()) {
                frameOfKind(pf, 2, "text", s, 10, 0, 0);
                pf.CurrentLineNumber(1);
                pf.CurrentLineText(rtfLine("Zz", 0x0000FF));
                pf.CurrentLineFont(10);
            }
            pf.CurrentFrame(1);
            const std::string name = "missing font" + (beside.empty() ? "" : ", " + beside);
            if (beside == "scroll" && s.h < 16) {
                // A scroll taller than the display is refused there.
                std::int64_t playerTotal = 0, previewTotal = 0;
                EXPECT_TRUE(distinct(playerShows(pf, s.w, s.h, 0, &playerTotal)).empty()) << name;
                EXPECT_TRUE(distinct(previewShows(pf, s.w, s.h, 1, &previewTotal, true)).empty())
                    << name;
                EXPECT_EQ(previewTotal, playerTotal) << name << ": the frame's time";
            } else if (beside == "scroll")
                sameScrollShows(name, pf, s, 1);
            else
                sameShows(name, pf, s, 1, true, 0, true);
        }
}

// Playfiles of scrolling texts, texts and command files in custom fonts, as
// the random table builds them: "scrolling text" (one scrolling line),
// "still and scrolling text" (a still line over a scrolling one, on a
// display 16 dots high or more), "custom font by folder" and "missing custom
// font" (a command file naming its font by a folder it is in, or by one it
// is not in), "damaged command file" (a file cut short), and the kinds of
// TwoFrames.
class ScrollAndFontSequences : public FrameSequences {
  protected:
    FrameInfoClass scrollPlayfile(const std::vector<FrameSpec>& frames, const Size& s) {
        FrameInfoClass pf;
        pf.TotalFrames(static_cast<int16_t>(frames.size()));
        int16_t f = 0;
        const fs::path mine = dir_ / "My Fonts";
        if (!fs::exists(mine / "MINE.CFF")) {
            fs::create_directories(mine);
            std::string font("\x0c\x60\x08\x07", 4);
            for (int k = 0; k < 96; ++k) font += static_cast<char>(32 + k);
            for (int k = 0; k < 96; ++k) {
                font += static_cast<char>(4 + k % 4);
                for (int r = 0; r < 7; ++r)
                    font += static_cast<char>((0xE0 >> (r % 3)) ^ (k & 0x10));
            }
            writeBytes(mine / "MINE.CFF", font);
        }
        for (const FrameSpec& spec : frames) {
            ++f;
            const std::string& kind = spec.kind;
            if (kind == "scrolling text" || kind == "still and scrolling text") {
                frameOfKind(pf, f, "text", s, spec.delay, spec.entry, spec.exit);
                const bool still = kind != "scrolling text" && s.h >= 16;
                pf.TotalLinesAllowed(still ? 2 : 1);
                pf.CurrentLineNumber(still ? 2 : 1);
                pf.CurrentLineText(rtfLine("Run on", 0x00FF00));
                pf.CurrentLineFont(0);
                pf.Scrolling(true);
            } else if (kind == "custom font by folder" || kind == "missing custom font" ||
                       kind == "damaged command file") {
                frameOfKind(pf, f, "command file", s, spec.delay, spec.entry, spec.exit);
                const fs::path file = dir_ / ("seq" + std::to_string(++files_) + ".cmd");
                const std::string font = "\x1c" + std::string("3");
                writeBytes(file, kind == "custom font by folder"
                                     ? font + (mine / "MINE.CFF").string() + "Ab1%"
                                 : kind == "missing custom font"
                                     ? font + (dir_ / "Gone" / "GONE.CFF").string() + "Ab"
                                     : std::string("Ab") + "\x13" + "02");
                pf.commandfile(file.string());
            } else {
                frameOfKind(pf, f, kind, s, spec.delay, spec.entry, spec.exit);
            }
        }
        pf.CurrentFrame(1);
        return pf;
    }

    void sameScrollSequencesShow(const std::vector<std::vector<FrameSpec>>& table) {
        for (const auto& frames : table) {
            SCOPED_TRACE(nameOf(frames));
            sameScrollSequenceShows(frames);
        }
    }

    void sameScrollSequenceShows(const std::vector<FrameSpec>& frames) {
        bool scrolls = false;
        for (const FrameSpec& f : frames)
            scrolls = scrolls || f.kind.find("scrolling") != std::string::npos;
        for (const auto& [s, mag] :
             {std::pair{Size{96, 16}, 1}, std::pair{Size{100, 20}, 2}, std::pair{Size{64, 8}, 1}}) {
            FrameInfoClass pf = scrollPlayfile(frames, s);
            if (scrolls)
                sameScrollShows(nameOf(frames), pf, s, mag);
            else
                sameShows(nameOf(frames), pf, s, mag, true, 0, true);
        }
    }
};

// A text with scrolling lines sent as an overlay text: the send writes its
// entry effect into its file (the overlay's own, which shows at once), and
// the display runs that, not the entry of the frame composed under it.
TEST_F(ScrollAndFontSequences, AScrollingOverlayComesOnWithTheEffectInItsFile) {
    const std::vector<std::vector<FrameSpec>> table = {
        {{"scrolling text", 119, 122, 999}, {"scrolling text", 15, 5001, 10}},
        {{"text", 119, 0, 999}, {"scrolling text", 15, 0, 10}},
        {{"text", 2000, 0, 999}, {"still and scrolling text", 15, 0, 10}},
        {{"picture", 2000, 0, 999}, {"scrolling text", 15, 0, 10}},
        {{"command file", 2000, 114, 999}, {"scrolling text", 15, 1000, 500}},
    };
    sameScrollSequencesShow(table);
}

// A scroll before an overlay text, its entry a loop's count or 20000, which
// the send gives the display in the play order alone: the display's look-ahead
// makes that entry one drawn unseen (no step of a jump), and the scroll's
// first step comes at once.
TEST_F(ScrollAndFontSequences, AScrollBeforeAnOverlayStartsAtOnceWhenItsFileHasNoEffect) {
    const std::vector<std::vector<FrameSpec>> table = {
        {{"scrolling text", 20000, 0, 500}, {"text", 15, 0, 500}},
        {{"still and scrolling text", 20000, 0, 500}, {"text", 15, 117, 500}},
        {{"scrolling text", 20002, 0, 500}, {"overlay text", 15, 0, 500}},
        {{"scrolling text", 20000, 122, 500}, {"custom font by folder", 15, 121, 1500}},
        {{"still and scrolling text", 20000, 119, 1500},
         {"text", 15, 5002, 10},
         {"text", 121, 117, 10}},
    };
    sameScrollSequencesShow(table);
}

// A scroll that ends a loop before an overlay: the loop's end is only a
// jump off to the display, so the scroll is joined to the overlay (no hold,
// no exit), and the overlay comes on with the scroll's entry.
TEST_F(ScrollAndFontSequences, AScrollEndingALoopBeforeAnOverlayIsJoinedToIt) {
    const std::vector<std::vector<FrameSpec>> table = {
        {{"scrolling text", 2000, 20001, 0}, {"text", 15, 121, 1500}},
        {{"scrolling text", 2000, 20001, 0}, {"damaged command file", 15, 121, 1500}},
        {{"still and scrolling text", 121, 20001, 500}, {"command file", 15, 0, 500}},
        {{"scrolling text", 20002, 20001, 999}, {"overlay text", 15, 1000, 500}},
    };
    sameScrollSequencesShow(table);
}

// A scrolling text frame before an overlay: the display's look-ahead looks
// past the files it passes over and takes a loop's end as a plain jump off.
// So a scroll before an overlay file the display passes over is held and
// left, one before an overlay past such a file, or ending a loop, is joined
// under the overlay (no hold, no exit).
TEST_F(FrameSequences, AScrollBeforeAnOverlayIsJoinedAsTheLookAheadFindsIt) {
    const std::vector<std::vector<FrameSpec>> table = {
        {{"scrolling text", 118, 1000, 999},
         {"empty command file", 15, 5002, 0},
         {"empty command file", 119, 5003, 0}},
        {{"scrolling text", 118, 1000, 999}, {"empty command file", 15, 5002, 0}},
        {{"scrolling text", 0, 1000, 500},
         {"empty command file", 15, 0, 0},
         {"overlay text", 15, 0, 500}},
        {{"scrolling text", 116, 20001, 999}, {"overlay text", 15, 122, 500}},
        {{"scrolling text", 0, 20001, 999}, {"blinking overlay text", 15, 0, 500}},
        {{"text", 20002, 0, 500},
         {"scrolling text", 2000, 20001, 999},
         {"overlay command file", 15, 114, 500}},
    };
    for (const auto& frames : table)
        for (const auto& [s, mag] :
             {std::pair{Size{100, 20}, 1}, std::pair{Size{96, 16}, 2}, std::pair{Size{64, 8}, 1}}) {
            std::vector<FrameSpec> plain = frames;
            for (FrameSpec& f : plain)
                if (f.kind == "scrolling text")
                    f.kind = "text";
                else if (f.kind == "blinking overlay text")
                    f.kind = "overlay text";
            FrameInfoClass pf = playfile(plain, s);
            for (size_t k = 0; k < frames.size(); ++k) {
                pf.CurrentFrame(static_cast<int16_t>(k + 1));
                pf.CurrentLineNumber(1);
                if (frames[k].kind == "scrolling text") {
                    pf.CurrentLineText(rtfLine("Run on", 0x00FF00));
                    pf.Scrolling(true);
                }
                if (frames[k].kind == "blinking overlay text") pf.Blinking(true);
            }
            pf.CurrentFrame(1);
            sameScrollShows(nameOf(frames), pf, s, mag);
        }
}

// A scrolling text frame starting a loop (or with 20000) before an overlay:
// its entry code goes in the play order alone, and the display's join hands
// it to the overlay, so the scroll comes on with no effect, not even the
// jump's step, and the overlay with the jump. A scroll whose effect is in
// its own codes keeps it.
TEST_F(FrameSequences, AScrollStartingALoopBeforeAnOverlayComesOnWithoutAnEffect) {
    const std::vector<std::vector<FrameSpec>> table = {
        {{"scrolling text", 20000, 127, 1500}, {"overlay text", 15, 122, 10}},
        {{"scrolling text", 20000, 118, 10}, {"overlay command file", 15, 10, 10}},
        {{"text", 0, 0, 10},
         {"scrolling text", 20002, 118, 10},
         {"overlay command file", 15, 10, 10}},
        {{"scrolling text", 20003, 0, 500}, {"picture", 15, 0, 500}},
        {{"scrolling text", 1000, 118, 10}, {"overlay command file", 15, 10, 10}},
        {{"scrolling text", 20000, 118, 10}, {"text", 0, 10, 10}},
    };
    for (const auto& frames : table)
        for (const auto& [s, mag] :
             {std::pair{Size{100, 20}, 1}, std::pair{Size{96, 16}, 2}, std::pair{Size{64, 8}, 1}}) {
            std::vector<FrameSpec> plain = frames;
            for (FrameSpec& f : plain)
                if (f.kind == "scrolling text") f.kind = "text";
            FrameInfoClass pf = playfile(plain, s);
            for (size_t k = 0; k < frames.size(); ++k) {
                if (frames[k].kind != "scrolling text") continue;
                pf.CurrentFrame(static_cast<int16_t>(k + 1));
                pf.CurrentLineNumber(1);
                pf.CurrentLineText(rtfLine("Run on", 0x00FF00));
                pf.Scrolling(true);
            }
            pf.CurrentFrame(1);
            sameScrollShows(nameOf(frames), pf, s, mag);
        }
}

}  // namespace
}  // namespace lumi::test::command_file_table
