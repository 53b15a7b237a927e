#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "circles/report/report.h"

namespace circles {
namespace {

const size_t draw_limit = 20000;  // beyond this the inner points are sampled
const double plot_size = 680, margin = 20, top = 40, line_height = 22;
const double stroke_widths[4] = {7, 5, 3, 1.2};       // widest below, so equal circles still show each colour
const double view_stroke_widths[4] = {5, 3.5, 2, 1};  // the same in the magnified views, where a pixel counts

// The lines of the four circles told apart by their dash as well as by their colour (the
// colours are Okabe and Ito's, which colour-blind readers tell apart too).
const char* const dashes[4] = {"", "14 5", "3 4", "14 4 3 4"};
std::string dash_of(size_t m) {
  return *dashes[m % 4] ? std::string(" stroke-dasharray=\"") + dashes[m % 4] + "\"" : "";
}

// The length of the UTF-8 sequence at text[i], or 0 when the bytes there are not one.
size_t utf8_length(const std::string& text, size_t i) {
  const auto byte = [&](size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u; };
  const unsigned lead = byte(i);
  const size_t length = lead >= 0xc2 && lead <= 0xdf   ? 2
                        : lead >= 0xe0 && lead <= 0xef ? 3
                        : lead >= 0xf0 && lead <= 0xf4 ? 4
                                                       : 0;
  if (length == 0) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xc0) != 0x80) return 0;
  }
  // no overlong forms, surrogates or code points beyond U+10FFFF
  const unsigned second = byte(i + 1);
  if ((lead == 0xe0 && second < 0xa0) || (lead == 0xed && second > 0x9f) || (lead == 0xf0 && second < 0x90) ||
      (lead == 0xf4 && second > 0x8f)) {
    return 0;
  }
  return length;
}

// Text for XML: markup characters as entities, control characters as '?', and bytes that are
// not UTF-8 (a file name may hold any) as \xNN, so that the document is always well-formed.
std::string escaped(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      const size_t length = utf8_length(text, i);
      if (length == 0) {
        static const char hex[] = "0123456789ABCDEF";
        out += std::string("\\x") + hex[byte >> 4] + hex[byte & 15];
      } else {
        out += text.substr(i, length);
        i += length - 1;
      }
      continue;
    }
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += byte < 32 || byte == 127 ? '?' : c;
    }
  }
  return out;
}

std::string number(double value) {
  char text[32];
  snprintf(text, sizeof text, "%.2f", value);
  return text;
}

struct View {
  double cx, cy, scale;
  double x(double wx) const { return margin + plot_size / 2 + (wx - cx) * scale; }
  double y(double wy) const { return top + plot_size / 2 - (wy - cy) * scale; }
};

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

mpq_class rational(const Decimal& d) {
  mpq_class q(d.digits, pow10(d.scale));
  q.canonicalize();
  return q;
}

double value(const Decimal& d) { return rational(d).get_d(); }

const mp_bitcnt_t float_bits = 128;

// sqrt(a2) - sqrt(b2) for exact squares: no cancellation between two close roots, at any magnitude.
double root_difference(const mpq_class& a2, const mpq_class& b2) {
  const mpf_class sum = sqrt(mpf_class(a2, float_bits)) + sqrt(mpf_class(b2, float_bits));
  if (sgn(sum) == 0) return 0;
  const mpq_class difference = a2 - b2;
  const mpf_class quotient = mpf_class(difference, float_bits) / sum;
  return quotient.get_d();
}

double root(const mpq_class& square) {
  const mpf_class value = sqrt(mpf_class(square, float_bits));
  return value.get_d();
}

// The square of the smallest radius may lie beyond the doubles, the radius not.
double smallest_radius(const Report& report) { return root(report.smallest.r2); }

// Room for the hull, the smallest circle and every written circle, centred.
View fit_view(const Report& report) {
  const PointSet& points = *report.points;
  Box box;
  for (size_t i : report.hull) box.add(points.value_x(i), points.value_y(i));
  box.add(report.smallest.x.get_d(), report.smallest.y.get_d(), smallest_radius(report));
  for (const MethodRun& run : report.runs) {
    if (run.status == MethodRun::ok) box.add(value(run.circle.x), value(run.circle.y), std::fabs(value(run.circle.r)));
  }
  double span = std::max(box.hi_x - box.lo_x, box.hi_y - box.lo_y);
  if (!(span > 0) || !std::isfinite(span)) span = 1;
  return View{(box.lo_x + box.hi_x) / 2, (box.lo_y + box.hi_y) / 2, plot_size / (span * 1.04)};
}

// 1 draws every point; n > 1 draws one in n besides the marked ones.
size_t sample_step(size_t count) { return count > draw_limit ? (count + draw_limit - 1) / draw_limit : 1; }

// Where the legend ends and the magnified views begin.
double legend_bottom(const Report& report) {
  return top + plot_size + margin + line_height * static_cast<double>(report.runs.size() + 3);
}

