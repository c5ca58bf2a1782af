#pragma once

// The schedule editor's public entry: opens the schedule entry dialog for a
// new or an existing entry and registers the playfile for every destination
// chosen, or registers one without a window. No state between calls.

#include <QObject>
#include <QString>
#include <string>

namespace lumi::pcsched {

class clsHeaderType;

class clsScheduleInterface : public QObject {
    Q_OBJECT

  public:
    static constexpr const char* ClassID = "{C43A8E17-2F6B-4D91-B05E-8A7D3C1E6F24}";

    explicit clsScheduleInterface(QObject* parent = nullptr) : QObject(parent) {}

    // cDefaultSchedule null: a new header (start now, stop in an hour, code
    // 508, or 0 under the older daily setting) is made and handed back (the
    // caller owns it). bGetStatus: true when saved and every registration
    // was written or declined by the user; false when cancelled, deleted or
    // a registration failed.
    Q_INVOKABLE void CreateNewSchedule(QString& sDefaultPlayfile, QString& sDefaultDisplays,
                                       QObject*& cDefaultSchedule, bool& bGetStatus);
    Q_INVOKABLE bool EditSchedule(QString& sDefaultPlayfile, QString& sDefaultDisplays,
                                  QObject*& cDefaultSchedule, QString& iReoccurCode);
    Q_INVOKABLE void QuickAddSchedule(QString& sFrameFile, QString& sDestination,
                                      QObject*& obHeader);

    // The same for in-library callers, in the system's text.
    static bool createNew(const std::string& playfile, const std::string& display,
                          clsHeaderType* header);
    static bool edit(const std::string& playfile, const std::string& display, clsHeaderType& header,
                     const std::string& code);
};

}  // namespace lumi::pcsched
