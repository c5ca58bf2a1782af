#pragma once

// Fixtures of the schedule editor's tests: a scheduler database on each
// engine that the editor's settings point at, the display file, and a way to
// answer the editor's modal windows while they run.

#include <gtest/gtest.h>

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "scheduling/database/tests/SchedulerTestSupport.h"

namespace lumi::test {

struct DisplaySpec {
    std::string name;
    int method = 1;  // 1 direct, 2 network, 3 modem
    std::string type = "101";
};

// Writes "Displays.dat" in the program folder with these displays.
void writeDisplayFile(const std::vector<DisplaySpec>& displays);
// Removes it.
void removeDisplayFile();

// The editor's database on one engine: the schema made, the settings'
// AdminPath pointing at it, lock waits shortened.
class EditorDbTest : public ::testing::TestWithParam<DbEngine> {
  protected:
    void SetUp() override;
    void TearDown() override;
    // SignList rows, enabled or not, through the layer.
    void addSign(const std::string& name, bool enabled);
    long long count(const QString& sql, const QVariantList& binds = {});

    std::unique_ptr<ScratchDatabase> scratch;
    SchedulerDatabase db;
};

// Runs `drive` on the next modal dialog named `name` once it shows (polling
// from the event loop), e.g. to fill in and press its buttons.
void whenModalShows(const char* name, std::function<void(QDialog&)> drive);

}  // namespace lumi::test