// The document, its title and the plot's frame; `below` is the height of what follows the legend.
std::string frame(const Report& report, double below) {
  const double height = legend_bottom(report) + below;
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

bool drawable(const MethodRun& run) {
  return std::isfinite(value(run.circle.x)) && std::isfinite(value(run.circle.y)) && std::isfinite(value(run.circle.r));
}

bool smallest_drawable(const Report& report) {
  return std::isfinite(smallest_radius(report)) && std::isfinite(report.smallest.x.get_d()) &&
         std::isfinite(report.smallest.y.get_d());
}

// A tick's value, d * 10^k exactly: plain while short, else in scientific form ("2.5e-300").
std::string tick_label(mpz_class digits, long k) {
  if (sgn(digits) == 0) return "0";
  while (mpz_divisible_ui_p(digits.get_mpz_t(), 10)) {
    digits /= 10;
    ++k;
  }
  const std::string plain =
      k >= 0 ? mpz_class(digits * pow10(static_cast<int>(k))).get_str() : decimal_text(digits, static_cast<int>(-k));
  if (plain.size() <= 16) return plain;
  const std::string all = mpz_class(abs(digits)).get_str();
  const long exponent = k + static_cast<long>(all.size()) - 1;
  return std::string(sgn(digits) < 0 ? "-" : "") + all.substr(0, 1) + (all.size() > 1 ? "." + all.substr(1) : "") +
         "e" + std::to_string(exponent);
}

// Grid lines at round values, 1, 2 or 5 times a power of ten, with their exact values along the
// lower and the left edge: the plot's scale at any magnitude.
void add_axes(std::string& svg, const View& view) {
  const double span = plot_size / view.scale;
  if (!std::isfinite(span) || !(span > 0) || !std::isfinite(view.cx) || !std::isfinite(view.cy)) return;
  const double raw = span / 6;
  long k = static_cast<long>(std::floor(std::log10(raw)));
  const double mantissa = raw / std::pow(10.0, static_cast<double>(k));
  long d = mantissa < 1.5 ? 1 : mantissa < 3.5 ? 2 : mantissa < 7.5 ? 5 : 10;
  if (d == 10) d = 1, ++k;
  const mpq_class step = k >= 0 ? mpq_class(d * pow10(static_cast<int>(k))) : mpq_class(d, pow10(static_cast<int>(-k)));
  const mpq_class half(plot_size / 2 / view.scale), scale(view.scale);
  svg += "<g id=\"axes\" font-size=\"10\" fill=\"#666666\">\n";
  for (const bool horizontal : {true, false}) {
    const mpq_class centre(horizontal ? view.cx : view.cy);
    const mpq_class low = (centre - half) / step, high = (centre + half) / step;
    mpz_class n, last;
    mpz_cdiv_q(n.get_mpz_t(), low.get_num_mpz_t(), low.get_den_mpz_t());
    mpz_fdiv_q(last.get_mpz_t(), high.get_num_mpz_t(), high.get_den_mpz_t());
    for (; n <= last; ++n) {
      const double offset = mpq_class((n * step - centre) * scale).get_d();
      const std::string label = tick_label(n * d, k);
      if (horizontal) {
        const std::string x = number(margin + plot_size / 2 + offset);
        svg += "<line class=\"axis\" x1=\"" + x + "\" y1=\"" + number(top) + "\" x2=\"" + x + "\" y2=\"" +
               number(top + plot_size) + "\" stroke=\"#eeeeee\"/>\n";
        svg += "<text class=\"axis\" x=\"" + x + "\" y=\"" + number(top + plot_size - 4) +
               "\" text-anchor=\"middle\">" + label + "</text>\n";
      } else {
        const std::string y = number(top + plot_size / 2 - offset);
        svg += "<line class=\"axis\" x1=\"" + number(margin) + "\" y1=\"" + y + "\" x2=\"" +
               number(margin + plot_size) + "\" y2=\"" + y + "\" stroke=\"#eeeeee\"/>\n";
        svg += "<text class=\"axis\" x=\"" + number(margin + 3) + "\" y=\"" + y + "\" dy=\"-2\">" + label + "</text>\n";
      }
    }
  }
  svg += "</g>\n";
}

// What lies beyond the doubles (1e400) has no place on the plot: said, not silently left out.
void add_undrawn_note(std::string& svg, const Report& report) {
  const PointSet& points = *report.points;
  size_t undrawn_points = 0, undrawn_circles = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    if (!std::isfinite(points.value_x(i)) || !std::isfinite(points.value_y(i))) ++undrawn_points;
  }
  for (const MethodRun& run : report.runs) undrawn_circles += run.status == MethodRun::ok && !drawable(run);
  undrawn_circles += !smallest_drawable(report);
  if (undrawn_points == 0 && undrawn_circles == 0) return;
  std::string what;
  if (undrawn_points > 0) what = count_of(undrawn_points, "point", "points");
  if (undrawn_circles > 0) what += (what.empty() ? "" : " and ") + count_of(undrawn_circles, "circle", "circles");
  svg += "<text class=\"note\" x=\"" + number(margin + 8) + "\" y=\"" + number(top + 18) +
         "\" fill=\"#b00000\" font-weight=\"bold\">" +
         escaped("not drawn: " + what + " beyond the range of doubles (about 1.8e308)") + "</text>\n";
}

// Each written circle; the rings round the points it leaves outside go to `rings`, to be drawn over the points.
void add_circles(std::string& svg, std::string& rings, const Report& report, const View& view) {
  const PointSet& points = *report.points;
  for (size_t m = 0; m < report.runs.size(); ++m) {
    const MethodRun& run = report.runs[m];
    if (run.status != MethodRun::ok || !drawable(run)) continue;
    const std::string colour = run.method->colour;
    svg += "<circle class=\"method\" id=\"" + std::string(run.method->name) + "\" cx=\"" +
           number(view.x(value(run.circle.x))) + "\" cy=\"" + number(view.y(value(run.circle.y))) + "\" r=\"" +
           number(std::fabs(value(run.circle.r)) * view.scale) + "\" fill=\"none\" stroke=\"" + colour +
           "\" stroke-width=\"" + number(stroke_widths[m % 4]) + "\" stroke-opacity=\"0.85\"" + dash_of(m) + "/>\n";
    for (size_t i : run.verdict.outside) {
      rings += "<circle class=\"outside\" cx=\"" + number(view.x(points.value_x(i))) + "\" cy=\"" +
               number(view.y(points.value_y(i))) + "\" r=\"7\" fill=\"none\" stroke=\"" + colour +
               "\" stroke-width=\"2.5\"/>\n";
    }
  }
}

