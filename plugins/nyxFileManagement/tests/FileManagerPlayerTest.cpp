// The file manager against the PC display player over loopback TCP.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/displays/DisplayDatabaseClass.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "plugins/nyxFileManagement/FileManagerModel.h"
#include "tests/support/ZqxLauncher.h"
#include "transmission/control/nyxDispTrans.h"

using namespace lumi;
namespace fs = std::filesystem;

namespace {

// Runs the model without windows: the service lambdas take their answers from `chosen`, `convert`
// and `photo`, and leave what happened in `actions` and `lastStatus`. The model works on `trans`,
// which is therefore declared before it and outlives it.
class FileManagerPlayer : public testing::Test {
  protected:
    void SetUp() override {
        // Written before the model and its connections exist, so that they apply to the whole
        // test.
        for (auto [k, v] :
             {std::pair{"MessageResponseTime", "3000"}, std::pair{"TransmitRetry", "2"},
              std::pair{"ConnectTimeOut", "3000"}, std::pair{"DebugMode", "Off"}})
            SetRegValue("Lumicue3", "Settings", k, v);
        base = fs::path(dir.path().toStdString());
        zqx = std::make_unique<test::ZqxLauncher>(ZQX_PROGRAM, base / "player",
                                                  test::ZqxLauncher::Options{});
        // A fatal failure here ends SetUp before the model is built; TearDown still runs, and
        // resetting the empty pointer does nothing.
        ASSERT_TRUE(zqx->ready());
        // The list holds these two displays alone, whatever an earlier test left.
        DisplayDatabaseClass displays;
        // Both entries share the player's address and port, so NoNode differs from Lobby in its
        // empty ID list and not in how the network is reached.
        for (auto [name, ids] : {std::pair{"Lobby", "1"}, std::pair{"NoNode", ""}}) {
            displays.CurrentDisplayNumber(displays.AddNewDisplay(name));
            displays.DisplayType("164");
            displays.DisplayIDs(ids);
            displays.DisplayWidth(96);
            displays.DisplayHeight(16);
            displays.ConnectionMethod(2);
            displays.IPAddress("127.0.0.1");
            displays.CommPort(std::to_string(zqx->port()));
        }
        std::string target = "Displays.dat";
        ASSERT_TRUE(displays.WriteAllDisplaysToDisk(target)) << displays.LastFileError();

        FileManagerModel::Services s;
        // An empty `chosen` acts as a chooser that was cancelled.
        s.chooseDisplay = [this]() -> std::optional<std::string> { return chosen; };
        s.runTransfer = [this](ConnectAndUpdate& job) {
            // Recorded before Activate(), because the job's action is set back to None once the
            // exchange has begun.
            actions.push_back(job.iHandleAction);
            job.Activate();
            lastStatus = job.view().lblConnectionStatus;
        };
        // Fills in the options and presses Send, as a user would in the dialog.
        s.runOptions = [this](ConversionOptions& o) {
            o.optConvertFrame = convert;
            o.chkConvertPhoto = photo;
            o.cmdSend_Click();
        };
        model = std::make_unique<FileManagerModel>(trans, s);
        model->Form_Load();
    }
    void TearDown() override {
        // The model goes first, while the control it refers to still has its connection.
        model.reset();
        trans.CloseConnectionToDisplay();
    }

