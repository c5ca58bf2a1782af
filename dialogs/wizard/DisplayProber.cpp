/*
 * Identifies a display for the setup wizard and scans a network for device servers. A search
 * builds a link from the wizard's fields, opens it, then either probes one node address or sweeps
 * the ports and speeds, probing the same address on each link that opens. The replies go back into
 * those fields, while progress is reported through optional callbacks. A stop request is only a
 * flag that the search looks at between steps, so it has to be set by code that runs during the
 * search. The network scan stands apart and turns the finder's signals into rows.
 */
#include "dialogs/wizard/DisplayProber.h"

#include "controls/nyxLantronixControls2/nyxLANBoxFinder2.h"
#include "dialogs/wizard/NewDisplayBuilder.h"
#include "platform/RegAccess.h"
#include "platform/Text.h"
#include "platform/Wait.h"
#include "platform/qt/QtText.h"
#include "transmission/control/nyxDispTrans.h"

namespace lumi::wizard {

// Keeps references to the transmitter and the fields, so both must outlive the prober.
DisplayProber::DisplayProber(nyxDispTrans& trans, WizardFields& fields, ProbeView view)
    : trans_(trans), fields_(fields), view_(std::move(view)) {}

std::string DisplayProber::connectionCaption(const classCONNECTION_METHOD& c) {
    switch (c.HowToConnect()) {
        case DirectConnect:
            return "Connection Method:" + c.CommPort() + " " + c.BaudRate();
        case ModemConnect:
            return "Connection Method: " + c.CommPort() + " " + c.PhoneNumber();
        case NetworkConnect:
            return "Connection Method: " + c.IPAddress();
        default:
            return "Connection Method:";
    }
}

// Goes through both lists from last to first, speeds inside ports: ports A, B with speeds 9600,
// 19200 give B 19200, B 9600, A 19200, A 9600. sweep() has its own loops in this order, so change
// both together.
std::vector<std::pair<std::string, std::string>> DisplayProber::sweepOrder(const WizardFields& f) {
    std::vector<std::pair<std::string, std::string>> order;
    const PickList& ports = f.list(ListId::Port);
    const PickList& speeds = f.list(ListId::AutoBaud);
    for (int p = ports.count() - 1; p >= 0; --p)
        for (int s = speeds.count() - 1; s >= 0; --s)
            order.emplace_back(ports.captionAt(p), speeds.captionAt(s));
    return order;
}

bool DisplayProber::openLink(const classCONNECTION_METHOD& c) {
    // Closes the previous link first, so a sweep never holds two open. Only links that did open
    // are recorded.
    trans_.CloseConnectionToDisplay();
    const bool open = trans_.OpenConnectionToDisplay(c);
    if (open) opened_.emplace_back(c.CommPort(), c.BaudRate());
    return open;
}

bool DisplayProber::search() {
    // A stop requested before this point is forgotten; only one made during the search counts.
    stop_ = false;
    opened_.clear();
    bool found = false;
    classCONNECTION_METHOD c = NewDisplayBuilder::connectionFromFields(fields_);
    show(view_.connectionMethod, connectionCaption(c));
    const std::int16_t address = c.dispID();
    show(view_.status, "Attempting to Open Connection To Display....");
    SetRegValue("Lumicue3", "Settings", "SignTypeModem",
                c.HowToConnect() == ModemConnect ? "True" : "False");
    const bool open = openLink(c);
    if (open) {
        show(view_.status,
             "A connection  has been established. LumiCue is now attempting to identify display.  "
             "Please be patient, this process may take a few minutes.");
        trans_.RetryCount(3);
        // Sets the wait for the first reply: 3000 for a direct link, 9000 for a modem or network.
        // A display that answers raises it to 9000 for the longer requests.
        trans_.TransmitTimeOut(c.HowToConnect() == DirectConnect ? 3000 : 9000);
    } else {
        show(view_.status, kCouldNotConnect);
    }
    // Sweeping makes sense only for a direct link whose port the user does not know. It does not
    // need the first link to have opened.
    const bool sweeping = fields_.dontKnowPort() && c.HowToConnect() == DirectConnect;
    if (view_.connectionBold) view_.connectionBold(true);
    if (sweeping)
        found = sweep(c, address);
    else if (!stop_)
        found = LookForDisplayID(address);
    if (found) {
        show(view_.status,
             "Display info updated! Please press <next> to save the display information.");
    } else {
        show(view_.status, kCouldNotConnect);
        progress(100);
    }
    if (fields_.lightSensor()) {
        classDIAG_BRIGHTNESS level;
        level.dimlevel(11);
        // Sent before the link is closed below. Its result appears only in the status and does not
        // change what search() returns.
        const bool set = trans_.SetDisplayBrightness(level);
        show(view_.status, std::string("Set Brightness ") + (set ? "True" : "False"));
    }
    trans_.CloseConnectionToDisplay();
    return found;
}

bool DisplayProber::sweep(classCONNECTION_METHOD& c, std::int16_t address) {
    // Drops the link opened by search(), since the sweep opens each pair itself.
    trans_.CloseConnectionToDisplay();
    if (stop_) return false;
    const int ports = fields_.list(ListId::Port).count();
    const int speeds = fields_.list(ListId::AutoBaud).count();
    for (int p = ports - 1; p >= 0; --p) {
        c.CommPort(fields_.list(ListId::Port).captionAt(p));
        for (int s = speeds - 1; s >= 0; --s) {
            const std::string speed = fields_.list(ListId::AutoBaud).captionAt(s);
            c.BaudRate(speed);
            if (view_.connectionColour) view_.connectionColour(LabelColour::Red);
            show(view_.connectionMethod, "Connection Method: " + c.CommPort() + " " + speed);
            // Lets waiting window events run, so that a click can reach requestStop(); the flag is
            // therefore read straight afterwards, and again once the link has opened.
            doEvents();
            if (stop_) return false;
            if (!openLink(c)) continue;
            if (stop_) return false;
            if (view_.connectionColour) view_.connectionColour(LabelColour::Green);
            // Keeps the pair that answered as the wizard's choice and leaves the link open for
            // search() to use and close.
            if (LookForDisplayID(address)) {
                (void)fields_.selectCaption(ListId::Baud, speed);
                (void)fields_.select(ListId::Port, p);
                return true;
            }
        }
    }
    return false;
}

bool DisplayProber::LookForDisplayID(std::int16_t address) {
    const std::string text = std::to_string(address);
    show(view_.status, "Looking for Display ID " + text);
    trans_.DestinationNode(address);
    progress(address);
    // A day of the month starts at 1, so 0 or less means that no usable time came back and nobody
    // answers at this address.
    if (trans_.GetDisplayTime().mday() <= 0) return false;
    trans_.TransmitTimeOut(9000);
    fields_.getDispId(text);
    show(view_.idFound, "The Display ID found is: " + text);
    show(view_.status, "The Display ID found is: " + text + " ! Now Retrieving Information!");
    progress(99);
    const classDIAG_STATS stats = trans_.GetDisplayStats();
    const classDIAG_SIGNTYPE type = trans_.GetDisplayType();
    // When this is false, a sweep goes on to the next pair even though a display answered.
    const bool result =
        NewDisplayBuilder::SetUpInfoWithSTATS(fields_, stats, type, trans_.DestinationNode());
    fields_.kept.isSoftSwitchBoard = type.BoardType() == "Z";
    if (fields_.kept.isSoftSwitchBoard) {
        // Copied after SetUpInfoWithSTATS has had the fields to fill, so the order matters.
        fields_.z2Width = fields_.width;
        fields_.z2Height = fields_.height;
        fields_.kept.softSwitchesEnabled = stats.soft_enabled() == 1;
    }
    progress(100);
    return result;
}

NetworkScan::NetworkScan(nyxLANBoxFinder2& finder) : finder_(finder) {
    // With `this` as context, both connections end when the scan object is destroyed. The finder
    // is only referenced and must live longer.
    connect(&finder_, &nyxLANBoxFinder2::CurrentIP, this,
            [this](const QString& ip) { emit scanning(toQString(scanningText(fromQString(ip)))); });
    connect(&finder_, &nyxLANBoxFinder2::FoundMSS485, this,
            [this](const QString& ip, const QString& response) {
                // The row is stored before the signal goes out, so a receiver can already read
                // rows() at the given index.
                rows_.push_back(rowFor(fromQString(ip), fromQString(response)));
                emit rowAdded(static_cast<int>(rows_.size()) - 1);
            });
}

// A report containing "error" in any case fills the error column without its first six characters:
// "ERROR timeout" gives "timeout", and six characters or fewer give an empty text. Any other
// report is taken as the hardware address.
ScanRow NetworkScan::rowFor(const std::string& address, const std::string& response) {
    ScanRow row;
    row.address = address;
    if (toUpper(response).find("ERROR") != std::string::npos)
        row.error = response.size() > 6 ? response.substr(6) : std::string();
    else
        row.hardware = response;
    return row;
}

std::string NetworkScan::scanningText(const std::string& address) {
    const std::size_t dot = address.rfind('.');
    // Shows only the part after the last dot: "a.b.c.17" gives "Scanning subnet 17/255". Text
    // without a dot is shown whole.
    return "Scanning subnet " + (dot == std::string::npos ? address : address.substr(dot + 1)) +
           "/255";
}

void NetworkScan::run(const std::string& base) {
    rows_.clear();
    finder_.ConnectTimeout(1000);
    // The finder works on a copy, so the caller's base stays unchanged.
    std::string b = base;
    finder_.FindLANBoxes(b);
}

// run() blocks its caller, so this has to be called from a handler that runs during the scan.
void NetworkScan::cancel() { finder_.CancelSearch(true); }

}  // namespace lumi::wizard