// Every hull vertex and every point left outside, and the rest one in `step`. Returns how many were drawn.
size_t add_points(std::string& svg, const Report& report, const View& view, size_t step, const ProgressTick& tick) {
  const PointSet& points = *report.points;
  std::vector<char> marked(points.size(), 0);
  for (size_t i : report.hull) marked[i] = 1;
  for (const MethodRun& run : report.runs) {
    for (size_t i : run.verdict.outside) marked[i] = 1;
  }
  const std::string dot = points.size() <= 1000 ? "2.5" : "1.6";
  size_t drawn = 0;
  svg += "<g id=\"points\" fill=\"#333333\">\n";
  for (size_t i = 0; i < points.size(); ++i) {
    if (!marked[i] && i % step != 0) continue;
    if (!std::isfinite(points.value_x(i)) || !std::isfinite(points.value_y(i))) continue;  // the note says so
    ++drawn;
    svg += "<circle cx=\"" + number(view.x(points.value_x(i))) + "\" cy=\"" + number(view.y(points.value_y(i))) +
           "\" r=\"" + dot + "\"/>\n";
    if (tick && (i & 0xffff) == 0) tick(static_cast<double>(i) / static_cast<double>(points.size()));
  }
  svg += "</g>\n";
  return drawn;
}

void add_smallest(std::string& svg, const Report& report, const View& view) {
  if (!smallest_drawable(report)) return;  // the note says so
  svg += "<circle class=\"smallest\" id=\"smallest\" cx=\"" + number(view.x(report.smallest.x.get_d())) + "\" cy=\"" +
         number(view.y(report.smallest.y.get_d())) + "\" r=\"" + number(smallest_radius(report) * view.scale) +
         "\" fill=\"none\" stroke=\"black\" stroke-width=\"1\" stroke-dasharray=\"6 4\"/>\n";
}

std::string run_label(const MethodRun& run) {
  std::string label = run.method->name;
  if (run.status == MethodRun::ok) {
    label += ": centre (" + fitted(run.circle.text[0]) + ", " + fitted(run.circle.text[1]) + "), radius " +
             fitted(run.circle.text[2]);
    if (!run.verdict.outside.empty()) {
      label += ", " + count_of(run.verdict.outside.size(), "point", "points") + " outside (ringed)";
    }
  } else {
    label += ": " + (run.message.size() > 80 ? run.message.substr(0, 80) + "..." : run.message);
  }
  return label;
}

// Name, centre and radius of each circle, and what was left out when the points were sampled.
void add_legend(std::string& svg, const Report& report, size_t step, size_t drawn) {
  svg += "<g id=\"legend\">\n";
  double y = top + plot_size + margin + 4;
  auto entry = [&](const std::string& stroke, const std::string& extra, const std::string& label) {
    svg += "<line x1=\"" + number(margin) + "\" y1=\"" + number(y) + "\" x2=\"" + number(margin + 30) + "\" y2=\"" +
           number(y) + "\" stroke=\"" + stroke + "\"" + extra + "/>\n";
    svg += "<text x=\"" + number(margin + 40) + "\" y=\"" + number(y + 4.5) + "\">" + escaped(label) + "</text>\n";
    y += line_height;
  };
  for (size_t m = 0; m < report.runs.size(); ++m) {
    const MethodRun& run = report.runs[m];
    entry(run.method->colour,
          (run.status == MethodRun::ok ? " stroke-width=\"3\"" : " stroke-width=\"3\" stroke-opacity=\"0.25\"") +
              dash_of(m),
          run_label(run));
  }
  entry("black", " stroke-width=\"1\" stroke-dasharray=\"6 4\"",
        "smallest circle: centre (" + fitted(fixed3(report.smallest.x)) + ", " + fitted(fixed3(report.smallest.y)) +
            "), radius " + fitted(sqrt_fixed3(report.smallest.r2)));
  if (step > 1) {
    svg += "<text x=\"" + number(margin) + "\" y=\"" + number(y + 4.5) + "\" fill=\"#555555\">" +
           escaped("showing " + std::to_string(drawn) + " of " + std::to_string(report.points->size()) +
                   " points: every hull vertex and every point left outside, the rest sampled (1 in " +
                   std::to_string(step) + ")") +
           "</text>\n";
  }
  svg += "</g>\n";
}

// ---- magnified views ----
// Circles a fraction of a pixel apart, and a point a fraction of a pixel outside one, look the same
// on the plot. Each view enlarges one such place, its scale written, with a numbered box on the plot.

// A view appears only where it enlarges at least this much: elsewhere the plot shows as much.
const double least_magnification = 2;
const size_t most_point_views = 5;  // points left outside that get a view, the worst first
const size_t views_per_row = 3;
const double view_size = 216, view_gap = 16, caption_height = 14, scale_height = 20, views_heading = 18;
// What a view shows (how far a point lies outside, how far apart the circles are) spans this share of its width.
const double feature_share = 0.4;
// A view draws at most twice this many points besides its own: beyond, one in n.
const size_t view_point_limit = 1000;
// A circle as the views draw it: exact centre and squared radius, and its stroke on the plot.
struct Outline {
  mpq_class x, y, r2;
  double r;
  std::string colour, width;
  const MethodRun* run;  // nullptr: the smallest circle, drawn dashed
};

