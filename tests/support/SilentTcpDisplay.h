#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <string>

#include "platform/RegAccess.h"
#include "platform/Wait.h"

namespace lumi::test {

// Link time-outs short enough for a test, and waits that let the windows
// answer as they do in the programs (undo with setIdleHook({})).
inline void useQuickLinkAndAnsweringWaits() {
    SetRegValue("Lumicue3", "Settings", "MessageResponseTime", "1000");
    SetRegValue("Lumicue3", "Settings", "TransmitRetry", "1");
    SetRegValue("Lumicue3", "Settings", "ConnectTimeOut", "1000");
    SetRegValue("Lumicue3", "Settings", "DebugMode", "Off");
    setIdleHook([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); });
}

// Calls closeNow from inside the window's waits, as soon as ready() holds.
inline void closeOnceReady(QObject& window, std::function<bool()> ready,
                           std::function<void()> closeNow) {
    auto* poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, poll,
                     [poll, ready = std::move(ready), closeNow = std::move(closeNow)] {
                         if (!ready()) return;
                         poll->stop();
                         closeNow();
                     });
    poll->start(1);
}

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
