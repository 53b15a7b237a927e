/*
 * Turns a finished report into one SVG document, built up as a string. The view is fixed first,
 * from the extent of the hull and the circles, and each later step uses it to map coordinates to
 * pixels. SVG paints later elements over earlier ones, so the order of the appends is the order of
 * the layers. The sampling step and the number of points drawn are carried on to the legend, so
 * its note matches the picture.
 */
#include <cmath>
#include <cstdio>

#include "circles.h"

namespace {

const size_t draw_limit = 20000;  // beyond this the inner points are sampled
const double plot_size = 680, margin = 20, top = 40, line_height = 22;
const double stroke_widths[4] = {7, 5, 3, 1.2};  // widest below, so equal circles still show each colour

// Control bytes, tabs and newlines included, become '?', because XML 1.0 forbids most of them. The
// cast keeps bytes of 128 and above out of that test where char is signed, so UTF-8 text passes
// through unchanged.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += static_cast<unsigned char>(c) < 32 ? '?' : c;
    }
  }
  return out;
}

std::string number(double value) {
  char text[32];
  snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// Maps world coordinates to pixels, with (cx, cy) landing on the plot's centre at (360, 380). The
// y term is subtracted because SVG's y axis points down.
struct View {
  double cx, cy, scale;
  double x(double wx) const { return margin + plot_size / 2 + (wx - cx) * scale; }
  double y(double wy) const { return top + plot_size / 2 - (wy - cy) * scale; }
};

// Starts inside out, so the first finite item sets all four sides. Items that are not finite are
// passed over, since a single one would spoil the scale for everything else.
struct Box {
  double lo_x = INFINITY, lo_y = INFINITY, hi_x = -INFINITY, hi_y = -INFINITY;
  void add(double x, double y, double r = 0) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(r)) return;
    lo_x = std::min(lo_x, x - r);
    hi_x = std::max(hi_x, x + r);
    lo_y = std::min(lo_y, y - r);
    hi_y = std::max(hi_y, y + r);
  }
};

// The digits over a power of ten: digits 125 with scale 2 give 1.25.
double value(const Decimal& d) { return mpq_class(d.digits, pow10(d.scale)).get_d(); }

double smallest_radius(const Report& report) { return std::sqrt(report.smallest.r2.get_d()); }

// Room for the hull, the smallest circle and every written circle, centred.
View fit_view(const Report& report) {
  const PointSet& points = *report.points;
  Box box;
  // The hull vertices are enough here: every other point lies within their extent.
  for (size_t i : report.hull) box.add(points.value_x(i), points.value_y(i));
  box.add(report.smallest.x.get_d(), report.smallest.y.get_d(), smallest_radius(report));
  for (const MethodRun& run : report.runs) {
    // A written radius may be negative; its size is what counts, here and in add_circles.
    if (run.status == MethodRun::ok) box.add(value(run.circle.x), value(run.circle.y), std::fabs(value(run.circle.r)));
  }
  // The larger extent sets one scale for both axes, so circles stay round.
  double span = std::max(box.hi_x - box.lo_x, box.hi_y - box.lo_y);
  // A single point with radius 0 has no extent, and 1 avoids dividing by zero. The negated test
  // catches NaN too.
  if (!(span > 0) || !std::isfinite(span)) span = 1;
  // The factor 1.04 leaves about 2% free on each side: the span fills 680 / 1.04, or about 654, of
  // the 680 pixels.
  return View{(box.lo_x + box.hi_x) / 2, (box.lo_y + box.hi_y) / 2, plot_size / (span * 1.04)};
}

// 1 draws every point; n > 1 draws one in n besides the marked ones.
size_t sample_step(size_t count) { return count > draw_limit ? (count + draw_limit - 1) / draw_limit : 1; }

