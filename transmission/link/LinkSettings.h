#pragma once

// The machine-wide settings of the display links: text values of "Lumicue3",
// section "Settings", with a default each, and the broadcast pause of the
// settings ini. LinkSettings holds them all, with every default in one place;
// the link and the engine read them when they open or transact, or keep the
// struct they were given (tests build it).

#include <cstdint>
#include <string>

namespace lumi {

struct LinkSettings {
    long transmitRetry = 3;           // TransmitRetry: passes of a transaction beyond the first
    long messageResponseTime = 5000;  // MessageResponseTime: ms one reply read waits
    long responseLongestWait =
        15000;  // ResponseLongestWait: ms, longest reply wait of the buffered transfer
    bool sendBufferedAck =
        false;  // SendBufferedAck: "True" holds acknowledgements for the next output
    long connectTimeOut = 15000;       // ConnectTimeOut: ms an open (or a modem dial) may take
    long networkRetryInterval = 4000;  // NetworkRetryInterval: ms between TCP connection tries
    std::int32_t broadcastTRDelay =
        500;               // BroadcastTRDelay of "LumicueLite.ini" (section "LumicueLite"), ms
    std::string debugLog;  // DebugLog: the debug log file (empty: iocomm.log in the log folder)
    std::string debugMode = "Off";  // DebugMode: "ON", "ON1", "ON2" turn the debug log on

    // Whether ConnectTimeOut was stored: the transmission control writes a
    // missing one back as 5000, apart from the links' own default above.
    bool connectTimeOutStored = false;

    // The settings as stored now: the registry values and the settings ini in
    // the program folder.
    static LinkSettings read();

    // The transmission control's start-up write-back: MessageResponseTime,
    // NetworkRetryInterval, ConnectTimeOut and TransmitRetry stored with these
    // values (a ConnectTimeOut that was not stored as 5000).
    void writeControlStartValues() const;

    // True when every value lies in its range (waits and counts not negative,
    // the broadcast pause within 16 bits); otherwise false with the first
    // value out of range named in `why`.
    [[nodiscard]] bool validate(std::string* why = nullptr) const;
};

std::string linkSetting(const std::string& name, const std::string& defaultText);

// A setting read as a whole number of milliseconds (or a count); `fallback`
// when the text holds no number.
long linkSettingNumber(const std::string& name, long fallback);

// The serial device of a `CommPort`: a text holding '/' is a device path and
// is used as it is; a port number n (or the name "COMn") maps to the setting "SerialDevice<n>",
// by default "/dev/ttyS<n-1>". Empty when the text names no port.
std::string serialDeviceForPort(const std::string& commPort);

// The TCP port of a network link's `CommPort`: its number when above 10
// (and a valid port), else 3001.
int networkPortOf(const std::string& commPort);

// The line settings of a direct link: `BaudRate` + ",N,8,1".
std::string serialSettingsText(const std::string& baudRate);

}  // namespace lumi
