/*
 * Gives each variable a label key and the byte sequence bound to it, and keeps two behaviours that
 * depend on the edition: where the transmit setting is stored and how text is mapped to the
 * extended font. Registration builds key and bytes from the variable number alone, and first
 * compares two entries so that a table already filled is not rewritten. The edition passed in
 * steers nearly every function, and it is recognised by address.
 */
#include "plugins/nyxVariablePlugin/VariableLabels.h"

#include <cstdio>

#include "core/commands/clsCommandInterface.h"
#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/RegistryRoutines.h"
#include "platform/Text.h"

namespace lumi {

namespace {

constexpr char kLabelStart = '\x1E';

std::string threeDigits(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%03d", n);
    return text;
}

RegistryRoutines userSettings() {
    RegistryRoutines reg;
    reg.hKey(HKEY_CURRENT_USER);
    reg.KeyRoot("Software\\LumicueLite");
    reg.Subkey("nyxXJQVariablePlugin");
    return reg;
}

// Compares addresses, not contents. Pass the edition by reference all the way: a copy of the XJQ
// edition would be treated as the general one.
bool isXjq(const VariableEdition& edition) { return &edition == &VariableEdition::xjq(); }

}  // namespace

std::string VariableLabelKey(int16_t number) { return "VBL" + threeDigits(number); }

// Text variables come first in the numbering and cell variables follow. With 20 text variables,
// number 1 gives "A" in the general edition and "A000" in XJQ, while number 21 is the first cell
// variable and gives "V000" in both.
std::string VariableLabelBytes(const VariableEdition& edition, int16_t number) {
    std::string bytes(1, kLabelStart);
    if (!edition.isText(number))
        return bytes + "V" + threeDigits(number - edition.textVariables - 1);
    if (isXjq(edition)) return bytes + "A" + threeDigits(number - 1);
    return bytes + static_cast<char>(64 + number);
}

void RegisterVariableLabels(const VariableEdition& edition) {
    trappedVoid("RegisterVariableLabels", [&] {
        clsCommandInterface table;
        const int16_t last = edition.capacity();
        // Variable 1 has different bytes in the two editions, so a table filled for the other
        // edition fails this test and is rewritten.
        if (table.sCommandBytesByKey(VariableLabelKey(1)) == VariableLabelBytes(edition, 1) &&
            table.sCommandBytesByKey(VariableLabelKey(last)) == VariableLabelBytes(edition, last)) {
            return;
        }
        for (int16_t n = 1; n <= last; ++n) {
            // Each key is trapped separately, so one that cannot be written does not stop the
            // rest.
            trappedVoid("RegisterVariableLabels", [&] {
                table.sCommandBytesByKey(VariableLabelKey(n), VariableLabelBytes(edition, n));
            });
        }
    });
}

bool UpdateOnTransmit(const VariableEdition& edition) {
    std::string value;
    if (isXjq(edition)) {
        value = userSettings().GetRegistryValue("UpdateOnTransmit", "False").toString();
    } else {
        value = GetRegValue("Lumicue3", "VariablePlugin", "UpdateOnTransmit", "False");
    }
    // Case does not matter, and any text other than "true" counts as off.
    return iequals(value, "True");
}

void UpdateOnTransmit(const VariableEdition& edition, bool on) {
    const char* text = on ? "True" : "False";
    if (isXjq(edition)) {
        // The key is created before the value is written into it. Both results are dropped, so a
        // failed write goes unreported.
        RegistryRoutines reg = userSettings();
        (void)reg.CreateKey();
        (void)reg.SetRegistryValue("UpdateOnTransmit", std::string(text), 1);
    } else {
        SetRegValue("Lumicue3", "VariablePlugin", "UpdateOnTransmit", text);
    }
}

std::string MapExtendedCharacters(const VariableEdition& edition, const std::string& text) {
    if (!isXjq(edition)) return text;
    const std::string folder = joinPath(GetAppPath(), "Extended");
    const auto index = findFile(joinPath(folder, "6X8L.IDX"));
    // The font file itself is never read; its presence only decides whether mapping makes sense.
    if (!index || !findFile(joinPath(folder, "6X8L.CFF"))) return text;
    const auto bytes = loadFile(*index);
    if (!bytes) return text;
    // 16-bit codes, high byte first; place p stands for the font's code 127 + p.
    std::string out;
    for (const char c : text) {
        // Plain char may be signed, so without this cast codes from 128 up could turn negative and
        // pass for ASCII.
        const auto code = static_cast<unsigned char>(c);
        if (code < 128) {
            out += c;
            continue;
        }
        // Stops before a lone last byte, so an index of odd length is not read past its end. If
        // the index starts with the bytes 00 C7, the character 0xC7 matches at place 1 and comes
        // out as code 128; a match in the next pair would give 129.
        for (size_t p = 0; p + 1 < bytes->size(); p += 2) {
            const unsigned value = (static_cast<unsigned char>((*bytes)[p]) << 8) |
                                   static_cast<unsigned char>((*bytes)[p + 1]);
            if (value == static_cast<unsigned>(cp1252ToUnicode(code))) {
                const size_t place = p / 2 + 1;
                // Only places 1 to 128 fit in one byte; a character found further on is dropped.
                if (127 + place <= 255) out += static_cast<char>(127 + place);
                break;
            }
        }
    }
    return out;
}

}  // namespace lumi
