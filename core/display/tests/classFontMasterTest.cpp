#include <gtest/gtest.h>

#include "core/display/classFontMaster.h"
