/*
 * Turns a Report into text: an aligned table, CSV or TSV rows, JSON as one document or as one
 * object a line, and the text and JSON for a single judged circle. Nothing is written to a file or
 * stream here; each form comes back as a string. Figures start as decimal text from shared
 * helpers, which the forms for people shorten with fitted and the JSON forms pass through
 * put_number. In the table, the rows and the program JSON, a run's status decides what is read:
 * circle and verdict when it is ok, the message otherwise. The two check functions read the first
 * run and the held points without looking at the status.
 */
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "circles/report/report.h"

namespace circles {

using Json = nlohmann::ordered_json;

namespace {

// The pattern must take exactly one double. snprintf cuts the text at 63 characters, so a huge
// value in fixed form is shortened rather than written past the buffer.
std::string format(const char* pattern, double value) {
  char text[64];
  snprintf(text, sizeof text, pattern, value);
  return text;
}

// The unit is chosen before rounding: 0.25 gives "250 ms", 1.5 gives "1.50 s", and 0.9996 still
// counts as below a second and gives "1000 ms".
std::string time_text(double seconds) {
  return seconds < 1 ? format("%.0f ms", seconds * 1000) : format("%.2f s", seconds);
}

// ratio_text is empty when there is no ratio to show; the dash keeps the table cell filled.
// put_figures writes null in the same case.
std::string shown_ratio(const Verdict& verdict) {
  const std::string ratio = ratio_text(verdict, 3);
  return ratio.empty() ? "-" : fitted(ratio);
}

// Width is counted in bytes, and a text already as wide as the column is returned whole, never
// cut.
std::string pad(const std::string& text, size_t width, bool right) {
  if (text.size() >= width) return text;
  std::string fill(width - text.size(), ' ');
  return right ? fill + text : text + fill;
}

// JSON numbers: the nearest double to the exact text (glibc's strtod rounds correctly).
double number_of(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// At most this many points left outside are listed by circles check.
const size_t listed_outside = 10;

// Ends with a line end, because table_text and check_text put margin_note straight after it.
const char* const legend_note =
    "outside: points farther from the written centre than radius + margin (decided exactly)\n"
    "max excess: largest distance of a point beyond the written radius\n"
    "ratio: written radius over the smallest possible radius\n";

// Places of the margin where it is shown in fixed form: three decimals' margin is 0.0012071.
const int margin_places = 7;

// What the margin of these circles was and why, one line or two.
std::string margin_note(std::span<const MethodRun* const> runs) {
  // A vector searched in order, not a map, so the margins are listed as the runs first showed
  // them.
  std::vector<std::pair<std::string, std::string>> margins;  // value, the circles that had it
  Margin::Kind kind = Margin::digits;
  // After the loop, kind is that of the last run, and it alone picks the sentence below. The runs
  // passed in must therefore share one kind of margin.
  for (const MethodRun* run : runs) {
    kind = run->verdict.margin_kind;
    // Grouped by the text shown, so margins that differ only beyond the shown places count as one.
    const std::string value = fitted(margin_text(run->verdict, margin_places));
    auto same = std::find_if(margins.begin(), margins.end(), [&](const auto& m) { return m.first == value; });
    if (same == margins.end()) {
      margins.emplace_back(value, run->method->name);
    } else {
      same->second += std::string(", ") + run->method->name;
    }
  }
  // No run was judged, for instance when all failed, so there is no margin to explain.
  if (margins.empty()) return "";
  std::string values;
  for (const auto& [value, names] : margins) {
    // Names appear only when the margins differ: two values give "0.0012071 (a, b); 0.012071 (c)",
    // a single one just "0.0012071".
    values += (values.empty() ? "" : "; ") + value + (margins.size() > 1 ? " (" + names + ")" : "");
  }
  if (kind == Margin::exact) return "margin: 0 (--exact): every point beyond the radius is outside\n";
  if (kind == Margin::given) return "margin: " + values + " (--margin)\n";
  return "margin: " + values +
         ", what the written digits can explain: half a unit in the last\n"
         "  written place of each number, the centre's as a distance (0.0005 * (1 + sqrt 2) for 3 decimals)\n";
}

// The pointers lead into the reports' own runs, so they hold only while the reports stay alive and
// their runs vectors unchanged.
std::vector<const MethodRun*> judged_runs(std::span<const Report> reports) {
  std::vector<const MethodRun*> runs;
  for (const Report& report : reports) {
    for (const MethodRun& run : report.runs) {
      if (run.status == MethodRun::ok) runs.push_back(&run);
    }
  }
  return runs;
}

// The exact value of a rational: "p/q", or "p" when it is whole.
std::string exact_text(const mpq_class& value) { return value.get_str(); }

std::string heading(const Report& report) {
  // Reads point_count rather than the points themselves, so the heading also works for a report
  // whose points pointer is null.
  return report.file + ": " + count_of(report.point_count, "point", "points") + ", " +
         count_of(report.hull.size(), "hull vertex", "hull vertices") + "\n";
}

std::string smallest_line(const Report& report) {
  return "smallest circle: centre (" + fitted(fixed3(report.smallest.x)) + ", " + fitted(fixed3(report.smallest.y)) +
         "), radius " + fitted(sqrt_fixed3(report.smallest.r2)) + "\n";
}

// A number and, beside it as NAME_text, the exact decimal value of the text that the number is
// the nearest double of, as every NAME_text is: plain, without trailing zeros ("16.5", not
// "16.500" or "1.65e1").
void put_number(Json& json, const std::string& name, const std::string& text) {
  const std::string plain = plain_decimal(text);
  // Parsed from the same string that is stored beside it, so the number and its text cannot
  // disagree. The text must not be empty; put_figures checks the ratio for that first.
  json[name] = number_of(plain);
  json[name + "_text"] = plain;
}

Json smallest_json(const Report& report) {
  Json json = Json::object();
  put_number(json, "x", fixed3(report.smallest.x));
  put_number(json, "y", fixed3(report.smallest.y));
  put_number(json, "r", sqrt_fixed3(report.smallest.r2));
  // Rationals go out as strings, since a JSON number would be rounded to a double by many readers.
  // The radius is given exactly only as its square, because its root is often irrational.
  json["x_exact"] = exact_text(report.smallest.x);
  json["y_exact"] = exact_text(report.smallest.y);
  json["r2_exact"] = exact_text(report.smallest.r2);
  return json;
}

// The circle as written and its three numbers.
Json circle_json(const WrittenCircle& circle) {
  // nlohmann reads a list of pairs that start with a string as an object, so the inner braces make
  // one key and its value.
  Json json{{"text", circle.text[0] + " " + circle.text[1] + " " + circle.text[2]}};
  put_number(json, "x", decimal_text(circle.x.digits, circle.x.scale));
  put_number(json, "y", decimal_text(circle.y.digits, circle.y.scale));
  put_number(json, "r", decimal_text(circle.r.digits, circle.r.scale));
  return json;
}

void put_figures(Json& json, const Verdict& verdict) {
  put_number(json, "max_excess", shown_excess(verdict, 6));
  const std::string ratio = ratio_text(verdict, 6);
  // Both keys are written as null rather than left out, so a reader finds the same fields in each
  // judged entry.
  if (ratio.empty()) {
    json["ratio"] = nullptr;
    json["ratio_text"] = nullptr;
  } else {
    put_number(json, "ratio", ratio);
  }
  put_number(json, "margin", margin_text(verdict, margin_places));
  json["margin_rule"] = verdict.margin_kind == Margin::exact   ? "exact"
                        : verdict.margin_kind == Margin::given ? "given"
                                                               : "digits";
}

}  // namespace

const Method* find_method(const std::string& name) { return programs::find(name); }

std::string signal_name(int signal) {
  // glibc returns the name without its prefix, "SEGV" for SIGSEGV, and null for a number it does
  // not know.
  const char* abbreviation = sigabbrev_np(signal);
  return abbreviation ? std::string("SIG") + abbreviation : "signal " + std::to_string(signal);
}

// A span of one views the report in place, and one report means no file column.
std::string table_text(const Report& report, bool legend) { return table_text(std::span(&report, 1), legend); }

// Works in two passes, since a column's width is known only once all rows are built: cells are
// collected first, then measured, padded and joined.
std::string table_text(std::span<const Report> reports, bool legend) {
  std::string text;
  for (const Report& report : reports) text += heading(report) + smallest_line(report);
  text += "\n";
  // Also used as an index below: it converts to 0 or 1, which is the position of the method column
  // without and with the file column.
  const bool files = reports.size() > 1;
  std::vector<std::vector<std::string>> rows{
      {"method", "centre x", "centre y", "radius", "outside", "max excess", "ratio", "time"}};
  if (files) rows.front().insert(rows.front().begin(), "file");
  const size_t columns = rows.front().size();
  for (const Report& report : reports) {
    for (const MethodRun& run : report.runs) {
      std::vector<std::string> row;
      if (files) row.push_back(report.file);
      if (run.status != MethodRun::ok) {
        // A run without a verdict gives a short row, two cells or three with the file. Its length,
        // compared with columns, is what marks it as such in the loops below.
        row.insert(row.end(), {run.method->name, run.message});
      } else {
        row.insert(row.end(), {run.method->name, fitted(run.circle.text[0]), fitted(run.circle.text[1]),
                               fitted(run.circle.text[2]), std::to_string(run.verdict.outside.size()),
                               fitted(shown_excess(run.verdict, 4)), shown_ratio(run.verdict), time_text(run.seconds)});
      }
      rows.push_back(std::move(row));
    }
  }
  std::vector<size_t> widths(columns, 0);
  for (const auto& row : rows) {
    for (size_t c = 0; c < row.size(); ++c) {
      // The last cell of a short row is its message, which is not measured: an 80-character
      // message would otherwise stretch the "centre x" column to 80.
      if (row.size() == columns || c + 1 < row.size()) widths[c] = std::max(widths[c], row[c].size());
    }
  }
  // Measures all the listed programs, including those without a run here, so the method column
  // does not change width with the choice of programs.
  for (const Method& method : methods) widths[files] = std::max(widths[files], std::string(method.name).size());
  for (const auto& row : rows) {
    std::string line;
    for (size_t c = 0; c < row.size(); ++c) {
      if (c > 0) line += "  ";
      // Figures and their headings are set right; the file, the method and a short row's message
      // are set left. The blanks that padding leaves at the end of a line are dropped afterwards.
      line += pad(row[c], widths[c], row.size() == columns && c > files);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line + "\n";
  }
  if (legend) text += std::string("\n") + legend_note + margin_note(judged_runs(reports));
  for (const Report& report : reports) {
    if (!report.svg_path.empty()) text += "\npicture: " + report.svg_path + "\n";
  }
  return text;
}

namespace {

std::string status_name(const MethodRun& run) {
  return run.status == MethodRun::ok ? "ok" : run.status == MethodRun::skipped ? "skipped" : "failed";
}

// RFC 4180: a field with a separator, a quote or a line end is quoted, its quotes doubled.
std::string csv_field(const std::string& text) {
  // Most fields need no quotes and leave here unchanged; one like 5" disc becomes "5"" disc".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string field = "\"";
  for (char c : text) field += c == '"' ? std::string("\"\"") : std::string(1, c);
  return field + "\"";
}

// TSV has no quoting, so each tab or line end becomes a space. The text is taken by value because
// it is changed in place.
std::string tsv_field(std::string text) {
  for (char& c : text) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

}  // namespace

std::string rows_text(const Report& report, char separator, bool header) {
  std::vector<std::vector<std::string>> rows;
  if (header) {
    // Nine columns about the file, then eleven about the run. The order must match the cells put
    // together below, as nothing checks it.
    rows.push_back({"file",
                    "points",
                    "hull_vertices",
                    "smallest_x",
                    "smallest_y",
                    "smallest_r",
                    "smallest_x_exact",
                    "smallest_y_exact",
                    "smallest_r2_exact",
                    "method",
                    "status",
                    "centre_x",
                    "centre_y",
                    "radius",
                    "outside",
                    "max_excess",
                    "ratio",
                    "margin",
                    "seconds",
                    "message"});
  }
  // The same for each run, so computed once and copied to the start of each row.
  const std::vector<std::string> file{report.file,
                                      std::to_string(report.point_count),
                                      std::to_string(report.hull.size()),
                                      fixed3(report.smallest.x),
                                      fixed3(report.smallest.y),
                                      sqrt_fixed3(report.smallest.r2),
                                      exact_text(report.smallest.x),
                                      exact_text(report.smallest.y),
                                      exact_text(report.smallest.r2)};
  for (const MethodRun& run : report.runs) {
    std::vector<std::string> row = file;
    if (run.status != MethodRun::ok) {
      // Eight empty cells stand for centre_x to seconds, which keeps the message in the last
      // column.
      row.insert(row.end(), {run.method->name, status_name(run), "", "", "", "", "", "", "", "", run.message});
    } else {
      // Meant for programs, so the circle keeps its written text and the figures are not fitted:
      // six places of excess where the table has four, and an empty cell for a missing ratio.
      row.insert(row.end(),
                 {run.method->name, status_name(run), run.circle.text[0], run.circle.text[1], run.circle.text[2],
                  std::to_string(run.verdict.outside.size()), shown_excess(run.verdict, 6), ratio_text(run.verdict, 6),
                  margin_text(run.verdict, margin_places), format("%.3f", run.seconds), ""});
    }
    rows.push_back(std::move(row));
  }
  std::string text;
  for (const auto& row : rows) {
    for (size_t c = 0; c < row.size(); ++c) {
      if (c > 0) text += separator;
      // Only a comma leads to quoting. Other separators take the TSV path, which clears tabs and
      // line ends, so the separator should be ',' or '\t'.
      text += separator == ',' ? csv_field(row[c]) : tsv_field(row[c]);
    }
    // RFC 4180 ends CSV records with CR LF; TSV lines get a plain line feed.
    text += separator == ',' ? "\r\n" : "\n";
  }
  return text;
}

namespace {

Json run_json(const MethodRun& run) {
  Json entry{{"method", run.method->name}, {"status", status_name(run)}};
  if (run.status == MethodRun::ok) {
    entry["circle"] = circle_json(run.circle);
    entry["outside"] = run.verdict.outside.size();
    put_figures(entry, run.verdict);
    // Going through three-decimal text rounds the number first: 0.123456 is written as 0.123.
    entry["seconds"] = number_of(format("%.3f", run.seconds));
  } else {
    // A skipped run gets no exit_status, so a reader cannot take the default 0 for a success.
    if (run.status == MethodRun::failed) entry["exit_status"] = run.exit_status;
    if (run.signal != 0) entry["signal"] = signal_name(run.signal);
    entry["message"] = run.message;
  }
  return entry;
}

// Replacement characters for bytes that are not UTF-8: a file name or a program's message may hold any.
std::string dumped(const Json& json, int indent) {
  // The library's default handler would throw on such bytes. An indent of -1 puts the whole object
  // on one line, as json_lines needs, and false leaves other characters unescaped.
  return json.dump(indent, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace

std::string json_lines(const Report& report) {
  std::string text;
  for (const MethodRun& run : report.runs) {
    // Repeated on each line, so a line can be read without the others.
    Json line{{"points_file", report.file},
              {"points", report.point_count},
              {"hull_vertices", report.hull.size()},
              {"smallest", smallest_json(report)}};
    // Adds the run's fields after the file's. The two share no key; one that clashed would
    // overwrite the file's value.
    line.update(run_json(run));
    text += dumped(line, -1);
  }
  return text;
}

std::string json_text(const Report& report) {
  // Made an array explicitly, so a report without runs gives [] and not null.
  Json rows = Json::array();
  for (const MethodRun& run : report.runs) rows.push_back(run_json(run));
  Json json{{"points_file", report.file},
            {"points", report.point_count},
            {"hull_vertices", report.hull.size()},
            {"smallest", smallest_json(report)},
            {"methods", std::move(rows)}};
  if (!report.svg_path.empty()) json["svg"] = report.svg_path;
  return dumped(json, 2);
}

std::string check_text(const Report& report) {
  // The report must hold at least one run, and points must not be null.
  const MethodRun& run = report.runs.front();
  const PointSet& points = *report.points;
  std::string text = heading(report);
  text += "circle " + std::string(run.method->name) + ": centre (" + run.circle.text[0] + ", " + run.circle.text[1] +
          "), radius " + run.circle.text[2] + "\n";
  text += smallest_line(report) + "\n";
  text += "outside: " + count_of(run.verdict.outside.size(), "point", "points") + "\n";
  text += "max excess: " + fitted(shown_excess(run.verdict, 4)) + "\n";
  text += "ratio: " + shown_ratio(run.verdict) + "\n";
  if (!run.verdict.outside.empty()) {
    // With 10 points outside all are listed under the plain heading; with 11 the first 10 are, and
    // the heading says so.
    text += run.verdict.outside.size() > listed_outside ? "the first points outside:\n" : "points outside:\n";
    for (size_t k = 0; k < run.verdict.outside.size() && k < listed_outside; ++k) {
      const size_t i = run.verdict.outside[k];
      // Coordinates are whole numbers scaled by a power of ten: 1500 at scale 3 is 1.5. Printing
      // from them avoids a double's rounding.
      text += "  line " + std::to_string(points.lines[i]) + ": " + decimal_text(points.exact_x(i), points.scale) + " " +
              decimal_text(points.exact_y(i), points.scale) + ", " + fitted(excess_of(points, run.circle, i, 4)) +
              " beyond the radius\n";
    }
  }
  // margin_note takes a span of pointers, so the one run is wrapped in an array of one.
  const MethodRun* judged[] = {&run};
  text += std::string("\n") + legend_note + margin_note(judged);
  if (!report.svg_path.empty()) text += "\npicture: " + report.svg_path + "\n";
  return text;
}

std::string check_json(const Report& report) {
  const MethodRun& run = report.runs.front();
  const PointSet& points = *report.points;
  Json outside = Json::array();
  for (size_t k = 0; k < run.verdict.outside.size() && k < listed_outside; ++k) {
    const size_t i = run.verdict.outside[k];
    // "point" counts from 1, while "line" is the place stored for it in the points file.
    Json point{{"point", i + 1}, {"line", points.lines[i]}};
    put_number(point, "x", decimal_text(points.exact_x(i), points.scale));
    put_number(point, "y", decimal_text(points.exact_y(i), points.scale));
    put_number(point, "excess", excess_of(points, run.circle, i, 6));
    outside.push_back(std::move(point));
  }
  // Here the method's name fills the circle_file field. "outside" is the full count, even when
  // outside_points stops at the listed limit.
  Json json{
      {"points_file", report.file},           {"circle_file", run.method->name},   {"points", points.size()},
      {"hull_vertices", report.hull.size()},  {"circle", circle_json(run.circle)}, {"smallest", smallest_json(report)},
      {"outside", run.verdict.outside.size()}};
  put_figures(json, run.verdict);
  json["outside_points"] = std::move(outside);
  if (!report.svg_path.empty()) json["svg"] = report.svg_path;
  return dumped(json, 2);
}

}  // namespace circles
