// TStreamClone: a read-only window on a range of another stream. A topic of an open
// help file travels as such a window over its bytes, with the help file as its owner.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/String.h"

namespace vyk {

class TObject;

class TStreamClone : public platform::TStream {
 public:
  // A window of ASize bytes of ASource from AStart; the source is borrowed. The window
  // starts at its own beginning.
  TStreamClone(platform::TStream* ASource, int64_t AStart, int64_t ASize, TObject* AOwner = nullptr);
  // The same over a source the window owns.
  TStreamClone(std::unique_ptr<platform::TStream> ASource, int64_t AStart, int64_t ASize, TObject* AOwner = nullptr);
  ~TStreamClone() override;

  // At most up to the window's end, from the source's current position.
  size_t Read(void* Buffer, size_t Count) override;
  // Read-only: writes nothing.
  size_t Write(const void*, size_t) override { return 0; }
  // Moves the source; answers its new position minus the window's start.
  int64_t Seek(int64_t Offset, platform::SeekOrigin Origin) override;

  int64_t GetSize() const { return FSize; }
  int64_t Start() const { return FStart; }
  platform::TStream* Source() const { return FSource; }
  TObject* Owner() const { return FOwner; }
  // The topic path the window holds, when it is a topic.
  platform::String Name;

 private:
  platform::TStream* FSource;
  std::unique_ptr<platform::TStream> FOwnedSource;
  int64_t FStart;
  int64_t FSize;
  TObject* FOwner;
};

}  // namespace vyk