    // The default size equals the 96 x 16 of the displays set up above, so a picture needs no
    // scaling unless a test asks for another size.
    std::string picture(const std::string& name, int w = 96, int h = 16) const {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(qRgb(0, 128, 255));
        const fs::path path = base / name;
        EXPECT_TRUE(img.save(QString::fromStdString(path.string()), "BMP"));
        return path.string();
    }
    // Makes three frames of 16 x 24 pixels at three bytes each, 1152 bytes a frame, with red at 0,
    // 80 and 160 so that the frames differ. Gives an empty string when ffmpeg cannot be run or
    // fails, which the caller has to check.
    std::string movie(const std::string& name) const {
        const fs::path raw = base / "movie.rgb";
        {
            // The inner block closes the stream, so all bytes are on disk before ffmpeg reads the
            // file.
            std::ofstream out(raw, std::ios::binary);
            for (int f = 0; f < 3; ++f)
                for (int p = 0; p < 16 * 24; ++p)
                    out.put(char(f * 80)).put(char(40)).put(char(200));
        }
        const fs::path path = base / name;
        const std::string cmd =
            "ffmpeg -nostdin -hide_banner -loglevel error -y -f rawvideo -pix_fmt rgb24 -s 16x24 "
            "-r 10 -i '" +
            raw.string() + "' -c:v rawvideo -pix_fmt bgr24 '" + path.string() + "'";
        return std::system(cmd.c_str()) == 0 ? path.string() : std::string();
    }
    std::vector<std::string> dirNames() const {
        std::vector<std::string> names;
        for (const DirRow& r : model->directory()) names.push_back(r.FileName);
        return names;
    }
    // Rows count from 1, as selectDirectory() expects, and 0 means absent: the third name gives 3
    // and is found at directory()[2].
    int rowOf(const std::string& name) const {
        const auto names = dirNames();
        const auto it = std::find(names.begin(), names.end(), name);
        return it == names.end() ? 0 : static_cast<int>(it - names.begin()) + 1;
    }
    void connect(const std::string& name) {
        chosen = name;
        // Cleared so that `actions` holds what this connect alone started.
        actions.clear();
        model->mnuConnectionConnect_Click();
    }

