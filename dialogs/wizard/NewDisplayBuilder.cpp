/*
 * Moves data between the wizard's fields and the other holders of a display: device replies fill
 * the fields, and the fields become a record in "Displays.dat", a link description or a set of
 * soft switches. The methods share no state beyond the WizardFields passed in, whose kept values
 * carry what the replies gave to a later save or switch plan. Saving adds and writes the record
 * first; the scheduler step then reads that file again and finds the display by its stored name.
 * Planning switches rewrites the type tag, so a save that follows stores the refined type.
 */
#include "dialogs/wizard/NewDisplayBuilder.h"

#include "core/controldata/ControlInterfaces.h"
#include "core/displays/DisplayDatabaseClass.h"
#include "dialogs/info/modSign.h"
#include "dialogs/shared/ControlFunction.h"
#include "dialogs/shared/modSignCodes.h"
#include "dialogs/shared/modSignType.h"
#include "platform/Numbers.h"
#include "platform/RegAccess.h"
#include "platform/SharedRoutines.h"
#include "platform/Text.h"
#include "scheduling/database/SchedulerDatabase.h"

namespace lumi::wizard {

namespace {

std::int16_t wholeNumber(const std::string& text) { return toInt16(Val(text)); }

// Gives twelve-hour text: 25 minutes past midnight on 8 April 2005 becomes "4/8/2005 12:25:00 AM".
std::string dateTimeText(const QDateTime& t) {
    return t.toString("M/d/yyyy h:mm:ss AP").toStdString();
}

}  // namespace

// A reply value that a list does not hold is refused by select or selectValue, which leaves that
// list's earlier selection in place.
bool NewDisplayBuilder::SetUpInfoWithSTATS(WizardFields& f, const classDIAG_STATS& s,
                                           const classDIAG_SIGNTYPE& t,
                                           std::int16_t destinationNode) {
    if (static_cast<int>(s.pixels_wide()) * s.pixels_high() == 0) return false;
    f.width = std::to_string(s.totpixels_wide());
    f.height = std::to_string(s.totpixels_high());
    f.selectValue(ListId::Temperature, s.temp_adjust());
    // Entry 0 of this list is the multiple-ID choice and entry n is address n, so the node number
    // serves directly as the index.
    f.select(ListId::DisplayId, destinationNode);
    f.speed(s.scrollspeed() == 2   ? Speed::Medium
            : s.scrollspeed() == 3 ? Speed::Slow
                                   : Speed::Fast);
    f.daylightOn(s.dst_enabled() != 0);
    f.selectValue(ListId::Brightness, s.dimlevel());
    const std::int16_t type = t.signtype();
    // Must precede the default level below: value 11 ("Sensor") is in that list only after
    // lightSensor(true) has rebuilt it. The call also selects "Auto/Sensor" as the brightness.
    if (IsSignRZ4(type) || IsSignOrbfire(type) || IsSignGridon(type)) f.lightSensor(true);
    f.selectValue(ListId::SensorMinimum, s.dim_lowrange());
    f.selectValue(ListId::SensorMaximum, s.dim_highrange());
    f.selectValue(ListId::DefaultLevel, s.dimsched_default());
    f.typeText = startsWith(t.app_desc(), "ZQX")
                     ? std::string("Zantor-HD")
                     : SignTypeName(type) + " (" + f.width + "x" + f.height + ")";
    f.typeTag = std::to_string(type);
    f.kept.iSwitch1 = t.sw_1();
    f.kept.iSwitch2 = t.sw_2();
    // planSoftSwitches later compares its plan with these bytes and copies the ones it does not
    // work out itself.
    classDIAG_SOFT_SWITCHES reported;
    reported.modebyte(0);
    reported.switch1byte(s.switch1());
    reported.switch2byte(s.switch2());
    reported.switch3byte(s.switch3());
    reported.switch4byte(s.switch4());
    reported.switch5byte(s.switch5());
    f.kept.reportedSoftSwitches = reported;
    f.kept.sAppDesc = s.appl_name();
    f.kept.lFrameSize = s.framesize();
    return true;
}

std::string NewDisplayBuilder::displayIds(const WizardFields& f) {
    ListBoxData list;
    for (const std::string& id : f.multipleIds) list.AddItem(id);
    return PutIDInfoIntoString(list, static_cast<std::int16_t>(f.displayIdIndex()));
}

void NewDisplayBuilder::fillRecord(DisplayDatabaseClass& db, WizardFields& f) {
    if (f.typeTag.empty() && f.shades()) f.typeTag = "160";
    db.Switch1(f.kept.iSwitch1);
    db.Switch2(f.kept.iSwitch2);
    db.DisplayType(std::to_string(wholeNumber(f.typeTag)));
    // Holds for a modem link only; the Direct and Network cases below overwrite it with the serial
    // port or the socket port.
    db.CommPort(f.list(ListId::Modem).caption());
    db.DisplayHeight(wholeNumber(f.height));
    db.DisplayWidth(wholeNumber(f.width));
    db.ColorsSupported(f.color() ? "True" : "False");
    db.DisplayIDs(displayIds(f));
    db.DaylightSavingsTime(f.daylightOn());
    db.ScrollPauseDelay(f.list(ListId::Pause).value());
    db.TempProbeInstalled(f.tempProbe());
    db.TempProbeAdjust(static_cast<std::int16_t>(f.list(ListId::Temperature).value()));
    db.TimeZoneAdjustment(static_cast<std::int16_t>(f.list(ListId::TimeZone).value()));
    // The inverse of the mapping in SetUpInfoWithSTATS: 1 is fast, 2 medium, 3 slow.
    db.ScrollingTextSpeed(f.speed() == Speed::Fast ? 1 : f.speed() == Speed::Medium ? 2 : 3);
    db.ResetOnGetParameters(f.resetYes());
    db.BrightnessLevel(static_cast<std::int16_t>(f.list(ListId::Brightness).value()));
    db.LightSensorInstalled(f.lightSensor());
    db.LightSensorMinimum(static_cast<std::int16_t>(f.list(ListId::SensorMinimum).value()));
    db.LightSensorMaximum(static_cast<std::int16_t>(f.list(ListId::SensorMaximum).value()));
    db.BrightnessScheduleDefaultBrightness(
        static_cast<std::int16_t>(f.list(ListId::DefaultLevel).value()));
    for (int k = 1; k <= 4; ++k) {
        // Picks the slot that the three BrightnessScheduleX setters below write to, so it has to
        // come first in each pass.
        db.CurrentBrightnessScheduleNumber(static_cast<std::int16_t>(k));
        // Relies on Schedule1 to Schedule4 being consecutive in ListId: k = 3 gives Schedule3,
        // paired with start(2) and stop(2), which count from 0.
        const auto level = static_cast<ListId>(static_cast<int>(ListId::Schedule1) + k - 1);
        db.BrightnessScheduleXBrightnessLevel(static_cast<std::int16_t>(f.list(level).value()));
        db.BrightnessScheduleXStartTime(dateTimeText(f.start(k - 1)));
        db.BrightnessScheduleXStopTime(dateTimeText(f.stop(k - 1)));
    }
    db.FrameSize(f.kept.lFrameSize);
    switch (f.link()) {
        case Link::Direct:
            db.ConnectionMethod(1);
            db.BaudRate(f.list(ListId::Baud).caption());
            db.CommPort(f.list(ListId::Port).caption());
            break;
        case Link::Network:
            db.ConnectionMethod(2);
            db.IPAddress(f.ipAddress);
            db.CommPort(f.socketPort);
            break;
        case Link::Modem:
            db.ConnectionMethod(3);
            db.PhoneNumber(f.phone);
            break;
    }
    // Empty for a display described by hand, since WizardFields::manual(true) clears it.
    db.AppDesc(f.kept.sAppDesc);
}

SaveResult NewDisplayBuilder::saveAllDisplayInfo(WizardFields& f) {
    SaveResult result;
    DisplayDatabaseClass db;
    std::string file = "Displays.dat";
    (void)db.RetrieveAllDisplayInfoFromDisk(file);  // a missing file gives an empty list
    // A number below 1 means the name was not accepted; the result still has its initial outcome,
    // NameRejected, so it can be returned as it is.
    const std::int16_t n = db.AddNewDisplay(f.name);
    if (n < 1) return result;
    // fillRecord writes to whichever record is current, so the new one is made current first.
    db.CurrentDisplayNumber(n);
    fillRecord(db, f);
    result.storedName = db.DisplayName();
    file = "Displays.dat";
    if (!db.WriteAllDisplaysToDisk(file)) {
        result.outcome = SaveOutcome::WriteFailed;
        return result;
    }
    SetRegValue("LumicueLite", "RecentDisplay", "LastOpened", result.storedName);
    result.outcome = SaveOutcome::Saved;
    return result;
}

// Reads the current record, so the caller sets CurrentDisplayNumber beforehand.
SchedulerDisplayRecord NewDisplayBuilder::schedulerRecord(const DisplayDatabaseClass& db) {
    SchedulerDisplayRecord r;
    r.name = db.DisplayName();
    r.displayType = db.DisplayType();
    r.height = db.DisplayHeight();
    r.width = db.DisplayWidth();
    r.displayIds = db.DisplayIDs();
    r.commPort = db.CommPort();
    r.ipAddress = db.IPAddress();
    r.baudRate = db.BaudRate();
    r.phoneNumber = db.PhoneNumber();
    r.connectionMethod = db.ConnectionMethod();
    return r;
}

// Works from the file and not from the wizard's fields, so it can succeed only after
// saveAllDisplayInfo has written the display. Pass the storedName from that result, as the list
// may store a name differently from what was typed. Unlike the save, a list that cannot be read is
// an error here.
DbStatus NewDisplayBuilder::addDisplayToSchedulerDatabase(const std::string& storedName,
                                                          const std::string& location) {
    DisplayDatabaseClass db;
    std::string file = "Displays.dat";
    if (!db.RetrieveAllDisplayInfoFromDisk(file))
        return DbStatus::failure(DbErrorKind::InvalidInput, db.LastFileError());
    const std::int16_t n = db.FindDisplayByName(storedName);
    if (n < 1)
        return DbStatus::failure(DbErrorKind::InvalidInput,
                                 "The display list holds no display named " + storedName + ".");
    db.CurrentDisplayNumber(n);
    SchedulerDatabase database;
    DbStatus s = database.openSetting(location);
    if (!s.ok()) return s;
    return database.registerDisplay(schedulerRecord(db), true);
}

SoftSwitchPlan NewDisplayBuilder::planSoftSwitches(WizardFields& f) {
    SoftSwitchPlan plan;
    std::int16_t type = wholeNumber(f.typeTag);
    const double hv = roundHalfEven(Val(f.height));
    const double wv = roundHalfEven(Val(f.width));
    std::int16_t h = toInt16(hv);
    std::int16_t w = toInt16(wv);
    plan.refinedType = RefineSignType(type, h, w);
    // Written before the size is checked, so even a refused plan leaves the refined type in the
    // fields.
    f.typeTag = std::to_string(plan.refinedType);
    std::int16_t refined = plan.refinedType;
    const std::int16_t moduleHeight = ModuleHeightOfType(refined);
    const std::int16_t moduleWidth = ModuleWidthOfType(refined);
    // When no switches were reported, a default-constructed record takes their place in the
    // comparison and the copies below.
    const classDIAG_SOFT_SWITCHES old =
        f.kept.reportedSoftSwitches.value_or(classDIAG_SOFT_SWITCHES{});
    // The switches hold the module count less one. With modules 16 pixels high, a height of 64
    // gives 4 - 1 = 3. Halves round to the even number: 40 gives 1.5, stored as 2, and 24 gives
    // 0.5, stored as 0.
    const double rows = roundHalfEven(Val(f.height) / moduleHeight - 1);
    const double columns = roundHalfEven(Val(f.width) / moduleWidth - 1);
    // Five bits hold 0 to 31, which stands for 1 to 32 modules. A larger number would spill into
    // the upper bits that share the byte.
    if (rows < 0 || rows > 31 || columns < 0 || columns > 31) {
        plan.refused = true;
        plan.message = "The display size " + f.width + "x" + f.height +
                       " cannot be set in the display's switches: it must be 1 to 32 modules of " +
                       std::to_string(moduleWidth) + "x" + std::to_string(moduleHeight) +
                       " pixels each way.";
        return plan;
    }
    classDIAG_SOFT_SWITCHES& n = plan.record;
    n.modebyte(1);
    // The low five bits take the row count and the top three stay as the display had them: an old
    // byte of 0xA5 with rows = 3 becomes 0xA3.
    n.switch1byte(static_cast<std::int16_t>(static_cast<int>(rows) | (old.switch1byte() & 0xE0)));
    // Here the remaining bits come from the refined type, not from the old byte.
    n.switch2byte(
        static_cast<std::int16_t>(static_cast<int>(columns) | ModuleTypeSwitchBits(refined)));
    n.switch3byte(old.switch3byte());
    n.switch4byte(old.switch4byte());
    n.switch5byte(old.switch5byte());
    // Comparing two bytes is enough, because switches 3 to 5 were copied from the old record. The
    // mode byte is left out of the comparison.
    plan.send = !(n.switch1byte() == old.switch1byte() && n.switch2byte() == old.switch2byte());
    return plan;
}

// Sets just the members its kind of link uses; the others keep what the constructor gave them. For
// a network link the CommPort text carries the socket port.
classCONNECTION_METHOD NewDisplayBuilder::connectionFromFields(const WizardFields& f) {
    classCONNECTION_METHOD c;
    switch (f.link()) {
        case Link::Direct:
            c.HowToConnect(DirectConnect);
            c.BaudRate(f.list(ListId::Baud).caption());
            c.CommPort(f.list(ListId::Port).caption());
            break;
        case Link::Modem:
            c.HowToConnect(ModemConnect);
            c.CommPort(f.list(ListId::Modem).caption());
            c.PhoneNumber(f.phone);
            break;
        case Link::Network:
            c.HowToConnect(NetworkConnect);
            c.IPAddress(f.ipAddress);
            c.CommPort(f.socketPort);
            break;
    }
    c.dispID(wholeNumber(f.getDispId()));
    return c;
}

}  // namespace lumi::wizard
