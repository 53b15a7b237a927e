/*
 * Checks how PointReader splits bytes into 32-bit integers, and which line and text its errors
 * report. The helpers turn a whole input into a list of strings, so values, final line and error
 * message are compared at once. Fixed tables state the rules, and random files then compare
 * read_integer with read_integer_literal as the reference. Nearly all inputs are repeated in
 * several piece sizes, because the place where a block ends must not change the tokens.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "farcircle.h"

using namespace farcircle;

namespace {

using Tokens = std::vector<std::string>;

// Every token of `text` read as far as it goes, the bytes arriving `piece` at a
// time; an error ends the list with "error: ...".
// With `literal`, through read_integer_literal alone; the list then ends
// with the line of the last token.
Tokens tokens_of(const std::string& text, std::size_t piece = SIZE_MAX, bool literal = false) {
  common::MemoryByteSource source(text, piece);
  PointReader reader(source);
  Tokens seen;
  try {
    std::int32_t value = 0;
    // Both calls return false at the end of the input and throw on a bad token, so the loop needs
    // no other exit.
    while (literal ? reader.read_integer_literal(value) : reader.read_integer(value))
      seen.push_back(std::to_string(value));
    // Recording the line lets a comparison of two lists catch a wrong token_line even when all
    // values agree.
    seen.push_back("end: line " + std::to_string(reader.token_line));
  } catch (const common::RunError& error) {
    seen.push_back("error: line " + std::to_string(error.line) + ": " + error.what);
  }
  return seen;
}

// Every token of `text` read as far as it goes; an error ends the list with "error: ...".
Tokens tokens_until_error(const std::string& text, std::size_t piece = SIZE_MAX) {
  // The list holds at least its closing entry, either "end: " or "error: ", so back() is valid
  // even for empty text. Removing just the "end: " entry lets the tables list plain tokens.
  Tokens seen = tokens_of(text, piece);
  if (seen.back().rfind("end: ", 0) == 0) seen.pop_back();
  return seen;
}

// A number ends at the first byte that cannot continue it, and the next token starts there without
// needing a blank. In "08" the leading 0 selects octal and 8 is no octal digit, giving 0 and 8;
// "019" gives 1 and 9. A bad token is quoted up to the next blank, Ctrl-Z or the end, so 12abc
// gives 12 and then an error for "abc".
TEST(FarcircleReader, TokenRules) {
  // Exactly at the limit of 40 shown bytes; rows with one byte more must be cut. A sign counts
  // towards the limit.
  const std::string forty_digits(40, '7'), forty_letters(40, 'y');
  const struct {
    std::string text;
    Tokens expected;
  } cases[] = {
      {"3\n1 2\r\n  -4\t+5\n", {"3", "1", "2", "-4", "5"}},
      {"010 012 0 07", {"8", "10", "0", "7"}},
      {"0x1f 0XFF -0x10 0x7fffffff", {"31", "255", "-16", "2147483647"}},
      {"08", {"0", "8"}},
      {"019", {"1", "9"}},
      {"-0 +0x0 -00", {"0", "0", "0"}},
      {"12abc", {"12", "error: line 1: \"abc\" is not an integer"}},
      {"1.5", {"1", "error: line 1: \".5\" is not an integer"}},
      {"1\n2\n  .5 7", {"1", "2", "error: line 3: \".5\" is not an integer"}},
      {"- 5", {"error: line 1: \"-\" is not an integer"}},
      {"+", {"error: line 1: \"+\" is not an integer"}},
      {"0x", {"error: line 1: \"0x\" is not an integer"}},
      {"0xg1", {"error: line 1: \"0xg1\" is not an integer"}},
      {"0x\x1a"
       "1",
       {"error: line 1: \"0x\" is not an integer"}},
      {"2147483647 -2147483648", {"2147483647", "-2147483648"}},
      {"2147483648", {"error: line 1: \"2147483648\" does not fit in 32 bits"}},
      {"-2147483649", {"error: line 1: \"-2147483649\" does not fit in 32 bits"}},
      {"0x100000000", {"error: line 1: \"0x100000000\" does not fit in 32 bits"}},
      {"037777777777", {"error: line 1: \"037777777777\" does not fit in 32 bits"}},
      {"99999999999999999999999", {"error: line 1: \"99999999999999999999999\" does not fit in 32 bits"}},
      {"99999999999x\"\\ 1", {"error: line 1: \"99999999999x\\x22\\x5c\" does not fit in 32 bits"}},
      // A token is shown whole up to 40 bytes, then cut with "...".
      {forty_digits, {"error: line 1: \"" + forty_digits + "\" does not fit in 32 bits"}},
      {forty_digits + "7", {"error: line 1: \"" + forty_digits + "...\" does not fit in 32 bits"}},
      {std::string(1000000, '9') + " 1",
       {"error: line 1: \"" + std::string(40, '9') + "...\" does not fit in 32 bits"}},
      {forty_letters, {"error: line 1: \"" + forty_letters + "\" is not an integer"}},
      {forty_letters + "z 1", {"error: line 1: \"" + forty_letters + "...\" is not an integer"}},
      {"-" + std::string(39, 'q'), {"error: line 1: \"-" + std::string(39, 'q') + "\" is not an integer"}},
      {"\xff\x80"
       "1",
       {"error: line 1: \"\\xff\\x801\" is not an integer"}},
      {"4 5\x1a 6 7", {"4", "5"}},
      {"4\x1a", {"4"}},
      {"", {}},
      {" \n\r\n\t ", {}},
      {"\v\f1\v", {"1"}},
      {std::string("1 \0 2", 5), {"1", "error: line 1: \"\\x00\" is not an integer"}},
      {std::string("1 2\0"
                   "3",
                   5),
       {"1", "2", "error: line 1: \"\\x003\" is not an integer"}},
  };
  // The failure text shows at most 60 bytes of the input, since one row is a million digits long.
  for (const auto& c : cases)
    for (std::size_t piece : {SIZE_MAX, std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}})
      EXPECT_EQ(tokens_until_error(c.text, piece), c.expected) << c.text.substr(0, 60) << " in pieces of " << piece;
}

// With 65530 blanks the first block ends after "-12345" and the 6 opens the next one; with 65533
// it ends after "-12" and with 65535 after the sign. With 65536 the token starts exactly at the
// second block.
TEST(FarcircleReader, TokenAcrossBlockBoundary) {
  // Pieces of 64 KiB put the boundaries inside these tokens.
  for (std::size_t pad : {65530u, 65533u, 65535u, 65536u}) {
    const std::string text = std::string(pad, ' ') + "-123456 0x1F 010\n";
    EXPECT_EQ(tokens_until_error(text, 65536), (Tokens{"-123456", "31", "8"})) << pad;
    EXPECT_EQ(tokens_until_error(text), (Tokens{"-123456", "31", "8"})) << pad;
  }
  const std::string bad = std::string(65534, '\n') + "7.25";
  EXPECT_EQ(tokens_until_error(bad, 65536), (Tokens{"7", "error: line 65535: \".25\" is not an integer"}));
  EXPECT_EQ(tokens_until_error(bad), (Tokens{"7", "error: line 65535: \".25\" is not an integer"}));
}

TEST(FarcircleReader, LineOfTheLastToken) {
  common::MemoryByteSource source("5\n\n6 \n\n\n");
  PointReader reader(source);
  std::int32_t value = 0;
  ASSERT_TRUE(reader.read_integer(value));
  ASSERT_TRUE(reader.read_integer(value));
  EXPECT_EQ(value, 6);
  EXPECT_FALSE(reader.read_integer(value));
  EXPECT_EQ(reader.token_line, 3);
}

// The pointer path must take exactly the tokens, lines and messages of the
// byte-wise reader: random files of the pieces that tell them apart, in blocks
// that end anywhere.
TEST(FarcircleReader, PointerPathMatchesBytewise) {
  // The order matters: the first twenty entries, up to "987654321", are drawn far more often than
  // the rest. Pieces are joined without separators, so "-" and "42" can form one token, and
  // "1234567890" followed by "1" one that overflows.
  const std::string pieces[] = {" ",
                                "  ",
                                "\n",
                                "\r\n",
                                "\t",
                                "\v",
                                "\f",
                                "-",
                                "+",
                                "0",
                                "00",
                                "07",
                                "08",
                                "09",
                                "0x",
                                "0X1f",
                                "0xFFFFFFFF",
                                "1",
                                "42",
                                "987654321",
                                "1234567890",
                                "2147483647",
                                "2147483648",
                                "-2147483648",
                                "-2147483649",
                                "99999999999",
                                "4294967296",
                                ".",
                                "5.",
                                "a",
                                "Z",
                                "\x1a",
                                std::string(1, '\0'),
                                "\xff",
                                "\"",
                                std::string(45, '3'),
                                std::string(45, 'q')};
  // The fixed seed makes a failing file come up again on the next run.
  std::mt19937 random(20240611);
  for (int file = 0; file < 3000; ++file) {
    std::string text;
    const int length = static_cast<int>(random() % 40);
    for (int k = 0; k < length; ++k) {
      // Mostly well-formed numbers and blanks, so that errors come late.
      const std::size_t pick = random() % 4 == 0 ? random() % std::size(pieces) : random() % 20;
      text += pieces[pick];
    }
    // The expected list comes from the byte-wise path with no limit on the piece size. It includes
    // the last token's line or the error, so both paths must also stop at the same place.
    const Tokens expected = tokens_of(text, SIZE_MAX, true);
    for (std::size_t piece : {SIZE_MAX, std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{11}})
      ASSERT_EQ(tokens_of(text, piece), expected) << text << " in pieces of " << piece;
  }
  // Numbers of every length from 1 to 12 digits, each digit anywhere in a
  // word of eight, ended by every kind of byte that can follow a digit run.
  const std::string ends[] = {" ", "\n", "\r\n", "-", "+", "x", ".", "\x1a", std::string(1, '\0'), "\xb9", "/", ":"};
  for (int file = 0; file < 300; ++file) {
    std::string text;
    while (text.size() < 2000) {
      // A third of the numbers get a sign, plus or minus with equal chance.
      if (random() % 3 == 0) text += random() % 2 ? "-" : "+";
      const int length = 1 + static_cast<int>(random() % 12);
      // The first digit is not 0, which would select octal or hexadecimal and cut the run of
      // decimal digits short. Ten digits may or may not fit in 32 bits, while eleven and twelve do
      // not.
      text += static_cast<char>('1' + random() % 9);
      for (int k = 1; k < length; ++k) text += static_cast<char>('0' + random() % 10);
      // About one number in fifty is followed by an entry of ends, the others by one to three
      // blanks. In ASCII "/" and ":" are the neighbours of the digits, and \xb9 is "9" with the
      // high bit set, so a careless digit test would accept them.
      text += random() % 50 == 0 ? ends[random() % std::size(ends)] : std::string(1 + random() % 3, ' ');
    }
    const Tokens expected = tokens_of(text, SIZE_MAX, true);
    // A piece of 16 is two words of eight; 17 and 29 are no multiples of eight, so the block ends
    // shift against the words.
    for (std::size_t piece : {SIZE_MAX, std::size_t{16}, std::size_t{17}, std::size_t{29}})
      ASSERT_EQ(tokens_of(text, piece), expected) << text << " in pieces of " << piece;
  }
}

}  // namespace