// The written circles that a double can place, then the smallest circle, in the plot's order.
std::vector<Outline> outlines(const Report& report) {
  std::vector<Outline> all;
  for (size_t m = 0; m < report.runs.size(); ++m) {
    const MethodRun& run = report.runs[m];
    if (run.status != MethodRun::ok) continue;
    const mpq_class r = abs(rational(run.circle.r));
    Outline outline{rational(run.circle.x),
                    rational(run.circle.y),
                    r * r,
                    r.get_d(),
                    run.method->colour,
                    number(view_stroke_widths[m % 4]),
                    &run};
    if (std::isfinite(outline.r) && std::isfinite(outline.x.get_d()) && std::isfinite(outline.y.get_d())) {
      all.push_back(std::move(outline));
    }
  }
  all.push_back(Outline{report.smallest.x, report.smallest.y, report.smallest.r2, smallest_radius(report), "black", "1",
                        nullptr});
  return all;
}

struct Caption {
  std::string text, colour;
};

// Where a circle's boundary lies, seen from a point it leaves outside.
struct Miss {
  std::string colour;
  double dx, dy;  // the nearest point of the boundary, from the point
};

struct MagnifiedView {
  mpq_class x, y;   // the centre, exact
  double half = 0;  // from the centre to each side, in input units
  std::vector<Caption> captions;
  size_t point = SIZE_MAX;  // the point left outside that it shows, if any
  std::vector<Miss> misses;
  std::vector<size_t> near;  // points that may lie within it, one in `near_step` of them
  size_t near_seen = 0, near_step = 1;
};

// The largest feature, in input units, that a view still enlarges least_magnification times.
double widest_feature(const View& view) { return view_size * feature_share / least_magnification / view.scale; }

// Numbers of the views that the exact figures do not give: two significant digits of `unit` at least.
std::string approximate(double value, double unit) {
  const int decimals = unit > 0 ? std::max(4, 1 - static_cast<int>(std::floor(std::log10(unit)))) : 4;
  char text[64];
  if (decimals > 12 || std::fabs(value) >= 1e15) {
    snprintf(text, sizeof text, "%.3e", value);
  } else {
    snprintf(text, sizeof text, "%.*f", decimals, value);
  }
  return text;
}

// The points left outside by less than the plot shows that get a view: each circle's worst such
// miss, so that every circle that misses one shows, then the worst of the rest; the worst first.
std::vector<size_t> points_to_view(const Report& report, const View& view, const std::vector<Outline>& circles) {
  const PointSet& points = *report.points;
  struct Excess {
    size_t point, circle;
    double excess;
  };
  // First in doubles, which are enough to tell which points a view can show.
  std::vector<Excess> misses;
  for (size_t c = 0; c < circles.size(); ++c) {
    if (!circles[c].run) continue;
    const double cx = circles[c].x.get_d(), cy = circles[c].y.get_d();
    for (size_t i : circles[c].run->verdict.outside) {
      misses.push_back({i, c, std::hypot(points.value_x(i) - cx, points.value_y(i) - cy) - circles[c].r});
    }
  }
  std::sort(misses.begin(), misses.end(), [](const Excess& a, const Excess& b) { return a.point < b.point; });
  // A point's view must hold its largest excess. Those that a view can show are ranked on exact
  // excesses, rounded once: near 10^12 doubles differ by 0.0001, more than an excess may.
  const double widest = widest_feature(view);
  const mpq_class unit(pow10(points.scale));
  std::vector<std::pair<double, size_t>> worst;  // (largest excess, point) of each point a view can show
  for (size_t first = 0, end = 0; first < misses.size(); first = end) {
    double largest = misses[first].excess;
    for (end = first; end < misses.size() && misses[end].point == misses[first].point; ++end) {
      largest = std::max(largest, misses[end].excess);
    }
    if (!(largest <= widest)) {
      for (size_t k = first; k < end; ++k) misses[k].excess = INFINITY;  // no view
      continue;
    }
    const mpq_class x = points.exact_x(misses[first].point) / unit, y = points.exact_y(misses[first].point) / unit;
    largest = 0;
    for (size_t k = first; k < end; ++k) {
      const Outline& circle = circles[misses[k].circle];
      const mpq_class dx = x - circle.x, dy = y - circle.y;
      misses[k].excess = root_difference(dx * dx + dy * dy, circle.r2);
      largest = std::max(largest, misses[k].excess);
    }
    worst.emplace_back(largest, misses[first].point);
  }
  auto worse = [](const auto& a, const auto& b) {
    return a.first > b.first || (a.first == b.first && a.second < b.second);
  };
  std::sort(worst.begin(), worst.end(), worse);
  std::vector<std::pair<double, size_t>> chosen;
  auto chosen_already = [&](size_t point) {
    return std::any_of(chosen.begin(), chosen.end(), [&](const auto& pick) { return pick.second == point; });
  };
  for (size_t c = 0; c < circles.size() && chosen.size() < most_point_views; ++c) {
    const Excess* best = nullptr;
    for (const Excess& miss : misses) {
      if (miss.circle != c || !std::isfinite(miss.excess) || chosen_already(miss.point)) continue;
      if (!best || miss.excess > best->excess || (miss.excess == best->excess && miss.point < best->point))
        best = &miss;
    }
    if (!best) continue;
    for (const auto& pick : worst) {
      if (pick.second == best->point) chosen.push_back(pick);
    }
  }
  for (const auto& pick : worst) {
    if (chosen.size() < most_point_views && !chosen_already(pick.second)) chosen.push_back(pick);
  }
  std::sort(chosen.begin(), chosen.end(), worse);
  std::vector<size_t> shown;
  for (const auto& pick : chosen) shown.push_back(pick.second);
  return shown;
}

