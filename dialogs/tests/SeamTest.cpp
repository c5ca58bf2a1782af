// What one part of the suite writes and another reads, each through the real
// writer and every real reader, in tables: brightness schedules of display
// records made by the wizard, the options dialog and older display files,
// read by the options dialog, the transmission and the PC display player
// (ZQX); display names as the wizard, the list commands and the display list
// store them, read by every look-up and the chooser. New writers and readers
// join the tables.

#include <gtest/gtest.h>

#include <QDateTime>
#include <filesystem>
#include <functional>
#include <optional>

#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/FrameInfoClass.h"
#include "dialogs/DialogsLibrary.h"
#include "dialogs/choosers/DisplayChooser.h"
#include "dialogs/choosers/DisplayListCommands.h"
#include "dialogs/info/DisplayInfoReader.h"
#include "dialogs/info/DisplayOptionsModel.h"
#include "dialogs/info/GlobalSettingsModel.h"
#include "dialogs/transmit/SingleTransmission.h"
#include "dialogs/transmit/TransmitView.h"
#include "dialogs/transmit/clsFrm_TransmitForm.h"
#include "dialogs/transmit/modSetDisplay.h"
#include "dialogs/transmit/tests/TransmitTestSupport.h"
#include "dialogs/wizard/NewDisplayBuilder.h"
#include "dialogs/wizard/WizardFields.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "platform/Rtf.h"
#include "preview/kvPreviewControl4_2.h"
#include "preview/tests/PreviewTestSupport.h"
#include "tests/support/Eventually.h"
#include "tests/support/TestEnvironment.h"
#include "transmission/control/nyxDispTrans.h"
#include "transmission/control/tests/ZqxPeer.h"

