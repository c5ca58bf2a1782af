// Variable transmission against a scripted display over loopback TCP:
// batching, numbering, cancel, refusals and the restricted-word cleaning.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/RegAccess.h"
#include "platform/RegistryStore.h"
#include "pluginhost/nyxPluginMaster.h"
#include "plugins/nyxVariablePlugin/clsVarUpdater.h"
#include "plugins/nyxVariablePlugin/nyxVariables.h"
#include "tests/support/TestEnvironment.h"
#include "transmission/control/nyxDispTrans.h"
#include "transmission/link/tests/LinkPeers.h"
#include "transmission/link/tests/ScriptedDisplay.h"

using namespace lumi;
using lumi::test::Answer;
namespace fs = std::filesystem;

namespace {

// One frame as the tests compare it: the command byte, the function byte and the data that
// follows.
struct Sent {
    int cmd, fnc;
    std::string data;
};

// A test writes variables through a store, calls open(), sends with a clsVarUpdater on control and
// then reads through sent() what reached the display.
class VariableUpdaterTest : public testing::Test {
  protected:
    void SetUp() override {
        (void)RegistryStore::instance().deleteKey(HKEY_LOCAL_MACHINE, "Software\\Vornex\\Lumicue3");
        for (auto [k, v] : {std::pair{"MessageResponseTime", "3000"},
                            std::pair{"TransmitRetry", "1"}, std::pair{"ConnectTimeOut", "3000"},
                            std::pair{"DebugMode", "Off"}, std::pair{"BufferedXmit", "False"}})
            SetRegValue("Lumicue3", "Settings", k, v);
        // The data folder is taken from libraryFolder(), so the library folder has to be set
        // first. Each test then works in a temporary folder of its own.
        folder = test::makeTempDir("updater");
        clsVariableAccess::setLibraryFolder(folder.string());
        clsVariableAccess::setDataFolder(clsVariableAccess::libraryFolder());
    }

    // Opens the control to a scripted display answering frame i (from 0) with
    // answers[i], or ok.
    void open(std::vector<Answer> answers = {}) {
        // The peer's callback holds a bare pointer to the display, so the old peer has to go
        // before the display is replaced. This matters when a test calls open() more than once, as
        // the attribute cases do.
        peer.reset();
        display = std::make_unique<test::ScriptedDisplay>();
        display->script(std::move(answers));
        peer = std::make_unique<test::TcpPeer>(
            [d = display.get()](std::string_view in) { return d->onBytes(in); });
        classCONNECTION_METHOD m;
        m.HowToConnect(NetworkConnect);
        m.IPAddress("127.0.0.1");
        m.CommPort(std::to_string(peer->port()));
        m.dispID(1);
        // ASSERT_TRUE needs a function returning void, so a failed connection is reported here and
        // not through a return value.
        ASSERT_TRUE(control.OpenConnectionToDisplay(m)) << control.LastErrorMessage();
    }

    // Takes each kept frame apart by position: byte 2 of the body is the command, byte 6 the
    // function, and the data starts at byte 7.
    std::vector<Sent> sent() const {
        std::vector<Sent> out;
        for (const auto& f : display->frames())
            if (f.cmd() == 9 || f.cmd() == 10)  // the link's own frames left out
                out.push_back({static_cast<std::uint8_t>(f.body[2]),
                               static_cast<std::uint8_t>(f.body[6]), f.body.substr(7)});
        return out;
    }
    // The entry count (first data byte) of each frame of CMD cmd, FNC fnc.
    std::vector<int> counts(int cmd, int fnc) const {
        // The cast to an unsigned byte matters for large records: a count of 249 would come back
        // as -7 where char is signed. A frame without data has no count and is passed over.
        std::vector<int> out;
        for (const auto& s : sent())
            if (s.cmd == cmd && s.fnc == fnc && !s.data.empty())
                out.push_back(static_cast<std::uint8_t>(s.data[0]));
        return out;
    }