// The document, its title and the plot's frame.
std::string frame(const Report& report) {
  // Each run takes one legend row; the 3 more hold the smallest circle, the sampling note and some
  // space below. Four runs give 40 + 680 + 20 + 7 * 22 = 894.
  const double height = top + plot_size + margin + line_height * static_cast<double>(report.runs.size() + 3);
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(plot_size + 2 * margin) + "\" height=\"" +
         number(height) + "\" viewBox=\"0 0 " + number(plot_size + 2 * margin) + " " + number(height) +
         "\" font-family=\"sans-serif\" font-size=\"13\">\n";
  svg += "<rect x=\"0\" y=\"0\" width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  svg += "<text x=\"" + number(margin) + "\" y=\"24\" font-size=\"15\">" +
         escaped(report.file + ": " + count_of(report.points->size(), "point", "points")) + "</text>\n";
  svg += "<rect x=\"" + number(margin) + "\" y=\"" + number(top) + "\" width=\"" + number(plot_size) + "\" height=\"" +
         number(plot_size) + "\" fill=\"none\" stroke=\"#cccccc\"/>\n";
  return svg;
}

// Each written circle; the rings round the points it leaves outside go to `rings`, to be drawn over the points.
void add_circles(std::string& svg, std::string& rings, const Report& report, const View& view) {
  const PointSet& points = *report.points;
  for (size_t m = 0; m < report.runs.size(); ++m) {
    const MethodRun& run = report.runs[m];
    if (run.status != MethodRun::ok) continue;
    const std::string colour = run.method->colour;
    // The width follows the run's place in the list, failed runs counted, and repeats after four:
    // the fifth run is 7 wide again.
    svg += "<circle class=\"method\" id=\"" + std::string(run.method->name) + "\" cx=\"" +
           number(view.x(value(run.circle.x))) + "\" cy=\"" + number(view.y(value(run.circle.y))) + "\" r=\"" +
           number(std::fabs(value(run.circle.r)) * view.scale) + "\" fill=\"none\" stroke=\"" + colour +
           "\" stroke-width=\"" + number(stroke_widths[m % 4]) + "\" stroke-opacity=\"0.85\"/>\n";
    // Rings have a fixed pixel size whatever the scale. A point outside two circles gets two rings
    // in the same place, and the later run's colour covers the earlier.
    for (size_t i : run.verdict.outside) {
      rings += "<circle class=\"outside\" cx=\"" + number(view.x(points.value_x(i))) + "\" cy=\"" +
               number(view.y(points.value_y(i))) + "\" r=\"7\" fill=\"none\" stroke=\"" + colour +
               "\" stroke-width=\"2.5\"/>\n";
    }
  }
}

// Every hull vertex and every point left outside, and the rest one in `step`. Returns how many were drawn.
size_t add_points(std::string& svg, const Report& report, const View& view, size_t step, Progress& progress) {
  const PointSet& points = *report.points;
  // Flags by point index, so a point that is both a hull vertex and outside several circles is
  // still drawn and counted once.
  std::vector<char> marked(points.size(), 0);
  for (size_t i : report.hull) marked[i] = 1;
  for (const MethodRun& run : report.runs) {
    for (size_t i : run.verdict.outside) marked[i] = 1;
  }
  const std::string dot = points.size() <= 1000 ? "2.5" : "1.6";
  size_t drawn = 0;
  svg += "<g id=\"points\" fill=\"#333333\">\n";
  for (size_t i = 0; i < points.size(); ++i) {
    // With step 1 nothing is skipped. For 50000 points the step is 69999 / 20000 = 3, which keeps
    // 16667 points besides the marked ones between them.
    if (!marked[i] && i % step != 0) continue;
    ++drawn;
    svg += "<circle cx=\"" + number(view.x(points.value_x(i))) + "\" cy=\"" + number(view.y(points.value_y(i))) +
           "\" r=\"" + dot + "\"/>\n";
    if ((i & 0xffff) == 0) progress_tick(progress, static_cast<double>(i) / static_cast<double>(points.size()));
  }
  svg += "</g>\n";
  return drawn;
}

