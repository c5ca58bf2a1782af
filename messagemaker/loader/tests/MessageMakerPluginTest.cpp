// The message-maker module through the real plug-in host: its catalogue, the
// document road (frame inserted or replaced, cancel, a refused frame, a long
// default delay) and the frame-editor road on the real frame editor.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include "core/FrameInfoObject.h"
#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/FrameInfoClass.h"
#include "core/settings/SettingsInfoClass.h"
#include "dialogs/frameeditor/tests/EditorWindowSupport.h"
#include "messagemaker/loader/kvMMInterface.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "pluginhost/nyxPluginMaster.h"
#include "tests/support/TestEnvironment.h"

namespace lumi::test {

// Stands in for the playfile document: its grid row, playfile, current
// display, frame insertion (refused at `limit` frames) and refresh.
class FixtureGrid : public QObject {
    Q_OBJECT
    Q_PROPERTY(int row READ row)
  public:
    int row() const { return row_; }
    // Public so that a test can choose the row; it counts from 1, as frames do.
    int row_ = 1;
};

// Offers by name just what StartPlugin asks for. It keeps a reference to the playfile, which
// therefore has to outlive it, and wraps the same object in face_, from which the plug-in gets the
// playfile back.
class FixtureDocument : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* playfileframeinformation READ playfileframeinformation)
    Q_PROPERTY(QObject* gridPlayfile READ gridPlayfile)
  public:
    explicit FixtureDocument(FrameInfoClass& p) : playfile(p), face_(p) {}
    QObject* playfileframeinformation() { return &face_; }
    QObject* gridPlayfile() { return &grid; }
    // A method and not a property, matching StartPlugin, which reads it by a call while it reads
    // the two objects above as properties.
    Q_INVOKABLE QString CurrentDisplay() { return "Lobby"; }
    Q_INVOKABLE void insertrow() {
        // The refusal is silent: the unchanged frame count is the one sign the plug-in gets.
        if (playfile.TotalFrames() >= limit) return;
        // Inserting at the grid's row leaves the new frame current there and moves the old one
        // down, which is the state StartPlugin writes into.
        playfile.CurrentFrame(static_cast<int16_t>(grid.row_));
        playfile.InsertFrame();
        playfile.PlayFileHasChanged(true);
    }
    Q_INVOKABLE void RefreshMe() { ++refreshed; }
    FrameInfoClass& playfile;
    FixtureGrid grid;
    int limit = 2000;
    int refreshed = 0;

  private:
    FrameInfoObject face_;
};

