#include <gtest/gtest.h>

#include "run_in_dir.h"

TEST(EndToEnd, Placeholder) {}
