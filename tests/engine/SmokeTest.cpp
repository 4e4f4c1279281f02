/*
 * Checks that graphics start on a terminal of 80 columns by 24 rows.
 */
#include <gtest/gtest.h>

#include "GraphicsManager.h"
#include "TestTerminal.h"

TEST(Smoke, TerminalStarts) {
  EXPECT_EQ(GraphicsManager::getInstance()->getHorizontal(), 80);
  EXPECT_EQ(GraphicsManager::getInstance()->getVertical(), 24);
}
