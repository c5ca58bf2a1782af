/*
 * Decodes switch values into text by masking out single bits and small number fields, each value
 * but the node address first cut to its low eight bits, so that -1 reads as 255.
 */
#include "dialogs/info/modGetSwitch.h"

namespace lumi {

namespace {

std::string item(const std::string& s) { return "|" + s + "| "; }

std::string dipItems(int b) {
    std::string s;
    s += item((b & 128) ? "8 ON" : "8 OFF");
    s += item((b & 64) ? "7 ON" : "7 OFF");
    s += item((b & 32) ? "6 ON" : "6 OFF");
    return s;
}

}  // namespace

std::string GetSwitch1Text(std::int16_t value) {
    // The low five bits hold the height less one, giving 1 to 32: 163 reads as 8 ON, 7 OFF, 6 ON
    // and height 4.
    const int b = value & 255;
    return dipItems(b) + item("Sign Height " + std::to_string((b & 31) + 1));
}

std::string GetSwitch2Text(std::int16_t value) {
    const int b = value & 255;
    return dipItems(b) + item("Sign Width " + std::to_string((b & 31) + 1));
}

std::string GetSwitch3Text(std::int16_t n) {
    return item("Sign Node Address " + std::to_string(n));
}

std::string GetSwitch4Text(std::int16_t value) {
    const int b = value & 255;
    std::string s;
    s += item((b & 1) ? "Multiple CPU sign" : "Single CPU sign");
    s += item((b & 2) ? "Master" : "Slave");
    // Two three-bit counts of 0 to 7: 77 gives 3 high and 2 wide.
    s += item("Slaves High " + std::to_string((b & 28) / 4));
    s += item("Slaves Wide " + std::to_string((b & 224) / 32));
    return s;
}

std::string GetSwitch5Text(std::int16_t value) {
    static const char* const kBaud[] = {"1200",  "2400",  "4800",  "9600",
                                        "14400", "19200", "38400", "57600"};
    const int b = value & 255;
    std::string s;
    s += item((b & 128) ? "Application Mode" : "Loader Mode");
    s += item((b & 64) ? "20Mhz" : "10Mhz");
    s += item((b & 32) ? "RS485" : "RS232");
    s += item((b & 16) ? "Modem" : "Direct");
    s += item((b & 8) ? "Clear Memory" : "Normal");
    // The mask keeps the index within the eight rates; this last item ends without the blank that
    // item() adds.
    s += "|Baud Rate " + std::string(kBaud[b & 7]) + "|";
    return s;
}

}  // namespace lumi
