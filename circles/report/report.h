// What the judge prints: the table, its CSV, TSV and JSON forms, the text of circles check, and
// the picture, all from one Report of the programs' circles and their verdicts.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "circles/geometry/geometry.h"
#include "programs.h"

namespace circles {

// The programs as programs.tsv lists them, in its order.
using Method = programs::Program;
inline constexpr std::span<const Method> methods{programs::all};
const Method* find_method(const std::string& name);

struct MethodRun {
  const Method* method = nullptr;
  enum Status { ok, skipped, failed } status = failed;
  std::string message;      // why skipped or failed: the program's own words when it has any
  std::string circle_text;  // the circle file as written, line end removed
  int exit_status = 0;
  int signal = 0;  // the signal that ended it, 0 when none
  double seconds = 0;
  WrittenCircle circle;
  Verdict verdict;
};
// "SIGSEGV"; "signal N" for a number without a name.
std::string signal_name(int signal);

struct Report {
  std::string file;
  const PointSet* points = nullptr;  // while the file's points are held; the picture needs them
  size_t point_count = 0;
  std::vector<size_t> hull;
  ExactCircle smallest;
  std::vector<MethodRun> runs;
  std::string svg_path;
};
// The heading, the table and, with `legend`, what its columns mean.
std::string table_text(const Report& report, bool legend = true);
// The same of several files: a heading each, then one table with a file column.
std::string table_text(std::span<const Report> reports, bool legend = true);
// One row per program, fields separated by `separator` (',': CSV, quoted where needed; '\t':
// TSV, without tabs or line ends inside a field), after the header row when `header`.
std::string rows_text(const Report& report, char separator, bool header = true);
// One JSON object per line and program, with the fields of the rows.
std::string json_lines(const Report& report);
std::string json_text(const Report& report);
std::string svg_text(const Report& report, const ProgressTick& tick = {});
// circles check: the one circle of report.runs, judged.
std::string check_text(const Report& report);
std::string check_json(const Report& report);

}  // namespace circles
