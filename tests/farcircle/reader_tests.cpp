#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "farcircle.h"

namespace {

// Every token of `text` read as far as it goes; an error ends the list with "error: ...".
std::vector<std::string> tokens_of(const std::string& text) {
  char path[] = "/tmp/farcircle-reader-XXXXXX";
  const int fd = mkstemp(path);
  std::ofstream(path, std::ios::binary) << text;
  close(fd);
  std::vector<std::string> seen;
  open_point_file(path);
  try {
    int32_t value = 0;
    while (read_integer(value)) seen.push_back(std::to_string(value));
  } catch (const RunError& error) {
    seen.push_back("error: line " + std::to_string(error.line) + ": " + error.what);
  }
  close_point_file();
  unlink(path);
  return seen;
}

using Tokens = std::vector<std::string>;

TEST(Reader, TokenRules) {
  const struct {
    std::string text;
    Tokens expected;
  } cases[] = {
      {"3\n1 2\r\n  -4\t+5\n", {"3", "1", "2", "-4", "5"}},
      {"010 012 0 07", {"8", "10", "0", "7"}},
      {"0x1f 0XFF -0x10 0x7fffffff", {"31", "255", "-16", "2147483647"}},
      {"08", {"0", "8"}},
      {"019", {"1", "9"}},
      {"12abc", {"12", "error: line 1: \"abc\" is not an integer"}},
      {"1.5", {"1", "error: line 1: \".5\" is not an integer"}},
      {"1\n2\n  .5 7", {"1", "2", "error: line 3: \".5\" is not an integer"}},
      {"- 5", {"error: line 1: \"-\" is not an integer"}},
      {"+", {"error: line 1: \"+\" is not an integer"}},
      {"0x", {"error: line 1: \"0x\" is not an integer"}},
      {"0xg1", {"error: line 1: \"0xg1\" is not an integer"}},
      {"2147483647 -2147483648", {"2147483647", "-2147483648"}},
      {"2147483648", {"error: line 1: \"2147483648\" does not fit in 32 bits"}},
      {"-2147483649", {"error: line 1: \"-2147483649\" does not fit in 32 bits"}},
      {"0x100000000", {"error: line 1: \"0x100000000\" does not fit in 32 bits"}},
      {"99999999999999999999999", {"error: line 1: \"99999999999999999999999\" does not fit in 32 bits"}},
      {"4 5\x1a 6 7", {"4", "5"}},
      {"4\x1a", {"4"}},
      {"", {}},
      {" \n\r\n\t ", {}},
      {std::string("1 \0 2", 5), {"1", "error: line 1: \"\\x00\" is not an integer"}},
  };
  for (const auto& c : cases) EXPECT_EQ(tokens_of(c.text), c.expected) << c.text;
}

TEST(Reader, TokenAcrossBlockBoundary) {
  // The reader works in 64 KiB blocks; these tokens straddle the first boundary.
  for (size_t pad : {65530u, 65533u, 65535u, 65536u}) {
    const std::string text = std::string(pad, ' ') + "-123456 0x1F 010\n";
    EXPECT_EQ(tokens_of(text), (Tokens{"-123456", "31", "8"})) << pad;
  }
  const std::string bad = std::string(65534, '\n') + "7.25";
  EXPECT_EQ(tokens_of(bad), (Tokens{"7", "error: line 65535: \".25\" is not an integer"}));
}

}  // namespace
