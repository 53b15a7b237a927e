// Writing the circle file so that it appears whole or not at all: the text goes
// to a new file beside it, which is flushed to disk and renamed over it. A
// failed or killed run leaves the old circle file as it was.
#pragma once

#include <string>

namespace common {

enum class WriteStep { none, create, write };

// What failed, with its errno; step none means the file was written.
struct WriteOutcome {
  WriteStep step = WriteStep::none;
  int error = 0;
  bool ok() const { return step == WriteStep::none; }
};

// Where `name` is a symbolic link, its target is replaced the same way. Where
// it is not a regular file (a device, a FIFO), or the directory refuses a new
// file while the circle file itself is writable, the text is written straight
// into it, as a plain create-and-truncate would.
WriteOutcome write_circle_file(const std::string& name, const std::string& text);

}  // namespace common
