#pragma once

// The serial port loopback test: writes a fixed text of 72 characters to a
// port and passes only when exactly that text comes back, in order, within
// the time limit. The port is reached through SerialPortIo, so that the test
// runs on Qt SerialPort in the window and on any byte link in tests; time
// comes from the suite's clock.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lumi {

// What the test needs of a serial port.
class SerialPortIo {
  public:
    virtual ~SerialPortIo() = default;
    // Opens `port` (a name the system lists, or a device path) with a
    // settings text such as "9600,n,8,1"; false with `error` set on failure.
    [[nodiscard]] virtual bool open(const std::string& port, const std::string& settings,
                                    std::string& error) = 0;
    virtual bool isOpen() const = 0;
    [[nodiscard]] virtual bool write(const std::string& bytes, std::string& error) = 0;
    // What arrived since the previous read; returns at once (or after a
    // short wait on the device when the clock is real time).
    virtual std::string readAvailable() = 0;
    virtual void close() = 0;
};

// The port on Qt SerialPort.
std::unique_ptr<SerialPortIo> makeQtSerialPortIo();
// The port names the system lists, in its order.
std::vector<std::string> systemSerialPorts();

class SerialPortTester {
  public:
    static constexpr const char* kPattern =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZzyxwvutsrwponmlkjihgfedcba12345678900987654321";
    static constexpr int kLimitSeconds = 2;

    enum class Colour { Yellow, Green, Red };
    struct State {
        std::vector<std::string> ports;
        int port = -1;  // index into ports, -1 when none
        std::vector<std::string> rates;
        int rate = -1;
        std::string comSet;  // "115200,n,8,1"
        std::string report;
        Colour colour = Colour::Yellow;
        bool testEnabled = true;
        std::string received;  // what the last test read back
    };

    SerialPortTester(std::unique_ptr<SerialPortIo> io, std::vector<std::string> systemPorts);

    const State& state() const { return state_; }

    // Fills the port list (every port the system lists) and selects the
    // first port and the first rate.
    void Form_Load();
    void cmbPort_Click(int index);
    void cmbBaudRate_Click(int index);
    // Runs one test. `changed` is called whenever the report grows (the
    // window repaints); window events run on every pass of the wait.
    void CmdTest_Click(const std::function<void()>& changed = {});

  private:
    void runTest(const std::function<void()>& changed);

    std::unique_ptr<SerialPortIo> io_;
    std::vector<std::string> systemPorts_;
    State state_;
};

}  // namespace lumi
