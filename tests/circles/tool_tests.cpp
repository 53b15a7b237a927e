/*
 * Runs the built circles command as a separate process, then checks its exit status, both output
 * streams and the files left behind. Most tests go through tool(), which hands a map of files and
 * an argument list to run_in_dir; those that need a shell, standard input, directories or links
 * fill a RunSetup themselves. Tests that need known results put short shell scripts in place of
 * the circle programs through FakePrograms and --bin, while a few use the real builds and are
 * skipped without them. Table output is compared through row(), which evens out blanks, and mostly
 * by prefix, since the time column differs between runs.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "circles/gen/gen.h"
#include "circles/run/run.h"
#include "fake_programs.h"
#include "programs.h"
#include "run_in_dir.h"
#include "xml_check.h"

using namespace circles;

namespace fs = std::filesystem;

namespace {

// Starts CIRCLES_BIN with the files given as name to contents. The result carries the exit status,
// both streams and the files found after the run, so a test can read back a picture or check that
// an input was left as it was.
RunResult tool(const std::map<std::string, std::string>& files, const std::vector<std::string>& args) {
  RunSetup setup;
  setup.files = files;
  setup.args = args;
  return run_in_dir(CIRCLES_BIN, setup);
}

// The table row of one method with its blanks collapsed, or "" when there is none.
std::string row(const std::string& table, const std::string& method) {
  std::istringstream lines(table);
  std::string line;
  while (std::getline(lines, line)) {
    // The blank after the name is part of the comparison, so a method does not match a longer word
    // that begins with its name. The name must also stand at the very start of the line; rows of a
    // run over several files start with the file's name instead and are not found here.
    if (line.compare(0, method.size() + 1, method + " ") != 0) continue;
    std::string collapsed;
    for (char c : line) {
      // A blank is kept only after a character that is not one, so leading blanks vanish and a run
      // becomes a single blank. One blank would remain at the end of a padded line, which matters
      // to the tests that compare a whole row rather than a prefix.
      if (c != ' ' || (!collapsed.empty() && collapsed.back() != ' ')) collapsed += c;
    }
    return collapsed;
  }
  return "";
}

// A table with its times, and the blanks whose number follows their width, left out: they
// vary from run to run.
std::string without_times(const std::string& table) {
  // The inner replacement comes first and needs the line end in its pattern, so just a figure
  // closing a line, such as "12 ms" or "1.5 s", becomes TIME. The outer one then shrinks each run
  // of blanks to one, because the column's padding changes with the width of the time.
  return std::regex_replace(std::regex_replace(table, std::regex(R"([0-9.]+ m?s\n)"), "TIME\n"), std::regex(" +"), " ");
}

// Expects the layout BUILD/NAME/NAME for the circle programs and takes BUILD to be two levels
// above the circles binary. One absent program is enough for false, and the tests that ask then
// skip instead of failing.
bool real_programs_built() {
  fs::path build = fs::path(CIRCLES_BIN).parent_path().parent_path();
  for (const programs::Program& program : programs::all) {
    if (!fs::exists(build / program.name / program.name)) return false;
  }
  return true;
}

// The programs whose hand-checked outputs the tests below spell out, whatever else programs.tsv lists.
const std::string the_four = "streamcircle,program,wrapcircle,farcircle";

// A stand-in's command that writes CIRCLE as the named program's circle file, ended as that program ends it.
std::string writes_circle(const std::string& name, const std::string& circle) {
  // The result of the lookup is dereferenced at once, so the name has to be one from the programs
  // list.
  const programs::Program& program = *programs::find(name);
  std::string end;
  // Turns the line end into escapes that printf understands, since a raw CR or LF would be awkward
  // inside the script. With CR LF and the circle "0 0 9" the command becomes printf '%s\r\n' '0 0
  // 9' > FILE. The circle is an argument and not part of the format, so a percent sign in it would
  // be harmless, but a single quote would end the shell's quoting.
  for (const char c : std::string(program.circle_end)) end += c == '\r' ? "\\r" : c == '\n' ? "\\n" : std::string(1, c);
  return "printf '%s" + end + "' '" + circle + "' > " + program.circle_file;
}

// One expected row, given as the beginning of what row() returns. The text stops before the time,
// so the comparison cuts the actual row to the same length.
struct Expected {
  const char* method;
  const char* row;  // collapsed, without the time column
};

// One point file with the line naming its smallest circle and the rows to look at. Programs whose
// rows are not listed are still run or skipped; their figures are just not compared.
struct TableCase {
  const char* name;
  const char* points;
  const char* smallest;
  std::vector<Expected> rows;
};

// Hand-checked: circles from the programs' documented examples or the exact smallest
// circle rounded; excess and ratio worked out separately.
TEST(CirclesTool, TablesOfTheRealPrograms) {
  if (!real_programs_built()) GTEST_SKIP() << "the four programs are not all built yet";
  // The first case by hand: from the centre (-0.895, 1.174) to (2, -2) is sqrt(2.895^2 + 3.174^2)
  // = 4.2960, which is 0.0270 more than the radius 4.269, and 4.269 / 4.277 gives the ratio 0.998.
  // The 0.0005 in the rows of program and wrapcircle counts no point as outside because three
  // written decimals allow a margin of about 0.0012.
  const TableCase cases[] = {
      {"the streaming heuristic leaves (2, -2) outside",
       "4\r\n0 -3\r\n-5 0\r\n2 -2\r\n1 5\r\n",
       "smallest circle: centre (-0.883, 1.160), radius 4.277",
       {{"streamcircle", "streamcircle -0.895 1.174 4.269 1 0.0270 0.998"},
        {"program", "program -0.883 1.160 4.277 0 0.0005 1.000"},
        {"wrapcircle", "wrapcircle -0.883 1.160 4.277 0 0.0005 1.000"}}},
      {"the farthest-pair heuristic leaves (3, -4) outside",
       "4\n4 -2\n3 -4\n2 3\n-5 0\n",
       "smallest circle: centre (-0.462, -0.923), radius 4.631",
       {{"farcircle", "farcircle -0.476 -0.89 4.611 1 0.0532 0.996"},
        {"program", "program -0.462 -0.923 4.631 0 0.0008 1.000"},
        {"wrapcircle", "wrapcircle -0.462 -0.923 4.631 0 0.0008 1.000"}}},
      {"two points, LF line ends: every program reads them",
       "2\n0 0\n3 4\n",
       "smallest circle: centre (1.500, 2.000), radius 2.500",
       {{"streamcircle", "streamcircle 1.500 2.000 2.500 0 0.0000 1.000"},
        {"program", "program 1.500 2.000 2.500 0 0.0000 1.000"},
        {"wrapcircle", "wrapcircle 1.500 2.000 2.500 0 0.0000 1.000"},
        {"farcircle", "farcircle 1.5 2 2.5 0 0.0000 1.000"}}},
      {"real coordinates: only wrapcircle runs",
       "3\n0.5 0.25\n-1.5 2\n3 -0.75\n",
       "smallest circle: centre (0.750, 0.625), radius 2.637",
       {{"streamcircle", "streamcircle skipped: it reads integers, and the points are not all integers"},
        {"program", "program skipped: it reads integers, and the points are not all integers"},
        {"wrapcircle", "wrapcircle 0.750 0.625 2.637 0 0.0000 1.000"},
        {"farcircle", "farcircle skipped: it reads integers, and the points are not all integers"}}},
      {"wrapcircle reads any magnitude",
       "2\n-60000 0\n60000 0\n",
       "smallest circle: centre (0.000, 0.000), radius 60000.000",
       {{"program", "program 0.000 0.000 60000.000 0 0.0000 1.000"},
        {"wrapcircle", "wrapcircle 0.000 0.000 60000.000 0 0.0000 1.000"}}},
      {"beyond 32 bits",
       "2\n0 0\n3000000000 0\n",
       "smallest circle: centre (1500000000.000, 0.000), radius 1500000000.000",
       {{"streamcircle", "streamcircle skipped: it reads 32-bit integers, and a coordinate lies beyond them"},
        {"program", "program skipped: it reads 32-bit integers, and a coordinate lies beyond them"},
        {"farcircle", "farcircle skipped: it reads 32-bit integers, and a coordinate lies beyond them"}}},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult result = tool({{"p.txt", c.points}}, {"p.txt"});
    // Status 0 is right even where integer programs are skipped: a skip makes the run fail only
    // when --only named that program, and this call names none.
    ASSERT_EQ(result.exit_status, 0) << result.err;
    EXPECT_NE(result.out.find(c.smallest), std::string::npos) << result.out;
    for (const Expected& expected : c.rows) {
      std::string got = row(result.out, expected.method);
      // Cutting to the expected length drops the time. If the method has no row, row() gives an
      // empty string, substr from 0 is still valid, and the comparison fails with the whole table
      // shown.
      EXPECT_EQ(got.substr(0, std::string(expected.row).size()), expected.row) << result.out;
    }
  }
}

TEST(CirclesTool, ProperPointSetsGiveTheSmallestCircle) {
  if (!real_programs_built()) GTEST_SKIP() << "the four programs are not all built yet";
  for (const char* shape : {"square", "disk", "gauss", "cluster"}) {
    GenOptions options;
    // The fixed seed repeats the same 200 points in each run, so a failure here can be reproduced
    // from the shape's name alone.
    options.shape = shape;
    options.count = 200;
    options.seed = 5;
    RunResult result = tool({{"p.txt", generate_points(options)}}, {"p.txt"});
    ASSERT_EQ(result.exit_status, 0) << result.err;
    for (const char* method : {"program", "wrapcircle"}) {
      std::istringstream fields(row(result.out, method));
      std::string name, x, y, r, outside, excess, ratio;
      // Splits the row at blanks: name, centre, radius, then the count outside, the largest excess
      // and the ratio. A program that failed has a message in place of these columns, so the
      // comparisons below catch that as well.
      fields >> name >> x >> y >> r >> outside >> excess >> ratio;
      EXPECT_EQ(outside, "0") << shape << "\n" << result.out;
      EXPECT_EQ(ratio, "1.000") << shape << "\n" << result.out;
    }
  }
}

TEST(CirclesTool, TheBundledExample) {
  if (!real_programs_built()) GTEST_SKIP() << "the four programs are not all built yet";
  std::ifstream in(EXAMPLE_POINTS, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  RunResult result = tool({{"points.txt", text.str()}}, {"points.txt", "--svg", "example.svg"});
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  for (const programs::Program& program : programs::all) {
    const std::string name = program.name;
    std::istringstream fields(row(result.out, name));
    // Reads blank-separated words until the stream ends; the empty braces are the end iterator. A
    // good row has seven columns from name to ratio, and its time splits into a number and a unit,
    // which makes the nine words asserted next.
    std::vector<std::string> words{std::istream_iterator<std::string>(fields), {}};
    ASSERT_EQ(words.size(), 9u) << result.out;  // a circle, its verdict and a time
    // Just these two are held to the exact answer, no point outside and a ratio of 1.000. The
    // other programs may use a heuristic whose circle leaves a point out, so for them it is enough
    // that a circle and its verdict appear.
    if (name == "program" || name == "wrapcircle") {
      EXPECT_EQ(words[4] + " " + words[6], "0 1.000") << result.out;
    }
  }
  EXPECT_NE(result.out.find("\npicture: example.svg\n"), std::string::npos);
  EXPECT_EQ(result.files.count("example.svg"), 1u);
}

// The README shows the table of the bundled example as circles prints it, but for the times.
TEST(CirclesTool, TheReadmeShowsTheTableAsPrinted) {
  if (!real_programs_built()) GTEST_SKIP() << "the four programs are not all built yet";
  std::ifstream readme(README_PATH);
  std::ostringstream readme_text;
  readme_text << readme.rdbuf();
  const std::string heading = "examples/points.txt: ";
  const size_t start = readme_text.str().find("```\n" + heading);
  ASSERT_NE(start, std::string::npos) << "the README shows no table of the example";
  // The 4 skips the opening fence, three backquotes and a line end, so that this search finds the
  // closing fence and not the opening one again. The text between the two starts with the heading
  // and ends with the table's last line end.
  const size_t end = readme_text.str().find("```", start + 4);
  const std::string shown = readme_text.str().substr(start + 4, end - start - 4);
  RunSetup setup;
  // The examples directory is linked into the run's directory so that the command can be given the
  // same relative path as in the README. The path is printed in the first line of the table, and
  // any other spelling would make the two texts differ.
  setup.links = {{"examples", fs::path(EXAMPLE_POINTS).parent_path().string()}};
  setup.args = {"examples/points.txt"};
  const RunResult result = run_in_dir(CIRCLES_BIN, setup);
  ASSERT_EQ(result.exit_status, 0) << result.err;
  // The times, and with their width the table's last column, vary from run to run.
  const auto steady = [](const std::string& text) {
    return std::regex_replace(std::regex_replace(text, std::regex(R"([0-9.]+ m?s\n)"), "TIME\n"), std::regex(" +"),
                              " ");
  };
  EXPECT_EQ(steady(result.out), steady(shown));
}

// The margin check end to end, through a stand-in that writes a fixed circle.
TEST(CirclesTool, MarginJustInsideAndJustOutside) {
  // Three decimals leave x, y and r each up to 0.0005 off. The centre may then be off by 0.0005 *
  // sqrt(2) = 0.000707107 and the radius by 0.0005, together 0.001207107, which is the margin that
  // the two cases below straddle.
  FakePrograms fake(Scripts{{"wrapcircle", writes_circle("wrapcircle", "0.000 0.000 1.000")}});
  // The two points differ by one unit in the 30th decimal, far finer than a double can tell apart
  // near 1, so the count changes from 0 to 1 only if the coordinates and the margin are compared
  // exactly. The printed excess is 0.0012 in both. The ratio is 1 / 1.0006, shown as 0.999.
  const std::pair<const char*, const char*> cases[] = {
      {"2\n1.001207106781186547524400844362 0\n-1 0\n", "wrapcircle 0.000 0.000 1.000 0 0.0012 0.999"},
      {"2\n1.001207106781186547524400844363 0\n-1 0\n", "wrapcircle 0.000 0.000 1.000 1 0.0012 0.999"},
  };
  for (const auto& [points, expected] : cases) {
    RunResult result = tool({{"p.txt", points}}, {"p.txt", "--bin", fake.dir.string()});
    ASSERT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(row(result.out, "wrapcircle").substr(0, std::string(expected).size()), expected) << result.out;
  }
}

// Stand-ins write the circles that once got wrong figures; a number too wide for its column is
// shown in scientific form, and the JSON keeps its exact text.
TEST(CirclesTool, FiguresAtEveryMagnitude) {
  // Each case drives one method with a circle of fixed text. An empty circle or r_text stands for
  // a number too long to spell out in the table, and is replaced in the loop by 5 followed by 299
  // zeros.
  struct Case {
    const char* what;
    const char* points;
    const char* method;
    const char* circle;
    const char* smallest;
    const char* row;     // collapsed, without the time column
    const char* r_text;  // "": 5 and 299 zeros
  };
  const Case cases[] = {
      {"32-bit corners: 131.58 inside, not 1024 beyond", "3\n2147483647 -2147483648\n-2147483648 2147483647\n0 0\n",
       "streamcircle", "-4611686016279904300.000 -4611686016279904300.000 6521908909629390800.000",
       "smallest circle: centre (-0.500, -0.500), radius 3037000499.269",
       "streamcircle -4611686016279904300.000 -4611686016279904300.000 6521908909629390800.000 0 0.0000 2147483647.500",
       "6521908909629390800"},
      {"1e300: the one written digit of 5e299 explains far more than 1", "3\n1e300 0\n0 0\n-1 0\n", "wrapcircle",
       "5e299 0.000 5e299", "smallest circle: centre (5.000000000e+299, 0.000), radius 5.000000000e+299",
       "wrapcircle 5e299 0.000 5e299 0 1.0000 1.000", ""},
      {"1e300 written out in full", "2\n1e300 0\n0 0\n", "wrapcircle", "",
       "smallest circle: centre (5.000000000e+299, 0.000), radius 5.000000000e+299",
       "wrapcircle 5.000000000e+299 0.000 5.000000000e+299 0 0.0000 1.000", ""},
      {"1e-300: a ratio of 0, not -nan", "3\n1e-300 0\n0 1e-300\n0 0\n", "wrapcircle", "0.000 0.000 0.000",
       "smallest circle: centre (0.000, 0.000), radius 0.000", "wrapcircle 0.000 0.000 0.000 0 1.000e-300 0.000", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string half = "5" + std::string(299, '0');
    // With an empty circle field the program writes 5e299 in full with three decimals, so its
    // margin is that of three decimals. The case that writes "5e299" has a single significant
    // digit and a far wider margin, which is why a point lying 1 outside still counts as enclosed
    // there.
    const std::string circle = *c.circle ? c.circle : half + ".000 0.000 " + half + ".000";  // "": 5e299 in full
    FakePrograms fake(Scripts{{c.method, writes_circle(c.method, circle)}});
    // --only names the one method that has a script; without it the programs absent from the --bin
    // directory would be reported as not found and the status would be 3.
    RunResult result = tool({{"p.txt", c.points}}, {"p.txt", "--bin", fake.dir.string(), "--only", c.method});
    ASSERT_EQ(result.exit_status, 0) << result.err;
    EXPECT_NE(result.out.find(std::string("\n") + c.smallest + "\n"), std::string::npos) << result.out;
    EXPECT_EQ(row(result.out, c.method).substr(0, std::string(c.row).size()), c.row) << result.out;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);)
      EXPECT_LE(line.size(), 160u) << line;  // eight columns of at most 24
    // A second run over the same input asks for JSON. The table may shorten a wide number to
    // scientific form, whereas r_text has to hold the digits in full, without the trailing ".000".
    RunResult json = tool({{"p.txt", c.points}}, {"p.txt", "--bin", fake.dir.string(), "--only", c.method, "--json"});
    const nlohmann::json entry = nlohmann::json::parse(json.out)["methods"][0];
    EXPECT_EQ(entry["circle"]["r_text"], *c.r_text ? std::string(c.r_text) : half) << json.out;
  }
}

TEST(CirclesTool, EachProgramGetsItsFileInItsForm) {
  // The script runs as DIR/NAME/NAME, so the directory above the one holding $0 is DIR itself. The
  // copy is put there to be read back with fake.read, outside the directory in which the program
  // was run.
  Scripts scripts;  // each keeps a copy of its point file as DIR/NAME.inp
  for (const programs::Program& program : programs::all) {
    scripts[program.name] = std::string("cp ") + program.point_file + " \"$(dirname \"$0\")/../" + program.name +
                            ".inp\"; " + writes_circle(program.name, "0 0 9");
  }
  FakePrograms fake(scripts);
  // "0.0" and "3e0" are whole numbers in another spelling, so the integer programs must still run
  // and receive plain "0" and "3". The count of 3 ends the reading before "not read", and the line
  // ends become CR LF although the input has LF.
  RunResult result = tool({{"p.txt", "3\n0 0\n4 0.0\n2 3e0\nnot read\n"}}, {"p.txt", "--bin", fake.dir.string()});
  ASSERT_EQ(result.exit_status, 0) << result.err;
  for (const programs::Program& program : programs::all) {
    EXPECT_EQ(fake.read(program.name + std::string(".inp")), "3\r\n0 0\r\n4 0\r\n2 3\r\n") << program.name;
  }
  RunResult reals = tool({{"p.txt", "2\r\n-0.50 1e-3\r\n49999.25 2\r\n"}}, {"p.txt", "--bin", fake.dir.string()});
  ASSERT_EQ(reals.exit_status, 0) << reals.err;
  size_t real_readers = 0;
  for (const programs::Program& program : programs::all) {
    // Integer programs are skipped for these points, so their .inp files are still the copies from
    // the first run and say nothing about this one.
    if (program.reads_integers()) continue;
    ++real_readers;
    EXPECT_EQ(fake.read(program.name + std::string(".inp")), "2\r\n-0.5 0.001\r\n49999.25 2\r\n") << program.name;
  }
  // Without this, a programs list holding no reader of real numbers would pass the loop above with
  // nothing compared.
  EXPECT_GT(real_readers, 0u);
}

TEST(CirclesTool, AFailingProgramShowsItsOwnMessage) {
  // Covers three ways to fail, plus a fourth program that is left out of the directory. The script
  // for streamcircle writes to both streams and its row must quote standard error; wrapcircle
  // writes to standard output alone, and then that is quoted, its two lines joined by " / ".
  FakePrograms fake(Scripts{
      {"streamcircle", "echo 'read 3 points'; echo 'half a line' >&2; kill -9 $$"},
      {"program", "echo 'program: Circle.Inp: line 2: \"x\" is not an integer' >&2; exit 1"},
      {"wrapcircle", "printf 'wrapcircle: CIRCLE.INP: line 1: error 106\\r\\nInvalid numeric input.\\r\\n'; exit 1"},
  });
  RunResult result = tool({{"p.txt", "3\n0 0\n4 0\n2 3\n"}}, {"p.txt", "--bin", fake.dir.string()});
  ASSERT_EQ(result.exit_status, 3) << result.err;
  EXPECT_EQ(row(result.out, "streamcircle"), "streamcircle killed by SIGKILL (Killed): half a line");
  EXPECT_EQ(row(result.out, "program"), "program exit 1: program: Circle.Inp: line 2: \"x\" is not an integer");
  EXPECT_EQ(row(result.out, "wrapcircle"),
            "wrapcircle exit 1: wrapcircle: CIRCLE.INP: line 1: error 106 / Invalid numeric input.");
  EXPECT_EQ(row(result.out, "farcircle"), "farcircle not found: " + (fake.dir / "farcircle" / "farcircle").string() +
                                              " (build it first, or give --bin DIR)");
  // The smallest circle is worked out from the points and not from the programs, so it is printed
  // even when none of them delivers. Here 4 + y^2 = (3 - y)^2 gives y = 5/6 = 0.833 and the radius
  // 3 - 5/6 = 2.167.
  EXPECT_NE(result.out.find("smallest circle: centre (2.000, 0.833), radius 2.167"), std::string::npos);

  // The next group covers a program that ends with 0 but writes no circle, one whose circle does
  // not parse, and one that outlasts the timeout. The fourth succeeds, which shows that the
  // failures before it do not keep a later program from running.
  FakePrograms odd(Scripts{
      {"streamcircle", "exit 0"},
      {"program", writes_circle("program", "x y")},
      {"wrapcircle", "sleep 30"},
      {"farcircle", writes_circle("farcircle", "2 0.833 2.167")},
  });
  // One second against a sleep of 30 keeps the test short while leaving no doubt which of the two
  // ends first.
  RunResult second = tool({{"p.txt", "3\n0 0\n4 0\n2 3\n"}}, {"p.txt", "--bin", odd.dir.string(), "--timeout", "1"});
  ASSERT_EQ(second.exit_status, 3) << second.err;
  EXPECT_EQ(row(second.out, "streamcircle"), "streamcircle exit 0 but no CIRCLE.OUT");
  EXPECT_EQ(row(second.out, "program"), "program unreadable Circle.out: \"x y\"");
  EXPECT_EQ(row(second.out, "wrapcircle"), "wrapcircle stopped after 1 s without a result");
  // The 36 characters stop inside the ratio, after "1.0", so neither its last digits nor the time
  // takes part.
  EXPECT_EQ(row(second.out, "farcircle").substr(0, 36), "farcircle 2 0.833 2.167 0 0.0000 1.0");
  EXPECT_EQ(second.err, "");  // progress is for a terminal
}

TEST(CirclesTool, Json) {
  FakePrograms fake(Scripts{
      {"program", "echo 'program: Circle.Inp: line 2: bad' >&2; exit 1"},
      {"wrapcircle", "kill -SEGV $$"},
      {"farcircle", writes_circle("farcircle", "1.5 2 2.5")},
  });
  RunResult result =
      tool({{"p.txt", "2\n0 0\n3 4\n"}}, {"p.txt", "--json", "--only", the_four, "--bin", fake.dir.string()});
  ASSERT_EQ(result.exit_status, 3) << result.err;
  const nlohmann::json json = nlohmann::json::parse(result.out);
  EXPECT_EQ(json["points_file"], "p.txt");
  EXPECT_EQ(json["points"], 2);
  EXPECT_EQ(json["hull_vertices"], 2);
  EXPECT_EQ(json["smallest"], nlohmann::json::parse(R"({"x": 1.5, "x_text": "1.5", "y": 2.0, "y_text": "2",
                                                               "r": 2.5, "r_text": "2.5", "x_exact": "3/2",
                                                               "y_exact": "2", "r2_exact": "25/4"})"));
  ASSERT_EQ(json["methods"].size(), 4u);
  const nlohmann::json& stream = json["methods"][0];
  EXPECT_EQ(stream["method"], "streamcircle");
  EXPECT_EQ(stream["status"], "failed");
  // A program that could not be started also has an exit_status of 0 here. A reader of the JSON
  // must therefore go by status, and by message for the cause, and not take the 0 for success.
  EXPECT_EQ(stream["exit_status"], 0);
  EXPECT_EQ(stream["message"].get<std::string>().substr(0, 11), "not found: ");
  EXPECT_EQ(json["methods"][1], nlohmann::json::parse(R"({"method": "program", "status": "failed", "exit_status": 1,
                                                          "message": "exit 1: program: Circle.Inp: line 2: bad"})"));
  // A signal is reported as 128 plus its number, so SIGSEGV, which is 11, gives 139. The signal's
  // name is a field of its own, absent from the entry of a program that ended by itself.
  EXPECT_EQ(json["methods"][2], nlohmann::json::parse(R"json({"method": "wrapcircle", "status": "failed",
                                                          "exit_status": 139, "signal": "SIGSEGV",
                                                          "message": "killed by SIGSEGV (Segmentation fault)"})json"));
  // The margin of 0.5524938 follows from the digits of "1.5 2 2.5": x may be off by 0.05, y by 0.5
  // and r by 0.05, and sqrt(0.05^2 + 0.5^2) + 0.05 = 0.5524938. The bare "2" for y accounts for
  // nearly all of it.
  nlohmann::json far = json["methods"][3];
  EXPECT_TRUE(far["seconds"].is_number()) << result.out;
  // The time differs between runs, so it is checked to be a number and then taken out, which lets
  // the rest of the entry be compared as a whole.
  far.erase("seconds");
  // The circle is named as in the JSON of circles check.
  EXPECT_EQ(far, nlohmann::json::parse(R"({"method": "farcircle", "status": "ok",
                                           "circle": {"text": "1.5 2 2.5", "x": 1.5, "x_text": "1.5", "y": 2,
                                                      "y_text": "2", "r": 2.5, "r_text": "2.5"},
                                           "outside": 0, "max_excess": 0, "max_excess_text": "0", "ratio": 1,
                                           "ratio_text": "1", "margin": 0.5524938, "margin_text": "0.5524938",
                                           "margin_rule": "digits"})"));
  EXPECT_EQ(result.out.substr(result.out.size() - 2), "}\n");
}

TEST(CirclesTool, PointFileErrors) {
  const struct {
    std::map<std::string, std::string> files;
    std::vector<std::string> dirs;
    std::vector<std::string> args;
    int status;
    const char* err;
  } cases[] = {
      {{}, {}, {"none.txt"}, 1, "circles: none.txt: cannot open: No such file or directory\n"},
      {{}, {"d"}, {"d"}, 1, "circles: d: cannot read: Is a directory\n"},
      {{{"p.txt", "3\r\n1 2\r\n3 x\r\n5 6\r\n"}}, {}, {"p.txt"}, 1, "circles: p.txt: line 3: \"x\" is not a number\n"},
      {{{"p.txt", "3\n1 2\n"}}, {}, {"p.txt"}, 1, "circles: p.txt: line 3: the file ends after 1 of 3 points\n"},
  };
  for (const auto& c : cases) {
    RunSetup setup;
    setup.files = c.files;
    setup.dirs = c.dirs;
    setup.args = c.args;
    RunResult result = run_in_dir(CIRCLES_BIN, setup);
    EXPECT_EQ(result.exit_status, c.status) << c.err;
    EXPECT_EQ(result.err, c.err);
    // Standard output must stay empty on these errors, so that a program reading the table does
    // not take a partial one for a result.
    EXPECT_EQ(result.out, "");
  }
}

// One line in the tool's own words, then where to read more; status 2, nothing on standard output.
TEST(CirclesTool, CommandLineErrors) {
  // The point file exists in each run, so what is reported comes from the command line and not
  // from a file that cannot be opened. The texts are compared whole, and a change of wording in
  // the tool has to be made here as well.
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{}, "no point file given"},
      {{"p.txt", "gen"}, "the command 'gen' comes first: circles gen ...; a file of that name is ./gen"},
      {{"p.txt", "check"}, "the command 'check' comes first: circles check ...; a file of that name is ./check"},
      {{"p.txt", "--margin", "-1"}, "--margin: '-1' is negative; a margin is a distance, 0 or more"},
      {{"p.txt", "--margin", "x"}, "--margin: 'x' is not a number"},
      {{"p.txt", "--margin", "1", "--exact"}, "--margin and --exact cannot both be given"},
      {{"p.txt", "p.txt", "--svg", "o.svg"}, "--svg draws one point file; 2 are given"},
      {{"-", "-"}, "standard input (-) can be read only once"},
      {{"p.txt", "--only="}, "option '--only' needs a value"},
      {{"p.txt", "--timeout="}, "option '--timeout' needs a value"},
      {{"--version", "p.txt"}, "--version goes alone; 'p.txt' is not used with it"},
      {{"p.txt", "--version"}, "--version goes alone; 'p.txt' is not used with it"},
      {{"p.txt", "--bogus"}, "unknown option '--bogus'"},
      {{"p.txt", "-x"}, "unknown option '-x'"},
      {{"p.txt", "--svg"}, "option '--svg' needs a value"},
      {{"p.txt", "--svg", "--json"}, "option '--svg' needs a value"},
      {{"p.txt", "--json=yes"}, "option '--json' takes no value"},
      {{"p.txt", "--timeout", "abc"}, "--timeout: 'abc' is not a number"},
      {{"p.txt", "--timeout", "0"}, "--timeout: '0' is not a whole number from 1 to 1000000"},
      {{"p.txt", "--timeout", "1.5"}, "--timeout: '1.5' is not a whole number from 1 to 1000000"},
      {{"p.txt", "--only", "program,circle"},
       "--only: unknown program 'circle' (streamcircle, program, wrapcircle, farcircle)"},
      {{"p.txt", "--format", "xml"}, "--format: unknown format 'xml' (table, csv, tsv, json, jsonl)"},
      {{"p.txt", "--svg", "-", "--csv"}, "--svg - writes the picture to standard output, where the csv would go"},
      {{"p.txt", "--svg", "p.txt"}, "--svg: 'p.txt' is the point file; the picture would overwrite it"},
      {{"p.txt", "--svg", "./p.txt"}, "--svg: './p.txt' is the point file; the picture would overwrite it"},
      {{"gen", "--shape", "spiral"},
       "--shape: unknown shape 'spiral' (square, disk, gauss, cluster, circle, duplicates, line)"},
      {{"gen", "--count", "ten"}, "--count: 'ten' is not a number"},
      {{"gen", "--count", "0"}, "--count: '0' is not a whole number from 1 to 2147483647"},
      {{"gen", "--decimals", "19"}, "--decimals: '19' is not a whole number from 0 to 18"},
      {{"gen", "--range", "1e18", "--decimals", "1"}, "range times 10^decimals must be at most 10^18"},
      {{"gen", "--seed", "0.5"}, "--seed: '0.5' is not a whole number from -2^63 to 2^63 - 1"},
      {{"gen", "--size", "3"}, "unknown option '--size'"},
      {{"gen", "x"}, "unexpected argument 'x'"},
  };
  for (const auto& [args, message] : cases) {
    // The closing hint names the help of the command in use. An empty argument list has to be
    // tested before args[0] is read, since the first case passes none.
    const std::string command = !args.empty() && args[0] == "gen" ? "circles gen" : "circles";
    RunResult result = tool({{"p.txt", "2\n0 0\n1 1\n"}}, args);
    EXPECT_EQ(result.exit_status, 2) << message;
    EXPECT_EQ(result.err, "circles: " + std::string(message) + "\nTry '" + command + " --help'.\n");
    EXPECT_EQ(result.out, "");
    // This matters most for the two --svg cases that name the point file itself: the refusal has
    // to come before anything is opened for writing.
    EXPECT_EQ(result.files["p.txt"], "2\n0 0\n1 1\n");
  }
}

// Every subcommand checks that what it printed reached standard output.
TEST(CirclesTool, AFullStandardOutputFailsTheRun) {
  const std::string points = "3\n0 0\n4 0\n2 3\n";
  const struct {
    std::vector<std::string> args;
    // The status differs by command because the low numbers are taken. For check, 1 already says
    // that some points lie outside, so it uses 2 here, and run uses 125; the others report 1.
    int status;
  } cases[] = {
      {{"p.txt", "--only", "farcircle"}, 1},
      {{"p.txt", "--json", "--only", "farcircle"}, 1},
      {{"check", "p.txt", "c.txt"}, 2},
      {{"check", "p.txt", "c.txt", "--json"}, 2},
      {{"gen", "--count", "5"}, 1},
      {{"--help"}, 1},
      {{"--version"}, 1},
      {{"run", "--help"}, 125},
  };
  for (const auto& c : cases) {
    RunSetup setup;
    setup.files = {{"p.txt", points}, {"c.txt", "2 0.833 2.167"}};
    // sh -c takes the word after the script as $0 and the rest as $@, so the binary's path is put
    // first and the case's arguments follow it. Writing to /dev/full fails with "No space left on
    // device", which is the text expected below.
    setup.args = {"-c", "exec \"$0\" \"$@\" >/dev/full", CIRCLES_BIN};
    setup.args.insert(setup.args.end(), c.args.begin(), c.args.end());
    const RunResult result = run_in_dir("/bin/sh", setup);
    SCOPED_TRACE(c.args.front() + " " + c.args.back());
    EXPECT_EQ(result.exit_status, c.status);
    EXPECT_EQ(result.err, "circles: standard output: No space left on device\n");
  }
}

// Each program gets the judge's point file linked, not copied: one that writes into it (cut short,
// or rewritten in place at the same size) must leave the next one the points as they were.
TEST(CirclesTool, AProgramThatWritesItsPointFileLeavesTheNextOneThePoints) {
  const std::string points = "3\r\n0 0\r\n4 0\r\n0 3\r\n";
  // The first command cuts the file to nothing. The second turns each digit into 9 and goes
  // through t, because redirecting onto the file being read would empty it before tr saw it; cat
  // then writes into the existing file, keeping its size.
  for (const std::string spoils : {": > CIRCLE.INP", "tr 0-9 9 < CIRCLE.INP > t && cat t > CIRCLE.INP"}) {
    // farcircle fails with its point file as its message, so that the row shows what it got.
    FakePrograms fake(Scripts{{"streamcircle", spoils + " && " + writes_circle("streamcircle", "2 1.5 2.5")},
                              {"farcircle", "tr '\\r\\n' '  ' < circle.inp >&2; exit 1"}});
    // The point file is spoiled by the first of the two programs and shown by the second, so the
    // test depends on streamcircle running before farcircle.
    const RunResult result = tool({{"p.txt", points}}, {"p.txt", "--only", "streamcircle,farcircle", "--bin",
                                                        fake.dir.string(), "--format", "csv"});
    SCOPED_TRACE(spoils);
    EXPECT_NE(result.out.find("streamcircle,ok,"), std::string::npos) << result.out << result.err;
    // The script turns CR and LF each into a blank, so every line end shows as two blanks in the
    // message. Seeing 3, 0 0, 4 0 and 0 3 proves that farcircle received the points as they were
    // given.
    EXPECT_NE(result.out.find("farcircle,failed,,,,,,,,,exit 1: 3  0 0  4 0  0 3"), std::string::npos) << result.out;
  }
}

// Short of memory or of threads, circles check gives the figures it gives without a limit, or
// says in one line that memory ran out (status 4); it never aborts. ulimit -u binds only an
// ordinary user; AddressSanitizer's shadow memory does not fit under ulimit -v.
TEST(CirclesTool, UnderLimitsTheSameFiguresOrOneLine) {
  GenOptions options;
  options.count = 900000;  // above the size that is read in chunks and split over threads
  options.shape = "disk";
  options.range = 1000000000;
  // The circle's radius is 10000 short of the generator's range of 1000000000, so some points of
  // the disk fall outside and check ends with 1. The later comparisons then have real figures to
  // disagree on.
  const std::map<std::string, std::string> files = {{"p.txt", generate_points(options)}, {"c.txt", "0 0 999990000"}};
  // Runs check after a shell limit has been set. The limit is inherited across exec, which
  // replaces the shell with circles, so no further process has to be started under it. Passing
  // "true" sets no limit and gives the figures to compare with.
  auto limited = [&](const std::string& limit) {
    RunSetup setup;
    setup.files = files;
    setup.args = {"-c", limit + " && exec \"$0\" check p.txt c.txt", CIRCLES_BIN};
    return run_in_dir("/bin/sh", setup);
  };
  const RunResult free = limited("true");
  ASSERT_EQ(free.exit_status, 1) << free.err;  // some points lie outside
#if !defined(__SANITIZE_ADDRESS__)
  for (long megabytes : {16, 32, 64, 128, 256, 1024}) {
    // ulimit -v counts in KiB, so the shift by 10 converts: 16 MiB becomes 16384.
    const RunResult run = limited("ulimit -v " + std::to_string(megabytes << 10));
    SCOPED_TRACE(std::to_string(megabytes) + " MiB");
    // Two outcomes are accepted under a tight limit: status 4 with one of two fixed messages, or
    // the very output of the unlimited run. Which limit gives which is left open, since that
    // depends on the machine and its libraries.
    if (run.exit_status == 4) {
      EXPECT_TRUE(run.err == "circles: out of memory\n" || run.err == "circles: out of memory (in exact arithmetic)\n")
          << run.err;
    } else {
      EXPECT_EQ(run.exit_status, free.exit_status) << run.err;
      EXPECT_EQ(run.out, free.out);
    }
    // 1024 MiB must be enough. Without this check a tool that gave up under each of the limits
    // would pass the loop.
    if (megabytes == 1024) {
      EXPECT_EQ(run.exit_status, free.exit_status);
    }
  }
#endif
  if (geteuid() != 0) {
    // The two shells name this limit differently, so the second form is tried when the first is
    // refused. A limit of 1 leaves no room for more threads, and check must reach the same result
    // without them.
    const RunResult run = limited("{ ulimit -u 1 2>/dev/null || ulimit -p 1; }");  // bash, dash
    EXPECT_EQ(run.exit_status, free.exit_status) << run.err;
    EXPECT_EQ(run.out, free.out);
  }
}

// A document that is not well formed is recorded as a failure, but the test goes on with whatever
// elements were read. A caller that indexes into the result has to check its size first.
std::vector<XmlElement> svg_elements(const std::string& svg) {
  std::vector<XmlElement> elements;
  std::string why;
  EXPECT_TRUE(xml_well_formed(svg, elements, why)) << why;
  return elements;
}

TEST(CirclesTool, PictureHasTheFourCirclesAndALegend) {
  FakePrograms fake(Scripts{
      {"streamcircle", writes_circle("streamcircle", "-0.895 1.174 4.269")},
      {"program", writes_circle("program", "-0.883 1.160 4.277")},
      {"wrapcircle", writes_circle("wrapcircle", "-0.883 1.160 4.277")},
      {"farcircle", writes_circle("farcircle", "-0.895 1.174 4.269")},
  });
  RunResult result = tool({{"p.txt", "4\n0 -3\n-5 0\n2 -2\n1 5\n"}},
                          {"p.txt", "--svg", "out <&>.svg", "--only", the_four, "--bin", fake.dir.string()});
  ASSERT_EQ(result.exit_status, 0) << result.err;
  ASSERT_EQ(result.files.count("out <&>.svg"), 1u);
  std::vector<XmlElement> elements = svg_elements(result.files["out <&>.svg"]);
  ASSERT_FALSE(elements.empty());
  EXPECT_EQ(elements[0].name, "svg");
  std::map<std::string, std::string> colours;  // method -> stroke
  std::vector<std::string> legend, rings;
  size_t dots = 0, smallest = 0;
  // Sorts the elements by their class. Points on the plot and legend lines carry no class, whereas
  // the methods' circles, the rings, the smallest circle and the magnified views do, so an empty
  // class is what singles out the dots and the legend.
  for (const XmlElement& e : elements) {
    auto attribute = [&](const char* name) { return e.attributes.count(name) ? e.attributes.at(name) : ""; };
    if (e.name == "circle" && attribute("class") == "method") colours[attribute("id")] = attribute("stroke");
    if (e.name == "circle" && attribute("class") == "outside") rings.push_back(attribute("stroke"));
    // Counted only if it is dashed, so a smallest circle drawn with a solid line would leave the
    // count at 0 and fail the check below.
    if (e.name == "circle" && attribute("class") == "smallest" && !attribute("stroke-dasharray").empty()) ++smallest;
    if (e.name == "circle" && attribute("class").empty()) ++dots;
    if (e.name == "text" && attribute("class").empty()) legend.push_back(e.text);  // not the magnified views
  }
  ASSERT_EQ(colours.size(), 4u);
  std::set<std::string> distinct;
  for (const char* name : {"streamcircle", "program", "wrapcircle", "farcircle"}) distinct.insert(colours[name]);
  EXPECT_EQ(distinct.size(), 4u);
  EXPECT_EQ(smallest, 1u);
  EXPECT_EQ(dots, 4u);
  // The circles of streamcircle and farcircle both miss (2, -2) here, so that one point gets two
  // rings, in the colours of the two methods and in the order in which the methods are listed.
  EXPECT_EQ(rings, (std::vector<std::string>{colours["streamcircle"], colours["farcircle"]}));
  const std::vector<std::string> expected{
      "p.txt: 4 points",
      "streamcircle: centre (-0.895, 1.174), radius 4.269, 1 point outside (ringed)",
      "program: centre (-0.883, 1.160), radius 4.277",
      "wrapcircle: centre (-0.883, 1.160), radius 4.277",
      "farcircle: centre (-0.895, 1.174), radius 4.269, 1 point outside (ringed)",
      "smallest circle: centre (-0.883, 1.160), radius 4.277"};
  EXPECT_EQ(legend, expected);
  EXPECT_NE(result.out.find("\npicture: out <&>.svg\n"), std::string::npos);
}

TEST(CirclesTool, PictureOfManyPointsIsSampledAndScaled) {
  // An empty program directory makes the run end with 3, but the picture is still written, with
  // the points and without a method's circle.
  FakePrograms none(Scripts{});
  GenOptions options;
  options.count = 30000;
  options.shape = "disk";
  options.range = 1000000;
  options.decimals = 0;
  RunResult result =
      tool({{"p.txt", generate_points(options)}}, {"p.txt", "--svg", "p.svg", "--bin", none.dir.string()});
  ASSERT_EQ(result.exit_status, 3) << result.err;  // no program there
  std::vector<XmlElement> elements = svg_elements(result.files["p.svg"]);
  size_t dots = 0;
  std::string note;
  for (const XmlElement& e : elements) {
    if (e.name == "circle" && !e.attributes.count("class")) ++dots;
    if (e.name == "text" && e.text.find("showing") == 0) note = e.text;
  }
  // Sampling 1 in 2 of 30000 points gives about 15000 dots, and hull vertices are added whatever
  // the sampling says. The 200 in the upper bound leaves room for those extra dots beyond 20000.
  EXPECT_LE(dots, 20000u + 200u);
  EXPECT_GE(dots, 15000u);
  EXPECT_EQ(note, "showing " + std::to_string(dots) +
                      " of 30000 points: every hull vertex and every point left outside, the rest sampled (1 in 2)");

  // huge coordinates with tiny differences still fill the view
  RunResult far = tool({{"p.txt", "3\n1000000000000 5\n1000000000002 5\n1000000000001 6.000001\n"}},
                       {"p.txt", "--svg", "p.svg", "--bin", none.dir.string()});
  ASSERT_EQ(far.exit_status, 3) << far.err;
  std::vector<double> xs;
  for (const XmlElement& e : svg_elements(far.files["p.svg"])) {
    if (e.name == "circle" && !e.attributes.count("class")) xs.push_back(std::stod(e.attributes.at("cx")));
  }
  // The dots come in the order of the file: the first point is the leftmost, the second the
  // rightmost and the third lies midway between them, so they land near the left edge, near the
  // right edge and at the middle, 360. The offsets of 0, 2 and 1 must survive next to a coordinate
  // of 10^12.
  ASSERT_EQ(xs.size(), 3u);
  EXPECT_LT(xs[0], 100);
  EXPECT_GT(xs[1], 600);
  EXPECT_NEAR(xs[2], 360, 1);
}

TEST(CirclesTool, GeneratorCommand) {
  // Pins the generator's exact output for a seed, so a change in how points are drawn shows up
  // here. Line ends are CR LF unless --lf is given, as in the next run.
  RunResult out = tool({}, {"gen", "--count", "4", "--range", "100", "--seed", "42"});
  EXPECT_EQ(out.exit_status, 0);
  EXPECT_EQ(out.out, "4\r\n49 -68\r\n-45 -31\r\n-93 74\r\n-57 60\r\n");
  RunResult file = tool({}, {"gen", "--count", "4", "--range", "100", "--seed", "42", "--lf", "--decimals", "1",
                             "--shape", "line", "--out", "g.txt"});
  EXPECT_EQ(file.exit_status, 0) << file.err;
  EXPECT_EQ(file.out, "");
  ASSERT_EQ(file.files.count("g.txt"), 1u);
  EXPECT_EQ(file.files["g.txt"].substr(0, 2), "4\n");
  // Reads the written file back with the tool's own parser, which checks that the count line
  // agrees with the points that follow.
  EXPECT_EQ(parse_points(file.files["g.txt"], "g.txt").size(), 4u);
}

TEST(CirclesTool, StandardInputOnlyVersionAndPlurals) {
  // The script for streamcircle fails on purpose. Since --only leaves it out, the run must end
  // with 0 and have no row for it; had it been run, the status would be 3.
  FakePrograms fake(Scripts{
      {"program", writes_circle("program", "3.000 4.000 0.000")},
      {"farcircle", writes_circle("farcircle", "3 4 0")},
      {"streamcircle", "exit 3"},
  });
  RunSetup setup;
  setup.args = {"-", "--only", "farcircle,program", "--bin", fake.dir.string()};
  setup.input = "1\n3 4\n";
  RunResult only = run_in_dir(CIRCLES_BIN, setup);
  ASSERT_EQ(only.exit_status, 0) << only.err;
  EXPECT_EQ(only.out.substr(0, only.out.find('\n') + 1), "standard input: 1 point, 1 hull vertex\n");
  // A single point has a smallest circle of radius 0, so the ratio of the radii is undefined and a
  // dash is shown in its place.
  EXPECT_EQ(row(only.out, "program").substr(0, 36), "program 3.000 4.000 0.000 0 0.0000 -");
  EXPECT_EQ(row(only.out, "farcircle").substr(0, 26), "farcircle 3 4 0 0 0.0000 -");
  EXPECT_EQ(row(only.out, "streamcircle"), "");
  EXPECT_EQ(row(only.out, "wrapcircle"), "");

  RunResult version = tool({}, {"--version"});
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_EQ(version.out.substr(0, 8), "circles ");
  for (const char* command : {"gen", "check"}) {
    RunResult help = tool({}, {command, "--help"});
    EXPECT_EQ(help.exit_status, 0);
    EXPECT_NE(help.out.find(std::string("Usage: circles ") + command), std::string::npos) << help.out;
  }
}

// wrapcircle is skipped only for a value its reader refuses: one that rounds beyond the 80-bit range.
TEST(CirclesTool, WrapcircleSkippedOnlyBeyondItsReach) {
  // The largest finite 80-bit number is 2^16384 - 2^16320, and its neighbours lie 2^16320 apart.
  // Half a step above it, at 2^16384 - 2^16319, rounding to nearest goes up and out of range,
  // while the integer one below still rounds down to the largest number. Arbitrary precision is
  // needed to write the two values out exactly.
  mpz_class limit, below;
  mpz_ui_pow_ui(limit.get_mpz_t(), 2, 16384);
  mpz_ui_pow_ui(below.get_mpz_t(), 2, 16319);
  limit -= below;
  const std::string refused = limit.get_str(), read = mpz_class(limit - 1).get_str();
  EXPECT_FALSE(parse_points("2\n0 -" + refused + "\n1 1\n", "p.txt").within_wrap_reach);
  EXPECT_TRUE(parse_points("2\n0 -" + read + "\n1 1\n", "p.txt").within_wrap_reach);
  // 1e999 is far beyond a double but well within the 80-bit range, so a limit taken from double
  // would refuse it wrongly.
  EXPECT_TRUE(parse_points("2\n0 1e999\n-1e999 0.5\n", "p.txt").within_wrap_reach);

  FakePrograms fake(Scripts{{"wrapcircle", writes_circle("wrapcircle", "0.000 0.000 1.000")}});
  RunResult far =
      tool({{"p.txt", "2\n0 -" + refused + "\n1 1\n"}}, {"p.txt", "--only", "wrapcircle", "--bin", fake.dir.string()});
  ASSERT_EQ(far.exit_status, 3) << far.err;  // skipped, and asked for by name
  EXPECT_EQ(row(far.out, "wrapcircle"), "wrapcircle skipped: a coordinate lies beyond the 80-bit range it reads");
  RunResult near =
      tool({{"p.txt", "2\n0 -" + read + "\n1 1\n"}}, {"p.txt", "--only", "wrapcircle", "--bin", fake.dir.string()});
  ASSERT_EQ(near.exit_status, 0) << near.err;
  // Both points lie outside the unit circle that the script writes: the huge one, and (1, 1) at a
  // distance of 1.414, more than the margin allows. Status 0 still holds, because
  // --require-enclosing was not given.
  EXPECT_EQ(row(near.out, "wrapcircle").substr(0, 30), "wrapcircle 0.000 0.000 1.000 2") << near.out;
}

}  // namespace

namespace {

TEST(CirclesTool, ExitStatuses) {
  // For the points (0, 0) and (3, 4) a radius of 9 covers the distance 5, and a radius of 1 leaves
  // (3, 4) out by 4, much more than the 1.21 that whole-number digits allow as margin.
  const std::string encloses = "0 0 9", leaves_one = "0 0 1";
  FakePrograms fake(Scripts{
      {"streamcircle", "echo 'streamcircle: CIRCLE.INP: no memory' >&2; exit 3"},
      {"program", writes_circle("program", encloses)},
      {"wrapcircle", writes_circle("wrapcircle", leaves_one)},
  });
  const std::string integers = "2\n0 0\n3 4\n", reals = "2\n0.5 0\n3 4\n";
  // farcircle has no script, so it counts as not there when asked for with integer points. In the
  // case without --only, the coordinate 0.5 means that it is skipped before it is missed, and the
  // run still ends with 0.
  const struct {
    const char* what;
    std::string points;
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {"every program asked for wrote a circle", integers, {"--only", "program,wrapcircle"}, 0},
      {"one leaves a point outside, and that is asked about",
       integers,
       {"--only", "program,wrapcircle", "--require-enclosing"},
       3},
      {"every circle encloses", integers, {"--only", "program", "--require-enclosing"}, 0},
      {"one failed", integers, {"--only", "streamcircle,program"}, 3},
      {"one is not there", integers, {"--only", "farcircle"}, 3},
      {"the integer programs skipped, unasked", reals, {"--only", "wrapcircle"}, 0},
      {"the integer programs skipped, none named by --only", "1\n0.5 0\n", {}, 0},
      {"an integer program skipped, asked for by name", reals, {"--only", "program"}, 3},
      {"the point file cannot be used", "2\n0 0\n", {"--only", "program"}, 1},
      {"the picture cannot be written", integers, {"--only", "program", "--svg", "no/such/dir.svg"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args{"p.txt", "--bin", fake.dir.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult result = tool({{"p.txt", c.points}}, args);
    EXPECT_EQ(result.exit_status, c.status) << result.err << result.out;
  }
}

TEST(CirclesTool, FormatsOfTheTable) {
  FakePrograms fake(Scripts{
      {"streamcircle", "echo 'bad \"x\", line 2' >&2; exit 1"},
      {"program", writes_circle("program", "1.500 2.000 2.500")},
  });
  const std::map<std::string, std::string> files{{"p.txt", "2\n0 0\n3 4\n"}};
  // Appends the options of one format to a fixed command line and returns standard output. The
  // status is 3 in each format because the script for streamcircle fails.
  const auto run = [&](std::vector<std::string> more) {
    std::vector<std::string> args{"p.txt", "--bin", fake.dir.string(), "--only", "streamcircle,program"};
    args.insert(args.end(), more.begin(), more.end());
    RunResult result = tool(files, args);
    EXPECT_EQ(result.exit_status, 3) << result.err;
    return result.out;
  };
  // The seconds vary from run to run: each row is compared without them.
  const auto without_seconds = [](const std::string& text, char separator) {
    std::istringstream lines(text);
    std::string out;
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::string> fields;
      size_t from = 0;
      // Stops splitting after 19 fields, so the twentieth, the message, takes the rest of the line
      // with any separators in it. The quoted CSV message holds a comma and would otherwise fall
      // apart into two fields.
      for (size_t at; (at = line.find(separator, from)) != std::string::npos && fields.size() < 19; from = at + 1) {
        fields.push_back(line.substr(from, at - from));
      }
      fields.push_back(line.substr(from));
      // Field 10 is the status and field 18 the seconds. A failed program's seconds are empty and
      // stay so, which lets the comparison tell an empty time from a measured one. A CR at the end
      // of a CSV row remains in the last field.
      if (fields.size() == 20 && fields[10] == "ok") fields[18] = "S";
      for (size_t k = 0; k < fields.size(); ++k) out += (k ? std::string(1, separator) : "") + fields[k];
      out += "\n";
    }
    return out;
  };
  const std::string csv = run({"--csv"});
  // The first line feed has to be the second half of the first CR LF; a bare LF ending the heading
  // row would come earlier and break the equality.
  EXPECT_EQ(csv.find('\n'), csv.find("\r\n") + 1) << "CSV rows end in CR LF";
  EXPECT_EQ(
      without_seconds(csv, ','),
      "file,points,hull_vertices,smallest_x,smallest_y,smallest_r,smallest_x_exact,smallest_y_exact,"
      "smallest_r2_exact,method,status,centre_x,centre_y,radius,outside,max_excess,ratio,margin,seconds,message\r\n"
      "p.txt,2,2,1.500,2.000,2.500,3/2,2,25/4,streamcircle,failed,,,,,,,,,\"exit 1: bad \"\"x\"\", line 2\"\r\n"
      "p.txt,2,2,1.500,2.000,2.500,3/2,2,25/4,program,ok,1.500,2.000,2.500,0,0.000000,1.000000,0.0012071,S,\r\n");
  EXPECT_EQ(
      without_seconds(run({"--format", "tsv"}), '\t'),
      "file\tpoints\thull_vertices\tsmallest_x\tsmallest_y\tsmallest_r\tsmallest_x_exact\tsmallest_y_exact\t"
      "smallest_r2_exact\tmethod\tstatus\tcentre_x\tcentre_y\tradius\toutside\tmax_excess\tratio\tmargin\tseconds\t"
      "message\n"
      "p.txt\t2\t2\t1.500\t2.000\t2.500\t3/2\t2\t25/4\tstreamcircle\tfailed\t\t\t\t\t\t\t\t\texit 1: bad \"x\", line "
      "2\n"
      "p.txt\t2\t2\t1.500\t2.000\t2.500\t3/2\t2\t25/"
      "4\tprogram\tok\t1.500\t2.000\t2.500\t0\t0.000000\t1.000000\t0.0012071\tS\t\n");
  // The last of --json, --csv and --format wins.
  EXPECT_EQ(nlohmann::json::parse(run({"--csv", "--format", "json"}))["methods"].size(), 2u);
  EXPECT_EQ(run({"--json", "--csv"}).substr(0, 14), "file,points,hu");
  const std::string table = run({"--csv", "--format=table"});
  EXPECT_NE(table.find("\nmax excess: largest distance"), std::string::npos) << table;
  const std::string quiet = run({"--quiet"});
  EXPECT_EQ(quiet.find("max excess: largest"), std::string::npos) << quiet;
  // Keeps the table up to and including the line end just before the legend. That leaves one empty
  // line more than --quiet prints, which is why a line end is added to the quiet text in the
  // comparison.
  const std::string legend_cut = table.substr(0, table.find("\noutside: points farther") + 1);
  EXPECT_EQ(without_times(quiet) + "\n", without_times(legend_cut)) << "the same table without the legend";
  EXPECT_EQ(quiet.substr(quiet.size() - 2), "s\n");
}

// A repeated option is no error: the last one wins, for every option alike.
TEST(CirclesTool, TheLastOfARepeatedOptionWins) {
  FakePrograms fake(Scripts{{"program", writes_circle("program", "1.500 2.000 2.500")}});
  // The earlier values are ones that would fail if used: "nowhere" holds no programs, and "x" is
  // no valid timeout. Status 0 therefore shows that a value replaced by a later one is not even
  // checked.
  RunResult result = tool({{"p.txt", "2\n0 0\n3 4\n"}},
                          {"p.txt", "--bin", "nowhere", "--only", "farcircle", "--bin", fake.dir.string(), "--only",
                           "program", "--timeout", "x", "--timeout", "30", "--svg", "a.svg", "--svg", "b.svg"});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(row(result.out, "program").substr(0, 26), "program 1.500 2.000 2.500 ");
  EXPECT_EQ(row(result.out, "farcircle"), "");
  EXPECT_EQ(result.files.count("a.svg"), 0u);
  EXPECT_EQ(result.files.count("b.svg"), 1u);
  RunResult gen = tool({}, {"gen", "--count", "9", "--count", "2", "--range", "1e2", "--seed", "42"});
  EXPECT_EQ(gen.exit_status, 0) << gen.err;
  // The same seed and range as in GeneratorCommand give its first two points, so the count decides
  // where the sequence stops and not which points are drawn. The range may also be written as 1e2.
  EXPECT_EQ(gen.out, "2\r\n49 -68\r\n-45 -31\r\n");
}

// "-" names standard output; no file of that name appears.
TEST(CirclesTool, DashIsStandardOutput) {
  FakePrograms fake(Scripts{{"program", writes_circle("program", "1.500 2.000 2.500")}});
  const std::vector<std::string> run{"p.txt", "--bin", fake.dir.string(), "--only", "program"};
  std::vector<std::string> to_file = run, to_output = run;
  to_file.insert(to_file.end(), {"--svg", "p.svg"});
  to_output.insert(to_output.end(), {"--svg", "-"});
  RunResult file = tool({{"p.txt", "2\n0 0\n3 4\n"}}, to_file);
  RunResult output = tool({{"p.txt", "2\n0 0\n3 4\n"}}, to_output);
  ASSERT_EQ(output.exit_status, 0) << output.err;
  // The two pictures come from separate runs, so they can be equal only while the picture holds
  // nothing that changes between runs, such as a time.
  EXPECT_EQ(output.out, file.files["p.svg"]) << "the picture alone, in place of the table";
  EXPECT_EQ(output.files.count("-"), 0u);

  RunResult gen = tool({}, {"gen", "--count", "2", "--seed", "42", "--range", "100", "--out", "-"});
  EXPECT_EQ(gen.exit_status, 0) << gen.err;
  EXPECT_EQ(gen.out, "2\r\n49 -68\r\n-45 -31\r\n");
  EXPECT_EQ(gen.files.count("-"), 0u);
}

TEST(CirclesTool, WarnsOfDataAfterTheLastPoint) {
  // Numbers are read one after another whatever the line breaks. After the count 2, the points are
  // (5, 0) and (0, 4), and the circle through them has its centre at (2.5, 2) and the radius
  // sqrt(41) / 2 = 3.202.
  FakePrograms fake(Scripts{{"farcircle", writes_circle("farcircle", "2.5 2 3.202")}});
  RunResult result =
      tool({{"p.txt", "2 5\n0 0 4\n0\n2 3\n"}}, {"p.txt", "--bin", fake.dir.string(), "--only", "farcircle"});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.err, "circles: p.txt: line 3: warning: the file goes on after its 2 points; the rest is not read\n");
  EXPECT_EQ(result.out.substr(0, 33), "p.txt: 2 points, 2 hull vertices\n");
  // A UTF-8 byte order mark before the count and a final line end after the last point are not
  // data, so neither may raise the warning or an error.
  RunResult check = tool({{"p.txt",
                           "\xef\xbb\xbf"
                           "2\r\n0 0\r\n4 0\r\n"},
                          {"c.txt", "2 0 2"}},
                         {"check", "p.txt", "c.txt"});
  EXPECT_EQ(check.exit_status, 0) << check.err;
  EXPECT_EQ(check.err, "");
}

TEST(CirclesTool, HelpGivesTheExitStatuses) {
  const std::pair<std::vector<std::string>, std::vector<const char*>> cases[] = {
      {{"--help"},
       {"Exit status: 0 when every program ran", "; 1 when the point file", "; 2 for a wrong command line",
        "; 3 when some program\ncould not run", "128 + N after signal N"}},
      {{"check", "--help"},
       {"Exit status: 0 when no point lies outside", "; 1 when some do", "; 2 for a wrong command"}},
      {{"gen", "--help"},
       {"Exit status: 0 when written; 1 when", "; 2 for a wrong command line",
        "decimals of each coordinate, 0 to 18"}},  // as --decimals checks
  };
  for (const auto& [args, parts] : cases) {
    const RunResult help = tool({}, args);
    EXPECT_EQ(help.exit_status, 0);
    // The parts are searched as exact fragments, one of them with a line break inside, so wrapping
    // the help text differently can fail this test even if the words stay the same.
    for (const char* part : parts) EXPECT_NE(help.out.find(part), std::string::npos) << part << "\n" << help.out;
  }
}

// The help counts the programs of programs.tsv, in a word.
TEST(CirclesTool, HelpCountsTheProgramsOfTheList) {
  const char* const words[] = {"no", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"};
  const size_t count = std::size(programs::all);
  // The count serves as the index, so "no" stands for 0 and "ten" for 10; beyond that the number
  // is expected in digits.
  const std::string word = count < std::size(words) ? words[count] : std::to_string(count);
  const RunResult help = tool({}, {"--help"});
  EXPECT_NE(help.out.find("Runs the " + word + " circle programs"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("(default: all " + word + ")"), std::string::npos) << help.out;
}

// The options of each command's --help and of the manual page are the same, and the page
// gives each value's default.
TEST(CirclesTool, HelpAndManualPageListTheSameOptions) {
  std::ifstream in(CIRCLES_MAN);
  ASSERT_TRUE(in) << CIRCLES_MAN;
  std::map<std::string, std::set<std::string>> page;  // command ("" for circles FILE) -> its options
  std::map<std::string, std::string> page_text;       // "command option" -> its paragraph
  std::string command, current, line;
  bool in_options = false, after_tp = false;
  while (std::getline(in, line)) {
    if (line.rfind(".SS ", 0) == 0 || line.rfind(".SH ", 0) == 0) {
      // The 22 is the length of ".SS Options of circles", so what remains is " FILE" for the main
      // command, stored under an empty name, or a blank and the subcommand's name. Any other
      // section heading ends the collecting until the next such one.
      in_options = line.rfind(".SS Options of circles", 0) == 0;
      command = in_options ? line.substr(22) : "";
      if (command == " FILE") command = "";
      if (!command.empty() && command[0] == ' ') command = command.substr(1);
      current.clear();
      continue;
    }
    if (!in_options) continue;
    if (line == ".TP") {
      after_tp = true;
      continue;
    }
    // In man page source the line after .TP holds the option names and the lines after that their
    // description, so the flag marks one line as names.
    if (after_tp) {
      after_tp = false;
      std::smatch names;
      // The page writes a hyphen as backslash and hyphen; these are turned back first, or the
      // pattern for option names would not match.
      std::string rest = std::regex_replace(line, std::regex(R"(\\-)"), "-");
      current.clear();
      while (std::regex_search(rest, names, std::regex(R"(--([a-z-]+)|-(h)\b)"))) {
        const std::string name = names[1].matched ? "--" + names[1].str() : "-" + names[2].str();
        page[command].insert(name);
        // The description is stored under the first name on the line. An option that takes a value
        // is looked up below by its long name, so in the page that long name has to come first.
        if (current.empty()) current = name;
        rest = names.suffix();
      }
      continue;
    }
    // Kept in lower case so that "Default" at the start of a sentence is found too. Lines are
    // joined without a blank, which is enough for looking up one word that is not split over two
    // lines.
    for (char c : line) page_text[command + " " + current] += static_cast<char>(std::tolower(c));
  }

  RunResult main_help = tool({}, {"--help"});
  std::vector<std::string> commands{""};
  const size_t listed = main_help.out.find("\nSubcommands:\n");
  ASSERT_NE(listed, std::string::npos);
  // The 14 skips the heading with the line ends around it. Each entry is indented by two blanks,
  // and the first line that is not ends the list.
  std::istringstream subcommands(main_help.out.substr(listed + 14));
  for (std::string entry; std::getline(subcommands, entry) && entry.rfind("  ", 0) == 0;) {
    commands.push_back(entry.substr(2, entry.find(' ', 2) - 2));
  }
  // Guards against a list read as empty: the main command and at least two subcommands have to be
  // there, or the loop would compare almost nothing.
  EXPECT_GE(commands.size(), 3u);
  for (const std::string& name : commands) {
    SCOPED_TRACE("circles " + name);
    RunResult help = name.empty() ? main_help : tool({}, {name, "--help"});
    std::set<std::string> options;
    std::istringstream lines(help.out);
    for (std::string entry; std::getline(lines, entry);) {
      std::smatch match;
      // Matches a line that begins with two blanks and an option, with "-h," before it if present.
      // The last group is a word starting with a capital, such as a placeholder for a value, and
      // tells options that take one from plain switches.
      if (!std::regex_search(entry, match, std::regex(R"(^  ((-h),)?(--[a-z-]+)( [A-Z]\S*)?)"))) continue;
      if (match[2].matched) options.insert("-h");
      options.insert(match[3].str());
      if (match[4].matched) {
        EXPECT_NE(page_text[name + " " + match[3].str()].find("default"), std::string::npos)
            << match[3].str() << " takes a value; the page gives no default";
      }
    }
    EXPECT_FALSE(options.empty());
    // Compares the sets in both directions, so an option missing from the help fails as well as
    // one missing from the page. A command without a section in the page yields an empty set and
    // fails too.
    EXPECT_EQ(options, page[name]);
  }
}

}  // namespace

// Each file judged in turn, as if alone; one that cannot be read does not stop the others.
TEST(CirclesTool, ManyFilesInOneRun) {
  FakePrograms fake(Scripts{{"program", writes_circle("program", "1.500 2.000 2.500")}});
  // The triangle in a.txt has its right angle at (0, 4), so its smallest circle has the side from
  // (0, 0) to (3, 4) as diameter, the same as for b.txt. One fixed circle from the script
  // therefore suits both files.
  const std::map<std::string, std::string> files{{"a.txt", "3\n0 0\n3 4\n0 4\n"}, {"b.txt", "2\n0 0\n3 4\n"}};
  const std::vector<std::string> common{"--only", "program", "--bin", fake.dir.string()};
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* err;
    std::vector<std::string> rows;  // the lines that start with a file's name
  };
  const Case cases[] = {
      {{"a.txt", "b.txt"}, 0, "", {"a.txt  program", "b.txt  program"}},
      {{"a.txt", "none.txt", "b.txt"},
       1,
       "circles: none.txt: cannot open: No such file or directory\n",
       {"a.txt  program", "b.txt  program"}},
      {{"a.txt", "b.txt", "--csv"}, 0, "", {"a.txt,3,3,1.500,2.000,2.500,3/2,2,25/4,program,ok,", "b.txt,2,2,"}},
      {{"b.txt", "--format", "tsv"}, 0, "", {"b.txt\t2\t2\t"}},
      {{"a.txt", "b.txt", "--format", "jsonl"}, 0, "", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), common.begin(), common.end());
    SCOPED_TRACE(args.front() + " " + args[1]);
    const RunResult result = tool(files, args);
    EXPECT_EQ(result.exit_status, c.status);
    EXPECT_EQ(result.err, c.err);
    std::vector<std::string> rows;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
      // Collects the expected beginnings in the order in which the output shows them, so the
      // comparison below also fails when the files come in another order or a row appears twice.
      // For JSON lines no line may start with a file's name, and none is listed.
      for (const std::string& row : c.rows) {
        if (line.rfind(row, 0) == 0) rows.push_back(row);
      }
    }
    EXPECT_EQ(rows, c.rows) << result.out;
  }
  // JSON lines: one object per file and program, the file's figures in each
  const RunResult jsonl =
      tool(files, {"a.txt", "b.txt", "--format", "jsonl", "--only", "program", "--bin", fake.dir.string()});
  std::istringstream lines(jsonl.out);
  std::vector<std::string> seen;
  for (std::string line; std::getline(lines, line);) {
    // Each line has to parse by itself; an object spread over several lines would make the parser
    // throw here.
    const nlohmann::json row = nlohmann::json::parse(line);
    seen.push_back(row["points_file"].get<std::string>() + " " + row["method"].get<std::string>() + " " +
                   row["smallest"]["r2_exact"].get<std::string>() + " " + row["margin_rule"].get<std::string>());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"a.txt program 25/4 digits", "b.txt program 25/4 digits"}));
  // JSON: an array of the files' objects, in the order given
  const nlohmann::json json = nlohmann::json::parse(
      tool(files, {"b.txt", "a.txt", "--json", "--only", "program", "--bin", fake.dir.string()}).out);
  ASSERT_TRUE(json.is_array());
  ASSERT_EQ(json.size(), 2u);
  EXPECT_EQ(json[0]["points_file"], "b.txt");
  EXPECT_EQ(json[1]["points"], 3);
}

// The usage line shows the two forms that are accepted; --help ends with three examples that
// run as shown; --version says what built it.
TEST(CirclesTool, UsageExamplesAndVersion) {
  const RunResult help = tool({}, {"--help"});
  EXPECT_NE(help.out.find("\nUsage: circles [OPTIONS] FILE...\n       circles check|gen|run ..."), std::string::npos)
      << help.out;
  const std::string examples = help.out.substr(help.out.rfind("\nExamples:\n") + 11);
  std::istringstream lines(examples);
  size_t count = 0;
  // Reads on to the end of the help, so the examples must be the last thing in it: any line after
  // them would fail the prefix check and raise the count.
  for (std::string line; std::getline(lines, line); ++count) EXPECT_EQ(line.rfind("  circles ", 0), 0u) << line;
  EXPECT_EQ(count, 3u) << examples;
  const RunResult version = tool({}, {"--version"});
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_TRUE(std::regex_match(version.out, std::regex("circles [0-9.]+\ncommit ([0-9a-f]{12}|unknown)\n"
                                                       "compiler (GCC|clang) [^\n]+\nCGAL [0-9.]+, GMP [0-9.]+\n")))
      << version.out;
}

// The bash completion: commands first, then each command's options and their values.
TEST(CirclesTool, BashCompletion) {
  const struct {
    const char* words;  // the command line up to the cursor, the last word the one completed
    const char* offered;
  } cases[] = {
      {"circles ch", "check"},
      {"circles p.txt --fo", "--format"},
      {"circles p.txt --format j", "json jsonl"},
      {"circles p.txt --only wr", "wrapcircle"},
      {"circles check p.txt c.txt --ex", "--exact"},
      {"circles gen --shape d", "disk duplicates"},
      {"circles run fa", "farcircle"},
      {"circles p.txt --mar", "--margin"},
  };
  for (const auto& c : cases) {
    RunSetup setup;
    setup.files = {{"completion", ""}};
    // Plays the part of bash when Tab is pressed: the words become COMP_WORDS, COMP_CWORD is the
    // index of the last one, and _circles leaves its offers in COMPREPLY. For "circles ch" the
    // index is 1. The words are placed unquoted, so the shell splits them at blanks.
    const std::string script = std::string("source '") + CIRCLES_COMPLETION + "'; COMP_WORDS=(" + c.words +
                               "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _circles; echo \"${COMPREPLY[*]}\"";
    setup.args = {"-c", script};
    const RunResult result = run_in_dir("/bin/bash", setup);
    EXPECT_EQ(result.out, std::string(c.offered) + "\n") << c.words << result.err;
  }
}

// Rows from a spreadsheet or a GIS tool, whole: each program gets its own point file from them.
TEST(CirclesTool, ReadsRowsAsExported) {
  // It writes its circle only when it got the points in its own form: a count, CR LF, integers.
  FakePrograms fake(Scripts{
      {"program", "[ \"$(od -c Circle.Inp)\" = \"$(printf '3\\r\\n0 0\\r\\n4 0\\r\\n2 3\\r\\n' | od -c)\" ] && " +
                      writes_circle("program", "2.000 0.833 2.167")}});
  const struct {
    std::string points;
    std::vector<std::string> more;
    int status;
    const char* heading;  // the first line of the table, or the message
  } cases[] = {
      {"x,y\r\n0,0\r\n4,0\r\n2,3\r\n", {}, 0, "p.txt: 3 points, 3 hull vertices"},
      {"# exported\nid;lon;lat\n1;0;0\n2;4;0\n3;2;3\n",
       {"--columns", "lon,lat"},
       0,
       "p.txt: 3 points, 3 hull vertices"},
      {"id;lon;lat\n1;0;0\n",
       {},
       1,
       "circles: p.txt: line 1: 3 columns (id, lon, lat); --columns X,Y picks the two to read, by name or number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.points);
    std::vector<std::string> args{"p.txt", "--only", "program", "--bin", fake.dir.string(), "--quiet"};
    args.insert(args.end(), c.more.begin(), c.more.end());
    const RunResult result = tool({{"p.txt", c.points}}, args);
    EXPECT_EQ(result.exit_status, c.status) << result.err;
    // The heading is looked for where the outcome puts it: the table on standard output after a
    // good run, the message on standard error otherwise. Just its first line is compared.
    const std::string& text = c.status == 0 ? result.out : result.err;
    EXPECT_EQ(text.substr(0, text.find('\n')), c.heading);
    if (c.status == 0) {
      // A circle in this row also proves that the point file was right, since the script compares
      // its bytes before it writes anything. The heading line, the separators and the id column
      // must all be gone by then.
      EXPECT_EQ(row(result.out, "program").substr(0, 27), "program 2.000 0.833 2.167 0") << result.out;
    }
  }
}
