#ifndef TESTDIR_H
#define TESTDIR_H

#include <gtest/gtest.h>

#include <string>

#include "TempDir.h"

// A folder of the running test's own (TempDir.h): named after the program
// and the test, removed when the program ends unless kept.
inline std::string makeTestDir() {
  const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
  return tempdir::make(test == nullptr ? ""
                                       : std::string(test->test_suite_name()) + "." + test->name());
}

#endif
