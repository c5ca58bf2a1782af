#pragma once

// The small status pictures of the update and transmission lists, keyed by
// the status text ("Updating", "Updated", "FAILED", "Not Updated",
// "Scheduled", "Skipped", "Cancelled"); any other key gets a plain grey one.

#include <QIcon>
#include <string>

namespace lumi {

// 16 by 16 pixels, drawn once per key.
QIcon statusIcon(const std::string& key);

}  // namespace lumi
