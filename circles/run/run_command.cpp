// circles run: one program on the user's own files. circles becomes the program (exec), so the
// program keeps its process, its streams, the signals it receives and its exit status, and
// nothing of circles stays between it and the user.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "circles/run/run.h"

namespace circles {

namespace fs = std::filesystem;

namespace {

// Above the statuses the programs use, as env(1) and timeout(1) do for their own failures.
const int wrong_command_line = 125, cannot_start = 126, not_found = 127;

std::string program_names(const char* last_separator) {
  std::string names;
  for (std::size_t i = 0; i < methods.size(); ++i) {
    names += (i == 0 ? "" : i + 1 == methods.size() ? last_separator : ", ") + std::string(methods[i].name);
  }
  return names;
}

std::string run_help() {
  return "usage: circles run [--bin DIR] NAME [DIR]\n"
         "Runs the program NAME in DIR (default: the current directory) as if it had been started\n"
         "there: it reads its point file and writes its circle file in DIR, keeps the standard input,\n"
         "output and error, and its exit status is the exit status of circles run.\n"
         "\n"
         "  NAME       " +
         program_names(" or ") +
         "\n"
         "  --bin DIR  run DIR/NAME/NAME or DIR/NAME instead of the installed program\n"
         "\n"
         "Exit status: the program's; 125 for a wrong command line or a DIR that cannot be entered,\n"
         "126 when the program cannot be started, 127 when it is not found.\n";
}

int wrong(const std::string& what) {
  fprintf(stderr, "circles: %s\nTry 'circles run --help'.\n", what.c_str());
  return wrong_command_line;
}

}  // namespace

int run_command(int argc, char** argv) {
  std::string bin_dir;
  std::vector<std::string> operands;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      operands.push_back(arg);
    } else if (arg == "--") {
      options_ended = true;
    } else if (arg == "--help" || arg == "-h") {
      fputs(run_help().c_str(), stdout);
      return 0;
    } else if (arg == "--bin") {
      if (++i == argc) return wrong("option '--bin' needs a directory");
      bin_dir = argv[i];  // given again, the last one holds
    } else if (arg.starts_with("--bin=")) {
      bin_dir = arg.substr(6);
    } else {
      return wrong("unknown option '" + arg + "'");
    }
  }
  if (operands.empty()) return wrong("no program given; one of " + program_names(", "));
  if (operands.size() > 2) return wrong("unexpected argument '" + operands[2] + "'; the programs take none");
  const std::string& name = operands[0];
  const Method* method = find_method(name);
  if (!method) return wrong("unknown program '" + name + "'; one of " + program_names(", "));

  // Found before the change of directory, which a relative --bin is relative to.
  const fs::path found = program_path(*method, bin_dir);
  std::error_code unknown_directory;
  const fs::path absolute = fs::absolute(found, unknown_directory);
  const std::string program = (unknown_directory ? found : absolute).string();
  if (operands.size() == 2) {
    const std::string& dir = operands[1];
    if (chdir(dir.c_str()) != 0) {
      fprintf(stderr, "circles: %s: cannot enter the directory: %s\n", dir.c_str(), strerror(errno));
      return wrong_command_line;
    }
    // A shell that starts a program in a directory tells it so in PWD.
    if (getenv("PWD")) {
      std::error_code error;
      const fs::path here = fs::current_path(error);
      if (!error) setenv("PWD", here.c_str(), 1);
    }
  }
  char* const program_argv[] = {const_cast<char*>(method->name), nullptr};
  execv(program.c_str(), program_argv);
  const int error = errno;
  fprintf(stderr, "circles: %s: %s\n", program.c_str(),
          error == ENOENT ? "not found (build it first, or give --bin DIR)" : strerror(error));
  return error == ENOENT ? not_found : cannot_start;
}

}  // namespace circles
