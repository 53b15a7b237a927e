// Stand-in programs for --bin DIR: shell scripts in DIR/NAME/NAME, in a fresh directory that
// goes when the object does.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

// name -> the script's body, run by /bin/sh
using Scripts = std::map<std::string, std::string>;

struct FakePrograms {
  std::filesystem::path dir;
  explicit FakePrograms(const Scripts& scripts) {
    char pattern[] = "/tmp/circles-fake-XXXXXX";
    dir = mkdtemp(pattern);
    for (const auto& [name, body] : scripts) {
      std::filesystem::create_directory(dir / name);
      std::filesystem::path script = dir / name / name;
      std::ofstream(script) << "#!/bin/sh\n" << body << "\n";
      chmod(script.c_str(), 0755);
    }
  }
  ~FakePrograms() { std::filesystem::remove_all(dir); }
  std::string read(const std::string& name) const {
    std::ifstream in(dir / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
};
