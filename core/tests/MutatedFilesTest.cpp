// Damaged and random files: the readers never fail their caller, never read
// outside their input, and give either a whole list or none.

#include <gtest/gtest.h>

#include <random>

#include "core/commands/clsCommandInterface.h"
#include "core/displays/DisplayDatabaseClass.h"
#include "core/settings/MostRecentlyUsed.h"
#include "core/settings/SettingsInfoClass.h"
#include "core/tests/DisplayDbTestSupport.h"

using namespace lumi;
using lumi::test::appFolder;
using lumi::test::writeBytes;

namespace {

using MutatedFiles = lumi::test::DisplayDbTest;

// Applies one to four random edits: cut the tail, overwrite a byte, insert one to three equal
// bytes, or insert a line break. A cut at position 0 empties the string, and the loop must stop
// there because `rng() % s.size()` would divide by zero.
std::string mutate(std::string s, std::mt19937& rng) {
    std::uniform_int_distribution<int> kind(0, 3);
    std::uniform_int_distribution<int> byte(0, 255);
    int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits && !s.empty(); ++e) {
        size_t at = rng() % s.size();
        switch (kind(rng)) {
            case 0:
                s.resize(at);
                break;
            case 1:
                s[at] = static_cast<char>(byte(rng));
                break;
            case 2:
                s.insert(at, std::string(1 + rng() % 3, static_cast<char>(byte(rng))));
                break;
            default:
                s.insert(at, "\r\n");
                break;
        }
    }
    return s;
}

// Builds the undamaged file with the real writer, so the mutations start from bytes the reader
// accepts. The number returned by AddNewDisplay is made current first, since the property calls
// after it fill the current display.
std::string goldenDisplays() {
    DisplayDatabaseClass db;
    for (const char* n : {"Lobby", "Stage"}) {
        db.CurrentDisplayNumber(db.AddNewDisplay(n));
        db.DisplayType("160");
        db.CommPort("COM1");
        db.TempProbeAdjust(-5);
    }
    std::string name = "Displays.dat";
    EXPECT_TRUE(db.WriteAllDisplaysToDisk(name));
    return lumi::test::readBytes(name);
}

}  // namespace

TEST_F(MutatedFiles, DisplayFileReadsWholeOrNotAtAll) {
    // The seed is fixed, so the round number printed by a failed assertion leads back to the same
    // bytes on the same standard library.
    std::mt19937 rng(20261216);
    const std::string golden = goldenDisplays();
    for (int i = 0; i < 150; ++i) {
        std::string bytes = mutate(golden, rng);
        writeBytes(appFolder() / "Displays.dat", bytes);
        DisplayDatabaseClass db;
        bool ok = db.RetrieveAllDisplayInfoFromDisk();
        if (!ok) {
            ASSERT_EQ(db.TotalDisplays(), 0) << i;
            // A refused file leaves a count of zero but still one record in the array, so the size
            // is not compared with zero.
            ASSERT_EQ(db.Records().size(), 1u) << i;
            continue;
        }
        // What was read writes and reads back to the same records.
        std::vector<DisplayRecord> first = db.Records();
        if (db.TotalDisplays() == 0) continue;
        // A changed byte can produce text that the reader takes but the writer would refuse. Only
        // records whose four texts all pass CheckStorableText can be expected to survive the round
        // trip.
        bool storable = true;
        for (const auto& r : first)
            for (const auto* t : {&r.DisplayName, &r.CommPort, &r.AppDesc, &r.Reserved1})
                storable = storable && !DisplayDatabaseClass::CheckStorableText(*t);
        if (!storable) continue;
        ASSERT_TRUE(db.WriteAllDisplaysToDisk()) << i;
        DisplayDatabaseClass again;
        ASSERT_TRUE(again.RetrieveAllDisplayInfoFromDisk()) << i;
        ASSERT_EQ(again.Records(), first) << i;
    }
}

TEST_F(MutatedFiles, RecentListAndKeyFileAndSettingsNeverFail) {
    std::mt19937 rng(42);
    // Two quoted items and one plain item with a comma, so that edits hit both forms of a line.
    const std::string mru = "\"C:\\a.LQ3\"\r\n\"C:\\b, c.LQ3\"\r\nplain, item\r\n";
    std::string keys;
    // The literal is split after `\xFF` because B is a hex digit and would otherwise be read as
    // part of the escape.
    for (int i = 0; i < 16; ++i)
        keys += "K" + std::to_string(i) +
                "\xFF"
                "B\xFF\xFF\r\n";
    const std::string ini =
        "[LumicueLite]\r\nDisplayHeight=12\r\nDelayStep=0.5\r\nPlayAutoEnable=False\r\n";
    for (int i = 0; i < 100; ++i) {
        writeBytes(appFolder() / "LumicueLite.MRU", mutate(mru, rng));
        MostRecentlyUsed m;
        // The empty body is intended: the walk has to reach an empty name by itself, and a list
        // that never ended would hang here.
        for (std::string s = m.GetFirstFileName(); !s.empty(); s = m.GetNextFile()) {
        }
        ASSERT_GE(m.TotalFilesInList(), 0);

        writeBytes(appFolder() / "db" / "LumicueLite.dat", mutate(keys, rng));
        {
            clsCommandInterface table(clsCommandInterface::Mode::ReadOnly);
            // However damaged the key file is, the table keeps at least 14 commands. The loop
            // below then asks for the bytes of each one, numbered from 1, and only cares that no
            // call fails.
            ASSERT_GE(table.iTotalCommands(), 14);
            for (int16_t n = 1; n <= table.iTotalCommands(); ++n) (void)table.sCommandBytesByNum(n);
        }

        writeBytes(appFolder() / "LumicueLite.ini", mutate(ini, rng));
        SettingsInfoClass s;
        // There is no assertion because the result of a damaged file is open; an exception from
        // the load is what would fail the test.
        s.GetSettingsFromDisk();
    }
}
