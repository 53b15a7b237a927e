// All four cores in one binary: each program lives in its own namespace, so
// linking them together breaks no definition of another, and each still
// computes its own circle from the same point file.
#include <gtest/gtest.h>

#include "farcircle.h"
#include "program.h"
#include "streamcircle.h"
#include "wrapcircle.h"

namespace {

common::RunOutcome run(common::RunOutcome (*core)(common::ByteSource&), const std::string& bytes) {
  common::MemoryByteSource input(bytes);
  return core(input);
}

TEST(AllCores, EachComputesItsOwnCircleInOneBinary) {
  const std::string points = "3\r\n0 0\r\n4 0\r\n2 3\r\n";
  const struct {
    const char* name;
    common::RunOutcome (*core)(common::ByteSource&);
    const char* circle;
  } cores[] = {
      {"streamcircle", streamcircle::run_streamcircle, "2.000 0.833 2.167"},
      {"program", program::run_program, "2.000 0.833 2.167"},
      {"wrapcircle", wrapcircle::run_wrapcircle, "2.000 0.833 2.167\r\n"},
      {"farcircle", farcircle::run_farcircle, "2 0.833 2.167"},
  };
  for (const auto& c : cores) {
    SCOPED_TRACE(c.name);
    const common::RunOutcome outcome = run(c.core, points);
    EXPECT_FALSE(outcome.error.has_value());
    EXPECT_EQ(outcome.circle_text, c.circle);
  }
}

}  // namespace
