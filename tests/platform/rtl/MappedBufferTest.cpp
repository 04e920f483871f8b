// Large buffers from the kernel: only written pages become resident, and freeing
// hands the whole block back.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/MappedBuffer.h"
#include "tests/support/TestSupport.h"

namespace {

// mincore works in whole pages, so the sizes and offsets in these tests are built from this value
// and not from a fixed 4096.
size_t PageSize() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

// Resident pages of [data, data + size), or -1 when the range is not mapped.
int ResidentPages(const uint8_t* data, size_t size) {
  // One flag per page touched, rounded up: 3 pages and 1 byte need 4 flags. mincore also wants
  // data on a page boundary.
  std::vector<unsigned char> flags((size + PageSize() - 1) / PageSize());
  // ENOMEM is how mincore reports unmapped pages; another error gives -2, so that a misaligned
  // address cannot pass for an unmapped one.
  if (mincore(const_cast<uint8_t*>(data), size, flags.data()) != 0) return errno == ENOMEM ? -1 : -2;
  int resident = 0;
  // Only the lowest bit of a flag is defined, so the others are masked off.
  for (unsigned char f : flags) resident += f & 1;
  return resident;
}

TEST(MappedBuffer, OnlyWrittenPagesAreResidentAndResetHandsTheBlockBack) {
  const size_t size = 64 * PageSize();
  platform::TMappedBuffer buffer(size);
  ASSERT_TRUE(buffer);
  ASSERT_EQ(buffer.Size(), size);
  EXPECT_EQ(ResidentPages(buffer.Data(), size), 0);
  buffer.Data()[0] = 1;
  buffer.Data()[10 * PageSize() + 5] = 2;
  EXPECT_EQ(ResidentPages(buffer.Data(), size), 2);
  // These reads come after the page count, since reading an untouched page may bring it in and
  // change the count.
  EXPECT_EQ(buffer.Data()[1], 0);  // zero-filled
  EXPECT_EQ(buffer.Data()[size - 1], 0);

  // Kept because Reset clears Data(). Afterwards the address is only asked about, not read
  // through.
  const uint8_t* data = buffer.Data();
  buffer.Reset();
  EXPECT_FALSE(buffer);
  EXPECT_EQ(buffer.Size(), 0u);
  EXPECT_EQ(ResidentPages(data, size), -1);  // unmapped
}

TEST(MappedBuffer, FilledNowIsResidentWholeAndZero) {
  const size_t size = 8 * PageSize();
  const platform::TMappedBuffer buffer(size, platform::TMappedBuffer::TFill::Now);
  ASSERT_TRUE(buffer);
  EXPECT_EQ(ResidentPages(buffer.Data(), size), 8);
  // A step just under 512 lands in each page several times, at shifting offsets.
  for (size_t i = 0; i < size; i += 511) ASSERT_EQ(buffer.Data()[i], 0) << i;
}

TEST(MappedBuffer, MovesHandOverTheBlockAndEmptySizesGiveNone) {
  EXPECT_FALSE(platform::TMappedBuffer(0));
  // One byte over three pages puts the last byte, index 3 * PageSize(), on a fourth page.
  platform::TMappedBuffer a(3 * PageSize() + 1);
  ASSERT_TRUE(a);
  a.Data()[3 * PageSize()] = 7;
  platform::TMappedBuffer b(std::move(a));
  EXPECT_FALSE(a);
  ASSERT_TRUE(b);
  EXPECT_EQ(b.Size(), 3 * PageSize() + 1);
  EXPECT_EQ(b.Data()[3 * PageSize()], 7);

  platform::TMappedBuffer c(PageSize());
  const uint8_t* old = c.Data();
  c = std::move(b);
  EXPECT_EQ(ResidentPages(old, PageSize()), -1);  // the block it held went back
  EXPECT_FALSE(b);
  EXPECT_EQ(c.Data()[3 * PageSize()], 7);
}

TEST(MappedFile, GivesTheFileBytesAndNothingForWhatIsNoFileWithBytes) {
  tests::TempDir dir;
  const size_t size = 32 * PageSize() + 3;
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = char(i * 7 + 1);
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // it is mapped.
  std::ofstream(dir / "f.bin", std::ios::binary) << bytes;
  const platform::TMappedFile file((dir / "f.bin").string());
  ASSERT_TRUE(file);
  ASSERT_EQ(file.Size(), size);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.Data()), size), bytes);

  std::ofstream(dir / "empty.bin", std::ios::binary);
  // A folder (the empty name) is no file either.
  for (const std::string& name : {std::string("missing.bin"), std::string("empty.bin"), std::string()}) {
    SCOPED_TRACE(name);
    const platform::TMappedFile none((dir / name).string());
    EXPECT_FALSE(none);
    EXPECT_EQ(none.Data(), nullptr);
    EXPECT_EQ(none.Size(), 0u);
  }
}

}  // namespace