    QTemporaryDir dir;
    fs::path base;
    std::unique_ptr<test::ZqxLauncher> zqx;
    ScopedScriptedMessageBoxes boxes;
    nyxDispTrans trans;
    std::unique_ptr<FileManagerModel> model;
    std::optional<std::string> chosen;
    std::vector<int> actions;
    std::string lastStatus;
    bool convert = false, photo = false;
};

// One long run against a single player, where every part builds on the files and the play order
// left by the parts before it; moving a step changes the counts and rows expected later.
TEST_F(FileManagerPlayer, FilesPlayOrderAndDisplayOperations) {
    connect("Lobby");
    ASSERT_TRUE(model->Connected()) << lastStatus;
    EXPECT_EQ(model->status().connection, "Connected");
    EXPECT_EQ(model->status().displayName, "Lobby");
    EXPECT_EQ(model->status().node, "Display ID:1  ");
    EXPECT_TRUE(model->menus().dirOps);
    EXPECT_EQ(actions, std::vector<int>{ConnectAndUpdate::Connect});
    // Files the player had at the start, compared with the directory after it has been cleared at
    // the end.
    const std::size_t before = model->directory().size();

    // A picture as it is, then converted photographic, then a movie converted.
    EXPECT_TRUE(model->UploadFileToDisplay(picture("ASIS.BMP")));
    EXPECT_EQ(model->status().message, "File Sent Successfully!");
    model->RefreshDirectory();
    EXPECT_EQ(model->status().message, "Directory information retrieved!");
    ASSERT_GT(rowOf("ASIS.BMP"), 0);
    // A copy, since later refreshes replace the directory rows.
    const DirRow asis = model->directory()[static_cast<size_t>(rowOf("ASIS.BMP") - 1)];
    EXPECT_EQ(asis.icon, "GRAPHIC");
    EXPECT_TRUE(asis.status == "Used" || asis.status == "Not Used");
    EXPECT_EQ(asis.time.size(), 8u);

    convert = true;
    photo = true;
    std::size_t count = model->directory().size();
    // At 40 x 30 the picture does not match the display, so it goes through conversion. The check
    // asks for growth and leaves open how many files result.
    EXPECT_TRUE(model->UploadFileToDisplay(picture("photo.bmp", 40, 30)));
    model->RefreshDirectory();
    EXPECT_GT(model->directory().size(), count);
    // Send also stores the chosen options, here the photographic one.
    EXPECT_EQ(GetRegValue("LumicueLite", "FileManagement", "ConvertPhoto", ""), "1");

    photo = false;
    const std::string avi = movie("clip.avi");
    ASSERT_FALSE(avi.empty());
    count = model->directory().size();
    EXPECT_TRUE(model->UploadFileToDisplay(avi));
    model->RefreshDirectory();
    // The player reports a type that plays movies whole: one file.
    EXPECT_EQ(model->directory().size(), count + 1);
    // For a display that takes native frames the movie becomes one file a frame.
    {
        // Built by hand on the same open connection, so the sign type can be set to 161 here
        // instead of the one the player reports.
        ConnectAndUpdate job(trans);
        job.runOptions = [](ConversionOptions& o) {
            o.optConvertFrame = true;
            o.cmdSend_Click();
        };
        job.sSignType.signtype(161);
        job.sSignType.pix_width(96);
        job.sSignType.pix_height(16);
        job.iHandleAction = ConnectAndUpdate::SendOne;
        job.sFileToSend = avi;
        job.Activate();
        EXPECT_TRUE(job.bGood);
        EXPECT_TRUE(job.conversionErrors().empty()) << job.conversionErrors().front();
        // One step for each of the three frames and one more.
        EXPECT_EQ(job.view().progressMax, 3 + 1);
        EXPECT_EQ(job.view().lblConnectionStatus, "File Sent!");
        model->RefreshDirectory();
        // `count` was taken before the movie was sent at all: one file from the whole movie plus
        // three single frames make four.
        EXPECT_EQ(model->directory().size(), count + 4);
    }

    // Three files dropped, the middle one missing: two sent, one refresh.
    convert = false;
    // Cleared so that the list below shows the drop alone: two sends (4) and one directory read
    // (3), with nothing started for the missing file.
    actions.clear();
    model->DropFiles({picture("DROP1.BMP"), (base / "GONE.BMP").string(), picture("DROP3.BMP")});
    EXPECT_EQ(actions, (std::vector<int>{4, 4, 3}));
    EXPECT_GT(rowOf("DROP1.BMP"), 0);
    EXPECT_GT(rowOf("DROP3.BMP"), 0);
    EXPECT_EQ(model->lblDirInfo(), "Directory Information: You are currently using " +
                                       std::to_string(model->directory().size()) +
                                       " frames out of a possible " +
                                       std::to_string(model->signType().tot_frames()) + " frames");

    // Delete one file.
    boxes->answer(vbYes);
    model->selectDirectory(rowOf("ASIS.BMP"));
    model->mnuDispOpsDelete_Click();
    EXPECT_EQ(boxes->shown().back().prompt, "Are you sure you want to delete ASIS.BMP?");
    EXPECT_EQ(model->status().message, "ASIS.BMP deleted!");
    // The row disappears from the model at once; the refresh that follows shows that the player
    // has dropped the file as well.
    EXPECT_EQ(rowOf("ASIS.BMP"), 0);
    model->RefreshDirectory();
    EXPECT_EQ(rowOf("ASIS.BMP"), 0);

    // A play order made from two directory files, edited and sent.
    PlayOrderEditor& po = model->playOrder();
    // Starts from an empty order, so the entries sent later are exactly the two dropped ones.
    po.setOrder(classPLAY_ORDER());
    const std::string drag = po.StartDragFromDirectory({"DROP1.BMP", "DROP3.BMP"});
    boxes->answer(vbYes);  // the second goes to the end
    po.DropOnPlayOrder(drag, 0, false);
    // Entries count from 1 here, so this is DROP3.BMP, found at rows()[1] after the read back.
    po.select(2);
    // Stands in for the entry dialog. The delay is given in seconds, so 2.5 is read back as
    // 2500ms, and 5001 is read back as "Scroll Left To Right".
    po.setEntryDialog([](PlayOrderEntryEdit& e) {
        e.bCancelled = false;
        e.lDelay = 2.5;
        e.lPrefix = 5001;
        e.lSuffix = 0;
    });
    po.mnuPlayOrderEdit_Click();
    ASSERT_TRUE(po.Changed());
    // Menu states are computed on request, so they are brought up to date before sendNewPO is
    // read.
    model->UpdateMenuStates(false);
    EXPECT_TRUE(model->menus().sendNewPO);
    actions.clear();
    model->mnuPlayOrderSendNewPO_Click();
    EXPECT_EQ(model->status().message, "Play Order has been updated successfully") << lastStatus;
    EXPECT_EQ(lastStatus, "Play has been Restarted on the sign.");
    EXPECT_FALSE(po.Changed());

    // Read back on a fresh connection: the rows of the player's order.
    connect("Lobby");
    ASSERT_TRUE(model->Connected());
    ASSERT_EQ(model->playOrder().rows().size(), 2u);
    // The entry that was not edited shows the values a dropped file gets: 1000ms and no effects.
    EXPECT_EQ(model->playOrder().rows()[0],
              (PlayOrderRow{"DROP1.BMP", "GRAPHIC", "1000ms", "No Effect", "No Effect"}));
    EXPECT_EQ(model->playOrder().rows()[1], (PlayOrderRow{"DROP3.BMP", "GRAPHIC", "2500ms",
                                                          "Scroll Left To Right", "No Effect"}));
    EXPECT_EQ(model->lblPOInfo(),
              "Play Order Information: You are currently using 2 entries out "
              "of a possible " +
                  std::to_string(model->signType().tot_plays()) + " entries.");
    const classPLAY_POLL poll = trans.PollPlayOnDisplay();
    EXPECT_EQ(poll.play_loaded(), 1);

    // Stop, restart, clear.
    model->mnuSignOpsStopPlay_Click();
    EXPECT_EQ(model->status().message, "Play has been stopped!");
    model->mnuSignOpsPlay_Click();
    EXPECT_EQ(model->status().message, "Play Restarted!");
    model->mnuSignOpsClearSign_Click();
    EXPECT_EQ(model->status().message, "Display Cleared!");
    // Clearing the sign leaves the play order in the window as it was.
    EXPECT_EQ(model->playOrder().rows().size(), 2u);

    // Closing with an unsent change sends it on Yes.
    model->playOrder().select(1);
    model->playOrder().mnuPlayOrderDelete_Click();
    boxes->answer(vbYes);
    model->Form_Unload();
    EXPECT_EQ(boxes->shown().back().title, "Play Order Modified Without Being Saved");
    EXPECT_FALSE(model->Connected());
    EXPECT_EQ(model->lblDirInfo(), "Not Connected");
    connect("Lobby");
    ASSERT_EQ(model->playOrder().rows().size(), 1u);
    EXPECT_EQ(model->playOrder().rows()[0].FileName, "DROP3.BMP");

    // Clear the directory: play stops first.
    model->mnuDirOpsClearDirectory_Click();
    EXPECT_EQ(model->status().message, "Display directory cleared!");
    EXPECT_TRUE(model->directory().empty());
    model->RefreshDirectory();
    // Compared as "no more than at the start", since the player may list files of its own again
    // after a refresh.
    EXPECT_LT(model->directory().size(), before + 1);
}

TEST_F(FileManagerPlayer, DisplaysThatCannotBeReachedFailAsAConnection) {
    // One display is listed without an ID and the other is not listed at all; both must end in the
    // same status text and leave the model disconnected.
    for (const char* name : {"NoNode", "NotInTheList"}) {
        connect(name);
        EXPECT_FALSE(model->Connected()) << name;
        EXPECT_EQ(lastStatus, "Unable to connect to the display.") << name;
        EXPECT_EQ(model->status().connection, "Disconnected");
        EXPECT_EQ(model->lblDirInfo(), "Not Connected");
    }
    // A cancelled chooser starts no transfer and shows no message.
    chosen.reset();
    actions.clear();
    model->mnuConnectionConnect_Click();
    EXPECT_TRUE(actions.empty());
    EXPECT_TRUE(boxes->shown().empty());
}

// Up to 15 characters a path is shown whole. The 16 of the second path become two dots and the
// last 13 characters, which is 15 again.
TEST(ConnectAndUpdate, ShownNamesOfFifteenAndSixteenCharacters) {
    EXPECT_EQ(ConnectAndUpdate::ShownName("/tmp/abcdefghij"), "/tmp/abcdefghij");
    EXPECT_EQ(ConnectAndUpdate::ShownName("/tmp/abcdefghijk"), "..p/abcdefghijk");
}

}  // namespace
