#include "platform/rtl/MappedBuffer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace platform {

TMappedBuffer::TMappedBuffer(size_t size, TFill fill) {
  if (size == 0) return;
  const int flags = MAP_PRIVATE | MAP_ANONYMOUS | (fill == TFill::Now ? MAP_POPULATE : 0);
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, flags, -1, 0);
  if (p == MAP_FAILED) return;
  FData = static_cast<uint8_t*>(p);
  FSize = size;
}

TMappedBuffer::~TMappedBuffer() { Reset(); }

TMappedBuffer::TMappedBuffer(TMappedBuffer&& other) noexcept
    : FData(std::exchange(other.FData, nullptr)), FSize(std::exchange(other.FSize, 0)) {}

TMappedBuffer& TMappedBuffer::operator=(TMappedBuffer&& other) noexcept {
  if (this != &other) {
    Reset();
    FData = std::exchange(other.FData, nullptr);
    FSize = std::exchange(other.FSize, 0);
  }
  return *this;
}

void TMappedBuffer::Reset() {
  if (FData != nullptr) munmap(FData, FSize);
  FData = nullptr;
  FSize = 0;
}

TMappedFile::TMappedFile(const std::string& Path) {
  const int fd = open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    void* p = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (p != MAP_FAILED) {
      FData = static_cast<uint8_t*>(p);
      FSize = size_t(st.st_size);
    }
  }
  close(fd);
}

TMappedFile::~TMappedFile() {
  if (FData != nullptr) munmap(FData, FSize);
}

}  // namespace platform
