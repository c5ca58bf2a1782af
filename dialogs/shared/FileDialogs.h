#pragma once

// The file chooser lives in the window kit now; this name stays for callers
// that still include it here.
#include "platform/widgets/FileDialogs.h"
