#include "vyk/htgif/GIFTypes.h"

#include "platform/rtl/BinaryStream.h"

namespace vyk {

void GIFError(const char* Message) {
  throw EHtGIFException(std::string_view(Message));
}

void CheckGIFPixelCount(int64_t Width, int64_t Height) {
  if (Width < 0 || Height < 0 || Width * Height > kGIFMaxPixels) GIFError("Invalid image size");
}

void ReadCheck(platform::TStream& Stream, void* Buffer, size_t Count) {
  size_t done = 0;
  while (done < Count) {
    const size_t got = Stream.Read(static_cast<uint8_t*>(Buffer) + done, Count - done);
    if (got == 0) GIFError("Premature end of data");
    done += got;
  }
}

bool ReadGIFByte(platform::TStream& Stream, uint8_t& Value) {
  if (Stream.Read(&Value, 1) == 1) return true;
  Value = 0;
  return false;
}

void UnreadGIFByte(platform::TStream& Stream) {
  Stream.Seek(-1, platform::SeekOrigin::Current);
}

void WriteGIFByte(platform::TStream& Stream, uint8_t Value) {
  Stream.WriteBuffer(&Value, 1);
}

void WriteGIFWord(platform::TStream& Stream, uint16_t Value) {
  const uint8_t b[2] = {static_cast<uint8_t>(Value), static_cast<uint8_t>(Value >> 8)};
  Stream.WriteBuffer(b, 2);
}

}  // namespace vyk
