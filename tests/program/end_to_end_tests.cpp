/*
 * Runs the built program as a separate process on a point file and compares all it leaves behind:
 * exit status, standard output, standard error and the circle file. Most tests keep a table of
 * cases, start the program once per case in a directory set up for it, and hand the result to
 * Check. Check decides by the expected circle text whether the run should have succeeded. Faults
 * of the files themselves need a richer setup and are compared in their own loop. One test changes
 * this process's environment and puts it back before it checks anything.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "run_in_dir.h"

namespace {

// The name is matched with its case: circle.inp and CIRCLE.INP are expected not to be found.
const std::string PointFile = "Circle.Inp";
const std::string CircleFile = "Circle.out";

// An empty circle means that the run must fail. Unlike the circle, the message is compared in both
// kinds of case, so a success leaves it empty to demand a silent standard error.
struct Case {
  const char* name;
  std::string input;
  std::string circle;   // the whole circle file; empty: no circle file
  std::string message;  // the whole standard error
};

// Success and failure are told apart by the expected circle alone: with a text, status 0 and the
// file; without one, status 1 and no file.
void Check(const Case& c, const RunResult& result) {
  SCOPED_TRACE(c.name);
  EXPECT_EQ(result.exit_status, c.circle.empty() ? 1 : 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, c.message);
  if (c.circle.empty()) {
    // A failed run must not leave even an empty circle file.
    EXPECT_EQ(result.files.count(CircleFile), 0u);
  } else {
    // The assertion guards the next line, because at() throws when the name is missing.
    ASSERT_EQ(result.files.count(CircleFile), 1u);
    // Compares all bytes, so a line end after the radius would fail as well as a wrong digit.
    EXPECT_EQ(result.files.at(CircleFile), c.circle);
  }
}

// Writes CR LF on every host, the last line included; a case about other line ends gives its raw
// bytes instead.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

const std::string InputError = "program: Circle.Inp: ";
const std::string LfHint = "; lines must end with CR LF (an LF alone does not end a line)";

// The circles can be checked by hand. Right angle at A: (6,0) and (0,8) are 10 apart, so the
// centre is (3,4) and the radius 5. Signs and leading zeros: the points are (0,7) and (3,-4),
// centre (1.5, 1.5), radius sqrt(130) / 2 = 5.701. Extreme coordinates: the differences are 2^32 -
// 1, more than a signed 32-bit integer holds, so they must be formed in a wider type.
TEST(EndToEnd, Circles) {
  const Case cases[] = {
      {"two points", Lines({"2", "0 0", "3 4"}), "1.500 2.000 2.500", ""},
      {"y on the next line", Lines({"2", "0", "0 99", "3 4"}), "1.500 2.000 2.500", ""},
      {"rest of the count line ignored", Lines({"3 5 7", "0 0", "4 0", "2 3"}), "2.000 0.833 2.167", ""},
      {"third number on a point line ignored", Lines({"3", "0 0 9", "4 0 9", "2 3 -100"}), "2.000 0.833 2.167", ""},
      {"circumcircle in the first cycle", Lines({"3", "0 0", "4 0", "2 3"}), "2.000 0.833 2.167", ""},
      {"obtuse, then diameter", Lines({"3", "0 0", "4 0", "2 1"}), "2.000 0.000 2.000", ""},
      {"right angle at the vertex", Lines({"3", "-3 -4", "3 4", "5 0"}), "0.000 0.000 5.000", ""},
      {"right angle at A", Lines({"3", "0 0", "6 0", "0 8"}), "3.000 4.000 5.000", ""},
      {"A replaced, then diameter", Lines({"3", "5 -1", "3 1", "3 6"}), "4.000 2.500 3.640", ""},
      {"both bisectors oblique", Lines({"3", "-3 -5", "2 0", "-6 3"}), "-2.682 -0.318 4.693", ""},
      {"exact halves away from zero", Lines({"3", "-2 5", "-3 -3", "-1 -3"}), "-2.000 0.938 4.063", ""},
      {"negative zero centre", Lines({"3", "-1 0", "-1 2", "1 2"}), "0.000 1.000 1.414", ""},
      {"negative centre rounding to zero", Lines({"3", "55 628", "-450 -2390", "638 -2319"}),
       "-0.000 -914.048 1543.028", ""},
      {"inner and edge points", Lines({"6", "0 0", "0 5", "5 5", "5 0", "2 2", "0 2"}), "2.500 2.500 3.536", ""},
      {"point on the last upper edge", Lines({"4", "0 0", "2 2", "4 4", "1 -3"}), "2.500 0.500 3.808", ""},
      {"one point", Lines({"1", "7 -3"}), "7.000 -3.000 0.000", ""},
      {"two distinct points", Lines({"2", "5 7", "-1 -1"}), "2.000 3.000 5.000", ""},
      {"collinear", Lines({"4", "2 2", "0 0", "6 6", "4 4"}), "3.000 3.000 4.243", ""},
      {"coincident", Lines({"3", "5 5", "5 5", "5 5"}), "5.000 5.000 0.000", ""},
      {"extreme coordinates", Lines({"2", "-2147483648 -2147483648", "2147483647 2147483647"}),
       "-0.500 -0.500 3037000499.269", ""},
      {"signs and leading zeros", Lines({"+2", "-0 +007", "+3 -0004"}), "1.500 1.500 5.701", ""},
      {"CR alone ends a line", "2\r0 0\r3 4\r", "1.500 2.000 2.500", ""},
      {"NUL, tab and LF are blanks", std::string("2\0\r\n\t0\0\n0\r\n3 \n4", 15), "1.500 2.000 2.500", ""},
      {"no line end after the last point", "2\r\n0 0\r\n3 4", "1.500 2.000 2.500", ""},
      {"Ctrl-Z ends the file", "1\r\n5 6\x1a junk", "5.000 6.000 0.000", ""},
      {"Ctrl-Z ends a token", "1\r\n5 67\x1a" "8\r\n", "5.000 67.000 0.000", ""},
      {"text after the last point never read", Lines({"1", "5 6", "x y z"}), "5.000 6.000 0.000", ""},
  };
  for (const Case& c : cases) Check(c, run_with_file(PROGRAM_BIN, PointFile, c.input));
}

TEST(EndToEnd, InputErrors) {
  const Case cases[] = {
      {"LF-only line ends", "2\n0 0\n3 4\n", "",
       InputError + "line 1: the file ends where point 1 of 2 is expected" + LfHint + "\n"},
      {"LF after the count", "2\n0 0\r\n3 4\r\n", "",
       InputError + "line 3: the file ends where point 2 of 2 is expected" + LfHint + "\n"},
      {"fewer points than the count", Lines({"3", "0 0", "1 1"}), "",
       InputError + "line 4: the file ends where point 3 of 3 is expected\n"},
      {"file ends after x", "2\r\n0 0\r\n3", "", InputError + "line 3: the file ends where point 2 of 2 is expected\n"},
      {"Ctrl-Z before the last point", "2\r\n0 0\r\n\x1a" "3 4\r\n", "",
       InputError + "line 3: the file ends where point 2 of 2 is expected\n"},
      {"huge count, few points", Lines({"2147483647", "0 0"}), "",
       InputError + "line 3: the file ends where point 2 of 2147483647 is expected\n"},
      {"empty file", "", "", InputError + "line 1: the file ends where the point count is expected\n"},
      {"blank file", "  \r\n\r\n", "", InputError + "line 3: the file ends where the point count is expected\n"},
      {"count 0", Lines({"0"}), "", InputError + "line 1: the point count is 0; at least one point is needed\n"},
      {"negative count", Lines({"", "-5", "1 1"}), "",
       InputError + "line 2: the point count is -5; at least one point is needed\n"},
      {"fraction", Lines({"2", "0 0", "1.5 2"}), "", InputError + "line 3: \"1.5\" is not an integer\n"},
      {"word as count", Lines({"abc"}), "", InputError + "line 1: \"abc\" is not an integer\n"},
      {"digits then letters", Lines({"1", "12a 3"}), "", InputError + "line 2: \"12a\" is not an integer\n"},
      {"sign alone", Lines({"1", "- 3"}), "", InputError + "line 2: \"-\" is not an integer\n"},
      {"two signs", Lines({"1", "3 +-3"}), "", InputError + "line 2: \"+-3\" is not an integer\n"},
      {"sign inside", Lines({"1", "3 3-"}), "", InputError + "line 2: \"3-\" is not an integer\n"},
      {"high byte", Lines({"1", "3 \xff" "1"}), "", InputError + "line 2: \"\\xff1\" is not an integer\n"},
      {"above 32 bits", Lines({"1", "2147483648 0"}), "", InputError + "line 2: \"2147483648\" does not fit in 32 bits\n"},
      {"below 32 bits", Lines({"1", "0 -2147483649"}), "",
       InputError + "line 2: \"-2147483649\" does not fit in 32 bits\n"},
      {"long token cut in the message", Lines({"1", "0 " + std::string(100, '9')}), "",
       InputError + "line 2: \"" + std::string(40, '9') + "...\" does not fit in 32 bits\n"},
  };
  for (const Case& c : cases) Check(c, run_with_file(PROGRAM_BIN, PointFile, c.input));
}

TEST(EndToEnd, FileErrors) {
  // The points are valid, so only the state of the files can make these runs fail.
  const std::string points = Lines({"2", "0 0", "3 4"});
  struct FileCase {
    Case expected;
    RunSetup setup;
  };
  // Directories stand in for files that cannot be used, which works whatever rights the tests run
  // with. A directory can be opened for reading but not read, hence "cannot read"; opening it for
  // writing fails at once, hence "cannot create".
  const FileCase cases[] = {
      {{"no point file", "", "", InputError + "cannot open: No such file or directory\n"}, {}},
      {{"name differs in case", "", "", InputError + "cannot open: No such file or directory\n"},
       {{{"circle.inp", points}, {"CIRCLE.INP", points}}, {}, {}, {}}},
      {{"point file unreadable", "", "", InputError + "cannot read: Is a directory\n"}, {{}, {PointFile}, {}, {}}},
      {{"circle file cannot be created", "", "", "program: Circle.out: cannot create: Is a directory\n"},
       {{{PointFile, points}}, {CircleFile}, {}, {}}},
  };
  for (const FileCase& c : cases) {
    const RunResult result = run_in_dir(PROGRAM_BIN, c.setup);
    SCOPED_TRACE(c.expected.name);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.expected.message);
    // Holds also where a directory has the circle file's name: the result must not list it as a
    // file.
    EXPECT_EQ(result.files.count(CircleFile), 0u);
  }
  // /dev/full can be opened but refuses every write with "No space left on device", so this
  // reaches the write error that the directory case cannot.
  const RunResult full = run_in_dir(PROGRAM_BIN, {{{PointFile, points}}, {}, {{CircleFile, "/dev/full"}}, {}});
  EXPECT_EQ(full.exit_status, 1);
  EXPECT_EQ(full.err, "program: Circle.out: cannot write: No space left on device\n");
}

TEST(EndToEnd, ReplacesTheCircleFileAndIgnoresArguments) {
  RunSetup setup;
  // The old file has 102 bytes and the new text 17, so a program that wrote over it without
  // cutting it would leave a tail of x.
  setup.files = {{PointFile, Lines({"2", "0 0", "3 4"})}, {CircleFile, std::string(100, 'x') + "\r\n"}};
  // Neither an argument that names the input nor one that looks like an option may change the run.
  setup.args = {"Circle.Inp", "-h"};
  const RunResult result = run_in_dir(PROGRAM_BIN, setup);
  Check({"replace", "", "1.500 2.000 2.500", ""}, result);
  // The two files are the input and the circle; a temporary file left behind would make three.
  EXPECT_EQ(result.files.size(), 2u);
}

TEST(EndToEnd, CommaLocaleWritesPoints) {
  const char* old = std::getenv("LC_ALL");
  // The value is copied because setenv may invalidate the pointer from getenv. Afterwards old is
  // only tested for null, which tells an unset variable from an empty one.
  const std::string saved = old ? old : "";
  // German writes -2,682 with a comma; the circle file must keep the point.
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  const RunResult result = run_with_file(PROGRAM_BIN, PointFile, Lines({"3", "-3 -5", "2 0", "-6 3"}));
  // The environment is put back before Check, so a failed comparison cannot leave the other tests
  // in this locale.
  if (old) setenv("LC_ALL", saved.c_str(), 1);
  else unsetenv("LC_ALL");
  Check({"comma locale", "", "-2.682 -0.318 4.693", ""}, result);
}

// The file is read in blocks of 64 KiB: a token and a CR LF may straddle a block end.
TEST(EndToEnd, TokensAndLineEndsAcrossBlocks) {
  const std::size_t block = 1 << 16;
  // 8 bytes of header and 65526 blanks put the token at offset 65534, so "34" ends one block and
  // "56" begins the next.
  std::string tokenAcross = "2\r\n0 0\r\n" + std::string(block - 8 - 2, ' ') + "3456 7\r\n";
  ASSERT_EQ(tokenAcross.substr(block - 2, 4), "3456");
  Check({"token across", "", "1728.000 3.500 1728.004", ""}, run_with_file(PROGRAM_BIN, PointFile, tokenAcross));
  // 6 bytes and 65529 blanks put the CR at offset 65535, the last of the block, and its LF at the
  // start of the next. The blanks belong to the ignored rest of the point's line.
  std::string lineEndAcross = "3\r\n0 0" + std::string(block - 6 - 1, ' ') + "\r\n1 1\r\n";
  ASSERT_EQ(lineEndAcross.substr(block - 1, 2), "\r\n");
  Check({"CR LF across", lineEndAcross, "",
         InputError + "line 4: the file ends where point 3 of 3 is expected\n"},
        run_with_file(PROGRAM_BIN, PointFile, lineEndAcross));
}

// No fixed capacity: a grid of 1000 x 600 points, more than the old table of 550,000.
TEST(EndToEnd, MoreThanFiveHundredFiftyThousandPoints) {
  // The farthest corners, (0,0) and (999,599), set the circle; losing the last rows of the grid
  // would shrink it.
  std::string text = "600000\r\n";
  for (int i = 0; i < 600000; ++i) text += std::to_string(i % 1000) + " " + std::to_string(i / 1000) + "\r\n";
  Check({"grid", "", "499.500 299.500 582.409", ""}, run_with_file(PROGRAM_BIN, PointFile, text));
}

}  // namespace
