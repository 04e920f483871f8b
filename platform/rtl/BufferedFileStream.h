// A file stream read and written through a buffer, so that readers taking a few bytes
// at a time make one system call per buffer, not per value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/rtl/BinaryStream.h"

namespace platform {

class TBufferedFileStream : public TStream {
 public:
  static constexpr size_t kDefaultBufferSize = 32768;

  // Raises as TFileStream does when the file cannot be opened or created.
  TBufferedFileStream(const std::filesystem::path& fileName, FileMode mode,
                      size_t bufferSize = kDefaultBufferSize);
  // Writes what is left in the buffer; a failure there cannot be reported: call Flush.
  ~TBufferedFileStream() override;

  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  // Hands the buffered writes to the file; raises EStreamError when that fails.
  void Flush();
  const std::filesystem::path& FileName() const { return FFile.FileName(); }

 private:
  // Forgets the read-ahead, leaving the file at the logical position.
  void DropReadAhead();

  TFileStream FFile;
  std::vector<uint8_t> FBuffer;
  // Read-ahead: FBuffer[FReadPos, FReadEnd) are the bytes after the logical position.
  size_t FReadPos = 0;
  size_t FReadEnd = 0;
  // Writes waiting: FBuffer[0, FWriteUsed) go at the file's position.
  size_t FWriteUsed = 0;
  // Where the file itself stands, kept here so that asking the position costs no call.
  int64_t FFilePos = 0;
};

}  // namespace platform
