// The picture's magnified views, drawn in-process from real point-file bytes and circle texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

#include "circles/gen/gen.h"
#include "circles/run/run.h"
#include "xml_check.h"

using namespace circles;

namespace {

// What `circles` draws for the points and, per program, the circle it wrote.
std::string picture(const std::string& points_text, const std::vector<std::pair<std::string, std::string>>& circles,
                    const std::string& file = "p.txt") {
  // The circles are typed short; they are judged as the programs' three decimals would be.
  Margin three_decimals{Margin::given, {}};
  parse_decimal("0.0012071067811865475", three_decimals.value);
  const PointSet points = parse_points(points_text, "p.txt");
  Report report;
  report.file = file;
  report.points = &points;
  report.hull = convex_hull(points);
  report.smallest = smallest_circle(points, report.hull);
  for (const auto& [name, text] : circles) {
    MethodRun run;
    run.method = find_method(name);
    run.status = MethodRun::ok;
    run.circle_text = text;
    EXPECT_TRUE(parse_circle_text(text, run.circle)) << text;
    run.verdict = judge_circle(points, report.hull, run.circle, report.smallest, three_decimals);
    report.runs.push_back(std::move(run));
  }
  return svg_text(report);
}

struct Line {
  std::string colour;
  double length;  // in pixels
  double end_x, end_y;
};

using Polyline = std::vector<std::pair<double, double>>;

struct MagnifiedView {
  std::vector<std::string> captions;
  std::string scale, magnification;
  double bar = 0;                        // the scale bar's length in pixels
  std::vector<Line> distances;           // from the point to each circle that misses it
  std::map<std::string, Polyline> arcs;  // each written circle's boundary, by colour
};

// "M x y L x y ..." as points.
Polyline points_of_path(const std::string& d) {
  Polyline points;
  for (const char* at = d.c_str(); *at;) {
    char* end;
    const double x = std::strtod(at + 1, &end);
    const double y = std::strtod(end, &end);
    points.emplace_back(x, y);
    while (*end == ' ') ++end;
    at = end;
  }
  return points;
}

// How far (x, y) lies from the polyline, in pixels.
double distance_to(const Polyline& line, double x, double y) {
  double nearest = INFINITY;
  for (size_t k = 1; k < line.size(); ++k) {
    const auto [ax, ay] = line[k - 1];
    const auto [bx, by] = line[k];
    const double length2 = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
    const double t = length2 > 0 ? std::clamp(((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / length2, 0.0, 1.0) : 0;
    nearest = std::min(nearest, std::hypot(x - ax - t * (bx - ax), y - ay - t * (by - ay)));
  }
  return nearest;
}

double attribute(const pugi::xml_node& node, const char* name) { return node.attribute(name).as_double(); }

// The views in order; every id in the document unique and every clip path it names defined.
std::vector<MagnifiedView> views_of(const std::string& svg) {
  std::vector<XmlElement> elements;
  std::string why;
  EXPECT_TRUE(xml_well_formed(svg, elements, why)) << why;
  std::set<std::string> ids;
  for (const XmlElement& e : elements) {
    if (e.attributes.count("id")) {
      EXPECT_TRUE(ids.insert(e.attributes.at("id")).second) << e.attributes.at("id");
    }
  }
  for (const XmlElement& e : elements) {
    if (!e.attributes.count("clip-path")) continue;
    const std::string url = e.attributes.at("clip-path");
    EXPECT_TRUE(url.size() > 6 && ids.count(url.substr(5, url.size() - 6))) << url;
  }
  pugi::xml_document document;
  document.load_buffer(svg.data(), svg.size());
  std::vector<MagnifiedView> views;
  for (const pugi::xpath_node& found : document.select_nodes("//g[@class='view']")) {
    MagnifiedView view;
    for (const pugi::xml_node& node : found.node().children()) {
      const std::string name = node.name(), kind = node.attribute("class").value();
      if (name == "text" && kind == "view") view.captions.push_back(node.child_value());
      if (name == "text" && kind == "view-scale") view.scale = node.child_value();
      if (name == "text" && kind == "view-magnification") view.magnification = node.child_value();
      if (name == "path") {  // the bar: "M x0 y V y H x1 V y"
        const std::string d = node.attribute("d").value();
        view.bar = std::strtod(d.c_str() + d.find('H') + 1, nullptr) - std::strtod(d.c_str() + 1, nullptr);
      }
    }
    for (const pugi::xpath_node& line : found.node().select_nodes(".//line")) {
      const pugi::xml_node l = line.node();
      view.distances.push_back(
          {l.attribute("stroke").value(),
           std::hypot(attribute(l, "x2") - attribute(l, "x1"), attribute(l, "y2") - attribute(l, "y1")),
           attribute(l, "x2"), attribute(l, "y2")});
    }
    for (const pugi::xpath_node& path : found.node().select_nodes("./g/path")) {
      view.arcs[path.node().attribute("stroke").value()] = points_of_path(path.node().attribute("d").value());
    }
    views.push_back(view);
  }
  return views;
}

const std::string streamcircle_colour = find_method("streamcircle")->colour;
const std::string program_colour = find_method("program")->colour;

// The distance drawn from a point to the circle that misses it, read against the scale bar.
double drawn_distance(const MagnifiedView& view, size_t k) {
  return view.distances.at(k).length / view.bar * std::strtod(view.scale.c_str(), nullptr);
}

TEST(CirclesPicture, ShowsThePointACircleMissesAndByHowMuch) {
  struct Case {
    const char* points;
    const char* circle;  // streamcircle's
    std::vector<std::string> captions;
    const char* scale;
    double excess;  // exact, for the distance drawn
  };
  const Case cases[] = {
      // (2, -2) about 0.027 outside, a third of a pixel on the plot
      {"4\n0 -3\n-5 0\n2 -2\n1 5\n",
       "-0.895 1.174 4.269",
       {"1: the point on line 4", "(2, -2)", "streamcircle misses it by 0.0270"},
       "0.01",
       0.0269633378323889},
      // near 10^12, where doubles lie 0.0001 apart, 5 pixels in the view: it is placed from exact differences
      {"3\n1000000000001.7234 5.8\n1000000000000.5234 4.2\n1000000000002.1234 5\n",
       "1000000000001.1234 5 0.9985",
       {"1: the point on line 2", "(1000000000001.7234, 5.8)", "streamcircle misses it by 0.0015"},
       "0.0005",
       0.0015},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    const std::vector<MagnifiedView> views = views_of(picture(c.points, {{"streamcircle", c.circle}}));
    ASSERT_GE(views.size(), 1u);
    EXPECT_EQ(views[0].captions, c.captions);
    EXPECT_EQ(views[0].scale, c.scale);
    EXPECT_EQ(views[0].magnification.substr(0, 2), "\u00d7");
    ASSERT_EQ(views[0].distances.size(), 1u);
    EXPECT_EQ(views[0].distances[0].colour, streamcircle_colour);
    // pixels are written to 0.01, the line is some 40 pixels long or more
    EXPECT_NEAR(drawn_distance(views[0], 0), c.excess, c.excess * 1e-3);
    // and ends on the circle's boundary: the point, the view and the arc are placed alike
    EXPECT_LT(
        distance_to(views[0].arcs.at(streamcircle_colour), views[0].distances[0].end_x, views[0].distances[0].end_y),
        0.1);
  }
}

TEST(CirclesPicture, EveryCircleThatMissesAPointShowsTheWorstFirst) {
  // streamcircle (radius 1000) misses all but (1000, 0) by 1 to 4.8; program misses only (-1001, 0), by 0.1,
  // which is streamcircle's least: that point still gets a view, and (1002, 0) does not.
  const std::string points = "8\n1000 0\n1002 0\n0 1003\n-1001 0\n0 -1004\n600 805\n-600 -806\n0 0\n";
  const std::vector<MagnifiedView> views =
      views_of(picture(points, {{"streamcircle", "0 0 1000"}, {"program", "10 0 1010.9"}}));
  ASSERT_EQ(views.size(), 6u);
  const std::vector<std::vector<std::string>> captions{
      {"1: the point on line 8", "(-600, -806)", "streamcircle misses it by 4.8064"},
      {"2: the point on line 7", "(600, 805)", "streamcircle misses it by 4.0045"},
      {"3: the point on line 6", "(0, -1004)", "streamcircle misses it by 4.0000"},
      {"4: the point on line 4", "(0, 1003)", "streamcircle misses it by 3.0000"},
      {"5: the point on line 5", "(-1001, 0)", "streamcircle misses it by 1.0000", "program misses it by 0.1000"}};
  for (size_t k = 0; k < captions.size(); ++k) EXPECT_EQ(views[k].captions, captions[k]) << k;
  ASSERT_EQ(views[4].distances.size(), 2u);
  EXPECT_EQ(views[4].distances[1].colour, program_colour);
  EXPECT_NEAR(drawn_distance(views[4], 0), 1, 1e-3);
  EXPECT_NEAR(drawn_distance(views[4], 1), 0.1, 1e-3);
  // last, where the boundaries lie farthest apart, with each circle's place beside the smallest one
  ASSERT_EQ(views[5].captions.size(), 4u);
  EXPECT_EQ(views[5].captions[0].substr(0, 18), "6: farthest apart:");
  EXPECT_EQ(views[5].captions[1], "from the smallest circle (dashed):");
  EXPECT_EQ(views[5].captions[2].substr(0, 14), "streamcircle: ");
  EXPECT_EQ(views[5].captions[3].substr(0, 9), "program: ");
  EXPECT_TRUE(views[5].distances.empty());
}

TEST(CirclesPicture, ShowsWhereTheCirclesLieFarthestApart) {
  struct Case {
    const char* points;
    const char* circle;
    const char* caption;
    double gap;  // exact: the radii's difference, or the centres' distance for equal radii
  };
  const Case cases[] = {
      {"3\n0 0\n2 0\n1 1\n", "1 0 1.0004", "1: farthest apart: 0.00040", 0.0004},
      {"3\n0 0\n2 0\n1 1\n", "1.0003 0.0004 1", "1: farthest apart: 0.00050", 0.0005},
      // radius 7e299, 5.6e282 beyond the smallest: the view is placed to 128 bits, not to a double's rounding
      {"3\n1e300 0\n0 0\n0 1e300\n", "5e299 5e299 7.0710678118654753e299", "1: farthest apart: 5.599e+282",
       5.599155637895151e282},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.circle);
    const std::vector<MagnifiedView> views = views_of(picture(c.points, {{"streamcircle", c.circle}}));
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].captions.at(0), c.caption);
    ASSERT_EQ(views[0].arcs.size(), 2u);
    // from the smallest circle's arc nearest the view's centre to the written one, read against the scale bar
    const Polyline& smallest = views[0].arcs.at("black");
    const auto [x, y] = smallest[smallest.size() / 2];
    const double apart = distance_to(views[0].arcs.at(streamcircle_colour), x, y);
    EXPECT_NEAR(apart / views[0].bar * std::strtod(views[0].scale.c_str(), nullptr), c.gap, c.gap * 2e-3);
    EXPECT_NEAR(apart, 216 * 0.4, 1);  // the gap spans 0.4 of the view
  }
}