// A view of each point chosen, centred between it and the boundary of the circle that misses it most.
std::vector<MagnifiedView> point_views(const Report& report, const View& view, const std::vector<Outline>& circles) {
  const PointSet& points = *report.points;
  std::vector<MagnifiedView> views;
  for (size_t i : points_to_view(report, view, circles)) {
    mpq_class px(points.exact_x(i), pow10(points.scale)), py(points.exact_y(i), pow10(points.scale));
    px.canonicalize();
    py.canonicalize();
    MagnifiedView magnified;
    magnified.x = px;
    magnified.y = py;
    magnified.point = i;
    magnified.captions.push_back({"the point on line " + std::to_string(points.lines[i]), "#333333"});
    magnified.captions.push_back({"(" + fitted(decimal_text(points.exact_x(i), points.scale)) + ", " +
                                      fitted(decimal_text(points.exact_y(i), points.scale)) + ")",
                                  "#333333"});
    double worst = 0;
    Miss worst_miss{};
    for (const Outline& circle : circles) {
      if (!circle.run) continue;
      const std::vector<size_t>& outside = circle.run->verdict.outside;
      if (std::find(outside.begin(), outside.end(), i) == outside.end()) continue;
      const mpq_class dx = px - circle.x, dy = py - circle.y, d2 = dx * dx + dy * dy;
      const double beyond = root_difference(d2, circle.r2), distance = root(d2);
      const Miss miss{circle.colour, -dx.get_d() / distance * beyond, -dy.get_d() / distance * beyond};
      magnified.misses.push_back(miss);
      magnified.captions.push_back({std::string(circle.run->method->name) + " misses it by " +
                                        fitted(excess_of(points, circle.run->circle, i, 4)),
                                    circle.colour});
      if (beyond > worst) worst = beyond, worst_miss = miss;
    }
    if (!(worst > 0) || !std::isfinite(worst) || !std::isfinite(worst_miss.dx) || !std::isfinite(worst_miss.dy)) {
      continue;
    }
    // Centred between the point and the boundary of the circle that misses it most.
    magnified.x += mpq_class(worst_miss.dx / 2);
    magnified.y += mpq_class(worst_miss.dy / 2);
    magnified.half = worst / feature_share / 2;
    views.push_back(std::move(magnified));
  }
  return views;
}

// How far beyond the smallest circle's boundary another circle's lies, along the ray from the
// smallest circle's centre in direction (ux, uy); from the other circle's offsets, without cancellation.
struct Offset {
  const Outline* circle;
  double dx, dy;  // its centre from the smallest circle's
  double dr;      // its radius beyond the smallest one
  double r;
  double beyond(double ux, double uy) const {
    const double along = dx * ux + dy * uy, across = std::fabs(dx * uy - dy * ux);
    // r - sqrt(r^2 - across^2), written so that it holds for any r
    const double slope = r > 0 ? std::min(1.0, across / r) : 1;
    return along + dr - across * slope / (1 + std::sqrt(1 - slope * slope));
  }
};

// The gap between the innermost and the outermost boundary along direction `angle`, the smallest circle's among them.
std::pair<double, double> boundary_range(const std::vector<Offset>& offsets, double angle) {
  double lo = 0, hi = 0;
  for (const Offset& offset : offsets) {
    const double at = offset.beyond(std::cos(angle), std::sin(angle));
    lo = std::min(lo, at);
    hi = std::max(hi, at);
  }
  return {lo, hi};
}

// Where the circles' boundaries lie farthest apart, when that is less than the plot shows.
std::vector<MagnifiedView> gap_view(const View& view, const std::vector<Outline>& circles) {
  const Outline& smallest = circles.back();
  std::vector<Offset> offsets;
  for (const Outline& circle : circles) {
    if (!circle.run) continue;
    offsets.push_back({&circle, mpq_class(circle.x - smallest.x).get_d(), mpq_class(circle.y - smallest.y).get_d(),
                       root_difference(circle.r2, smallest.r2), circle.r});
  }
  if (offsets.empty()) return {};
  // The gap changes smoothly with the direction: a coarse search, then a fine one round the best.
  const double pi = std::acos(-1.0);
  const int coarse = 1440, fine = 256;
  auto gap = [&](double angle) {
    const auto [lo, hi] = boundary_range(offsets, angle);
    return hi - lo;
  };
  double best = 0, widest = -1;
  for (int k = 0; k < coarse; ++k) {
    const double angle = 2 * pi * k / coarse, at = gap(angle);
    if (at > widest) best = angle, widest = at;
  }
  const double around = best;
  for (int k = -fine; k <= fine; ++k) {
    const double angle = around + 2 * pi / coarse * k / fine, at = gap(angle);
    if (at > widest) best = angle, widest = at;
  }
  if (!(widest > 0) || !(widest <= widest_feature(view))) return {};
  // Centred between the innermost and the outermost boundary. In 128 bits: a radius times a
  // double's rounding can be more than the view is wide.
  const auto [lo, hi] = boundary_range(offsets, best);
  const mpf_class ux(std::cos(best), float_bits), uy(std::sin(best), float_bits);
  const mpf_class reach = (sqrt(mpf_class(smallest.r2, float_bits)) + (lo + hi) / 2) / sqrt(ux * ux + uy * uy);
  const mpf_class along_x = ux * reach, along_y = uy * reach;
  MagnifiedView magnified;
  magnified.x = smallest.x + mpq_class(along_x);
  magnified.y = smallest.y + mpq_class(along_y);
  magnified.half = widest / feature_share / 2;
  magnified.captions.push_back({"farthest apart: " + approximate(widest, widest), "#333333"});
  magnified.captions.push_back({"from the smallest circle (dashed):", "#333333"});
  for (const Offset& offset : offsets) {
    const double at = offset.beyond(std::cos(best), std::sin(best));
    const std::string shown = approximate(std::fabs(at), widest);
    const char* side = shown == approximate(0, widest) ? "" : at < 0 ? " inside" : " outside";
    magnified.captions.push_back(
        {std::string(offset.circle->run->method->name) + ": " + shown + side, offset.circle->colour});
  }
  return {magnified};
}