namespace lumi::test {
namespace {
namespace seam {

namespace fs = std::filesystem;

// ---- brightness schedules ------------------------------------------------------------

struct Period {
    // Hours run on the 24-hour clock, and the level is the brightness during the period.
    int startH, startM, stopH, stopM, level;
};
// The values are picked to show up mix-ups: 9:05 has a one-digit hour and minute, 12:00 is noon,
// and 13:15 to 17:45 goes wrong if a PM is lost. The levels all differ, so swapped periods are
// noticed too.
const Period kPeriods[4] = {
    {6, 0, 8, 30, 3}, {9, 5, 12, 0, 5}, {13, 15, 17, 45, 7}, {18, 0, 22, 30, 9}};

QTime startOf(int k) { return QTime(kPeriods[k].startH, kPeriods[k].startM); }
QTime stopOf(int k) { return QTime(kPeriods[k].stopH, kPeriods[k].stopM); }

// A writer leaves "Displays.dat" holding the display "Seam", reached at the
// player's port, with "Use Schedule" and the four periods.
struct ScheduleWriter {
    const char* what;
    // The port is passed in because the record must lead to the player the fixture has already
    // started.
    std::function<void(int port)> write;
};

// Fills in the wizard's fields as a user would and saves them. The writers return nothing because
// ASSERT macros need a void function; a fatal failure in one, called from SetUp, keeps the test
// body from running.
void writeWithWizard(int port) {
    wizard::WizardFields f;
    f.name = "Seam";
    f.link(wizard::Link::Network);
    f.ipAddress = "127.0.0.1";
    f.socketPort = std::to_string(port);
    f.select(wizard::ListId::DisplayId, 1);
    f.width = "160";
    f.height = "32";
    // Value 21 is the brightness entry that puts the schedule in use. The other writers store the
    // same value, and the options dialog is later expected to show it.
    ASSERT_TRUE(f.selectValue(wizard::ListId::Brightness, 21));
    // The wizard's fields take a date with the time, but the readers compare hours and minutes, so
    // any valid day would do.
    const QDate day(2005, 4, 8);
    for (int k = 0; k < 4; ++k) {
        f.start(k, QDateTime(day, startOf(k)));
        f.stop(k, QDateTime(day, stopOf(k)));
        // The four schedule lists are reached by counting on from the first, which needs their
        // enumerators to follow one another: k = 2 gives the list two after Schedule1.
        const auto list =
            static_cast<wizard::ListId>(static_cast<int>(wizard::ListId::Schedule1) + k);
        ASSERT_TRUE(f.selectValue(list, kPeriods[k].level));
    }
    const auto saved = wizard::NewDisplayBuilder::saveAllDisplayInfo(f);
    ASSERT_EQ(saved.outcome, wizard::SaveOutcome::Saved);
}

// Starts from a plain network display and lets the dialog's model add the schedule. Entries are
// chosen by looking up their value in the list, so the test does not depend on their position.
void writeWithOptionsDialog(int port) {
    DisplayDatabaseClass list;
    addNetworkDisplay(list, "Seam", port);
    DisplayOptionsModel m({});
    m.load(list);
    ASSERT_TRUE(m.choose(OptList::Brightness, m.list(OptList::Brightness).findValue(21)));
    for (int k = 0; k < 4; ++k) {
        m.start(k, startOf(k));
        m.stop(k, stopOf(k));
        const auto id = static_cast<OptList>(static_cast<int>(OptList::Schedule1) + k);
        ASSERT_TRUE(m.choose(id, m.list(id).findValue(kPeriods[k].level)));
    }
    // The global settings are loaded and handed back unchanged, because saving takes them along
    // with the display's options.
    GlobalSettingsModel global;
    global.load(librarySettings());
    // No separate write follows: saving has to leave the display file itself, and SetUp reads it
    // straight afterwards.
    ASSERT_TRUE(m.SaveOptions(list, global, librarySettings()));
}

// A display file of an older release: the times as it stored them.
std::function<void(int)> olderFile(const char* (*form)(int k, bool stop)) {
    // Returns a writer that bypasses the dialogs and puts the text of the times into the record as
    // it stands. The form is captured by value, so the returned function can be kept in the test
    // table after this call has ended.
    return [form](int port) {
        DisplayDatabaseClass list;
        addNetworkDisplay(list, "Seam", port);
        list.BrightnessLevel(21);
        for (int k = 0; k < 4; ++k) {
            // Schedules are numbered from 1, and the setters below act on the one selected here,
            // so it must come first. With k = 2 and the 24-hour form, schedule 3 gets 13:15 to
            // 17:45 at level 7.
            list.CurrentBrightnessScheduleNumber(static_cast<std::int16_t>(k + 1));
            list.BrightnessScheduleXStartTime(form(k, false));
            list.BrightnessScheduleXStopTime(form(k, true));
            list.BrightnessScheduleXBrightnessLevel(static_cast<std::int16_t>(kPeriods[k].level));
        }
        ASSERT_TRUE(list.WriteAllDisplaysToDisk());
    };
}

// The flag serves as the column: false is 0 and gives the start, true is 1 and gives the stop. The
// table is static, so the pointers stay valid after the return.
const char* twentyFourHour(int k, bool stop) {
    static const char* const t[4][2] = {
        {"06:00", "08:30"}, {"09:05", "12:00"}, {"13:15", "17:45"}, {"18:00", "22:30"}};
    return t[k][stop];
}
// Two spellings with seconds in one file: three periods with AM or PM and the last on the 24-hour
// clock. A reader must take 12:00:00 PM as hour 12 and 1:15:00 PM as hour 13 to match the table of
// periods.
const char* withSeconds(int k, bool stop) {
    static const char* const t[4][2] = {{"6:00:00 AM", "8:30:00 AM"},
                                        {"9:05:00 AM", "12:00:00 PM"},
                                        {"1:15:00 PM", "5:45:00 PM"},
                                        {"18:00:00", "22:30:00"}};
    return t[k][stop];
}

// SetUp runs the writer under test and loads its file into a fresh list, so the test body sees
// what was stored and not what the writer had in memory.
class ScheduleSeam : public ::testing::TestWithParam<ScheduleWriter> {
  protected:
    void SetUp() override {
        quickLinkSettings();
        fs::remove(GetAppPath() + "Displays.dat");
        base = makeTempDir("seam");
        // The player starts before the writer runs, since its port goes into the record.
        zqx = std::make_unique<ZqxPeer>(base / "player", false);
        ASSERT_TRUE(zqx->ready());
        GetParam().write(zqx->port());
        ASSERT_TRUE(list.RetrieveAllDisplayInfoFromDisk());
        list.CurrentDisplayNumber(list.FindDisplayByName("Seam"));
        // Display numbers start at 1, so a lower one means the writer left no display of that
        // name.
        ASSERT_GE(list.CurrentDisplayNumber(), 1);
    }
    void TearDown() override {
        // The player is ended before its folder is deleted under it.
        zqx.reset();
        fs::remove_all(base);
        fs::remove(GetAppPath() + "Displays.dat");
    }
    fs::path base;
    std::unique_ptr<ZqxPeer> zqx;
    DisplayDatabaseClass list;
    // As a member it is in place before SetUp, so it covers message boxes raised by the writers as
    // well as those of the test body.
    ScopedScriptedMessageBoxes boxes;
};

// The transmission's records.
void expectRecords(DisplayDatabaseClass& list, const std::string& where) {
    // Builds the records the transmission would send and holds them against the table. The text in
    // `where` names the stage in a failure message, as the check runs once on the writer's file
    // and once after the options dialog has saved it.
    const auto r = BuildDisplayOptionRecords(list);
    ASSERT_TRUE(r) << where;
    ASSERT_EQ(r->schedule.Num_Periods(), 4) << where;
    for (int k = 0; k < 4; ++k) {
        // The records number the periods from 1, the table from 0.
        const auto n = static_cast<std::int16_t>(k + 1);
        EXPECT_EQ(r->schedule.start_hour(n), kPeriods[k].startH) << where << k;
        EXPECT_EQ(r->schedule.start_min(n), kPeriods[k].startM) << where << k;
        EXPECT_EQ(r->schedule.stop_hour(n), kPeriods[k].stopH) << where << k;
        EXPECT_EQ(r->schedule.stop_min(n), kPeriods[k].stopM) << where << k;
        EXPECT_EQ(r->schedule.brightness_level(n), kPeriods[k].level) << where << k;
    }
}

// Takes one stored schedule through the readers in turn. The options dialog saves in between, so
// Get Info and the player work from the file as that dialog left it.
TEST_P(ScheduleSeam, EveryReaderTakesTheStoredTimes) {
    // The transmission.
    expectRecords(list, "transmission");

    // The options dialog shows them, and OK without a change keeps them.
    DisplayOptionsModel m({});
    m.load(list);
    EXPECT_EQ(m.list(OptList::Brightness).value(), 21);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(m.start(k), startOf(k)) << k;
        EXPECT_EQ(m.stop(k), stopOf(k)) << k;
    }
    GlobalSettingsModel global;
    global.load(librarySettings());
    ASSERT_TRUE(m.SaveOptions(list, global, librarySettings()));
    // A new list is read from disk, so the check covers the saved file and not the list the dialog
    // changed in memory.
    DisplayDatabaseClass reread;
    ASSERT_TRUE(reread.RetrieveAllDisplayInfoFromDisk());
    reread.CurrentDisplayNumber(reread.FindDisplayByName("Seam"));
    expectRecords(reread, "after options OK");

