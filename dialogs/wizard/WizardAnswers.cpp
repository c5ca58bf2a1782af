/*
 * Keeps the wizard's answers between runs by pairing each registry value name with a function that
 * reads it from the fields and one that applies it. A single table drives loading, saving and the
 * list of names, so one new entry covers the three. Loading walks the table in order through the
 * fields' own setters, whose side effects make that order matter, and holds the brightness level
 * back until the light sensor is known. The display name is not remembered: it is worked out
 * afresh from the display list at each load.
 */
#include "dialogs/wizard/WizardAnswers.h"

#include <functional>

#include "core/displays/DisplayDatabaseClass.h"
#include "platform/RegAccess.h"
#include "scheduling/database/DatabaseLocation.h"

namespace lumi::wizard {

namespace {

const char kApp[] = "Lumicue3";
const char kSection[] = "DisplayWizard";

const char* boolText(bool v) { return v ? "True" : "False"; }
const char* checkText(bool v) { return v ? "1" : "0"; }

// Applies a stored Boolean; another text is skipped.
void takeBool(const std::string& text, const std::function<void(bool)>& set) {
    // The match is exact, so "true" or an empty text leaves the field as it is.
    if (text == "True")
        set(true);
    else if (text == "False")
        set(false);
}

// The same rule for answers stored as "1" and "0"; the two forms are not interchangeable, and
// "True" is skipped here.
void takeCheck(const std::string& text, const std::function<void(bool)>& set) {
    if (text == "1")
        set(true);
    else if (text == "0")
        set(false);
}

// `get` must produce a text that `set` accepts, because load also passes the result of `get` to
// `set` when it serves as the fallback.
struct Answer {
    const char* name;
    std::function<std::string(const WizardFields&)> get;
    std::function<void(WizardFields&, const std::string&)> set;
};

// Stores the caption, not the position, so the answer still fits when a list changes length. A
// caption no longer present, such as a device that is gone, leaves the selection alone.
Answer listAnswer(const char* name, ListId id) {
    return {name, [id](const WizardFields& f) { return f.list(id).caption(); },
            [id](WizardFields& f, const std::string& v) { (void)f.selectCaption(id, v); }};
}

Answer optionAnswer(const char* name, std::function<bool(const WizardFields&)> get,
                    std::function<void(WizardFields&, bool)> set) {
    // The inner lambda borrows `f` and `set` by reference, which holds because takeBool calls it
    // before returning.
    return {
        name, [get](const WizardFields& f) { return std::string(boolText(get(f))); },
        [set](WizardFields& f, const std::string& v) { takeBool(v, [&](bool b) { set(f, b); }); }};
}

// The text goes straight into the member, past the key filter and the range checks that apply to
// typing.
Answer textAnswer(const char* name, std::string WizardFields::*field) {
    return {name, [field](const WizardFields& f) { return f.*field; },
            [field](WizardFields& f, const std::string& v) { f.*field = v; }};
}

// A speed or link option: True selects it; False leaves the group to the
// option stored as True.
template <class E>
Answer groupAnswer(const char* name, E value, E (WizardFields::*get)() const,
                   void (WizardFields::*set)(E)) {
    return optionAnswer(
        name, [=](const WizardFields& f) { return (f.*get)() == value; },
        [=](WizardFields& f, bool b) {
            // With Fast stored as False, Medium as True and Slow as False, only the Medium entry
            // acts. If more than one were True, the last in the table would win.
            if (b) (f.*set)(value);
        });
}

// In the order they are stored. The brightness level, stored between the
// apply-options answer and the light sensor, is applied after the light
// sensor so that the sensor's entry exists.
const std::vector<Answer>& answers() {
    // Built on the first call and kept, so pointers to its entries, like the one load holds, stay
    // valid.
    static const std::vector<Answer> table = {
        optionAnswer(
            "ManualRetrieve", [](const WizardFields& f) { return f.manual(); },
            [](WizardFields& f, bool b) { f.manual(b); }),
        textAnswer("DisplayWidth", &WizardFields::width),
        textAnswer("DisplayHeight", &WizardFields::height),
        {"ColorDisplay", [](const WizardFields& f) { return std::string(checkText(f.color())); },
         [](WizardFields& f, const std::string& v) {
             // colorAuto sets the automatic flag and the color answer together.
             takeCheck(v, [&](bool b) { f.colorAuto(b); });
         }},
        listAnswer("PauseTime", ListId::Pause),
        optionAnswer(
            "TempProbeInstalled", [](const WizardFields& f) { return f.tempProbe(); },
            [](WizardFields& f, bool b) { f.tempProbe(b); }),
        listAnswer("TempProbeAdjustment", ListId::Temperature),
        listAnswer("TimeZoneAdjustment", ListId::TimeZone),
        groupAnswer("ScrollingTextSpeedFast", Speed::Fast, &WizardFields::speed,
                    &WizardFields::speed),
        groupAnswer("ScrollingTextSpeedMedium", Speed::Medium, &WizardFields::speed,
                    &WizardFields::speed),
        groupAnswer("ScrollingTextSpeedSlow", Speed::Slow, &WizardFields::speed,
                    &WizardFields::speed),
        optionAnswer(
            "ApplyOptionsOnGetInfo", [](const WizardFields& f) { return f.resetYes(); },
            [](WizardFields& f, bool b) { f.resetYes(b); }),
        listAnswer("BrightnessLevel", ListId::Brightness),
        optionAnswer(
            "LightSensor", [](const WizardFields& f) { return f.lightSensor(); },
            [](WizardFields& f, bool b) { f.lightSensor(b); }),
        // The names are crossed: the minimum is kept as LightSensorMax.
        listAnswer("LightSensorMax", ListId::SensorMinimum),
        listAnswer("LightSensorMin", ListId::SensorMaximum),
        groupAnswer("UseModem", Link::Modem, &WizardFields::link, &WizardFields::link),
        groupAnswer("UseDirect", Link::Direct, &WizardFields::link, &WizardFields::link),
        groupAnswer("UseNetwork", Link::Network, &WizardFields::link, &WizardFields::link),
        listAnswer("ModemName", ListId::Modem),
        textAnswer("ModemPhoneNumber", &WizardFields::phone),
        listAnswer("Comport", ListId::Port),
        listAnswer("ComportBaudRate", ListId::Baud),
        textAnswer("IPAddress", &WizardFields::ipAddress),
        {"IDtoLookFor", [](const WizardFields& f) { return f.getDispId(); },
         [](WizardFields& f, const std::string& v) { f.getDispId(v); }},
        optionAnswer(
            "KnowID", [](const WizardFields& f) { return f.knowIdYes(); },
            [](WizardFields& f, bool b) { f.knowIdYes(b); }),
        // "1": the port is to be searched for.
        {"KnowPort", [](const WizardFields& f) { return std::string(checkText(f.dontKnowPort())); },
         [](WizardFields& f, const std::string& v) {
             takeCheck(v, [&](bool b) { f.dontKnowPort(b); });
         }},
        textAnswer("SocketPort", &WizardFields::socketPort),
    };
    return table;
}

}  // namespace

std::vector<std::string> WizardAnswers::valueNames() {
    std::vector<std::string> names;
    for (const Answer& a : answers()) names.emplace_back(a.name);
    return names;
}

void WizardAnswers::load(WizardFields& f) {
    const Answer* brightness = nullptr;
    for (const Answer& a : answers()) {
        if (std::string(a.name) == "BrightnessLevel") {
            brightness = &a;
            continue;
        }
        // The field's present text is the fallback for a missing value, so an answer never stored
        // is applied back unchanged.
        a.set(f, GetRegValue(kApp, kSection, a.name, a.get(f)));
        // lightSensor(true) adds "Auto/Sensor" and selects it, so the brightness has to follow.
        // With "Level 4" and the sensor stored as True, the sensor step selects "Auto/Sensor" and
        // this step returns to "Level 4". With no brightness stored, the fallback is read now and
        // keeps what the sensor step chose.
        if (brightness && std::string(a.name) == "LightSensor") {
            brightness->set(f, GetRegValue(kApp, kSection, brightness->name, brightness->get(f)));
            brightness = nullptr;
        }
    }
    f.name = proposedName();
    // With no database configured, the default one serves.
    f.pcSchedulerOffered(true);
}

// Brightness needs no special turn here, since reading the fields has no side effects on the
// lists.
void WizardAnswers::save(const WizardFields& f) {
    for (const Answer& a : answers()) SetRegValue(kApp, kSection, a.name, a.get(f));
}

std::string WizardAnswers::proposedName() {
    DisplayDatabaseClass db;
    std::string file = "Displays.dat";
    (void)db.RetrieveAllDisplayInfoFromDisk(file);  // an unreadable list proposes "Display #1"
    // Takes the first gap, not the number after the highest: with "Display #1" and "Display #3" in
    // the list it proposes "Display #2". The name is not reserved; AddNewDisplay decides at the
    // save.
    int n = 1;
    while (db.FindDisplayByName("Display #" + std::to_string(n)) >= 1) ++n;
    return "Display #" + std::to_string(n);
}

}  // namespace lumi::wizard
