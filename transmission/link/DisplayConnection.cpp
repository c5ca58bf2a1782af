/*
 * Turns the text fields of a display record into the connection description used to open a link.
 * The record's method number picks the kind of connection, the kind picks which fields are copied,
 * and the rules passed in switch some of those copies off.
 */
#include "transmission/link/DisplayConnection.h"

#include "platform/Numbers.h"

namespace lumi {

std::vector<std::int16_t> ParseDisplayIDs(const std::string& ids) {
    std::vector<std::int16_t> out;
    std::size_t at = 0;
    // Using <= lets an empty text or a trailing comma pass through as one last empty part, which
    // is skipped: "3,,7," gives 3 and 7.
    while (at <= ids.size()) {
        const std::size_t comma = ids.find(',', at);
        const std::string part =
            ids.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        if (part.find_first_not_of(" \t") != std::string::npos) out.push_back(toInt16(Val(part)));
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return out;
}

std::int16_t FirstDisplayID(const std::string& ids) {
    const auto all = ParseDisplayIDs(ids);
    return all.empty() ? std::int16_t{0} : all.front();
}

classCONNECTION_METHOD ConnectionFromRecord(const DisplayAddressing& r,
                                            const ConnectionRules& rules) {
    classCONNECTION_METHOD m;
    ConnectionType kind = rules.otherMethods;
    // Only numbers in the listed range are cast to the enum; any other, such as 0 or 9, keeps
    // rules.otherMethods.
    if (r.connectionMethod >= DirectConnect && r.connectionMethod <= ModemConnect)
        kind = static_cast<ConnectionType>(r.connectionMethod);
    m.HowToConnect(kind);
    switch (kind) {
        case DirectConnect:
            m.CommPort(r.commPort);
            m.BaudRate(r.baudRate);
            break;
        case NetworkConnect:
            m.IPAddress(r.ipAddress);
            if (rules.networkPort) m.CommPort(r.commPort);
            break;
        case ModemConnect:
            m.CommPort(r.commPort);
            if (rules.modemBaudRate) m.BaudRate(r.baudRate);
            m.PhoneNumber(r.phoneNumber);
            break;
    }
    if (rules.firstAddress) m.dispID(FirstDisplayID(r.displayIds));
    return m;
}

}  // namespace lumi