// The part of the circle near the view's centre, as a path in the view's pixels: each point is
// computed from the centre's exact distance to the boundary, so the arc is placed to a fraction of a
// pixel however far the circle's centre lies.
std::string arc_path(const Outline& circle, const MagnifiedView& magnified, double scale, double mid_x, double mid_y) {
  const mpq_class dx = magnified.x - circle.x, dy = magnified.y - circle.y, d2 = dx * dx + dy * dy;
  const double beyond = root_difference(d2, circle.r2), reach = magnified.half * 1.5;
  if (!(std::fabs(beyond) <= reach)) return "";
  const double distance = root(d2);
  const double ux = distance > 0 ? dx.get_d() / distance : 1, uy = distance > 0 ? dy.get_d() / distance : 0;
  // the half-angle at the circle's centre of the arc within `reach` of the view's centre
  const double pi = std::acos(-1.0);
  double span = pi;
  if (distance > 0 && circle.r > 0) {
    // sin(span / 2) = sqrt(reach^2 - beyond^2) / (2 sqrt(distance r)), in factors that stay finite
    const double ratio = beyond / reach;
    const double half_chord = reach * std::sqrt(1 - ratio * ratio) / (2 * std::sqrt(distance) * std::sqrt(circle.r));
    span = 2 * std::asin(std::min(1.0, half_chord));
  }
  // Steps short enough that no chord strays a twentieth of a pixel from the arc.
  const double step_angle = std::sqrt(0.4 / (circle.r * scale));
  const int steps =
      std::isfinite(step_angle) ? static_cast<int>(std::clamp(std::ceil(2 * span / step_angle), 2.0, 160.0)) : 2;
  std::string path;
  for (int k = 0; k <= steps; ++k) {
    const double t = span * (2.0 * k / steps - 1), bend = -2 * std::sin(t / 2) * std::sin(t / 2), side = std::sin(t);
    // the boundary at angle t from the view's direction, from the view's centre
    const double ex = circle.r * (ux * bend - uy * side) - beyond * ux,
                 ey = circle.r * (uy * bend + ux * side) - beyond * uy;
    path += (k == 0 ? "M" : " L") + number(mid_x + ex * scale) + " " + number(mid_y - ey * scale);
  }
  return path;
}

// 1, 2 or 5 times a power of ten, as text: "0.002", "500", "1e-12".
std::string round_length_text(int mantissa, int exponent) {
  const std::string digit(1, static_cast<char>('0' + mantissa));
  if (exponent >= 0 && exponent <= 9) return digit + std::string(static_cast<size_t>(exponent), '0');
  if (exponent < 0 && exponent >= -9) return "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digit;
  return digit + "e" + std::to_string(exponent);
}

// The factor by which a view enlarges the plot, two significant digits: "×440,000", "×3.1e+12".
std::string magnification_text(double factor) {
  const int exponent = static_cast<int>(std::floor(std::log10(factor)));
  if (exponent >= 9) {
    char text[32];
    snprintf(text, sizeof text, "%.1e", factor);
    return std::string("\u00d7") + text;
  }
  const long kept = std::lround(factor / std::pow(10.0, exponent - 1));
  std::string digits = std::to_string(kept);
  for (int k = 1; k < exponent; ++k) digits += '0';
  if (exponent < 1) digits.insert(digits.end() - 1, '.');
  for (size_t at = digits.size(); at > 3 && digits.find('.') == std::string::npos; at -= 3) digits.insert(at - 3, ",");
  return "\u00d7" + digits;
}

