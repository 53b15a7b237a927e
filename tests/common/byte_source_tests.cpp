/*
 * Feeds in-memory strings through BlockReader and compares what comes out with the input. The
 * piece size varies so that reads end at different places in the same text. A last case uses a
 * source that fails.
 */
#include <gtest/gtest.h>

#include <string>

#include "byte_source.h"

using common::BlockReader;
using common::MemoryByteSource;

namespace {

// at_end() has to run before each read through next, which is advanced by hand here.
std::string drain(BlockReader& reader) {
  std::string text;
  while (!reader.at_end()) text += static_cast<char>(*reader.next++);
  return text;
}

}  // namespace

TEST(CommonBlockReader, DeliversEveryByteWhateverThePieces) {
  const std::string bytes = "12 -3\r\n4 5\n";
  for (std::size_t piece : {1u, 2u, 3u, 7u, 100u}) {
    MemoryByteSource source(bytes, piece);
    BlockReader reader(source, false, 4);
    EXPECT_EQ(drain(reader), bytes) << "piece " << piece;
    EXPECT_EQ(reader.peek(), -1);
  }
}

TEST(CommonBlockReader, CtrlZEndsTheInputOnlyWhenAsked) {
  const std::string bytes = std::string("1 2") + char(26) + "3 4";
  for (std::size_t piece : {1u, 3u, 64u}) {
    MemoryByteSource ends(bytes, piece);
    BlockReader stopping(ends, true, 8);
    EXPECT_EQ(drain(stopping), "1 2");
    MemoryByteSource goes_on(bytes, piece);
    BlockReader plain(goes_on, false, 8);
    EXPECT_EQ(drain(plain), bytes);
  }
}

TEST(CommonBlockReader, NulBytesAreOrdinaryBytes) {
  // The length 3 is needed because the constructor would otherwise stop at the NUL.
  const std::string bytes("a\0b", 3);
  MemoryByteSource source(bytes);
  BlockReader reader(source, true);
  EXPECT_EQ(drain(reader), bytes);
}

TEST(CommonBlockReader, AFailedReadThrowsItsErrno) {
  struct Failing : common::ByteSource {
    // Zero bytes with error 5, so the 5 must reappear in the exception.
    common::Chunk read(unsigned char*, std::size_t) override { return {0, 5}; }
  } source;
  BlockReader reader(source, false);
  try {
    reader.peek();
    FAIL() << "no failure";
  } catch (const common::ReadFailure& failure) {
    EXPECT_EQ(failure.error, 5);
  }
}
