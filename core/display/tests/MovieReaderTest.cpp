#include <gtest/gtest.h>

#include "core/display/MovieReader.h"
