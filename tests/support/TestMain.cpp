#include <gtest/gtest.h>

#include <string>

#include "GTestCompat.h"
#include "TestTerminal.h"

namespace {

// ctest runs one test a program, named by the filter: the working directory
// is named after it too.
std::string oneTestNamed() {
  const std::string filter = GTEST_FLAG_GET(filter);
  return filter.find_first_of("*?:-") == std::string::npos ? filter : "";
}

}  // namespace

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  testterm::start(oneTestNamed());
  return RUN_ALL_TESTS();
}
