#include "vyk/htgif/GIFStream.h"

#include <algorithm>
#include <cstring>

#include "vyk/htgif/GIFTypes.h"

namespace vyk {

int64_t TGIFStream::Seek(int64_t Offset, platform::SeekOrigin Origin) {
  if (Offset != 0 || Origin != platform::SeekOrigin::Current) throw platform::EStreamError("Stream seek error");
  return FPosition;
}

// ---- TGIFReader

TGIFReader::TGIFReader(platform::TStream* Stream, int32_t BufferSize)
    : TGIFStream(Stream), FBuffer(new uint8_t[static_cast<size_t>(std::max(BufferSize, 256))]),
      FBufferSize(std::max(BufferSize, 256)) {}

// Takes whole blocks while another of the largest size still fits, so one refill
// never fetches more than the buffer holds.
void TGIFReader::Refill() {
  FBufferCount = 0;
  FData = FBuffer.get();
  while (!FEOF && FBufferCount + 255 <= FBufferSize) {
    uint8_t length = 0;
    if (!ReadGIFByte(*FStream, length) || length == 0) {
      FEOF = true;
      break;
    }
    const size_t got = FStream->Read(FBuffer.get() + FBufferCount, length);
    FBufferCount += static_cast<int32_t>(got);
    if (got < length) FEOF = true;
  }
}

size_t TGIFReader::Read(void* Buffer, size_t Count) {
  size_t done = 0;
  auto* out = static_cast<uint8_t*>(Buffer);
  while (done < Count) {
    if (FBufferCount == 0) {
      if (FEOF) break;
      Refill();
      if (FBufferCount == 0) break;
    }
    const size_t n = std::min(Count - done, static_cast<size_t>(FBufferCount));
    std::memcpy(out + done, FData, n);
    FData += n;
    FBufferCount -= static_cast<int32_t>(n);
    done += n;
  }
  FPosition += static_cast<int64_t>(done);
  return done;
}

void TGIFReader::SkipData() {
  FBufferCount = 0;
  if (!FEOF) {
    uint8_t length = 0;
    while (ReadGIFByte(*FStream, length) && length != 0) FStream->Seek(length, platform::SeekOrigin::Current);
  }
  FEOF = true;
}

// ---- TGIFWriter

TGIFWriter::~TGIFWriter() {
  try {
    FlushBuffer();
  } catch (...) {
  }
}

size_t TGIFWriter::Write(const void* Buffer, size_t Count) {
  FNeedsFlush = true;
  const auto* in = static_cast<const uint8_t*>(Buffer);
  size_t done = 0;
  while (done < Count) {
    const size_t n = std::min(Count - done, static_cast<size_t>(256 - FBufferCount));
    std::memcpy(FBuffer + FBufferCount, in + done, n);
    FBufferCount += static_cast<int32_t>(n);
    done += n;
    if (FBufferCount == 256) FlushBuffer();
  }
  FPosition += static_cast<int64_t>(Count);
  return Count;
}

void TGIFWriter::FlushBuffer() {
  if (FBufferCount <= 1) return;
  FBuffer[0] = static_cast<uint8_t>(FBufferCount - 1);
  const int32_t count = FBufferCount;
  FBufferCount = 1;
  FNeedsFlush = false;
  FStream->WriteBuffer(FBuffer, static_cast<size_t>(count));
}

}  // namespace vyk
