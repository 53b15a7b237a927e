// All four cores in one binary: each program lives in its own namespace, so
// linking them together breaks no definition of another, and each still
// computes its own circle from the same point file. And programs.tsv says of
// each what its own code does.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

#include "farcircle.h"
#include "program.h"
#include "programs.h"
#include "streamcircle.h"
#include "wrapcircle.h"

namespace {

// Checked when the test runs: the sanitizer build cannot evaluate the table's
// pointers at compile time.
bool listed(std::string_view name, std::string_view point_file, std::string_view circle_file) {
  const programs::Program* row = programs::find(name);
  return row && point_file == row->point_file && circle_file == row->circle_file;
}

TEST(AllCores, TheTableSaysWhatEachProgramsOwnNamesSay) {
  EXPECT_TRUE(listed("streamcircle", streamcircle::point_file_name, streamcircle::circle_file_name));
  EXPECT_TRUE(listed(program::ProgramName, program::PointFileName, program::CircleFileName));
  EXPECT_TRUE(listed(wrapcircle::program_name, wrapcircle::point_file_name, wrapcircle::circle_file_name));
  EXPECT_TRUE(listed(farcircle::program_name, farcircle::point_file_name, farcircle::circle_file_name));
}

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
      {"streamcircle", [](common::ByteSource& input) { return streamcircle::run_streamcircle(input); },
       "2.000 0.833 2.167"},
      {"program", [](common::ByteSource& input) { return program::run_program(input); }, "2.000 0.833 2.167"},
      {"wrapcircle", [](common::ByteSource& input) { return wrapcircle::run_wrapcircle(input); },
       "2.000 0.833 2.167\r\n"},
      {"farcircle", [](common::ByteSource& input) { return farcircle::run_farcircle(input); }, "2 0.833 2.167"},
  };
  ASSERT_EQ(std::size(cores), programs::count);  // every program of programs.tsv, in its order
  for (size_t i = 0; i < programs::count; ++i) {
    const auto& c = cores[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(std::string(c.name), programs::all[i].name);
    const common::RunOutcome outcome = run(c.core, points);
    EXPECT_FALSE(outcome.error.has_value());
    EXPECT_EQ(outcome.circle_text, c.circle);
    // the radius is followed by what the table says, and nothing else
    const std::string end = programs::all[i].circle_end;
    const std::string& text = outcome.circle_text;
    ASSERT_GT(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(text[text.size() - end.size() - 1])));
  }
}

}  // namespace
