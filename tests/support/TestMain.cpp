/*
 * Runs the tests once their pseudo-terminal is up; failures make the exit code nonzero.
 */
#include <gtest/gtest.h>

#include "TestTerminal.h"

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  testterm::start();
  return RUN_ALL_TESTS();
}