// A view at (left, upper): its captions, then the framed view with the circles, the points, the rings, the scale.
void add_view(std::string& svg, const Report& report, const std::vector<Outline>& circles,
              const MagnifiedView& magnified, size_t index, double left, double upper, double panel, const View& view) {
  const PointSet& points = *report.points;
  const std::string id = "view-" + std::to_string(index + 1);
  svg += "<g class=\"view\" id=\"" + id + "\">\n";
  for (size_t k = 0; k < magnified.captions.size(); ++k) {
    const Caption& caption = magnified.captions[k];
    svg += "<text class=\"view\" x=\"" + number(left) + "\" y=\"" +
           number(upper + 11 + caption_height * static_cast<double>(k)) + "\" font-size=\"11\" fill=\"" +
           caption.colour + "\"" + (k == 0 ? " font-weight=\"bold\"" : "") + ">" +
           escaped((k == 0 ? std::to_string(index + 1) + ": " : "") + caption.text) + "</text>\n";
  }
  const double mid_x = left + view_size / 2, mid_y = panel + view_size / 2, scale = view_size / (2 * magnified.half);
  const std::string box = "x=\"" + number(left) + "\" y=\"" + number(panel) + "\" width=\"" + number(view_size) +
                          "\" height=\"" + number(view_size) + "\"";
  svg += "<clipPath id=\"" + id + "-clip\"><rect " + box + "/></clipPath>\n";
  svg += "<rect " + box + " fill=\"white\"/>\n";
  svg += "<g clip-path=\"url(#" + id + "-clip)\">\n";
  for (const Outline& circle : circles) {
    const std::string path = arc_path(circle, magnified, scale, mid_x, mid_y);
    if (path.empty()) continue;
    svg += "<path d=\"" + path + "\" fill=\"none\" stroke=\"" + circle.colour + "\" stroke-width=\"" + circle.width +
           (circle.run ? "\" stroke-opacity=\"0.85\"/>\n" : "\" stroke-dasharray=\"6 4\"/>\n");
  }
  // The points within the view, placed exactly from its centre.
  const double reach = magnified.half * 1.1;
  const mpq_class unit(pow10(points.scale));
  for (size_t i : magnified.near) {
    const double x = mpq_class(points.exact_x(i) / unit - magnified.x).get_d();
    const double y = mpq_class(points.exact_y(i) / unit - magnified.y).get_d();
    if (std::fabs(x) > reach || std::fabs(y) > reach) continue;
    svg += "<circle class=\"view-point\" cx=\"" + number(mid_x + x * scale) + "\" cy=\"" + number(mid_y - y * scale) +
           "\" r=\"3\" fill=\"#333333\"/>\n";
  }
  if (magnified.point != SIZE_MAX) {
    const size_t i = magnified.point;
    const double x = mid_x + mpq_class(points.exact_x(i) / unit - magnified.x).get_d() * scale;
    const double y = mid_y - mpq_class(points.exact_y(i) / unit - magnified.y).get_d() * scale;
    svg +=
        "<circle class=\"view-point\" cx=\"" + number(x) + "\" cy=\"" + number(y) + "\" r=\"3\" fill=\"#333333\"/>\n";
    for (size_t k = 0; k < magnified.misses.size(); ++k) {
      const Miss& miss = magnified.misses[k];
      svg += "<line x1=\"" + number(x) + "\" y1=\"" + number(y) + "\" x2=\"" + number(x + miss.dx * scale) +
             "\" y2=\"" + number(y - miss.dy * scale) + "\" stroke=\"" + miss.colour +
             "\" stroke-width=\"1.5\" stroke-dasharray=\"3 2\"/>\n";
      svg += "<circle class=\"view-ring\" cx=\"" + number(x) + "\" cy=\"" + number(y) + "\" r=\"" +
             number(7 + 3.5 * static_cast<double>(k)) + "\" fill=\"none\" stroke=\"" + miss.colour +
             "\" stroke-width=\"2\"/>\n";
    }
  }
  svg += "</g>\n";
  svg += "<rect " + box + " fill=\"none\" stroke=\"#888888\"/>\n";
  // Below the view, its scale: a bar of a round length near a quarter of its width, and the enlargement.
  const double target = magnified.half / 2;
  const int exponent = static_cast<int>(std::floor(std::log10(target)));
  const double leading = target / std::pow(10.0, exponent);
  const int mantissa = leading >= 5 ? 5 : leading >= 2 ? 2 : 1;
  const double bar = mantissa * std::pow(10.0, exponent) * scale, bar_y = panel + view_size + 14;
  svg += "<path d=\"M" + number(left + 1) + " " + number(bar_y - 5) + " V" + number(bar_y) + " H" +
         number(left + 1 + bar) + " V" + number(bar_y - 5) +
         "\" fill=\"none\" stroke=\"black\" stroke-width=\"1.5\"/>\n";
  svg += "<text class=\"view-scale\" x=\"" + number(left + bar + 7) + "\" y=\"" + number(bar_y) +
         "\" font-size=\"11\">" + round_length_text(mantissa, exponent) + "</text>\n";
  svg += "<text class=\"view-magnification\" x=\"" + number(left + view_size) + "\" y=\"" + number(bar_y) +
         "\" font-size=\"11\" text-anchor=\"end\">" + magnification_text(scale / view.scale) + "</text>\n";
  svg += "</g>\n";
}

// The views of one row have their captions take as many lines as the longest of them.
double captions_height(const std::vector<MagnifiedView>& views, size_t row) {
  size_t lines = 0;
  for (size_t k = row * views_per_row; k < views.size() && k < (row + 1) * views_per_row; ++k) {
    lines = std::max(lines, views[k].captions.size());
  }
  return caption_height * static_cast<double>(lines) + 4;
}

double row_height(const std::vector<MagnifiedView>& views, size_t row) {
  return captions_height(views, row) + view_size + scale_height + view_gap;
}

// In one pass over the points, those that may lie within each view: decided in doubles, with room
// for their rounding. Where a view would hold too many, every other one is dropped and the step
// doubles, so a cluster of millions costs no more than the drawing shows.
void find_points_near(const PointSet& points, std::vector<MagnifiedView>& views) {
  std::vector<std::array<double, 3>> boxes;  // centre x, centre y, reach
  for (const MagnifiedView& magnified : views) {
    boxes.push_back({magnified.x.get_d(), magnified.y.get_d(), magnified.half * 1.1});
  }
  for (size_t i = 0; i < points.size(); ++i) {
    const double x = points.value_x(i), y = points.value_y(i);
    for (size_t k = 0; k < views.size(); ++k) {
      const auto [centre_x, centre_y, reach] = boxes[k];
      const double slack = 1e-15 * (std::fabs(x) + std::fabs(y) + std::fabs(centre_x) + std::fabs(centre_y));
      if (std::fabs(x - centre_x) > reach + slack || std::fabs(y - centre_y) > reach + slack) continue;
      MagnifiedView& magnified = views[k];
      if (magnified.near_seen++ % magnified.near_step != 0 || i == magnified.point) continue;
      magnified.near.push_back(i);
      if (magnified.near.size() == 2 * view_point_limit) {
        for (size_t kept = 0; kept < view_point_limit; ++kept) magnified.near[kept] = magnified.near[2 * kept];
        magnified.near.resize(view_point_limit);
        magnified.near_step *= 2;
      }
    }
  }
}

