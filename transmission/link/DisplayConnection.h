#pragma once

// The node addresses of a display record and the connection description a
// window builds from the record to open its link.

#include <cstdint>
#include <string>
#include <vector>

#include "transmission/link/classCONNECTION_METHOD.h"

namespace lumi {

// The addresses of a DisplayIDs text ("3,7"): each part read as a number from
// its leading numeric characters and rounded; empty parts are skipped.
std::vector<std::int16_t> ParseDisplayIDs(const std::string& ids);
// The first address, as a connection description takes it (0 when none).
std::int16_t FirstDisplayID(const std::string& ids);

// The fields of a display record a connection description reads.
struct DisplayAddressing {
    int connectionMethod = 1;  // 1 direct, 2 network, 3 modem
    std::string commPort;
    std::string baudRate;
    std::string ipAddress;
    std::string phoneNumber;
    std::string displayIds;
};

// How a window reads a record: the windows differ in the kind a method number
// outside 1 to 3 means and in the fields they copy.
struct ConnectionRules {
    ConnectionType otherMethods = ModemConnect;  // kind of an unlisted method number
    bool modemBaudRate = true;                   // a modem link takes the record's speed
    bool networkPort = true;                     // a network link takes the record's port
    bool firstAddress = true;                    // dispID = the first DisplayIDs entry
};

// The transmission windows' rules: 1 direct, 2 network, any other modem.
classCONNECTION_METHOD ConnectionFromRecord(const DisplayAddressing& record,
                                            const ConnectionRules& rules = {});

// The same for any display record with the members of DisplayDatabaseClass.
template <class Record>
classCONNECTION_METHOD ConnectionFromDisplay(const Record& disp, const ConnectionRules& rules) {
    DisplayAddressing a;
    a.connectionMethod = disp.ConnectionMethod();
    a.commPort = disp.CommPort();
    a.baudRate = disp.BaudRate();
    a.ipAddress = disp.IPAddress();
    a.phoneNumber = disp.PhoneNumber();
    a.displayIds = disp.DisplayIDs();
    return ConnectionFromRecord(a, rules);
}

}  // namespace lumi
