#ifndef GTESTCOMPAT_H
#define GTESTCOMPAT_H

#include <gtest/gtest.h>

// GTEST_FLAG_SET and GTEST_FLAG_GET came with GoogleTest 1.12; before them
// (Debian 11's 1.10, Ubuntu 22.04's 1.11) a flag is a variable, set and read
// directly.
#ifndef GTEST_FLAG_SET
#define GTEST_FLAG_SET(name, value) (void)(::testing::GTEST_FLAG(name) = (value))
#endif
#ifndef GTEST_FLAG_GET
#define GTEST_FLAG_GET(name) ::testing::GTEST_FLAG(name)
#endif

#endif
