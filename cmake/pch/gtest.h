// The precompiled headers of a test executable that links GoogleTest (see cmake/pch/qt_and_std.h).
#pragma once

#include "qt_and_std.h"

#include <gtest/gtest.h>