TEST(CirclesPicture, AViewOfAClusterDrawsASample) {
  // 14,000 points within 0.0125 of (1000.005, 0), where the view of (1000.01, 0) looks
  std::string points = "14002\n-1000 0\n1000.01 0\n";
  for (int a = 1; a <= 7; ++a) {
    for (int b = -1000; b < 1000; ++b) points += "999.99" + std::to_string(10 - a) + " " + std::to_string(b) + "e-5\n";
  }
  const std::string svg = picture(points, {{"streamcircle", "0 0 1000"}});
  pugi::xml_document document;
  document.load_buffer(svg.data(), svg.size());
  const pugi::xml_node view = document.select_node("//g[@id='view-1']").node();
  EXPECT_EQ(view.child("text").child_value(), std::string("1: the point on line 3"));
  const size_t dots = view.select_nodes(".//circle[@class='view-point']").size();
  EXPECT_GE(dots, 1000u + 1);
  EXPECT_LE(dots, 2000u + 1);
}

TEST(CirclesPicture, NoViewWhereNothingNeedsEnlarging) {
  struct Case {
    const char* points;
    std::vector<std::pair<std::string, std::string>> circles;
  };
  const Case cases[] = {
      {"3\n0 0\n2 0\n1 1\n", {{"program", "1.000 0.000 1.000"}, {"farcircle", "1 0 1"}}},  // each the smallest one
      {"3\n0 0\n2 0\n1 1\n", {{"streamcircle", "1 0 0.5"}}},  // half the radius: plain on the plot
      {"3\n0 0\n2 0\n1 1\n", {}},                             // no program ran
      {"1\n5 5\n", {{"program", "5.000 5.000 0.000"}}},       // one point, radius 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points + (c.circles.empty() ? "" : c.circles[0].second));
    const std::string svg = picture(c.points, c.circles);
    EXPECT_TRUE(views_of(svg).empty());
    EXPECT_EQ(svg.find("class=\"view"), std::string::npos);
  }
}

