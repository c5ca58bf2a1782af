// The connection description windows build from a display record.

#include <gtest/gtest.h>

#include "transmission/link/DisplayConnection.h"

namespace lumi {
namespace {

// Fills in every address field whatever the method, so the table can show which fields a kind of
// connection leaves empty.
DisplayAddressing record(int method) {
    DisplayAddressing r;
    r.connectionMethod = method;
    r.commPort = "5000";
    r.baudRate = "19200";
    r.ipAddress = "10.0.0.7";
    r.phoneNumber = "5551234";
    r.displayIds = "3,7";
    return r;
}

// Each row pairs a stored method with one window's rules. Method 0 becomes a modem link under the
// transmission rules, while 7 becomes a network link under the variables rules. The rules also
// decide whether the port, the baud rate and the display number are carried over: the counters
// rows leave the number at 0 although the record lists 3 and 7.
TEST(DisplayConnection, EachWindowsRulesTable) {
    ConnectionRules transmit;  // the transmission windows
    ConnectionRules variables{NetworkConnect, false, true, true};
    ConnectionRules counters{NetworkConnect, true, false, false};
    struct Case {
        int method;
        ConnectionRules rules;
        ConnectionType kind;
        const char* port;
        const char* baud;
        const char* ip;
        const char* phone;
        int id;
    };
    const Case cases[] = {
        {1, transmit, DirectConnect, "5000", "19200", "", "", 3},
        {2, transmit, NetworkConnect, "5000", "", "10.0.0.7", "", 3},
        {3, transmit, ModemConnect, "5000", "19200", "", "5551234", 3},
        {0, transmit, ModemConnect, "5000", "19200", "", "5551234", 3},
        {3, variables, ModemConnect, "5000", "", "", "5551234", 3},
        {7, variables, NetworkConnect, "5000", "", "10.0.0.7", "", 3},
        {2, counters, NetworkConnect, "", "", "10.0.0.7", "", 0},
        {3, counters, ModemConnect, "5000", "19200", "", "5551234", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        const auto m = ConnectionFromRecord(record(c.method), c.rules);
        EXPECT_EQ(m.HowToConnect(), c.kind);
        EXPECT_EQ(m.CommPort(), c.port);
        EXPECT_EQ(m.BaudRate(), c.baud);
        EXPECT_EQ(m.IPAddress(), c.ip);
        EXPECT_EQ(m.PhoneNumber(), c.phone);
        EXPECT_EQ(m.dispID(), c.id);
    }
}

// Parts are read by their leading number and rounded: "4x" gives 4 and "2.6" gives 3. Blank parts
// add nothing, and a list without any number yields 0 as the first ID.
TEST(DisplayConnection, DisplayIDsSkipEmptyParts) {
    const std::vector<std::pair<std::string, std::vector<std::int16_t>>> cases = {
        {"3,7", {3, 7}}, {"5,", {5}},      {",5", {5}},        {"", {}},
        {"12", {12}},    {"4x,9", {4, 9}}, {"2.6, 8", {3, 8}}, {" , ", {}}};
    for (const auto& [text, ids] : cases) EXPECT_EQ(ParseDisplayIDs(text), ids) << text;
    EXPECT_EQ(FirstDisplayID("5,"), 5);
    EXPECT_EQ(FirstDisplayID(""), 0);
}

}  // namespace
}  // namespace lumi
