/*
 * Dials by running a short AT dialogue on a serial port, then hands that same port over as a
 * transport. dial() sends "AT" and then the dial command, and awaitResult() turns the modem's
 * replies into one status text. Only a CONNECT answer yields a line; every other ending drops DTR
 * and closes the port. Bytes that came in behind the CONNECT line are kept in early_, which read()
 * empties before it touches the port, so the display's byte order holds.
 */
#include "transmission/link/ModemTransport.h"

#include <algorithm>

#include "platform/Clock.h"
#include "platform/Text.h"
#include "platform/Wait.h"

namespace lumi {

namespace {

constexpr std::chrono::milliseconds kProbeWait{2000};

// Reads lines until one of the modem's result words comes, the time is up or
// the caller cancels. Bytes after the result line stay in `rest`.
std::string awaitResult(SerialTransport& port, std::chrono::milliseconds timeout,
                        const std::function<bool()>& canceled, std::string& rest) {
    // Matched as prefixes, so "CONNECT 9600" counts as CONNECT. An echoed "AT" or "ATDT..."
    // matches none of them and is passed over.
    static const char* const kWords[] = {"OK",          "CONNECT",      "BUSY",      "NO CARRIER",
                                         "NO DIALTONE", "NO DIAL TONE", "NO ANSWER", "ERROR"};
    auto& c = clock();
    const auto deadline = c.steadyNow() + timeout;
    std::string buffer;
    while (true) {
        if (canceled && canceled()) return "Canceled";
        if (!port.isOpen()) return port.lastError().empty() ? "Port closed" : port.lastError();
        if (port.bytesAvailable() > 0) buffer += port.read(4096);
        std::size_t start = 0;
        while (true) {
            // Only ended lines are judged, so a word still arriving is not taken half read. With
            // "CONNECT 9600\r\nHi" the end is at 12, next becomes 14 and `rest` is "Hi".
            const auto end = buffer.find_first_of("\r\n", start);
            if (end == std::string::npos) break;
            const std::string line = trim(buffer.substr(start, end - start));
            std::size_t next = end + 1;
            if (buffer[end] == '\r' && next < buffer.size() && buffer[next] == '\n') ++next;
            for (const char* word : kWords) {
                if (startsWith(line, word)) {
                    rest = buffer.substr(next);
                    return line;
                }
            }
            start = next;
        }
        // Drops the lines already judged and keeps the unfinished one for the next pass. A modem
        // that sends no line end cannot grow the buffer: past 4096 bytes the last 256 stay.
        buffer.erase(0, start);
        if (buffer.size() > 4096) buffer.erase(0, buffer.size() - 256);
        // Tested after the parsing, so an answer that came in by the deadline still counts.
        if (c.steadyNow() >= deadline) return "No response from modem";
        doEvents();
        c.sleepFor(std::chrono::milliseconds(5));
    }
}

bool sendAll(SerialTransport& port, const std::string& text) {
    std::size_t off = 0;
    while (off < text.size()) {
        const long n = port.send(std::string_view(text).substr(off));
        if (n < 0) return false;
        off += static_cast<std::size_t>(n);
        if (n == 0) clock().sleepFor(std::chrono::milliseconds(1));
    }
    // send() only hands bytes to the port's buffer. This gives them up to 2000 polls of 1 ms to
    // leave before the wait for an answer starts.
    for (int i = 0; i < 2000 && port.unsent() > 0; ++i)
        clock().sleepFor(std::chrono::milliseconds(1));
    return true;
}

}  // namespace

// Filters rather than rejects: "0, 555-12 34" becomes "0,5551234". Carriage returns and semicolons
// are dropped too, and lower case becomes upper case.
std::string ModemTransport::dialString(const std::string& number) {
    std::string out;
    for (char c : number) {
        const char u = toUpper(c);
        if ((u >= '0' && u <= '9') || u == '*' || u == '#' || u == ',' || u == '+' || u == 'W' ||
            u == 'P' || u == 'T' || u == '@' || u == '!' || (u >= 'A' && u <= 'D'))
            out += u;
    }
    return out;
}

ModemTransport::DialResult ModemTransport::dial(const std::string& device, int baud,
                                                const std::string& number,
                                                std::chrono::milliseconds timeout,
                                                const std::function<bool()>& canceled) {
    DialResult result;
    std::string error;
    auto port = SerialTransport::open(device, baud, &error);
    if (!port) {
        result.status = error.empty() ? "Port could not be opened" : error;
        return result;
    }
    port->setDataTerminalReady(true);
    std::string rest;
    std::string answer;
    if (!sendAll(*port, "AT\r")) {
        answer = port->lastError();
    } else {
        // The probe has its own short wait; `timeout` covers the dialling alone. The second
        // awaitResult() overwrites `rest`, so nothing from the probe reaches the line.
        answer = awaitResult(*port, kProbeWait, canceled, rest);
        if (answer == "OK") {
            answer = sendAll(*port, "ATDT" + dialString(number) + "\r")
                         ? awaitResult(*port, timeout, canceled, rest)
                         : port->lastError();
        }
    }
    result.status = answer;
    if (startsWith(answer, "CONNECT")) {
        result.line.reset(new ModemTransport(std::move(port), rest));
    } else {
        // DTR must drop before the close, as setDataTerminalReady() does nothing on a closed port.
        port->setDataTerminalReady(false);
        port->close();
    }
    return result;
}

std::size_t ModemTransport::bytesAvailable() {
    return early_.size() + (line_ ? line_->bytesAvailable() : 0);
}

std::string ModemTransport::read(std::size_t max) {
    // With 3 early bytes and a max of 10, those 3 come first and the port is asked for up to 7
    // more.
    std::string out = early_.substr(0, std::min(max, early_.size()));
    early_.erase(0, out.size());
    if (out.size() < max && line_) out += line_->read(max - out.size());
    return out;
}

void ModemTransport::close() {
    if (line_) {
        line_->setDataTerminalReady(false);
        line_->close();
    }
}

}  // namespace lumi
