#include "platform/rtl/BufferedFileStream.h"

#include <algorithm>
#include <cstring>

namespace platform {

TBufferedFileStream::TBufferedFileStream(const std::filesystem::path& fileName, FileMode mode, size_t bufferSize)
    : FFile(fileName, mode), FBuffer(std::max<size_t>(bufferSize, 16)) {}

TBufferedFileStream::~TBufferedFileStream() {
  try {
    Flush();
  } catch (...) {
    // Nothing can be reported from a destructor; callers that care call Flush.
  }
}

void TBufferedFileStream::Flush() {
  if (FWriteUsed == 0) return;
  const size_t used = FWriteUsed;
  FWriteUsed = 0;
  FFile.WriteBuffer(FBuffer.data(), used);
  FFilePos += static_cast<int64_t>(used);
}

void TBufferedFileStream::DropReadAhead() {
  if (FReadEnd > FReadPos)
    FFilePos = FFile.Seek(FFilePos - static_cast<int64_t>(FReadEnd - FReadPos), SeekOrigin::Beginning);
  FReadPos = FReadEnd = 0;
}

size_t TBufferedFileStream::Read(void* buffer, size_t count) {
  Flush();
  auto* out = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < count) {
    if (FReadPos == FReadEnd) {
      FReadPos = FReadEnd = 0;
      // Large reads go straight to the file.
      if (count - done >= FBuffer.size()) {
        const size_t got = FFile.Read(out + done, count - done);
        FFilePos += static_cast<int64_t>(got);
        done += got;
        if (got == 0) break;
        continue;
      }
      FReadEnd = FFile.Read(FBuffer.data(), FBuffer.size());
      FFilePos += static_cast<int64_t>(FReadEnd);
      if (FReadEnd == 0) break;
    }
    const size_t n = std::min(count - done, FReadEnd - FReadPos);
    std::memcpy(out + done, FBuffer.data() + FReadPos, n);
    FReadPos += n;
    done += n;
  }
  return done;
}

size_t TBufferedFileStream::Write(const void* buffer, size_t count) {
  DropReadAhead();
  if (count >= FBuffer.size()) {
    Flush();
    FFile.WriteBuffer(buffer, count);
    FFilePos += static_cast<int64_t>(count);
    return count;
  }
  if (FWriteUsed + count > FBuffer.size()) Flush();
  std::memcpy(FBuffer.data() + FWriteUsed, buffer, count);
  FWriteUsed += count;
  return count;
}

int64_t TBufferedFileStream::Seek(int64_t offset, SeekOrigin origin) {
  const int64_t logical = FFilePos - static_cast<int64_t>(FReadEnd - FReadPos) + static_cast<int64_t>(FWriteUsed);
  if (origin == SeekOrigin::Current && offset == 0) return logical;
  Flush();
  if (origin != SeekOrigin::End) {
    // Within the read-ahead no system call is needed.
    const int64_t target = origin == SeekOrigin::Current ? logical + offset : offset;
    const int64_t bufferStart = FFilePos - static_cast<int64_t>(FReadEnd);
    if (FReadEnd > 0 && target >= bufferStart && target <= FFilePos) {
      FReadPos = static_cast<size_t>(target - bufferStart);
      return target;
    }
    DropReadAhead();
    FFilePos = FFile.Seek(target, SeekOrigin::Beginning);
    return FFilePos;
  }
  DropReadAhead();
  FFilePos = FFile.Seek(offset, origin);
  return FFilePos;
}

}  // namespace platform
