#include <cerrno>
#include <cfenv>
#include <cstdio>
#include <cstdlib>

#include "wrapcircle.h"

void stop(const std::string& where, const std::string& text) {
  const std::string message = "wrapcircle: " + where + "\n" + text + "\n";
  std::fwrite(message.data(), 1, message.size(), stdout);
  std::fflush(stdout);
  std::exit(1);
}

void stop_on_io_error(const char* file, int line, int code) {
  std::string where = file;
  if (line > 0) where += ": line " + std::to_string(line);
  where += ": I/O error " + std::to_string(code);
  stop(where, io_error_text(code) + ".");
}

int io_error_code(int error_number, bool writing) {
  switch (error_number) {
    case ENOENT:
      return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return 5;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return 101;
    default:
      return writing ? 29 : 30;  // write fault, read fault
  }
}

std::string io_error_text(int code) {
  switch (code) {
    case 2:
      return "File not found";
    case 3:
      return "Invalid filename";
    case 4:
      return "Too many open files";
    case 5:
      return "File access denied";
    case 100:
      return "Read beyond end of file";
    case 101:
      return "Disk full";
    case 106:
      return "Invalid numeric input";
    default:
      return "I/O error " + std::to_string(code);
  }
}

// Coordinates of extreme size can overflow a square or underflow a length to
// zero; the walk and the iteration would then compare NaNs and could loop for
// ever, so a faulted operation ends the run the way an unmasked x87 fault does.
void check_arithmetic() {
  const int raised = std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID);
  if (raised == 0) return;
  const std::string where = std::string(point_file_name) + ": run-time error ";
  if (raised & FE_OVERFLOW) stop(where + "205", "Floating point overflow.");
  if (raised & FE_DIVBYZERO) stop(where + "200", "Floating point division by zero.");
  stop(where + "207", "Invalid floating point operation.");
}
