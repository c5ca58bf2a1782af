/*
 * Picks the first list selections and turns the dialog's state into a connection description,
 * filling in just the fields that the chosen kind uses.
 */
#include "tools/LinkTester/ConnectMethodLogic.h"

#include "tools/LinkTester/EntryNumbers.h"

namespace lumi::linktester {

int initialModemSelection(std::size_t count) { return count >= 1 ? 0 : -1; }
int initialPortSelection(std::size_t count) { return count >= 2 ? 0 : -1; }

classCONNECTION_METHOD buildConnectMethod(const ConnectChoice& choice) {
    classCONNECTION_METHOD how;
    // Set before the switch, which a cancelled choice skips: `kind` still says Modem then and must
    // not be taken over.
    how.HowToConnect(static_cast<ConnectionType>(0));
    if (!choice.cancelled) {
        switch (choice.kind) {
            case ConnectChoice::Modem:
                how.HowToConnect(ModemConnect);
                how.PhoneNumber(choice.phone);
                how.CommPort(choice.modem);
                how.BaudRate(choice.modemRate);
                break;
            case ConnectChoice::Network:
                how.HowToConnect(NetworkConnect);
                how.IPAddress(choice.ipAddress);
                break;
            case ConnectChoice::Direct:
                how.HowToConnect(DirectConnect);
                how.CommPort(choice.port);
                how.BaudRate(choice.baudRate);
                break;
        }
    }
    // Outside the cancelled check, so the node is filled in for a cancelled dialog too.
    how.dispID(nodeNumberOf(choice.dispId));
    return how;
}

}  // namespace lumi::linktester
