// Streams over GIF data sub-blocks: the reader hands out the bytes of a chain of
// length-prefixed blocks up to its terminator, the writer cuts what it is given
// into blocks of at most 255 bytes.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/rtl/BinaryStream.h"

namespace vyk {

class TGIFStream : public platform::TStream {
 public:
  explicit TGIFStream(platform::TStream* Stream) : FStream(Stream) {}
  // Sub-block streams only move forward; Seek answers the position without moving.
  int64_t Seek(int64_t Offset, platform::SeekOrigin Origin) override;

 protected:
  platform::TStream* FStream;  // not owned
  int64_t FPosition = 0;       // bytes handed through so far
};

class TGIFReader : public TGIFStream {
 public:
  TGIFReader(platform::TStream* Stream, int32_t BufferSize);

  size_t Read(void* Buffer, size_t Count) override;
  size_t Write(const void*, size_t) override { return 0; }
  // Passes over the rest of the blocks up to and including the terminator.
  void SkipData();
  bool Eof() const { return FEOF && FBufferCount == 0; }

 private:
  void Refill();

  std::unique_ptr<uint8_t[]> FBuffer;
  const uint8_t* FData = nullptr;
  int32_t FBufferSize;
  int32_t FBufferCount = 0;
  bool FEOF = false;
};

class TGIFWriter : public TGIFStream {
 public:
  explicit TGIFWriter(platform::TStream* Stream) : TGIFStream(Stream) {}
  // Writes the last block; a failure there cannot be reported (call FlushBuffer).
  ~TGIFWriter() override;

  size_t Read(void*, size_t) override { return 0; }
  size_t Write(const void* Buffer, size_t Count) override;
  void WriteByte(uint8_t Value) { Write(&Value, 1); }
  void FlushBuffer();

 private:
  uint8_t FBuffer[256] = {};
  int32_t FBufferCount = 1;
  bool FNeedsFlush = false;
};

}  // namespace vyk