    fs::path folder;
    // Members are destroyed in reverse order: control first, then the peer, and last the display
    // that the peer's callback points to.
    std::unique_ptr<test::ScriptedDisplay> display;
    std::unique_ptr<test::TcpPeer> peer;
    nyxDispTrans control;
};

// Relies on AllVariables returning number order. The count must not exceed the edition's total,
// because resize would then append default entries.
std::vector<clsVarSetupInfo> firstVariables(const VariableEdition& e, int count) {
    auto all = AllVariables(e);
    all.resize(static_cast<size_t>(count));
    return all;
}

// Four texts of 250 make 1000 characters, or 1012 with the number byte and two length bytes of
// each entry, and a fourth entry no longer goes in. So 20 variables leave as six batches of 3 and
// one of 2.
TEST_F(VariableUpdaterTest, DataGoesInBatchesOfAtMostAThousandCharacters) {
    {
        clsVariableAccess store;
        for (std::int16_t n = 1; n <= 20; ++n)
            store.VariableData(n, std::string(250, 'a' + n % 26));
    }
    open();
    clsVarUpdater u;
    u.nyxTransmitionCTL = &control;
    u.VarsToSend = firstVariables(VariableEdition::general(), 20);
    std::vector<int> percents;
    QObject::connect(&u, &clsVarUpdater::PercentCompleteData,
                     [&](std::int16_t& p, bool&) { percents.push_back(p); });
    std::int16_t dest = 1;
    EXPECT_TRUE(u.UpdateVariableDataOnDisplay(dest));
    EXPECT_EQ(counts(9, 3), (std::vector<int>{3, 3, 3, 3, 3, 3, 2}));
    // Progress is reported for each variable, not for each batch: 20 events, the first at 1 of 20,
    // which is 5 percent.
    ASSERT_EQ(percents.size(), 20u);
    EXPECT_EQ(percents.front(), 5);
    EXPECT_EQ(percents.back(), 100);
    // The first entry: number 1, length 250, the text.
    const auto first = sent().front().data;
    EXPECT_EQ(static_cast<std::uint8_t>(first[1]), 1);
    // The length is two bytes, low byte first. Both are cast to unsigned, since 250 in a signed
    // char would be -6 and spoil the sum.
    EXPECT_EQ(static_cast<std::uint8_t>(first[2]) | static_cast<std::uint8_t>(first[3]) << 8, 250);
    // Variable 1 was filled with 'a' + 1 % 26, hence the letter b.
    EXPECT_EQ(first.substr(4, 250), std::string(250, 'b'));
}

TEST_F(VariableUpdaterTest, ARefusedBatchInTheMiddleFailsTheSendAndTheRestStillGoes) {
    {
        clsVariableAccess store;
        for (std::int16_t n = 1; n <= 20; ++n) store.VariableData(n, std::string(250, 'z'));
    }
    // Answers count from frame 0, so the refusal meets frame 2, the second batch; frames after the
    // script's end get ok. Seven data frames in all show that the refused batch is not sent again.
    open({Answer::ok(), Answer::ok(), Answer::refuse(3)});  // the link's frame, then batches
    clsVarUpdater u;
    u.nyxTransmitionCTL = &control;
    u.VarsToSend = firstVariables(VariableEdition::general(), 20);
    std::int16_t dest = -1;
    EXPECT_FALSE(u.UpdateVariableDataOnDisplay(dest));
    EXPECT_EQ(counts(9, 3), (std::vector<int>{3, 3, 3, 3, 3, 3, 2}));
}

// A record holds at most 249 entries, so 256 text variables of the XJQ edition split into 249 and
// 7, and its 160 cell variables go under a command of their own. With no variables the general
// edition still sends a record with count 0 and succeeds, while the XJQ edition sends nothing and
// fails.
TEST_F(VariableUpdaterTest, AttributeRecordsAndTheEmptySet) {
    struct Case {
        const VariableEdition* edition;
        int variables;
        std::vector<int> variableRecords;  // CMD 9 FNC 4
        std::vector<int> cellRecords;      // CMD 10 FNC 4
        bool result;
    };
    const Case cases[] = {
        {&VariableEdition::general(), 180, {180}, {}, true},
        {&VariableEdition::general(), 0, {0}, {}, true},
        {&VariableEdition::xjq(), 249, {249}, {}, true},
        {&VariableEdition::xjq(), 256, {249, 7}, {}, true},
        {&VariableEdition::xjq(), 416, {249, 7}, {160}, true},
        {&VariableEdition::xjq(), 0, {}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.edition->header) + " " + std::to_string(c.variables));
        open();
        clsVarUpdater u(*c.edition);
        u.nyxTransmitionCTL = &control;
        u.VarsToSend = firstVariables(*c.edition, c.variables);
        // Starts at a value no percentage has, so a missing progress event shows up as a failure
        // below.
        int last = -1;
        QObject::connect(&u, &clsVarUpdater::PercentCompleteAtts,
                         [&](std::int16_t& p, bool&) { last = p; });
        std::int16_t dest = -1;
        EXPECT_EQ(u.UpdateVariableAttributesOnDisplay(dest), c.result);
        EXPECT_EQ(counts(9, 4), c.variableRecords);
        EXPECT_EQ(counts(10, 4), c.cellRecords);
        if (c.variables > 0) {
            EXPECT_EQ(last, 100);
        }
        // Closed before the next round, where open() destroys the peer this connection leads to.
        control.CloseConnectionToDisplay();
    }
}