namespace {

constexpr const char* kProgId = "kvMMLoader.kvMMInterface";

// Drives the plug-in with a scripted wizard. SetUp stores the display Lobby and a 5 s delay on
// disk, where the plug-in loads them itself, and run() installs an answer, starts the plug-in and
// records what the wizard was given.
class MessageMakerPlugin : public ::testing::Test {
  protected:
    void SetUp() override {
        DisplayDatabaseClass d;
        const int16_t n = d.AddNewDisplay("Lobby");
        // The setters below act on the current display, so the new one is selected first.
        d.CurrentDisplayNumber(n);
        d.DisplayType("32");
        d.DisplayWidth(160);
        d.DisplayHeight(32);
        ASSERT_TRUE(d.WriteAllDisplaysToDisk());
        playfile.TotalFrames(3);
        for (int16_t f = 1; f <= 3; ++f) {
            playfile.CurrentFrame(f);
            playfile.DelayTime(1500);
        }
        playfile.CurrentFrame(2);
        playfile.commandfile("");
        // Cleared after the edits above, so a flag found set later comes from the plug-in's run.
        playfile.PlayFileHasChanged(false);
        defaultDelay(5);
    }
    // The runner captures the fixture and is kept outside it, so it is taken away before the
    // fixture is destroyed.
    void TearDown() override { mm::setWizardRunner({}); }
    static void defaultDelay(int16_t seconds) {
        SettingsInfoClass s;
        // Loaded first so that saving changes the delay and keeps the other settings.
        s.GetSettingsFromDisk();
        s.DefaultDelay(seconds);
        ASSERT_TRUE(s.SaveSettingsToDisk());
    }
    void run(const std::string& answer) {
        mm::setWizardRunner([this, answer](DisplayDatabaseClass* d, const std::string& cmd) {
            ++runs;
            // The list is a local of StartPlugin, so its display name is copied during the call; a
            // null list is recorded as an empty name.
            seenDisplay = d ? d->DisplayName() : "";
            seenCmd = cmd;
            return answer;
        });
        QObject* active = &document;
        host.ExecuteMainStart(kProgId, active);
    }
    // Declared before document, which is built on it and holds a reference to it.
    FrameInfoClass playfile;
    FixtureDocument document{playfile};
    nyxPluginMaster host;
    int runs = 0;
    std::string seenDisplay, seenCmd;
};

TEST_F(MessageMakerPlugin, CatalogueByProgId) {
    // The owner stays in scope for the whole test, because data is a plain pointer into it.
    auto owned = com::CreateObject("kvMMLoader.PluginData");
    QObject* data = owned.get();
    ASSERT_TRUE(data);
    EXPECT_EQ(com::GetProperty(data, u"TotalPlugins").value.toInt(), 1);
    QVariantList zero{0};
    EXPECT_EQ(com::CallByName(data, u"PluginNames", zero).value.toString(), kProgId);
    // Plug-ins are numbered from 0, so 1 lies past the single entry and gives an invalid value.
    QVariantList one{1};
    EXPECT_FALSE(com::CallByName(data, u"PluginPic", one).value.isValid());
    auto ownedPlugin = com::CreateObject(kProgId);
    QObject* plugin = ownedPlugin.get();
    ASSERT_TRUE(plugin);
    EXPECT_EQ(com::CallByName(plugin, u"GetMyDescriptiveName").value.toString(),
              "Message Maker Editor");
    EXPECT_EQ(com::CallByName(plugin, u"GetMyDescription").value.toString(),
              "To edit pre-formatted messages");
    EXPECT_TRUE(com::CallByName(plugin, u"DoesFrameEdit").value.toBool());
    EXPECT_FALSE(com::CallByName(plugin, u"DoesPreTransmit").value.toBool());
}

// Three frames without command files: the one at row 2 is pushed to 3 and the new one takes its
// place with 5 s, that is 5000 ms.
TEST_F(MessageMakerPlugin, FrameWithoutCommandFileGetsANewFrameAtTheSelectedRow) {
    document.grid.row_ = 2;
    run("/out/a.cmd");
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(seenDisplay, "Lobby");
    EXPECT_EQ(playfile.TotalFrames(), 4);
    playfile.CurrentFrame(2);
    EXPECT_EQ(playfile.commandfile(), "/out/a.cmd");
    EXPECT_EQ(playfile.FrameType(), 4);
    EXPECT_EQ(playfile.DelayTime(), 5000);
    playfile.CurrentFrame(3);
    EXPECT_EQ(playfile.commandfile(), "") << "the old frame moved down one row";
    EXPECT_TRUE(playfile.PlayFileHasChanged());
    EXPECT_EQ(document.refreshed, 1);
}

// The frame already has a command file, so insertrow is not called. The old path reaches the
// wizard, the count stays 3, and the changed flag must come from StartPlugin itself.
TEST_F(MessageMakerPlugin, FrameWithCommandFileIsReplacedInPlaceWithALongDelay) {
    playfile.CurrentFrame(3);
    playfile.commandfile("/old/b.cmd");
    playfile.FrameType(4);
    document.grid.row_ = 3;
    defaultDelay(40);
    run("/out/b2.cmd");
    EXPECT_EQ(seenCmd, "/old/b.cmd");
    EXPECT_EQ(playfile.TotalFrames(), 3);
    playfile.CurrentFrame(3);
    EXPECT_EQ(playfile.commandfile(), "/out/b2.cmd");
    EXPECT_EQ(playfile.DelayTime(), 40000);
    EXPECT_TRUE(playfile.PlayFileHasChanged());
}

// Two ways to leave the playfile alone. An empty answer returns before insertrow and before the
// refresh; with a limit equal to the three frames present, the wizard does answer but the count
// does not grow.
TEST_F(MessageMakerPlugin, CancelAndRefusedFrameChangeNothing) {
    run("");
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(playfile.TotalFrames(), 3);
    EXPECT_FALSE(playfile.PlayFileHasChanged());
    EXPECT_EQ(document.refreshed, 0);

    document.limit = 3;  // the document's frame limit reached
    run("/out/c.cmd");
    EXPECT_EQ(playfile.TotalFrames(), 3);
    playfile.CurrentFrame(1);
    EXPECT_EQ(playfile.commandfile(), "") << "the selected frame is left alone";
    EXPECT_EQ(playfile.DelayTime(), 1500);
    EXPECT_FALSE(playfile.PlayFileHasChanged());
}

// Without a document the wizard gets a null display list and no file, and its answer is dropped
// because there is no frame to hold it.
TEST_F(MessageMakerPlugin, NoDocumentRunsTheWizardAlone) {
    mm::setWizardRunner([this](DisplayDatabaseClass* d, const std::string& cmd) {
        ++runs;
        EXPECT_EQ(d, nullptr);
        EXPECT_TRUE(cmd.empty());
        return std::string("/out/x.cmd");
    });
    host.ExecuteMainStart(kProgId, nullptr);
    EXPECT_EQ(runs, 1);
}

// The runner answers with an empty string on the first run and a path on the second, so the
// editor's box must stay empty after the first and be filled after the second.
TEST_F(MessageMakerPlugin, FrameEditorGetsTheCommandFileOnce) {
    auto display = makeDisplay(32, 160, 32);
    std::unique_ptr<clsFrm_Frame_Editor> editor;
    FrameInfoClass p;
    p.TotalFrames(2);
    p.CurrentFrame(1);
    frmFrameEditor2& w = openEditor(editor, display.get(), &p, 1);
    auto* box = findNamed<QLineEdit>(&w, "txtCommandFile");
    ASSERT_TRUE(box);
    mm::setWizardRunner([&](DisplayDatabaseClass* d, const std::string& cmd) {
        ++runs;
        seenDisplay = d ? d->DisplayName() : "";
        seenCmd = cmd;
        return runs == 1 ? std::string() : std::string("/out/frame.cmd");
    });
    QObject* self = &w;
    host.ExecuteFrameMethod(kProgId, self);  // cancelled
    EXPECT_TRUE(box->text().isEmpty());
    host.ExecuteFrameMethod(kProgId, self);
    EXPECT_EQ(runs, 2);
    // Proves that the editor's display was found by name in the stored list; otherwise the runner
    // would have received null and recorded an empty name.
    EXPECT_EQ(seenDisplay, "Lobby");
    EXPECT_EQ(box->text(), "/out/frame.cmd");
    editor->window().close();
}

}  // namespace
}  // namespace lumi::test

#include "MessageMakerPluginTest.moc"
