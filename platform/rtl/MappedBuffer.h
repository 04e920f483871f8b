// TMappedBuffer: a large block of memory taken straight from the kernel. Freeing
// hands it back whole, and pages never written never become resident. The heap
// allocator would keep a freed page-sized block and give its resident pages to the
// next request, so a page picture and the buffers beside it add up at the peak.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class TMappedBuffer {
 public:
  TMappedBuffer() = default;
  enum class TFill { OnWrite, Now };
  // Zero-filled; empty when the size is 0 or the memory is not to be had. Memory about
  // to be written whole is better mapped in at once (TFill::Now) than a page at a time.
  explicit TMappedBuffer(size_t size, TFill fill = TFill::OnWrite);
  ~TMappedBuffer();
  TMappedBuffer(TMappedBuffer&& other) noexcept;
  TMappedBuffer& operator=(TMappedBuffer&& other) noexcept;
  TMappedBuffer(const TMappedBuffer&) = delete;
  TMappedBuffer& operator=(const TMappedBuffer&) = delete;

  uint8_t* Data() const { return FData; }
  size_t Size() const { return FSize; }
  explicit operator bool() const { return FData != nullptr; }
  // Gives the memory back now.
  void Reset();

 private:
  uint8_t* FData = nullptr;
  size_t FSize = 0;
};

// A file's bytes mapped read-only: nothing is copied, and only the pages read become
// resident, taken from the page cache. A large font of which a few tables are read costs
// those tables alone.
class TMappedFile {
 public:
  TMappedFile() = default;
  // Empty when the file cannot be opened or mapped, or is empty.
  explicit TMappedFile(const std::string& Path);
  ~TMappedFile();
  TMappedFile(const TMappedFile&) = delete;
  TMappedFile& operator=(const TMappedFile&) = delete;

  const uint8_t* Data() const { return FData; }
  size_t Size() const { return FSize; }
  explicit operator bool() const { return FData != nullptr; }

 private:
  uint8_t* FData = nullptr;
  size_t FSize = 0;
};

}  // namespace platform
