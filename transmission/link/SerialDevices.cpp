/*
 * Lists the ports Qt finds by system location, a path that can be opened as it stands, sorted so
 * dialogs keep their order.
 */
#include "transmission/link/SerialDevices.h"

#include <QSerialPortInfo>
#include <algorithm>

#include "platform/qt/QtText.h"

namespace lumi {

std::vector<std::string> installedDevices() {
    std::vector<std::string> names;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        names.push_back(fromQString(info.systemLocation()));
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace lumi
