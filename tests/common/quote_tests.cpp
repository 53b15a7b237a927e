/*
 * Runs common::quoted_token over a table and compares whole results: quotes, backslashes and bytes
 * outside printable ASCII come back as \x and two hex digits inside double quotes.
 */
#include <gtest/gtest.h>

#include "quote.h"

TEST(CommonQuote, EscapesEveryByteOutsidePrintableAscii) {
  struct Case {
    std::string shown;
    // True adds "..." even when shown is empty or just 40 bytes long.
    bool more;
    std::string quoted;
  } cases[] = {
      {".5", false, "\".5\""},
      {"a\"b\\c", false, "\"a\\x22b\\x5cc\""},
      {std::string("\x01\x7f\xff\0", 4), false, "\"\\x01\\x7f\\xff\\x00\""},
      {std::string(40, '7'), false, "\"" + std::string(40, '7') + "\""},
      {std::string(40, '7'), true, "\"" + std::string(40, '7') + "...\""},
      {std::string(41, '7'), false, "\"" + std::string(40, '7') + "...\""},
      {"", true, "\"...\""},
  };
  for (const Case& c : cases) EXPECT_EQ(common::quoted_token(c.shown, c.more), c.quoted);
}
