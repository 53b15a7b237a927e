// The four programs run in this process: each core gets the point file its program would
// read, from memory, and gives the bytes of its circle file or its error.
#include "bridge.h"
#include "byte_source.h"
#include "circles/pointfile/pointfile.h"
#include "farcircle.h"
#include "program.h"
#include "programs.h"
#include "streamcircle.h"
#include "threads.h"
#include "wrapcircle.h"

namespace circles::bridge {

namespace {

using Core = common::RunOutcome (*)(common::ByteSource&, const common::RunOptions&);

// Every program of programs.tsv; the library's tests run each.
Core core_of(std::string_view name) {
  if (name == "streamcircle") return streamcircle::run_streamcircle;
  if (name == "program") return program::run_program;
  if (name == "wrapcircle")
    return [](common::ByteSource& input, const common::RunOptions&) {
      return wrapcircle::run_wrapcircle(input);  // always on one thread
    };
  if (name == "farcircle") return farcircle::run_farcircle;
  return nullptr;
}

}  // namespace

std::vector<std::string> method_names() {
  std::vector<std::string> names;
  for (const programs::Program& method : programs::all) names.emplace_back(method.name);
  return names;
}

std::string run_method(std::string_view name, Points& points) {
  const programs::Program* method = programs::find(name);
  const Core core = core_of(name);
  if (!method || !core) throw Refused("no method \"" + std::string(name) + "\"");
  const PointSet& set = points.set();
  // As `circles` skips them, with its words.
  if (method->reads_integers() && !set.integers) {
    throw MethodFailed(std::string(method->name) + ": it reads integers, and the points are not all integers");
  }
  if (method->reads_integers() && !set.fit_int32) {
    throw MethodFailed(std::string(method->name) + ": it reads 32-bit integers, and a coordinate lies beyond them");
  }
  if (!method->reads_integers() && !set.within_wrap_reach) {
    throw MethodFailed(std::string(method->name) + ": a coordinate lies beyond the 80-bit range it reads");
  }
  const std::string text = point_file_text(set);
  common::MemoryByteSource input(text);
  const common::RunOutcome outcome = core(input, common::run_options_from_environment());
  if (outcome.error) throw MethodFailed(outcome.error->message(method->name));
  return outcome.circle_text;
}

}  // namespace circles::bridge