    // Get Info applying the options first, as the wizard's displays ask.
    {
        // This flag makes Get Info send the options before it asks for anything. The block gives
        // it a transmission object of its own, gone before the next connection is opened.
        reread.ResetOnGetParameters(true);
        nyxDispTrans info;
        DisplayInfoReader r(reread, info);
        // The reader's pauses are replaced by nothing, so they cost the test no time.
        r.wait = [](int) {};
        r.GetDisplayInfo();
        EXPECT_EQ(r.view().status, "Info Retrieved");
    }

    // The player: the options sent, then its own statistics.
    nyxDispTrans ctl;
    ASSERT_TRUE(ctl.OpenConnectionToDisplay(ConnectionFromDisplay(reread)))
        << ctl.LastErrorMessage();
    // The options go out first and the statistics are asked for on the same connection, so the
    // answer reflects the schedule just sent.
    ASSERT_TRUE(ApplyDisplayOptions(ctl, reread)) << ctl.LastErrorMessage();
    const classDIAG_STATS stats = ctl.GetDisplayStats();
    // Closed before the checks, so that a failing one does not leave the connection open.
    ctl.CloseConnectionToDisplay();
    ASSERT_EQ(stats.dimsched_periods(), 4);
    const std::string periods = stats.dimschedule();
    // Four periods of five bytes make 20. The length is checked before the loop indexes into the
    // string.
    ASSERT_GE(periods.size(), 20u);
    for (int k = 0; k < 4; ++k) {
        // A period is start hour, start minute, stop hour, stop minute and level, a byte each.
        // Period k = 2 lies at bytes 10 to 14 and must read 13, 15, 17, 45, 7. The cast keeps a
        // byte above 127 from turning negative.
        const auto b = [&](int i) { return static_cast<unsigned char>(periods[k * 5 + i]); };
        EXPECT_EQ(b(0), kPeriods[k].startH) << k;
        EXPECT_EQ(b(1), kPeriods[k].startM) << k;
        EXPECT_EQ(b(2), kPeriods[k].stopH) << k;
        EXPECT_EQ(b(3), kPeriods[k].stopM) << k;
        EXPECT_EQ(b(4), kPeriods[k].level) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Writers, ScheduleSeam,
    ::testing::Values(ScheduleWriter{"Wizard", writeWithWizard},
                      ScheduleWriter{"OptionsDialog", writeWithOptionsDialog},
                      ScheduleWriter{"OlderFileTwentyFourHour", olderFile(twentyFourHour)},
                      ScheduleWriter{"OlderFileWithSeconds", olderFile(withSeconds)}),
    [](const auto& info) { return std::string(info.param.what); });

// A schedule no reader can take stops the transmission before the display is
// touched: its play order stays as it was.
TEST(ScheduleSeamFailure, AnUnreadableTimeLeavesTheDisplayAsItWas) {
    quickLinkSettings();
    const fs::path base = makeTempDir("seamfail");
    ZqxPeer zqx(base / "player", false);
    ASSERT_TRUE(zqx.ready());
    DisplayDatabaseClass list;
    addNetworkDisplay(list, "Player", zqx.port());
    std::string log;
    // A good playfile is sent first, so the player has a play order on disk that a later
    // transmission could change.
    ASSERT_TRUE(sendThreeFramePlayfile(list, base / "src", &log)) << log;
    const fs::path playlist = zqx.folder() / "PLAY" / "PLAYLIST.INI";
    const std::string before = readBytes(playlist);
    ASSERT_FALSE(before.empty());

    // The schedule must be in use for its times to matter, so the level is set to 21 before the
    // third period gets a start that is not a time.
    list.BrightnessLevel(21);
    list.CurrentBrightnessScheduleNumber(3);
    list.BrightnessScheduleXStartTime("half past noon");
    HiddenTransmitView view;
    SingleTransmission run(view, nullptr);
    // The test owns this playfile and lends the run a bare pointer, so it has to live until the
    // transfer is over.
    auto pf = threeFramePlayfile(base / "src");
    run.state().dDispInfo = &list;
    run.state().FrameFile = pf.get();
    run.state().ConnMeth = ConnectionFromDisplay(list);
    EXPECT_FALSE(run.TransferHidden(1));
    // The log text pins the failure to the display options; without it, a refused connection would
    // pass the test just as well.
    EXPECT_NE(view.log.plainText().find("Unable to Set Display Info!"), std::string::npos)
        << view.log.plainText();
    // The whole file is compared byte for byte, so even a rewritten play order with the same
    // frames in another form would be noticed.
    EXPECT_EQ(readBytes(playlist), before);
    fs::remove_all(base);
}

// ---- display names -----------------------------------------------------------------

// A writer stores the display named "12" into "Displays.dat" beside "Lobby".
struct NameWriter {
    const char* what;
    std::function<void()> write;
};

// The wizard is not given a list, so it has to add the display to the file that already holds
// "Lobby".
void nameWithWizard() {
    wizard::WizardFields f;
    f.name = "12";
    f.link(wizard::Link::Network);
    f.ipAddress = "127.0.0.1";
    ASSERT_EQ(wizard::NewDisplayBuilder::saveAllDisplayInfo(f).outcome, wizard::SaveOutcome::Saved);
}

// Renaming needs a display to start from, so "Spare" is stored first. BeforeLabelEdit tells the
// commands which display is being edited and AfterLabelEdit brings the new text. Nothing is
// written here afterwards, so the rename must store itself.
void nameWithRename() {
    DisplayDatabaseClass list;
    ASSERT_TRUE(list.RetrieveAllDisplayInfoFromDisk());
    list.CurrentDisplayNumber(list.AddNewDisplay("Spare"));
    ASSERT_TRUE(list.WriteAllDisplaysToDisk());
    DisplayListCommands commands(list);
    commands.BeforeLabelEdit(std::string("Spare"));
    ASSERT_TRUE(commands.AfterLabelEdit("12").renamed);
}

void nameWithDuplicate() {
    DisplayDatabaseClass list;
    ASSERT_TRUE(list.RetrieveAllDisplayInfoFromDisk());
    // The result is the new display's number, or -1 when the name is refused, so 1 or more means
    // the copy exists. Unlike the rename, the copy is written out by this function.
    ASSERT_GE(list.Duplicate("Lobby", "12").toInt16(), 1);
    ASSERT_TRUE(list.WriteAllDisplaysToDisk());
}

// Puts "Lobby" into a new file and then runs the writer, so the name is always stored beside
// another display.
class NameSeam : public ::testing::TestWithParam<NameWriter> {
  protected:
    void SetUp() override {
        fs::remove(GetAppPath() + "Displays.dat");
        DisplayDatabaseClass list;
        list.CurrentDisplayNumber(list.AddNewDisplay("Lobby"));
        ASSERT_TRUE(list.WriteAllDisplaysToDisk());
        // Reset before the writer runs and not after, because the wizard records its new display
        // as the last opened.
        DisplayChooser::SetLastDisplay("");
        GetParam().write();
    }
    void TearDown() override {
        fs::remove(GetAppPath() + "Displays.dat");
        DisplayChooser::SetLastDisplay("");
    }
    ScopedScriptedMessageBoxes boxes;
};

TEST_P(NameSeam, EveryLookUpFindsTheOneStoredDisplay) {
    DisplayDatabaseClass list;
    ASSERT_TRUE(list.RetrieveAllDisplayInfoFromDisk());
    // The name "12" is stored as "12#". The look-up must take both spellings to the same number,
    // while the record itself shows the stored one.
    const std::int16_t n = list.FindDisplayByName("12");
    ASSERT_GE(n, 1);
    EXPECT_EQ(list.FindDisplayByName("12#"), n);
    list.CurrentDisplayNumber(n);
    EXPECT_EQ(list.DisplayName(), "12#");

    // No writer adds it a second time, under either spelling.
    EXPECT_EQ(list.AddNewDisplay("12"), -1);
    EXPECT_EQ(list.AddNewDisplay("12#"), -1);
    EXPECT_EQ(list.Duplicate("Lobby", "12").toInt16(), -1);
    // Only the name is filled in, and the outcome asked for is the one that says the name was
    // refused, not just that saving failed.
    wizard::WizardFields again;
    again.name = "12";
    EXPECT_EQ(wizard::NewDisplayBuilder::saveAllDisplayInfo(again).outcome,
              wizard::SaveOutcome::NameRejected);
    DisplayDatabaseClass file;
    ASSERT_TRUE(file.RetrieveAllDisplayInfoFromDisk());
    // The file is read again after the refused attempts and its records counted, as a look-up
    // alone would not show a second "12#". Each match adds 1 to the count.
    int twelves = 0;
    for (const auto& r : file.Records()) twelves += r.DisplayName == "12#";
    EXPECT_EQ(twelves, 1);
    DisplayListCommands commands(file);
    // Renaming another display to the taken name must be refused as well.
    commands.BeforeLabelEdit(std::string("Lobby"));
    EXPECT_FALSE(commands.AfterLabelEdit("12").renamed);

    // The chooser preselects it when it was the last opened, in either spelling.
    for (const char* last : {"12", "12#"}) {
        // A new chooser is loaded for each spelling, so the row marked for the first cannot carry
        // over to the second.
        DisplayChooser::SetLastDisplay(last);
        DisplayChooser chooser;
        chooser.Load({});
        const int row = chooser.InitOpenBox();
        // A negative row means nothing was preselected, and it must be ruled out before the row is
        // used as an index.
        ASSERT_GE(row, 0) << last;
        EXPECT_EQ(chooser.rows()[static_cast<std::size_t>(row)].texts[0], "12#") << last;
        EXPECT_TRUE(chooser.rows()[static_cast<std::size_t>(row)].current) << last;
    }
}

INSTANTIATE_TEST_SUITE_P(Writers, NameSeam,
                         ::testing::Values(NameWriter{"Wizard", nameWithWizard},
                                           NameWriter{"Rename", nameWithRename},
                                           NameWriter{"Duplicate", nameWithDuplicate}),
                         [](const auto& info) { return std::string(info.param.what); });

// The wizard's last-opened name is the stored one: the chooser preselects the
// new display and the start-up shortcut finds it.
TEST(NameSeamWizard, TheNewDisplayIsTheLastOpened) {
    fs::remove(GetAppPath() + "Displays.dat");
    {
        // The list lives in a block of its own, so it is gone by the time the wizard changes the
        // file.
        DisplayDatabaseClass list;
        list.CurrentDisplayNumber(list.AddNewDisplay("Lobby"));
        ASSERT_TRUE(list.WriteAllDisplaysToDisk());
    }
    nameWithWizard();
    // "12" was typed, yet "12#" must be remembered: a reader that compares the names as plain text
    // would otherwise miss the new display.
    EXPECT_EQ(DisplayChooser::GetLastDisplay(), "12#");
    DisplayChooser chooser;
    chooser.Load({});
    const int row = chooser.InitOpenBox();
    ASSERT_GE(row, 0);
    EXPECT_EQ(chooser.rows()[static_cast<std::size_t>(row)].texts[0], "12#");
    DisplayChooser::SetLastDisplay("");
    fs::remove(GetAppPath() + "Displays.dat");
}

// ---- what a text frame looks like -----------------------------------------------------

// The lit dots of a picture as rows ('#' lit), one dot a `step` of pixels.
std::string dotsOf(const QImage& img, int step = 1) {
    // The pixel's alpha byte is left out of the test, so only its colour decides whether the dot
    // is lit.
    std::string out;
    for (int y = 0; y < img.height(); y += step) {
        for (int x = 0; x < img.width(); x += step) out += (img.pixel(x, y) & 0xFFFFFF) ? '#' : '.';
        out += '\n';
    }
    return out;
}

// Tells a frame with text from the dark pictures a player may also have dumped.
bool anyLit(const QImage& img) { return dotsOf(img).find('#') != std::string::npos; }

// A row of the table at the end; the name must be unique and fit for a test name.
struct TextFrame {
    const char* what;
    const char* text;
    RtfAlign align;
};

// One text frame as the preview shows it, as the grid's thumbnail draws it
// (the hidden preview control, magnified), and as the PC display player
// shows the converter's output: the same dots.
class TextFrameSeam : public ::testing::TestWithParam<TextFrame> {};

// The player's picture is fetched first, and the preview and the thumbnail are then held against
// it.
TEST_P(TextFrameSeam, PreviewThumbnailAndPlayerShowTheSameDots) {
    quickLinkSettings();
    const fs::path base = makeTempDir("frameseam");
    const fs::path dump = base / "dump";
    fs::create_directories(dump);
    // Held in an optional so that the player can be ended on demand, before its folders are
    // removed.
    std::optional<ZqxLauncher> zqx;
    zqx.emplace(ZQX_PROGRAM, base / "player",
                ZqxLauncher::Options{false, {}, {"--frame-dump", dump.string()}});
    ASSERT_TRUE(zqx->ready());
    fs::remove(GetAppPath() + "Displays.dat");
    DisplayDatabaseClass list;
    addNetworkDisplay(list, "Player", zqx->port());
    // No Settings.txt is written here, so the record has to follow the size the player starts
    // with. The picture's size is checked later on.
    list.DisplayWidth(128);  // the player's size
    list.DisplayHeight(32);
    ASSERT_TRUE(list.WriteAllDisplaysToDisk());

    RichText r;
    r.text = GetParam().text;
    // A colour is given for every character of the text, and one alignment for its single
    // paragraph.
    r.colors.assign(r.text.size(), 0x0000FF);
    r.alignments.push_back(GetParam().align);
    FrameInfoClass pf;
    pf.TotalFrames(1);
    pf.CurrentFrame(1);
    pf.FrameType(2);
    pf.DelayTime(1000);
    // The line is selected before its text is set, as the text goes to the current line.
    pf.CurrentLineNumber(1);
    pf.CurrentLineText(writeRtf(r));

    // The player.
    HiddenTransmitView view;
    SingleTransmission run(view, nullptr);
    run.state().dDispInfo = &list;
    run.state().FrameFile = &pf;
    run.state().ConnMeth = ConnectionFromDisplay(list);
    ASSERT_TRUE(run.TransferHidden(1)) << view.log.plainText();
    QImage shown;
    ASSERT_TRUE(eventually(
        [&] {
            // Unlike the command frames, any lit picture will do here, and the poll ends at the
            // first pass that finds one. Files that do not load as a picture are skipped.
            for (const auto& e : fs::directory_iterator(dump)) {
                const QImage i(QString::fromStdString(e.path().string()));
                if (!i.isNull() && anyLit(i)) shown = i;
            }
            return !shown.isNull();
        },
        std::chrono::seconds(60)));
    // The size is made certain first, since the printed rows would be hard to read against a
    // picture of another shape.
    ASSERT_EQ(shown.size(), QSize(128, 32));

    // The preview.
    PreviewEngine engine;
    Recorder rec;
    engine.setPresenter(&rec);
    engine.setWaiter(&rec);
    engine.setClock(&rec.clock);
    // The engine is given its own display of the same 128 by 32 dots instead of looking up the
    // stored one.
    addDisplay(engine, 128, 32, 1);
    engine.FileNameObject(&pf);
    ASSERT_TRUE(engine.Play());
    EXPECT_EQ(dotsOf(engine.screen().bitmap()), dotsOf(shown))
        << "preview\n"
        << dotsOf(engine.screen().bitmap()) << "player\n"
        << dotsOf(shown);

    // The thumbnail, three pixels a dot.
    kvPreviewControl4_2 thumbnails;
    QImage drawn;
    // Set before playing starts, so the picture of frame 1 is caught whenever the control delivers
    // it.
    thumbnails.engine().cacheFileWritten = [&](int16_t frame, const QImage& picture) {
        if (frame == 1) drawn = picture;
    };
    thumbnails.Reset();
    thumbnails.FileNameObject(&pf);
    thumbnails.DisplayNum(list.FindDisplayByName("Player"));
    thumbnails.Magnification(3);
    short first = -1;
    (void)thumbnails.PlayFromFrame(first, false);
    ASSERT_TRUE(eventually([&] { return !drawn.isNull(); }, std::chrono::seconds(60)));
    // At three pixels a dot the picture must be 384 by 96; then a step of 3 reads each dot exactly
    // once.
    ASSERT_EQ(drawn.size(), QSize(128 * 3, 32 * 3));
    EXPECT_EQ(dotsOf(drawn, 3), dotsOf(shown)) << "thumbnail\n"
                                               << dotsOf(drawn, 3) << "player\n"
                                               << dotsOf(shown);
    // The callback writes to a local that is destroyed before the control, so it is taken off
    // while both still exist.
    thumbnails.engine().cacheFileWritten = nullptr;
    fs::remove(GetAppPath() + "Displays.dat");
    // The player dumps its frames until it has ended.
    zqx.reset();
    fs::remove_all(base);
}

// The centred cases differ in length and in the mix of signs, since centring depends on the width
// of the text; left and right put the same word at the two edges.
INSTANTIATE_TEST_SUITE_P(Frames, TextFrameSeam,
                         ::testing::Values(TextFrame{"CentredFive", "HELLO", RtfAlign::Center},
                                           TextFrame{"CentredOne", "A", RtfAlign::Center},
                                           TextFrame{"CentredMixed", "Hi, 12:30!",
                                                     RtfAlign::Center},
                                           TextFrame{"Left", "HELLO", RtfAlign::Left},
                                           TextFrame{"Right", "HELLO", RtfAlign::Right}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace seam
}  // namespace
}  // namespace lumi::test
