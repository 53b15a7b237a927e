// One run of program, from the point file's bytes to the circle file's text or
// the error that ends the run.
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "chunk_reader.h"
#include "program.h"

namespace program {

namespace {

template <class T>
void Release(std::vector<T>& table) {
  std::vector<T>().swap(table);
}

common::RunOutcome Run(common::ByteSource& input, const common::RunOptions& options, bool inChunks) {
  try {
    ProgramState S;
    S.Options = options;
    if (inChunks) ReadPointsInChunks(S, input);
    else ReadPoints(S, input);
    DropInteriorPoints(S);
    SortPoints(S, 1, S.Count);
    S.HullCount = BuildHull(S);
    Release(S.Used);  // each table goes as soon as it is done with, to keep the peak low
    ConvertHull(S);
    Release(S.Points);
    Release(S.HullStack);
    const CircleRec circle = FindCircle(S);
    return {WriteCircle(circle.x, circle.y, circle.r), {}};
  } catch (const common::RunError& error) {
    return {{}, error};
  } catch (const common::ReadFailure& failure) {
    return {{}, common::system_error(PointFileName, "cannot read", failure.error)};
  } catch (const std::bad_alloc&) {
    if (inChunks) throw;  // the run starts again on one thread
    return {{}, common::file_error(PointFileName, 0, "not enough memory for the points")};
  }
}

}  // namespace

common::RunOutcome run_program(common::ByteSource& input, const common::RunOptions& options) {
  return common::run_in_chunks_or_not(input, options, [&](const common::RunOptions& runOptions, bool inChunks) {
    return Run(input, runOptions, inChunks);
  });
}

}  // namespace program
