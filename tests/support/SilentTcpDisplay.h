#pragma once

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <string>

namespace lumi::test {

// A display on the network that takes the connection and says nothing; the
// list (the display list class) holds it as the current display.
template <class DisplayList>
struct SilentTcpDisplay {
    QTcpServer server;
    DisplayList list;
    SilentTcpDisplay() {
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) s->setParent(&server);
        });
        list.CurrentDisplayNumber(list.AddNewDisplay("Silent"));
        list.DisplayType("164");
        list.ConnectionMethod(2);
        list.IPAddress("127.0.0.1");
        list.CommPort(std::to_string(server.serverPort()));
        list.DisplayIDs("1");
    }
};

}  // namespace lumi::test