double views_height(const std::vector<MagnifiedView>& views) {
  if (views.empty()) return 0;
  double height = views_heading;
  for (size_t row = 0; row * views_per_row < views.size(); ++row) height += row_height(views, row);
  return height;
}

// The views below the legend, and on the plot a numbered box where each one looks.
void add_views(std::string& svg, const Report& report, const View& view, const std::vector<Outline>& circles,
               const std::vector<MagnifiedView>& views) {
  if (views.empty()) return;
  // Each number beside its box where it covers no earlier number: views of near points have near boxes.
  struct Area {
    double x, y, width, height;
    bool overlaps(const Area& other) const {
      return x < other.x + other.width && other.x < x + width && y < other.y + other.height && other.y < y + height;
    }
  };
  // Views whose boxes would overlap share one box, numbered with each of them ("1,3").
  struct Mark {
    double x, y;
    std::string label;
  };
  std::vector<Mark> marks;
  for (size_t k = 0; k < views.size(); ++k) {
    const double x = view.x(views[k].x.get_d()), y = view.y(views[k].y.get_d());
    const auto near = std::find_if(marks.begin(), marks.end(), [&](const Mark& mark) {
      return std::fabs(mark.x - x) < 17.5 && std::fabs(mark.y - y) < 17.5;  // 14 and the white edges
    });
    if (near != marks.end()) {
      near->label += "," + std::to_string(k + 1);
    } else {
      marks.push_back(Mark{x, y, std::to_string(k + 1)});
    }
  }
  std::vector<Area> numbers;
  for (const Mark& mark : marks) {
    const double x = mark.x, y = mark.y;
    // a white edge keeps box and number apart from the points below them
    const std::string box =
        "x=\"" + number(x - 7) + "\" y=\"" + number(y - 7) + "\" width=\"14\" height=\"14\" fill=\"none\"";
    svg += "<rect class=\"view-mark\" " + box + " stroke=\"white\" stroke-width=\"3.5\"/>\n";
    svg += "<rect class=\"view-mark\" " + box + " stroke=\"black\" stroke-width=\"1.5\"/>\n";
    const std::string& label = mark.label;
    const double width = 8 * static_cast<double>(label.size()), height = 12;
    Area place{x + 9, y - 9 - height, width, height};
    for (int ring = 1; ring <= 6; ++ring) {
      const double reach = 9 + 14 * (ring - 1);
      bool found = false;
      for (const auto& [dx, dy] : {std::pair{1, -1}, {-1, -1}, {1, 1}, {-1, 1}, {0, -1}, {0, 1}, {1, 0}, {-1, 0}}) {
        const Area candidate{x + dx * reach -
                                 (dx < 0    ? width
                                  : dx == 0 ? width / 2
                                            : 0),
                             y + dy * reach -
                                 (dy < 0    ? height
                                  : dy == 0 ? height / 2
                                            : 0),
                             width, height};
        if (std::none_of(numbers.begin(), numbers.end(), [&](const Area& a) { return a.overlaps(candidate); })) {
          place = candidate, found = true;
          break;
        }
      }
      if (found) break;
    }
    numbers.push_back(place);
    svg += "<text class=\"view-mark\" x=\"" + number(place.x) + "\" y=\"" + number(place.y + height) +
           "\" font-size=\"13\" font-weight=\"bold\" fill=\"black\" stroke=\"white\" stroke-width=\"3\" "
           "paint-order=\"stroke\">" +
           label + "</text>\n";
  }
  const double start = legend_bottom(report);
  svg += "<text class=\"view\" x=\"" + number(margin) + "\" y=\"" + number(start + 4) +
         "\" font-size=\"13\">magnified views of the numbered boxes on the plot</text>\n";
  const double column = (plot_size - view_size * views_per_row) / (views_per_row - 1) + view_size;
  double upper = start + views_heading;
  for (size_t k = 0; k < views.size(); ++k) {
    const size_t row = k / views_per_row;
    add_view(svg, report, circles, views[k], k, margin + column * static_cast<double>(k % views_per_row), upper,
             upper + captions_height(views, row), view);
    if (k % views_per_row == views_per_row - 1) upper += row_height(views, row);
  }
}

}  // namespace

// The circles first, then the points over them, then the rings round the points left outside; the
// legend and the magnified views below.
std::string svg_text(const Report& report, const ProgressTick& tick) {
  const View view = fit_view(report);
  const size_t step = sample_step(report.points->size());
  const std::vector<Outline> circles = outlines(report);
  std::vector<MagnifiedView> views = point_views(report, view, circles);
  for (MagnifiedView& gap : gap_view(view, circles)) views.push_back(std::move(gap));
  find_points_near(*report.points, views);
  std::string svg = frame(report, views_height(views));
  std::string rings;
  add_axes(svg, view);
  add_circles(svg, rings, report, view);
  const size_t drawn = add_points(svg, report, view, step, tick);
  svg += rings;
  add_smallest(svg, report, view);
  add_undrawn_note(svg, report);
  add_legend(svg, report, step, drawn);
  add_views(svg, report, view, circles, views);
  svg += "</svg>\n";
  return svg;
}

}  // namespace circles
