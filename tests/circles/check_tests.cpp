/*
 * Tests how circles check judges a written circle against a point file. Text goes either straight
 * into parse_circle_file, where the value or the exception's message is compared, or through the
 * built circles binary, where exit status, standard output, standard error and the files left
 * behind are. The statuses carry the verdict: 0 when no point lies outside by more than the
 * margin, 1 when some point does, 2 when the input or the arguments cannot be used. Expected texts
 * are compared exactly, mostly in full, so a change in wording or rounding shows up here.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <stdexcept>

#include "circles/gen/gen.h"
#include "circles/run/run.h"
#include "run_in_dir.h"
#include "xml_check.h"

using namespace circles;

namespace {

// Turns the parser's exception into its message, so that good and bad texts can be compared the
// same way; "no error" stands for a text that parsed. Only std::runtime_error is caught, so an
// exception of another kind still fails the test.
std::string circle_error(const std::string& text) {
  try {
    parse_circle_file(text, "c.txt");
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "no error";
}

// Runs circles check on the two texts, stored as p.txt and c.txt; those names therefore appear in
// the expected messages. The arguments in more come after both file names.
RunResult check(const std::string& points, const std::string& circle, std::vector<std::string> more = {}) {
  RunSetup setup;
  setup.files = {{"p.txt", points}, {"c.txt", circle}};
  setup.args = {"check", "p.txt", "c.txt"};
  setup.args.insert(setup.args.end(), more.begin(), more.end());
  return run_in_dir(CIRCLES_BIN, setup);
}

// Ends the report of any circle written with three decimals in all three numbers: 0.0005 * (1 +
// 1.41421356) = 0.00120711, shown as 0.0012071. A circle with fewer decimals has a wider margin,
// so this text does not fit it. The leading newline makes the blank line before the note.
const char* const margin_note =
    "\noutside: points farther from the written centre than radius + margin (decided exactly)\n"
    "max excess: largest distance of a point beyond the written radius\n"
    "ratio: written radius over the smallest possible radius\n"
    "margin: 0.0012071, what the written digits can explain: half a unit in the last\n"
    "  written place of each number, the centre's as a distance (0.0005 * (1 + sqrt 2) for 3 decimals)\n";

TEST(CirclesCheck, ReadsEveryProgramsNumberFormatAndTypedOnes) {
  const std::pair<const char*, const char*> cases[] = {
      {"1.500 2.000 2.500", "streamcircle and program: three decimals, no line end"},
      {"1.500 2.000 2.500\r\n", "wrapcircle: three decimals, CR LF"},
      {"1.5 2 2.5", "farcircle: trailing zeros dropped"},
      {"  1.5\t2   2.50\n", "typed: blanks and tabs, LF"},
      {"1.5 2 2.5\r", "a lone CR"},
      {"15e-1 +2 2.5\n\n  \n", "an exponent, a sign, blank lines after"},
  };
  // Each spelling has to give the same three values, first from the parser and then through the
  // binary.
  for (const auto& [text, what] : cases) {
    SCOPED_TRACE(what);
    const WrittenCircle circle = parse_circle_file(text, "c.txt");
    // The parsed numbers are compared as decimal text, not as floating point, and decimal_text
    // drops trailing zeros: 1.500 and 15e-1 both have to come out as 1.5.
    EXPECT_EQ(decimal_text(circle.x.digits, circle.x.scale) + " " + decimal_text(circle.y.digits, circle.y.scale) +
                  " " + decimal_text(circle.r.digits, circle.r.scale),
              "1.5 2 2.5");
    // The points 0 0 and 3 4 are 5 apart with midpoint 1.5 2, so the circle is exactly their
    // smallest one: excess 0 and ratio 1 hold without any help from the margin.
    RunResult result = check("2\n0 0\n3 4\n", text);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_NE(result.out.find("\noutside: 0 points\nmax excess: 0.0000\nratio: 1.000\n\n"), std::string::npos)
        << result.out;
  }
}

TEST(CirclesCheck, MalformedCircleFiles) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "c.txt: the file is empty"},
      {"\r\n", "c.txt: line 1: no numbers; a circle file holds centre x, centre y and radius"},
      {"1.5", "c.txt: line 1: 1 number; a circle file holds centre x, centre y and radius"},
      {"1.5 2\n2.5\n", "c.txt: line 1: 2 numbers; a circle file holds centre x, centre y and radius"},
      {"1.5 2 2.5 7", "c.txt: line 1: \"7\" after the three numbers (centre x, centre y, radius)"},
      {"1.5 x 2.5", "c.txt: line 1: the centre y \"x\" is not a number"},
      {"1,5 2 2.5", "c.txt: line 1: the centre x \"1,5\" is not a number"},
      {"1.5 2 2.5e1001", "c.txt: line 1: the radius \"2.5e1001\" has an exponent beyond 1000"},
      {"1.5 2 -2.5", "c.txt: line 1: the radius -2.5 is negative"},
      {"1.5 2 2.5\n3 4 5\n", "c.txt: line 2: text after the circle's line"},
      {"1.5 2 2.5\r\n\r\n\r\nx", "c.txt: line 4: text after the circle's line"},
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(circle_error(text), message) << text;
  // A NUL is a byte like any other in a token; it and every byte outside printable ASCII show as \xNN.
  EXPECT_EQ(circle_error(std::string("1.5\0002 2 2.5", 12)),
            "c.txt: line 1: the centre x \"1.5\\x002\" is not a number");
  EXPECT_EQ(circle_error("1.5 2\xc3\xa9 2.5"), "c.txt: line 1: the centre y \"2\\xc3\\xa9\" is not a number");
  EXPECT_EQ(circle_error("-0 -0.000 -0.000"), "no error");  // a negative zero radius is a radius of 0
}

TEST(CirclesCheck, ExitStatusesAndMessages) {
  const char* const points = "4\n0 -3\n-5 0\n2 -2\n1 5\n";
  // The point 2 -2 is about 4.2775 from this centre, 0.0005 beyond the radius. That is within the
  // margin of 0.0012, so the excess is reported while no point counts as outside and the status
  // stays 0.
  RunResult encloses = check(points, "-0.883 1.160 4.277");
  EXPECT_EQ(encloses.exit_status, 0) << encloses.err;
  EXPECT_EQ(encloses.err, "");
  EXPECT_EQ(encloses.out,
            "p.txt: 4 points, 4 hull vertices\n"
            "circle c.txt: centre (-0.883, 1.160), radius 4.277\n"
            "smallest circle: centre (-0.883, 1.160), radius 4.277\n\n"
            "outside: 0 points\nmax excess: 0.0005\nratio: 1.000\n" +
                std::string(margin_note));

  RunResult outside = check(points, "-0.895 1.174 4.269");
  EXPECT_EQ(outside.exit_status, 1) << outside.err;
  EXPECT_EQ(outside.out,
            "p.txt: 4 points, 4 hull vertices\n"
            "circle c.txt: centre (-0.895, 1.174), radius 4.269\n"
            "smallest circle: centre (-0.883, 1.160), radius 4.277\n\n"
            "outside: 1 point\nmax excess: 0.0270\nratio: 0.998\n"
            "points outside:\n  line 4: 2 -2, 0.0270 beyond the radius\n" +
                std::string(margin_note));

  RunResult bad = check(points, "-0.895 1.174");
  EXPECT_EQ(bad.exit_status, 2);
  EXPECT_EQ(bad.err, "circles: c.txt: line 1: 2 numbers; a circle file holds centre x, centre y and radius\n");
  EXPECT_EQ(bad.out, "");
  RunResult bad_points = check("3\n0 0\n1 1\n", "0 0 1");
  EXPECT_EQ(bad_points.exit_status, 2);
  EXPECT_EQ(bad_points.err, "circles: p.txt: line 4: the file ends after 2 of 3 points\n");

  RunSetup missing;
  missing.files = {{"p.txt", points}};
  missing.dirs = {"d"};
  // In the last case both names are unusable and the message is about the points, which pins the
  // order: a bad point file is reported before a bad circle file. These failures carry no hint to
  // try --help, unlike the argument errors below.
  for (const auto& [args, message] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"check", "p.txt", "none.txt"}, "circles: none.txt: cannot open: No such file or directory\n"},
           {{"check", "p.txt", "d"}, "circles: d: cannot read: Is a directory\n"},
           {{"check", "none.txt", "d"}, "circles: none.txt: cannot open: No such file or directory\n"}}) {
    missing.args = args;
    RunResult result = run_in_dir(CIRCLES_BIN, missing);
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.err, message);
  }
  const std::string try_help = "Try 'circles check --help'.\n";
  // An input is recognised as the picture's target even when spelled differently: ./p.txt is
  // p.txt.
  for (const auto& [args, message] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"check"}, "circles: POINTS is missing\n"},
           {{"check", "p.txt"}, "circles: CIRCLE is missing\n"},
           {{"check", "p.txt", "c.txt", "x.txt"}, "circles: unexpected argument 'x.txt'\n"},
           {{"check", "p.txt", "c.txt", "--bin", "x"}, "circles: unknown option '--bin'\n"},
           {{"check", "-", "-"}, "circles: POINTS and CIRCLE cannot both be standard input\n"},
           {{"check", "p.txt", "c.txt", "--svg", "c.txt"},
            "circles: --svg: 'c.txt' is an input; the picture would overwrite it\n"},
           {{"check", "p.txt", "c.txt", "--svg=./p.txt"},
            "circles: --svg: './p.txt' is an input; the picture would overwrite it\n"},
           {{"check", "p.txt", "c.txt", "--svg", "-", "--json"},
            "circles: --svg - writes the picture to standard output, where the json would go\n"}}) {
    // The setup above has no c.txt. It is needed here so that the --svg cases have a real input to
    // protect; the checks after the run show that both inputs kept their content.
    missing.files["c.txt"] = "0 0 1";
    missing.args = args;
    RunResult result = run_in_dir(CIRCLES_BIN, missing);
    EXPECT_EQ(result.exit_status, 2) << args.back();
    EXPECT_EQ(result.err, message + try_help);
    EXPECT_EQ(result.files["c.txt"], "0 0 1");
    EXPECT_EQ(result.files["p.txt"], points);
  }
}

// The same margin as the table's: just inside and just outside r + 0.0005 * (1 + sqrt 2).
TEST(CirclesCheck, MarginJustInsideAndJustOutside) {
  // The limit is 1.00120710678118654752440084436210..., so this coordinate and the one below,
  // which differ by 1 in the 30th decimal, fall on either side of it. A double cannot tell them
  // apart; the test holds only while the decision is made exactly. The circle must keep its three
  // decimals, since they set the margin.
  RunResult inside = check("2\n1.001207106781186547524400844362 0\n-1 0\n", "0.000 0.000 1.000\r\n");
  EXPECT_EQ(inside.exit_status, 0) << inside.out;
  EXPECT_NE(inside.out.find("\noutside: 0 points\nmax excess: 0.0012\n"), std::string::npos) << inside.out;
  RunResult outside = check("2\n1.001207106781186547524400844363 0\n-1 0\n", "0.000 0.000 1.000\r\n");
  EXPECT_EQ(outside.exit_status, 1) << outside.out;
  EXPECT_NE(
      outside.out.find("points outside:\n  line 2: 1.001207106781186547524400844363 0, 0.0012 beyond the radius\n"),
      std::string::npos)
      << outside.out;
}

TEST(CirclesCheck, JsonListsTheFirstPointsOutside) {
  std::string points = "12\n";
  for (int i = 1; i <= 12; ++i) points += std::to_string(10 + i) + " 0\n";
  RunResult result = check(points, "0 0 1", {"--json"});
  EXPECT_EQ(result.exit_status, 1) << result.err;
  const nlohmann::json json = nlohmann::json::parse(result.out);
  EXPECT_EQ(json["points_file"], "p.txt");
  EXPECT_EQ(json["circle_file"], "c.txt");
  EXPECT_EQ(json["circle"], nlohmann::json::parse(R"({"text": "0 0 1", "x": 0, "x_text": "0", "y": 0,
                                                             "y_text": "0", "r": 1, "r_text": "1"})"));
  // The smallest circle spans 11 to 22: centre 33/2, radius 11/2, squared 121/4. Hence the ratio 1
  // / 5.5 = 0.181818 below, and the largest excess 22 - 1 = 21.
  EXPECT_EQ(json["smallest"], nlohmann::json::parse(R"({"x": 16.5, "x_text": "16.5", "y": 0,
                                                               "y_text": "0", "r": 5.5, "r_text": "5.5", "x_exact": "33/2",
                                                               "y_exact": "0", "r2_exact": "121/4"})"));
  EXPECT_EQ(json["outside"], 12);
  EXPECT_EQ(json["max_excess"], 21);
  EXPECT_EQ(json["max_excess_text"], "21");
  EXPECT_EQ(json["ratio"], 0.181818);
  EXPECT_EQ(json["ratio_text"], "0.181818");
  ASSERT_EQ(json["outside_points"].size(), 10u);
  EXPECT_EQ(json["outside_points"][0],
            nlohmann::json::parse(R"({"point": 1, "line": 2, "x": 11, "x_text": "11", "y": 0, "y_text": "0",
                                      "excess": 10, "excess_text": "10"})"));
  EXPECT_EQ(json["outside_points"][9]["line"], 11);
}

TEST(CirclesCheck, PictureHasTheCircleAndTheSmallestOne) {
  RunResult result = check("4\n0 -3\n-5 0\n2 -2\n1 5\n", "-0.895 1.174 4.269", {"--svg", "c.svg"});
  EXPECT_EQ(result.exit_status, 1) << result.err;
  // Stops the test here if no picture was written, since indexing the files below would otherwise
  // supply an empty text.
  ASSERT_EQ(result.files.count("c.svg"), 1u);
  std::vector<XmlElement> elements;
  std::string why;
  ASSERT_TRUE(xml_well_formed(result.files["c.svg"], elements, why)) << why;
  size_t circles = 0, smallest = 0, rings = 0;
  std::vector<std::string> legend;
  for (const XmlElement& e : elements) {
    // A missing attribute reads as empty text, which is how the legend's unclassed text elements
    // are picked out below.
    auto attribute = [&](const char* name) { return e.attributes.count(name) ? e.attributes.at(name) : ""; };
    if (e.name == "circle" && attribute("class") == "method") ++circles;
    if (e.name == "circle" && attribute("class") == "smallest") ++smallest;
    if (e.name == "circle" && attribute("class") == "outside") ++rings;
    if (e.name == "text" && attribute("class").empty()) legend.push_back(e.text);  // not the magnified views
  }
  EXPECT_EQ(circles, 1u);
  EXPECT_EQ(smallest, 1u);
  EXPECT_EQ(rings, 1u);
  // Compares the order of the legend lines as well as their wording.
  EXPECT_EQ(legend, (std::vector<std::string>{"p.txt: 4 points",
                                              "c.txt: centre (-0.895, 1.174), radius 4.269, 1 point outside (ringed)",
                                              "smallest circle: centre (-0.883, 1.160), radius 4.277"}));
  EXPECT_NE(result.out.find("\npicture: c.svg\n"), std::string::npos);

  // "-": the picture is all that standard output gets.
  RunResult to_output = check("4\n0 -3\n-5 0\n2 -2\n1 5\n", "-0.895 1.174 4.269", {"--svg", "-"});
  EXPECT_EQ(to_output.exit_status, 1) << to_output.err;
  // The same picture byte for byte as the one written to a file, so no report may be mixed into
  // it. The status is still 1: drawing does not change the verdict.
  EXPECT_EQ(to_output.out, result.files["c.svg"]);
  EXPECT_EQ(to_output.files.count("-"), 0u);
}

TEST(CirclesCheck, PointsFromStandardInput) {
  RunSetup setup;
  setup.files = {{"c.txt", "1.5 2 2.5"}};
  setup.args = {"check", "-", "c.txt"};
  setup.input = "1\n3 4\n";
  RunResult result = run_in_dir(CIRCLES_BIN, setup);
  EXPECT_EQ(result.exit_status, 0) << result.err;
  // The first 39 characters are the whole first line with its newline. It names the source as
  // standard input instead of "-" and uses the singular for one point and one vertex. The point 3
  // 4 is exactly 2.5 from the centre, hence status 0.
  EXPECT_EQ(result.out.substr(0, 39), "standard input: 1 point, 1 hull vertex\n");
}

}  // namespace
