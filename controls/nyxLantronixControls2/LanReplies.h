#pragma once

// What the device-server finder makes of addresses and of what devices
// send: the sweep's base address, the telnet dialogue and the reply to the
// query on the device-server port. No sockets here.

#include <optional>
#include <string>
#include <string_view>

namespace lumi {

// A base address rebuilt from its "." parts, completed with ".0" parts to
// three ("192.168" gives "192.168.0"); four parts stay four.
std::string normaliseBaseAddress(std::string_view base);

// An address cut before its last "."; empty when it holds none.
std::string baseOfAddress(std::string_view address);

// True for a literal IPv4 address of four parts of 0..255.
bool isIPv4Literal(std::string_view address);

// A hardware address as devices print it: twelve hexadecimal digits, in
// pairs separated by "-", ":" or blanks, or run together.
bool looksLikeHardwareAddress(std::string_view text);

// The telnet dialogue with a device server. Data are fed as they arrive;
// each feed says what to send and whether to close. At most kMaxBuffer
// bytes are kept: beyond that the device is babbling and the dialogue
// ends. The menu choice "8" is sent only after the banner has named the
// device's hardware address and software version.
class TelnetDialogue {
  public:
    static constexpr size_t kMaxBuffer = 8192;

    struct Step {
        std::string send;    // bytes to send now, empty for none
        bool close = false;  // close the connection after sending
        std::string note;    // what happened, for the probe log
    };

    Step feed(std::string_view data);
    void reset();

    int state() const { return state_; }
    const std::string& result() const { return result_; }
    bool overflowed() const { return overflowed_; }
    bool finished() const { return finished_; }

  private:
    // Position of `what` after the buffer's first character, or npos.
    size_t find(std::string_view what) const;

    std::string buffer_;
    std::string result_;
    int state_ = 0;
    bool overflowed_ = false;
    bool finished_ = false;
};

// The query sent to the device-server port: 00 00 00 F6.
std::string deviceQuery();

// Most bytes the finder takes from the device-server port per query.
inline constexpr size_t kMaxQueryReply = 1024;

struct QueryReply {
    std::string result;  // hardware address, then ":XPort_" + a character or ":UDS" when named
    bool isXPort = false;
};

// The identification in a reply of at least 30 bytes: bytes 25 to 30 as
// the hardware address, byte 9 "X" for an XPort (byte 10 its kind) or "3"
// for a UDS. nullopt for a shorter reply.
std::optional<QueryReply> parseQueryReply(std::string_view reply);

}  // namespace lumi
