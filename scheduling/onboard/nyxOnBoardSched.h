#pragma once

// The on-board scheduler's plug-in face: its settings (which schedule
// database to use) and the plug-in class the host starts.

#include <QObject>
#include <memory>
#include <string>

#include "platform/qt/QtText.h"
#include "pluginhost/PluginContract.h"
#include "scheduling/onboard/clsScheduleAccess.h"

namespace lumi::onboard {

inline const QString kProject = QStringLiteral("nyxOnBoardScheduler");
const lumi::plugin::PluginTexts& pluginTexts();

// The schedule database setting: "Lumicue3"/"OnBoardScheduler"/"DisplayDatabase";
// without one, the empty "OnBoardSchedule.mdb" shipped into the program folder.
class clsOnBoardSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::string DisplayDatabase READ DisplayDatabase WRITE DisplayDatabase)

  public:
    static constexpr const char* ClassID = "{2F8C4A19-7D3E-4B60-A1C5-9E04D7B3F612}";

    explicit clsOnBoardSettings(QObject* parent = nullptr);

    const std::string& DisplayDatabase() const { return displayDatabase_; }
    void DisplayDatabase(const std::string& path) { displayDatabase_ = path; }
    Q_INVOKABLE void LoadSettings();
    Q_INVOKABLE void SaveSettings();

  private:
    std::string displayDatabase_;
};

// The library's one settings object, made on first use.
clsOnBoardSettings& sharedSettings();

// What a start prepares for the schedule window: the store on the chosen
// database and the display the window starts with (empty: it chooses).
struct SchedulerStart {
    std::unique_ptr<clsScheduleAccess> store;
    std::string sDisplay;
};

class nyxOnBoardSched : public lumi::plugin::PluginBase {
    Q_OBJECT

  public:
    static constexpr const char* ClassID = "{9A4E61D2-3B7F-4C85-8E2A-5D0C1F6B7E93}";

    explicit nyxOnBoardSched(QObject* parent = nullptr);

    void StartPlugin(QObject*& bActive) override;
    Q_INVOKABLE void StartFrameFeature(QObject*& fMyFrm);

    // Loads the settings, opens the store on the stored database (its message
    // when there is none) and reads the document's current display. False when
    // asking the document failed.
    [[nodiscard]] static bool prepare(QObject* bActive, SchedulerStart& start);
};

}  // namespace lumi::onboard
