/*
 * Opens the schedule entry dialog and turns its result into registrations, one per destination.
 * The invokable methods convert QString and QObject arguments and pass them to createNew and edit,
 * which both end in runDialog; QuickAddSchedule goes straight to RegPlayfile. The header is the
 * shared record: the dialog works on it and the same object is then passed to each registration.
 */
#include "scheduling/pcscheduler/clsScheduleInterface.h"

#include <QDateTime>
#include <memory>
#include <optional>

#include "platform/Clock.h"
#include "platform/qt/QtText.h"
#include "scheduling/pcscheduler/DatabaseMod.h"
#include "scheduling/pcscheduler/HeaderTimes.h"
#include "scheduling/pcscheduler/RecurrenceCode.h"
#include "scheduling/pcscheduler/clsHeaderType.h"
#include "scheduling/pcscheduler/dlgTaskSchedule.h"

namespace lumi::pcsched {

namespace {

// Shows the dialog and writes one row per destination when it was saved.
bool runDialog(const std::string& playfile, const std::string& display, clsHeaderType& header,
               std::optional<int16_t> code, bool dailyOld) {
    // Declared before the dialog, which holds a pointer to it, so it is destroyed after the
    // dialog.
    clsPlayfileSavedInfo item;
    dlgTaskSchedule dlg(dailyOld);
    dlg.obTaskItem = &item;
    dlg.obTaskSchedule = &header;
    dlg.load();
    dlg.presetPlayfile(playfile);
    if (!display.empty()) dlg.presetDestination(display);
    // Applied last, so a code given by the caller comes after what load() took from the header.
    if (code) dlg.SetCode(*code);
    dlg.exec();
    if (dlg.m_bCancelled) return false;
    bool ok = true;
    // A failed registration does not end the loop; the remaining destinations are still tried and
    // the result is false. Outcomes other than Failed leave it true, as does an empty list.
    for (const std::string& destination : dlg.destinations())
        if (RegPlayfile(item.FrameFile, destination, header) == RegOutcome::Failed) ok = false;
    return ok;
}

// A header for a new entry: start now, stop in an hour, the default code.
void presetNewHeader(clsHeaderType& header, bool dailyOld) {
    // One clock reading serves all three times. The 3,600 seconds replace the 30 minutes set by
    // the header's constructor.
    const QDateTime now = fromDbTime(clock().now());
    header.Date_Time = header.Start_Time = headerTimeText(now);
    header.Stop_Time = headerTimeText(now.addSecs(3600));
    header.Reoccurrence_Code = dailyOld ? recur::kContinuous : recur::kAllWeek;
}

}  // namespace

bool clsScheduleInterface::createNew(const std::string& playfile, const std::string& display,
                                     clsHeaderType* header) {
    const bool dailyOld = DailyOptionIsOld();
    std::unique_ptr<clsHeaderType> own;
    // A caller's header is used as it stands; only the one made here is preset, and it is
    // destroyed on return.
    if (!header) {
        own = std::make_unique<clsHeaderType>();
        header = own.get();
        presetNewHeader(*header, dailyOld);
    }
    return runDialog(playfile, display, *header, std::nullopt, dailyOld);
}

bool clsScheduleInterface::edit(const std::string& playfile, const std::string& display,
                                clsHeaderType& header, const std::string& code) {
    return runDialog(playfile, display, header, codeFromText(code), DailyOptionIsOld());
}

void clsScheduleInterface::CreateNewSchedule(QString& sDefaultPlayfile, QString& sDefaultDisplays,
                                             QObject*& cDefaultSchedule, bool& bGetStatus) {
    // The cast gives null for a null pointer and also for an object of another class, so a new
    // header is made in both cases.
    auto* header = qobject_cast<clsHeaderType*>(cDefaultSchedule);
    if (!header) {
        header = new clsHeaderType;  // handed back to the caller
        presetNewHeader(*header, DailyOptionIsOld());
        // Set before the dialog opens, so the caller receives the header even when the dialog is
        // cancelled.
        cDefaultSchedule = header;
    }
    bGetStatus = createNew(fromQString(sDefaultPlayfile), fromQString(sDefaultDisplays), header);
}

bool clsScheduleInterface::EditSchedule(QString& sDefaultPlayfile, QString& sDefaultDisplays,
                                        QObject*& cDefaultSchedule, QString& iReoccurCode) {
    auto* header = qobject_cast<clsHeaderType*>(cDefaultSchedule);
    if (!header) {
        // Not preset as in CreateNewSchedule: it keeps the constructor's 30-minute span, and the
        // recurrence comes from iReoccurCode.
        header = new clsHeaderType;  // handed back to the caller
        cDefaultSchedule = header;
    }
    return edit(fromQString(sDefaultPlayfile), fromQString(sDefaultDisplays), *header,
                fromQString(iReoccurCode));
}

void clsScheduleInterface::QuickAddSchedule(QString& sFrameFile, QString& sDestination,
                                            QObject*& obHeader) {
    auto* header = qobject_cast<clsHeaderType*>(obHeader);
    // Without a usable header there are no times to register, so nothing is written.
    if (!header) return;
    (void)RegPlayfile(fromQString(sFrameFile), fromQString(sDestination), *header);
}

}  // namespace lumi::pcsched