// In the XJQ edition both kinds are numbered from 0 on the line: text variable 1 goes out as 0,
// and cell variable 257 as cell 0. The general edition sends variable 1 as 1, as the batch test
// shows.
TEST_F(VariableUpdaterTest, NumberingOfTheXjqEditionAndTheEmptyDataSet) {
    {
        clsVariableAccess store(VariableEdition::xjq());
        store.VariableData(1, "first");
        store.VariableData(257, "cell");
        store.VariableColor(257, "3");
    }
    open();
    clsVarUpdater u(VariableEdition::xjq());
    u.nyxTransmitionCTL = &control;
    u.VarsToSend = {{true, 1}, {false, 257}};
    std::int16_t dest = 0;
    EXPECT_TRUE(u.UpdateVariableDataOnDisplay(dest));
    EXPECT_EQ(control.DestinationNode(), 0);
    EXPECT_TRUE(u.UpdateVariableAttributesOnDisplay(dest));
    const auto s = sent();
    // Data and attributes each take one frame for the text variable and one for the cell variable,
    // in that order.
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0].cmd, 9);  // single text write: number 0
    EXPECT_EQ(s[0].fnc, 1);
    EXPECT_EQ(static_cast<std::uint8_t>(s[0].data[0]), 0);
    EXPECT_NE(s[0].data.find("first"), std::string::npos);
    EXPECT_EQ(s[1].cmd, 10);  // single cell write: cell 0
    EXPECT_EQ(static_cast<std::uint8_t>(s[1].data[0]), 0);
    EXPECT_EQ(s[3].cmd, 10);  // cell attributes: one entry, cell 0, colour 3
    // The length 3 is given because the text holds a zero byte; without it the string would end
    // after the first byte.
    EXPECT_EQ(s[3].data.substr(0, 3), std::string("\x01\x00\x03", 3));

    // Nothing to send: single writes send nothing.
    u.VarsToSend.clear();
    EXPECT_FALSE(u.SetTextVarsByNonMultiWrite(dest));
    EXPECT_EQ(sent().size(), 4u);
}

// The handler sets the flag through its reference argument. The first progress event comes before
// the first batch leaves, so no variable frame reaches the display.
TEST_F(VariableUpdaterTest, CancelInTheFirstProgressEventSendsNothing) {
    open();
    clsVarUpdater u;
    u.nyxTransmitionCTL = &control;
    u.VarsToSend = firstVariables(VariableEdition::general(), 20);
    QObject::connect(&u, &clsVarUpdater::PercentCompleteData,
                     [&](std::int16_t&, bool& cancel) { cancel = true; });
    std::int16_t dest = 1;
    EXPECT_FALSE(u.UpdateVariableDataOnDisplay(dest));
    EXPECT_FALSE(u.UpdateVariableAttributesOnDisplay(dest));  // the flag stays set
    EXPECT_TRUE(sent().empty());
}

TEST_F(VariableUpdaterTest, ARestrictedWordGoesOutAsAsterisks) {
    const fs::path list = folder / "badwords.dat";
    // The temporary stream closes at the end of this statement, so the list is on disk before
    // anything reads it.
    std::ofstream(list, std::ios::binary) << "#TRUE#\r\n\"cat\"\r\n";
    SetRegValue("Lumicue3", "BadWordPlugin", "DatDir", list.string());
    SetRegValue("Lumicue3", "BadWordPlugin", "Enabled", "TRUE");
    {
        clsVariableAccess store;
        store.VariableData(2, "Cat scattered cat");
    }
    open();
    nyxPluginMaster host;
    clsVarUpdater u;
    u.nyxTransmitionCTL = &control;
    // The other tests leave this unset; here the updater gets a plug-in host, which is declared
    // first and so outlives it.
    u.nyxPluginCTL = &host;
    u.VarsToSend = {{true, 2}};
    std::int16_t dest = 1;
    EXPECT_TRUE(u.UpdateVariableDataOnDisplay(dest));
    const auto s = sent();
    ASSERT_EQ(s.size(), 1u);
    // Whole words match in either letter case, and the "cat" inside "scattered" stays. Each letter
    // becomes one asterisk, so the length is unchanged: 3 + 1 + 9 + 1 + 3 = 17.
    EXPECT_EQ(s[0].data.substr(4), "*** scattered ***");
    EXPECT_EQ(static_cast<std::uint8_t>(s[0].data[2]), 17);
}

}  // namespace