void add_smallest(std::string& svg, const Report& report, const View& view) {
  svg += "<circle class=\"smallest\" id=\"smallest\" cx=\"" + number(view.x(report.smallest.x.get_d())) + "\" cy=\"" +
         number(view.y(report.smallest.y.get_d())) + "\" r=\"" + number(smallest_radius(report) * view.scale) +
         "\" fill=\"none\" stroke=\"black\" stroke-width=\"1\" stroke-dasharray=\"6 4\"/>\n";
}

std::string run_label(const MethodRun& run) {
  std::string label = run.method->name;
  if (run.status == MethodRun::ok) {
    label += ": centre (" + run.circle.text[0] + ", " + run.circle.text[1] + "), radius " + run.circle.text[2];
    if (!run.verdict.outside.empty()) {
      label += ", " + count_of(run.verdict.outside.size(), "point", "points") + " outside (ringed)";
    }
  } else {
    // A message of 80 bytes stays whole. The cut comes before add_legend escapes the label, so it
    // cannot split an entity.
    label += ": " + (run.message.size() > 80 ? run.message.substr(0, 80) + "..." : run.message);
  }
  return label;
}

// Name, centre and radius of each circle, and what was left out when the points were sampled.
void add_legend(std::string& svg, const Report& report, size_t step, size_t drawn) {
  svg += "<g id=\"legend\">\n";
  double y = top + plot_size + margin + 4;
  // Draws one row and moves the shared y down for the next. The label is escaped here, but
  // `stroke` and `extra` go in as they are and must already be valid attribute text.
  auto entry = [&](const std::string& stroke, const std::string& extra, const std::string& label) {
    svg += "<line x1=\"" + number(margin) + "\" y1=\"" + number(y) + "\" x2=\"" + number(margin + 30) + "\" y2=\"" +
           number(y) + "\" stroke=\"" + stroke + "\"" + extra + "/>\n";
    svg += "<text x=\"" + number(margin + 40) + "\" y=\"" + number(y + 4.5) + "\">" + escaped(label) + "</text>\n";
    y += line_height;
  };
  // Failed runs keep their row, with a faded line and the message in place of a circle.
  for (const MethodRun& run : report.runs) {
    entry(run.method->colour,
          run.status == MethodRun::ok ? " stroke-width=\"3\"" : " stroke-width=\"3\" stroke-opacity=\"0.25\"",
          run_label(run));
  }
  entry("black", " stroke-width=\"1\" stroke-dasharray=\"6 4\"",
        "smallest circle: centre (" + fitted(fixed3(report.smallest.x)) + ", " + fitted(fixed3(report.smallest.y)) +
            "), radius " + fitted(sqrt_fixed3(report.smallest.r2)));
  // Here y is already past the last entry. The count drawn includes the marked points, so it can
  // exceed one in `step`.
  if (step > 1) {
    svg += "<text x=\"" + number(margin) + "\" y=\"" + number(y + 4.5) + "\" fill=\"#555555\">" +
           escaped("showing " + std::to_string(drawn) + " of " + std::to_string(report.points->size()) +
                   " points: every hull vertex and every point left outside, the rest sampled (1 in " +
                   std::to_string(step) + ")") +
           "</text>\n";
  }
  svg += "</g>\n";
}

}  // namespace

// The circles first, then the points over them, then the rings round the points left outside.
std::string svg_text(const Report& report) {
  Progress progress{"drawing"};
  const View view = fit_view(report);
  const size_t step = sample_step(report.points->size());
  std::string svg = frame(report);
  std::string rings;
  add_circles(svg, rings, report, view);
  const size_t drawn = add_points(svg, report, view, step, progress);
  svg += rings;
  add_smallest(svg, report, view);
  add_legend(svg, report, step, drawn);
  svg += "</svg>\n";
  progress_done(progress);
  return svg;
}
