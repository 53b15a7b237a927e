/*
 * Escapes a token byte by byte, so that no control byte reaches a message.
 */
#include "quote.h"

namespace common {

std::string quoted_token(std::string_view shown, bool more) {
  if (shown.size() > quote_limit) {
    shown = shown.substr(0, quote_limit);
    more = true;
  }
  static const char hex[] = "0123456789abcdef";
  std::string text = "\"";
  for (const unsigned char byte : shown) {
    if (byte >= 32 && byte < 127 && byte != '"' && byte != '\\') {
      text += static_cast<char>(byte);
    } else {
      text += "\\x";
      // The byte is unsigned, so both indexes stay within 0 to 15: a line feed, 10, gives \x0a.
      text += hex[byte >> 4];
      text += hex[byte & 15];
    }
  }
  return text + (more ? "...\"" : "\"");
}

}  // namespace common
