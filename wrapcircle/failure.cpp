#include <cerrno>
#include <cfenv>

#include "wrapcircle.h"

namespace wrapcircle {

common::RunError failure(const char* file, std::int64_t line, const std::string& what, const std::string& text) {
  common::RunError error = common::file_error(file, line, what);
  error.detail = text;
  error.stream = common::Stream::standard_output;
  return error;
}

common::RunError io_error(const char* file, std::int64_t line, int code) {
  return failure(file, line, "I/O error " + std::to_string(code), io_error_text(code) + ".");
}

common::RunError run_time_error(int code, const char* text) {
  return failure(point_file_name, 0, "run-time error " + std::to_string(code), text);
}

int io_error_code(int error_number, bool writing) {
  switch (error_number) {
    case ENOENT: return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return 5;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return 101;
    default: return writing ? 29 : 30;  // write fault, read fault
  }
}

std::string io_error_text(int code) {
  switch (code) {
    case 2: return "File not found";
    case 3: return "Invalid filename";
    case 4: return "Too many open files";
    case 5: return "File access denied";
    case 100: return "Read beyond end of file";
    case 101: return "Disk full";
    case 106: return "Invalid numeric input";
    default: return "I/O error " + std::to_string(code);
  }
}

// Coordinates of extreme size can overflow a square or underflow a length to
// zero; the walk and the iteration would then compare NaNs and could loop for
// ever, so a faulted operation ends the run the way an unmasked x87 fault does.
void check_arithmetic() {
  const int raised = std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID);
  if (raised == 0) return;
  if (raised & FE_OVERFLOW) throw run_time_error(205, "Floating point overflow.");
  if (raised & FE_DIVBYZERO) throw run_time_error(200, "Floating point division by zero.");
  throw run_time_error(207, "Invalid floating point operation.");
}

}  // namespace wrapcircle
