#pragma once

// The connection dialog without its window: device lists and their first
// selections, and the description built from what the controls hold.

#include <string>
#include <vector>

#include "transmission/link/SerialDevices.h"
#include "transmission/link/classCONNECTION_METHOD.h"

namespace lumi::linktester {

struct ConnectChoice {
    enum Kind { Modem, Network, Direct };
    Kind kind = Modem;
    bool cancelled = false;
    std::string modem;      // selected entry of the modem list, "" for none
    std::string modemRate;  // selected modem rate
    std::string phone = "Text1";
    std::string ipAddress = "0.0.0.0";
    std::string port;      // selected entry of the port list
    std::string baudRate;  // selected direct baud rate
    std::string dispId = "1";
};

inline const std::vector<std::string> kModemRates = {"19200", "38400", "57600", "115200"};
inline const std::vector<std::string> kPortBaudRates = {"2400",  "9600",  "14400", "19200",
                                                        "38400", "57600", "115200"};

using lumi::installedDevices;

// First selections of the two device lists for `count` devices (-1: none):
// the modem list picks its first entry when there is one, the port list only
// when it holds two or more.
int initialModemSelection(std::size_t count);
int initialPortSelection(std::size_t count);

// The description for the dialog's state; a cancelled dialog gives one with
// no connection kind whose only field is the node.
classCONNECTION_METHOD buildConnectMethod(const ConnectChoice& choice);

}  // namespace lumi::linktester