std::vector<XmlElement> elements_of(const std::string& svg) {
  std::vector<XmlElement> elements;
  std::string why;
  EXPECT_TRUE(xml_well_formed(svg, elements, why)) << why;
  return elements;
}

std::vector<std::string> texts_of(const std::vector<XmlElement>& elements, const std::string& kind) {
  std::vector<std::string> texts;
  for (const XmlElement& e : elements) {
    if (e.name == "text" && e.attributes.count("class") && e.attributes.at("class") == kind) texts.push_back(e.text);
  }
  return texts;
}

// The grid's values are round and exact at every magnitude: 1, 2 or 5 times a power of ten.
TEST(CirclesPicture, AxesHaveRoundExactValues) {
  const struct {
    const char* points;
    std::vector<std::string> some;  // labels that must be there
  } cases[] = {
      {"3\n0 0\n1000 0\n0 1000\n", {"0", "200", "400", "1000"}},
      {"3\n1e-300 0\n0 1e-300\n0 0\n", {"0", "2e-301", "4e-301", "1e-300"}},
      {"3\n1e300 0\n0 1e300\n0 0\n", {"0", "2e299", "4e299", "1e300"}},
      {"2\n1000000000000.1 0\n1000000000000.3 0\n", {"1000000000000.1", "1000000000000.2"}},
      {"2\n-0.003 5\n0.003 5\n", {"-0.002", "0", "0.002"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.points);
    const std::vector<std::string> labels = texts_of(elements_of(picture(c.points, {})), "axis");
    for (const std::string& label : c.some) {
      EXPECT_NE(std::find(labels.begin(), labels.end(), label), labels.end()) << label;
    }
    for (const std::string& label : labels) {
      Decimal value;
      EXPECT_EQ(parse_decimal(label, value), nullptr) << label;  // a number as it stands
    }
  }
}

// Colours a colour-blind reader tells apart, and a dash pattern of each circle's own.
TEST(CirclesPicture, EachCircleHasItsColourAndItsDash) {
  const std::string svg = picture("3\n0 0\n2 0\n1 1\n", {{"streamcircle", "1.000 0.000 1.000"},
                                                         {"program", "1.000 0.000 1.000"},
                                                         {"wrapcircle", "1.000 0.000 1.000"},
                                                         {"farcircle", "1.000 0.000 1.000"}});
  const std::set<std::string> okabe_ito{"#e69f00", "#56b4e9", "#009e73", "#f0e442", "#0072b2", "#d55e00", "#cc79a7"};
  std::set<std::string> colours, dashes;
  for (const XmlElement& e : elements_of(svg)) {
    if (e.name != "circle" || !e.attributes.count("class") || e.attributes.at("class") != "method") continue;
    colours.insert(e.attributes.at("stroke"));
    dashes.insert(e.attributes.count("stroke-dasharray") ? e.attributes.at("stroke-dasharray") : "solid");
  }
  EXPECT_EQ(colours.size(), 4u);
  for (const std::string& colour : colours) EXPECT_TRUE(okabe_ito.count(colour)) << colour;
  EXPECT_EQ(dashes.size(), 4u);
}

// Any file name makes a well-formed document: bytes that are not UTF-8 are written as \xNN.
TEST(CirclesPicture, AnyFileNameIsWellFormedXml) {
  const std::pair<std::string, std::string> cases[] = {
      {"p\xff\xfe.txt", "p\\xFF\\xFE.txt"},
      {"caf\xc3\xa9.txt", "caf\xc3\xa9.txt"},       // UTF-8 kept
      {"x\xc3.txt", "x\\xC3.txt"},                  // a sequence cut short
      {"\xed\xa0\x80.txt", "\\xED\\xA0\\x80.txt"},  // a surrogate
      {"a<&\"b.txt", "a<&\"b.txt"},
  };
  for (const auto& [file, shown] : cases) {
    const std::vector<XmlElement> elements = elements_of(picture("3\n0 0\n2 0\n1 1\n", {}, file));
    const auto title =
        std::find_if(elements.begin(), elements.end(), [](const XmlElement& e) { return e.name == "text"; });
    ASSERT_NE(title, elements.end());
    EXPECT_EQ(title->text, shown + ": 3 points");
  }
}

// What lies beyond the doubles is not drawn, and the plot says so.
TEST(CirclesPicture, ANoteWhereCoordinatesCannotBeDrawn) {
  const struct {
    const char* points;
    const char* note;  // "": none
  } cases[] = {
      {"3\n1e400 0\n0 0\n1 1\n", "not drawn: 1 point and 1 circle beyond the range of doubles (about 1.8e308)"},
      {"2\n1e400 1e400\n-1e400 0\n", "not drawn: 2 points and 1 circle beyond the range of doubles (about 1.8e308)"},
      {"3\n1e300 0\n0 0\n1 1\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.points);
    const std::string svg = picture(c.points, {});
    const std::vector<std::string> notes = texts_of(elements_of(svg), "note");
    EXPECT_EQ(notes, *c.note ? std::vector<std::string>{c.note} : std::vector<std::string>{});
    EXPECT_EQ(svg.find("inf"), std::string::npos);
    EXPECT_EQ(svg.find("nan"), std::string::npos);
  }
}

// On a dense plot the numbered boxes of views that look at nearly the same place are one box.
TEST(CirclesPicture, NumberedBoxesNeverOverlap) {
  std::string points = "12\n";
  for (int i = 0; i < 10; ++i) points += std::to_string(1000 + i) + ".00" + std::to_string(i) + " 0\n";
  points += "-1000 0\n0 1000\n";
  const std::vector<XmlElement> elements = elements_of(picture(points, {{"streamcircle", "0.000 0.000 1000.000"}}));
  struct Square {
    double x, y;
  };
  std::vector<Square> boxes;
  std::string labels;
  for (const XmlElement& e : elements) {
    if (!e.attributes.count("class") || e.attributes.at("class") != "view-mark") continue;
    if (e.name == "text") labels += e.text + " ";
    if (e.name == "rect" && e.attributes.at("stroke") == "black") {
      boxes.push_back({std::stod(e.attributes.at("x")), std::stod(e.attributes.at("y"))});
    }
  }
  ASSERT_GE(boxes.size(), 1u);
  for (size_t a = 0; a < boxes.size(); ++a) {
    for (size_t b = a + 1; b < boxes.size(); ++b) {
      EXPECT_FALSE(std::fabs(boxes[a].x - boxes[b].x) < 14 && std::fabs(boxes[a].y - boxes[b].y) < 14) << a << " " << b;
    }
  }
  EXPECT_NE(labels.find(','), std::string::npos) << "views at one place share a box: " << labels;
}
}  // namespace
