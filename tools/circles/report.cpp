/*
 * Turns a finished Report into text in two forms: table_text lays it out in padded columns for
 * people, json_text writes one JSON object for programs. Both walk report.runs in order and branch
 * on run.status: circle and verdict are read only from a run that is ok, and any other run
 * contributes its message instead. The helpers in front of them hold the number formats, padding
 * and escaping.
 */
#include <cstdio>

#include "circles.h"

namespace {

// The pattern must hold exactly one conversion, and that for a double.
std::string format(const char* pattern, double value) {
  char text[64];
  snprintf(text, sizeof text, pattern, value);
  return text;
}

// The unit changes at one second: 0.25 gives "250 ms", 2.5 gives "2.50 s".
std::string time_text(double seconds) {
  return seconds < 1 ? format("%.0f ms", seconds * 1000) : format("%.2f s", seconds);
}

// A negative ratio means there is none; json_text writes null for it.
std::string ratio_text(double ratio) { return ratio < 0 ? "-" : format("%.3f", ratio); }

// Text as wide as the column or wider comes back whole, never cut. With right set the blanks go in
// front, so that numbers line up at their ends.
std::string pad(const std::string& text, size_t width, bool right) {
  if (text.size() >= width) return text;
  std::string fill(width - text.size(), ' ');
  return right ? fill + text : text + fill;
}

std::string json_string(const std::string& text) {
  std::string out = "\"";
  // Unsigned, because where char is signed a UTF-8 byte of 128 or more would be negative and be
  // taken for a control character below.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 32) {
      char code[8];
      snprintf(code, sizeof code, "\\u%04x", c);
      out += code;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string exact_text(const Decimal& value) { return decimal_text(value.digits, value.scale); }

}  // namespace

std::string table_text(const Report& report) {
  std::string text = report.file + ": " + std::to_string(report.points->size()) + " points, " +
                     std::to_string(report.hull.size()) + " hull vertices\n";
  text += "smallest circle: centre (" + fixed3(report.smallest.x) + ", " + fixed3(report.smallest.y) +
          "), radius " + sqrt_fixed3(report.smallest.r2) + "\n\n";

  std::vector<std::vector<std::string>> rows{
      {"method", "centre x", "centre y", "radius", "outside", "max excess", "ratio", "time"}};
  for (const MethodRun& run : report.runs) {
    if (run.status != MethodRun::ok) {
      // Only two cells: the loops below tell such a row from a full one by its size, so a long
      // message does not widen the "centre x" column.
      rows.push_back({run.method->name, run.message});
      continue;
    }
    rows.push_back({run.method->name, run.circle.text[0], run.circle.text[1], run.circle.text[2],
                    std::to_string(run.verdict.outside.size()), format("%.4f", run.verdict.max_excess),
                    ratio_text(run.verdict.ratio), time_text(run.seconds)});
  }
  std::vector<size_t> widths(8, 0);
  for (const auto& row : rows) {
    if (row.size() == 8) {
      for (size_t c = 0; c < 8; ++c) widths[c] = std::max(widths[c], row[c].size());
    }
  }
  // Rows with a message were not measured, so the longest method name is allowed for here; without
  // it the messages would not line up when streamcircle has no result.
  widths[0] = std::max(widths[0], std::string("streamcircle").size());
  for (const auto& row : rows) {
    std::string line;
    for (size_t c = 0; c < row.size(); ++c) {
      if (c > 0) line += "  ";
      line += row.size() == 8 ? pad(row[c], widths[c], c > 0) : pad(row[c], widths[c], false);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line + "\n";
  }
  text +=
      "\noutside: points farther from the written centre than radius + 0.0005 * (1 + sqrt 2),\n"
      "  more than the three written decimals can explain (decided exactly)\n"
      "max excess: largest distance of a point beyond the written radius\n"
      "ratio: written radius over the smallest possible radius\n";
  if (!report.svg_path.empty()) text += "\npicture: " + report.svg_path + "\n";
  return text;
}

std::string json_text(const Report& report) {
  std::string text = "{\n  \"file\": " + json_string(report.file) +
                     ",\n  \"points\": " + std::to_string(report.points->size()) +
                     ",\n  \"hull_vertices\": " + std::to_string(report.hull.size()) +
                     ",\n  \"smallest\": {\"x\": " + fixed3(report.smallest.x) + ", \"y\": " +
                     fixed3(report.smallest.y) + ", \"r\": " + sqrt_fixed3(report.smallest.r2) +
                     "},\n  \"methods\": [";
  // The comma goes before each run but the first, so none trails and an empty list still gives a
  // valid array.
  const char* separator = "\n";
  for (const MethodRun& run : report.runs) {
    text += separator;
    separator = ",\n";
    text += "    {\"method\": " + json_string(run.method->name);
    if (run.status == MethodRun::ok) {
      text += ", \"status\": \"ok\", \"circle\": " + json_string(run.circle_text) +
              ", \"x\": " + exact_text(run.circle.x) + ", \"y\": " + exact_text(run.circle.y) +
              ", \"r\": " + exact_text(run.circle.r) +
              ", \"outside\": " + std::to_string(run.verdict.outside.size()) +
              ", \"max_excess\": " + format("%.6f", run.verdict.max_excess) +
              ", \"ratio\": " + (run.verdict.ratio < 0 ? "null" : format("%.6f", run.verdict.ratio)) +
              ", \"seconds\": " + format("%.3f", run.seconds) + "}";
    } else {
      text += std::string(", \"status\": ") + (run.status == MethodRun::skipped ? "\"skipped\"" : "\"failed\"");
      // A skipped run never started a process, so it has no exit status to show.
      if (run.status == MethodRun::failed) text += ", \"exit_status\": " + std::to_string(run.exit_status);
      text += ", \"message\": " + json_string(run.message) + "}";
    }
  }
  text += "\n  ]";
  if (!report.svg_path.empty()) text += ",\n  \"svg\": " + json_string(report.svg_path);
  return text + "\n}\n";
}
