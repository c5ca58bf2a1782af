/*
 * Works out the wizard's page order, button states and help texts from a page number and a
 * NavFlags snapshot, and keeps no state between calls. The caller takes a number from nextPage or
 * previousPage, treats a negative one as no move, and then asks buttonsFor and helpText about the
 * page it shows. The two direction functions are separate tables that have to mirror each other
 * along the reachable pages. A changed step in one needs the matching change in the other, or Back
 * leaves the path that Next took.
 */
#include "dialogs/wizard/WizardNavigator.h"

#include <array>

namespace lumi::wizard {

int WizardNavigator::connectionPage(Link link) {
    switch (link) {
        case Link::Modem:
            return 13;
        case Link::Network:
            return 14;
        case Link::Direct:
            return 15;
    }
    // A value outside the three enumerators lands on the modem page, which is also where the
    // default link of NavFlags leads.
    return 13;
}

// Page numbers are not the visiting order. Manual entry with both schedule and sensor goes 0, 1,
// 2, 3, 6, 7, 5, 8, 9, 10, 11, 12, connection page, 17. The automatic way goes 0, 12, connection
// page, 16, then 17, with 18 in between when a size is needed.
int WizardNavigator::nextPage(int page, const NavFlags& f) {
    switch (page) {
        case 0:
            return f.manual ? 1 : 12;
        case 1:
            return 2;
        case 2:
            return 3;
        case 3:
            return 6;
        case 4:
            return 5;  // not reached; the order of the remaining pages
        case 5:
            return 8;
        case 6:
            return 7;
        case 7:
            return 5;
        case 8:
            return 9;
        case 9:
            // The schedule page comes before the sensor page, so the schedule is tested first.
            // With the schedule off and a sensor present 9 leads to 11; with neither it leads
            // straight to 12.
            return f.scheduleEnabled ? 10 : (f.lightSensor ? 11 : 12);
        case 10:
            return f.lightSensor ? 11 : 12;
        case 11:
            return 12;
        case 12:
            return connectionPage(f.link);
        case 13:
        case 14:
        case 15:
            return f.manual ? 17 : 16;
        case 16:
            // The answer depends on the identified board, so the flags must be taken after the
            // search has run.
            return f.sizeEntryNeeded() ? 18 : 17;
        case 18:
            return 17;
        default:
            return -1;
    }
}

// Repeats the conditions of nextPage in reverse, so the same flags lead back over the pages that
// were visited.
int WizardNavigator::previousPage(int page, const NavFlags& f) {
    switch (page) {
        case 1:
            return 0;
        case 2:
            return 1;
        case 3:
            return 2;
        case 4:
            return 3;
        case 5:
            return 7;
        case 6:
            return 3;
        case 7:
            return 6;
        case 8:
            return 5;
        case 9:
            return 8;
        case 10:
            return 9;
        case 11:
            return f.scheduleEnabled ? 10 : 9;
        case 12:
            // The automatic way jumped from 0 to 12, so this test comes first: sensor and schedule
            // answers may still be set, but their pages were not visited.
            if (!f.manual) return 0;
            if (f.lightSensor) return 11;
            return f.scheduleEnabled ? 10 : 9;
        case 13:
        case 14:
        case 15:
            return 12;
        case 16:
            return connectionPage(f.link);
        case 17:
            // Manual entry skips 16 and 18, so the size condition is asked only on the automatic
            // way.
            if (f.manual) return connectionPage(f.link);
            return f.sizeEntryNeeded() ? 18 : 16;
        case 18:
            return 16;
        default:
            return -1;
    }
}

// Starts from the defaults (Back and Next on, Finish off) and names just the pages that differ.
// Page 16 has a following page in nextPage although Next is off here, because a successful search
// moves on by itself.
ButtonStates WizardNavigator::buttonsFor(int page, const NavFlags& f) {
    ButtonStates b;
    switch (page) {
        case 0:
            b.back = false;
            break;
        case 13:
            // Without a modem the way forward is closed here, as it is on page 15 without a port;
            // Back still leads to another connection.
            b.next = f.modemFound;
            break;
        case 15:
            b.next = f.portFound;
            break;
        case 16:
            b.next = false;
            break;
        case 17:
            b.next = false;
            b.finish = true;
            break;
        default:
            break;
    }
    return b;
}

// The position in the array is the page number, so a text added or moved shifts the help of the
// pages after it. The returned reference points to a static string and stays valid after the call.
const std::string& WizardNavigator::helpText(int page) {
    static const std::array<std::string, kPageCount> texts = {
        "Welcome to the Display Setup Wizard. Please choose from one the following options for "
        "assistance setting up your display:",
        "You have decided to setup the info yourself. Please enter the dimensions of the display "
        "and indicate whether it supports color.",
        "LumiCue assigns an ID number to each display,. The most common ID assignment is 1, but if "
        "there are multiple displays connected together, your ID assignment may differ.",
        "Would you like the display to automatically adjust for Daylight Savings Time?",
        "How long would you like the display to pause the scrolling text when pause is selected?",
        "Do you have a temperature probe? The reading from a temperature probe can be slightly "
        "inaccurate due to the amount of sunlight or shade on the display, or other location "
        "factors. What do you believe is the difference between the accurate temperature and the "
        "display's temperature reading?",
        "The display's clock is automatically updated by your PC's clock each time you connect to "
        "the display. If the display is located in different time zone, what is the time "
        "difference?",
        "How fast would you like the scrolling text to scroll across the display?",
        "Would you like the display to be automatically adjusted when using Getting Display Info? "
        "The information updated would include: Clock Time, Brightness Options, Daylight Savings, "
        "and Scroll Speed.",
        "Is there a light sensor installed in the display? Please set your preferred brightness "
        "level.",
        "Your display brightness can be scheduled to adjust for daytime or nighttime viewing. "
        "Please set your preferred brightness levels.",
        "At night, the light sensor may not detect any readings, which will prohibit automatic "
        "brightness/dimness adjustments. Indicate your preferred maximum and minimum brightness "
        "preferences.",
        "How are you connecting to your display? By telephone modem, by network connection, or "
        "directly connected through your PC's com port?",
        "Please select the modem and enter the phone number for the modem at the display!",
        "This connection option requires a network-capable display. Please enter the designated IP "
        "address of this display.",
        "The display is directly connected to this PC.  In order for LumiCue to detect the "
        "connection to the display, please be certain the display is properly connected and power "
        "is turned on.",
        "LumiCue will now attempt to connect to your display. If the display is not connected and "
        "turned on, this process will fail. If LumiCue is unable to detect your information, you "
        "can enter the required information manually.",
        "The Display has been set up successfully. You can now transmit playfiles to it. Thank you "
        "for using Display Setup Wizard!",
        "Please enter the dimensions of the Display",
    };
    static const std::string none;
    // A number outside 0 to 18 gets the empty string instead of an access beyond the array.
    return page >= 0 && page < kPageCount ? texts[static_cast<std::size_t>(page)] : none;
}

}  // namespace lumi::wizard
