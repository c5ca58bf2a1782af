#pragma once

// How to reach a display: the record a host fills and hands to the link's
// OpenConnection.

#include <cstdint>
#include <string>

namespace lumi {

enum ConnectionType : std::int16_t {
    DirectConnect = 1,   // serial line
    NetworkConnect = 2,  // TCP
    ModemConnect = 3,    // dialled modem on a serial port
};

class classCONNECTION_METHOD {
  public:
    ConnectionType HowToConnect() const { return howToConnect_; }
    void HowToConnect(ConnectionType v) { howToConnect_ = v; }
    // Direct and modem links: port number ("1" is the first serial port) or a
    // device path. Network links: the TCP port when above 10, else 3001.
    const std::string& CommPort() const { return commPort_; }
    void CommPort(std::string v) { commPort_ = std::move(v); }
    const std::string& PhoneNumber() const { return phoneNumber_; }
    void PhoneNumber(std::string v) { phoneNumber_ = std::move(v); }
    const std::string& IPAddress() const { return ipAddress_; }
    void IPAddress(std::string v) { ipAddress_ = std::move(v); }
    // Line speed of direct links, "9600" for example.
    const std::string& BaudRate() const { return baudRate_; }
    void BaudRate(std::string v) { baudRate_ = std::move(v); }
    // Node address of the display; its low byte becomes DST.
    std::int16_t dispID() const { return dispID_; }
    void dispID(std::int16_t v) { dispID_ = v; }

  private:
    ConnectionType howToConnect_ = DirectConnect;
    std::string commPort_;
    std::string phoneNumber_;
    std::string ipAddress_;
    std::string baudRate_;
    std::int16_t dispID_ = 0;
};

}  // namespace lumi
