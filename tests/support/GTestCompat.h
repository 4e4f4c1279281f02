#ifndef GTESTCOMPAT_H
#define GTESTCOMPAT_H

#include <gtest/gtest.h>

// GTEST_FLAG_SET came with GoogleTest 1.12; before it (Debian 11's 1.10,
// Ubuntu 22.04's 1.11) a flag is a variable set directly.
#ifndef GTEST_FLAG_SET
#define GTEST_FLAG_SET(name, value) (void)(::testing::GTEST_FLAG(name) = (value))
#endif

#endif
