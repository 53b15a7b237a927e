// The point file is text in lines that end at CR (an LF right after the CR
// belongs to the line end; an LF alone does not end a line). Byte 26 ends the
// file. An integer is read past blanks and line ends in front of it.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "program.h"

namespace {

constexpr std::size_t BlockSize = 1 << 16;
constexpr int EndOfFile = -1;
constexpr int CtrlZ = 26;
constexpr std::size_t ShownTokenBytes = 40;  // a longer token is cut in messages

std::FILE* PointFile = nullptr;
unsigned char Block[BlockSize];
std::size_t BlockPos = 0;
std::size_t BlockLen = 0;
bool Ended = false;
std::int64_t Line = 1;
bool SawLoneLF = false;  // explains a file that seems to end too early

int Peek() {
  if (Ended) return EndOfFile;
  if (BlockPos == BlockLen) {
    BlockPos = 0;
    BlockLen = std::fread(Block, 1, BlockSize, PointFile);
    if (BlockLen == 0) {
      if (std::ferror(PointFile)) Fail(PointFileName, std::string("cannot read: ") + std::strerror(errno));
      Ended = true;
      return EndOfFile;
    }
  }
  if (Block[BlockPos] == CtrlZ) {
    Ended = true;
    return EndOfFile;
  }
  return Block[BlockPos];
}

// Consumes the byte Peek returned, counting line ends.
void Advance(int c) {
  ++BlockPos;
  if (c == '\r') {
    ++Line;
    if (Peek() == '\n') ++BlockPos;
  } else if (c == '\n') {
    SawLoneLF = true;
  }
}

bool IsBlank(int c) { return c >= 0 && c <= ' '; }

std::string Shown(const std::string& token, bool cut) {
  std::string text = "\"";
  for (unsigned char c : token) {
    if (c < 127) {
      text += static_cast<char>(c);
    } else {
      static const char Hex[] = "0123456789abcdef";
      text += "\\x";
      text += Hex[c >> 4];
      text += Hex[c & 15];
    }
  }
  return text + (cut ? "...\"" : "\"");
}

}  // namespace

void Fail(const char* file, const std::string& what) {
  const std::string message = std::string("program: ") + file + ": " + what + "\n";
  std::fputs(message.c_str(), stderr);
  std::exit(1);
}

void FailAtLine(const std::string& what) { Fail(PointFileName, "line " + std::to_string(Line) + ": " + what); }

void FailAtEnd(const std::string& expected) {
  std::string what = "the file ends where " + expected + " is expected";
  if (SawLoneLF) what += "; lines must end with CR LF (an LF alone does not end a line)";
  FailAtLine(what);
}

void OpenPointFile() {
  PointFile = std::fopen(PointFileName, "rb");
  if (!PointFile) Fail(PointFileName, std::string("cannot open: ") + std::strerror(errno));
}

void ClosePointFile() {
  std::fclose(PointFile);
  PointFile = nullptr;
}

bool ReadInteger(std::int32_t& value) {
  int c = Peek();
  while (IsBlank(c)) {
    Advance(c);
    c = Peek();
  }
  if (c == EndOfFile) return false;

  // The token is the whole run of non-blank bytes: an optional sign, then digits.
  std::string token;
  bool cut = false;
  bool negative = false;
  bool digits = false;
  bool wellFormed = true;
  bool fits = true;
  std::int64_t magnitude = 0;
  for (; c != EndOfFile && !IsBlank(c); c = Peek()) {
    Advance(c);
    if (token.size() < ShownTokenBytes) token += static_cast<char>(c);
    else cut = true;
    if ((c == '+' || c == '-') && token.size() == 1) {
      negative = c == '-';
    } else if (c >= '0' && c <= '9') {
      digits = true;
      magnitude = magnitude * 10 + (c - '0');
      if (magnitude > (std::int64_t{1} << 31)) {
        fits = false;
        magnitude = std::int64_t{1} << 31;  // stays saturated, never overflows
      }
    } else {
      wellFormed = false;
    }
  }
  if (!wellFormed || !digits) FailAtLine(Shown(token, cut) + " is not an integer");
  const std::int64_t signedValue = negative ? -magnitude : magnitude;
  if (!fits || signedValue > std::numeric_limits<std::int32_t>::max())
    FailAtLine(Shown(token, cut) + " does not fit in 32 bits");
  value = static_cast<std::int32_t>(signedValue);
  return true;
}

void SkipLine() {
  for (int c = Peek(); c != EndOfFile; c = Peek()) {
    Advance(c);
    if (c == '\r') return;
  }
}
