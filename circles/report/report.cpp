#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "circles/report/report.h"

namespace circles {

using Json = nlohmann::ordered_json;

namespace {

std::string format(const char* pattern, double value) {
  char text[64];
  snprintf(text, sizeof text, pattern, value);
  return text;
}

std::string time_text(double seconds) {
  return seconds < 1 ? format("%.0f ms", seconds * 1000) : format("%.2f s", seconds);
}

std::string shown_ratio(const Verdict& verdict) {
  const std::string ratio = ratio_text(verdict, 3);
  return ratio.empty() ? "-" : fitted(ratio);
}

std::string pad(const std::string& text, size_t width, bool right) {
  if (text.size() >= width) return text;
  std::string fill(width - text.size(), ' ');
  return right ? fill + text : text + fill;
}

// JSON numbers: the nearest double to the exact text (glibc's strtod rounds correctly).
double number_of(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// At most this many points left outside are listed by circles check.
const size_t listed_outside = 10;

const char* const margin_note =
    "outside: points farther from the written centre than radius + 0.0005 * (1 + sqrt 2),\n"
    "  more than the three written decimals can explain (decided exactly)\n"
    "max excess: largest distance of a point beyond the written radius\n"
    "ratio: written radius over the smallest possible radius\n";

std::string heading(const Report& report) {
  return report.file + ": " + count_of(report.points->size(), "point", "points") + ", " +
         count_of(report.hull.size(), "hull vertex", "hull vertices") + "\n";
}

std::string smallest_line(const Report& report) {
  return "smallest circle: centre (" + fitted(fixed3(report.smallest.x)) + ", " + fitted(fixed3(report.smallest.y)) +
         "), radius " + fitted(sqrt_fixed3(report.smallest.r2)) + "\n";
}

// A number and, beside it as NAME_text, the exact decimal text that the number rounds.
void put_number(Json& json, const std::string& name, const std::string& text) {
  json[name] = number_of(text);
  json[name + "_text"] = text;
}

Json smallest_json(const Report& report) {
  Json json = Json::object();
  put_number(json, "x", fixed3(report.smallest.x));
  put_number(json, "y", fixed3(report.smallest.y));
  put_number(json, "r", sqrt_fixed3(report.smallest.r2));
  return json;
}

// The circle as written and its three numbers.
Json circle_json(const WrittenCircle& circle) {
  Json json{{"text", circle.text[0] + " " + circle.text[1] + " " + circle.text[2]}};
  put_number(json, "x", decimal_text(circle.x.digits, circle.x.scale));
  put_number(json, "y", decimal_text(circle.y.digits, circle.y.scale));
  put_number(json, "r", decimal_text(circle.r.digits, circle.r.scale));
  return json;
}

void put_figures(Json& json, const Verdict& verdict) {
  put_number(json, "max_excess", excess_text(verdict, 6));
  const std::string ratio = ratio_text(verdict, 6);
  if (ratio.empty()) {
    json["ratio"] = nullptr;
    json["ratio_text"] = nullptr;
  } else {
    put_number(json, "ratio", ratio);
  }
}

}  // namespace

const Method* find_method(const std::string& name) { return programs::find(name); }

std::string signal_name(int signal) {
  const char* abbreviation = sigabbrev_np(signal);
  return abbreviation ? std::string("SIG") + abbreviation : "signal " + std::to_string(signal);
}

std::string table_text(const Report& report, bool legend) {
  std::string text = heading(report) + smallest_line(report) + "\n";

  std::vector<std::vector<std::string>> rows{
      {"method", "centre x", "centre y", "radius", "outside", "max excess", "ratio", "time"}};
  for (const MethodRun& run : report.runs) {
    if (run.status != MethodRun::ok) {
      rows.push_back({run.method->name, run.message});
      continue;
    }
    rows.push_back({run.method->name, fitted(run.circle.text[0]), fitted(run.circle.text[1]),
                    fitted(run.circle.text[2]), std::to_string(run.verdict.outside.size()),
                    fitted(excess_text(run.verdict, 4)), shown_ratio(run.verdict), time_text(run.seconds)});
  }
  std::vector<size_t> widths(8, 0);
  for (const auto& row : rows) {
    if (row.size() == 8) {
      for (size_t c = 0; c < 8; ++c) widths[c] = std::max(widths[c], row[c].size());
    }
  }
  for (const Method& method : methods) widths[0] = std::max(widths[0], std::string(method.name).size());
  for (const auto& row : rows) {
    std::string line;
    for (size_t c = 0; c < row.size(); ++c) {
      if (c > 0) line += "  ";
      line += row.size() == 8 ? pad(row[c], widths[c], c > 0) : pad(row[c], widths[c], false);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line + "\n";
  }
  if (legend) text += std::string("\n") + margin_note;
  if (!report.svg_path.empty()) text += "\npicture: " + report.svg_path + "\n";
  return text;
}

namespace {

std::string status_name(const MethodRun& run) {
  return run.status == MethodRun::ok ? "ok" : run.status == MethodRun::skipped ? "skipped" : "failed";
}

// RFC 4180: a field with a separator, a quote or a line end is quoted, its quotes doubled.
std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string field = "\"";
  for (char c : text) field += c == '"' ? std::string("\"\"") : std::string(1, c);
  return field + "\"";
}

std::string tsv_field(std::string text) {
  for (char& c : text) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

}  // namespace

std::string rows_text(const Report& report, char separator) {
  std::vector<std::vector<std::string>> rows{
      {"method", "status", "centre_x", "centre_y", "radius", "outside", "max_excess", "ratio", "seconds", "message"}};
  for (const MethodRun& run : report.runs) {
    if (run.status != MethodRun::ok) {
      rows.push_back({run.method->name, status_name(run), "", "", "", "", "", "", "", run.message});
      continue;
    }
    rows.push_back({run.method->name, status_name(run), run.circle.text[0], run.circle.text[1], run.circle.text[2],
                    std::to_string(run.verdict.outside.size()), excess_text(run.verdict, 6), ratio_text(run.verdict, 6),
                    format("%.3f", run.seconds), ""});
  }
  std::string text;
  for (const auto& row : rows) {
    for (size_t c = 0; c < row.size(); ++c) {
      if (c > 0) text += separator;
      text += separator == ',' ? csv_field(row[c]) : tsv_field(row[c]);
    }
    text += separator == ',' ? "\r\n" : "\n";
  }
  return text;
}

std::string json_text(const Report& report) {
  Json rows = Json::array();
  for (const MethodRun& run : report.runs) {
    Json entry{{"method", run.method->name}, {"status", status_name(run)}};
    if (run.status == MethodRun::ok) {
      entry["circle"] = circle_json(run.circle);
      entry["outside"] = run.verdict.outside.size();
      put_figures(entry, run.verdict);
      entry["seconds"] = number_of(format("%.3f", run.seconds));
    } else {
      if (run.status == MethodRun::failed) entry["exit_status"] = run.exit_status;
      if (run.signal != 0) entry["signal"] = signal_name(run.signal);
      entry["message"] = run.message;
    }
    rows.push_back(std::move(entry));
  }
  Json json{{"points_file", report.file},
            {"points", report.points->size()},
            {"hull_vertices", report.hull.size()},
            {"smallest", smallest_json(report)},
            {"methods", std::move(rows)}};
  if (!report.svg_path.empty()) json["svg"] = report.svg_path;
  // Replacement characters for bytes that are not UTF-8: a file name or a program's message may hold any.
  return json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string check_text(const Report& report) {
  const MethodRun& run = report.runs.front();
  const PointSet& points = *report.points;
  std::string text = heading(report);
  text += "circle " + std::string(run.method->name) + ": centre (" + run.circle.text[0] + ", " + run.circle.text[1] +
          "), radius " + run.circle.text[2] + "\n";
  text += smallest_line(report) + "\n";
  text += "outside: " + count_of(run.verdict.outside.size(), "point", "points") + "\n";
  text += "max excess: " + fitted(excess_text(run.verdict, 4)) + "\n";
  text += "ratio: " + shown_ratio(run.verdict) + "\n";
  if (!run.verdict.outside.empty()) {
    text += run.verdict.outside.size() > listed_outside ? "the first points outside:\n" : "points outside:\n";
    for (size_t k = 0; k < run.verdict.outside.size() && k < listed_outside; ++k) {
      const size_t i = run.verdict.outside[k];
      text += "  line " + std::to_string(points.lines[i]) + ": " + decimal_text(points.exact_x(i), points.scale) + " " +
              decimal_text(points.exact_y(i), points.scale) + ", " + fitted(excess_of(points, run.circle, i, 4)) +
              " beyond the radius\n";
    }
  }
  text += std::string("\n") + margin_note;
  if (!report.svg_path.empty()) text += "\npicture: " + report.svg_path + "\n";
  return text;
}

std::string check_json(const Report& report) {
  const MethodRun& run = report.runs.front();
  const PointSet& points = *report.points;
  Json outside = Json::array();
  for (size_t k = 0; k < run.verdict.outside.size() && k < listed_outside; ++k) {
    const size_t i = run.verdict.outside[k];
    Json point{{"point", i + 1}, {"line", points.lines[i]}};
    put_number(point, "x", decimal_text(points.exact_x(i), points.scale));
    put_number(point, "y", decimal_text(points.exact_y(i), points.scale));
    put_number(point, "excess", excess_of(points, run.circle, i, 6));
    outside.push_back(std::move(point));
  }
  Json json{
      {"points_file", report.file},           {"circle_file", run.method->name},   {"points", points.size()},
      {"hull_vertices", report.hull.size()},  {"circle", circle_json(run.circle)}, {"smallest", smallest_json(report)},
      {"outside", run.verdict.outside.size()}};
  put_figures(json, run.verdict);
  json["outside_points"] = std::move(outside);
  if (!report.svg_path.empty()) json["svg"] = report.svg_path;
  return json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace circles
