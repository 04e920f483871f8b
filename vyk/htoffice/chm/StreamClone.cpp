/*
 * Presents a byte range of another stream as a stream of its own, with positions counted from the
 * range's start. The window keeps no position: Read and Seek use the source's, so moving the
 * source elsewhere moves the window too, and windows on one source disturb each other.
 */
#include "vyk/htoffice/chm/StreamClone.h"

#include <algorithm>

#include "vyk/htutils/Object.h"

namespace vyk {

TStreamClone::TStreamClone(platform::TStream* ASource, int64_t AStart, int64_t ASize, TObject* AOwner)
    : FSource(ASource), FStart(std::max<int64_t>(AStart, 0)), FSize(std::max<int64_t>(ASize, 0)), FOwner(AOwner) {
  if (FSource) FSource->Seek(FStart, platform::SeekOrigin::Beginning);
}

TStreamClone::TStreamClone(std::unique_ptr<platform::TStream> ASource, int64_t AStart, int64_t ASize, TObject* AOwner)
    : TStreamClone(ASource.get(), AStart, ASize, AOwner) {
  FOwnedSource = std::move(ASource);
}

TStreamClone::~TStreamClone() = default;

size_t TStreamClone::Read(void* Buffer, size_t Count) {
  if (!FSource) return 0;
  const int64_t position = FSource->Position();
  // With a start of 100, a size of 50 and the source at 140, at most 10 bytes remain; a source
  // standing outside the window reads nothing.
  const int64_t left = FStart + FSize - position;
  if (left <= 0 || position < FStart) return 0;
  return FSource->Read(Buffer, static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(Count))));
}

int64_t TStreamClone::Seek(int64_t Offset, platform::SeekOrigin Origin) {
  if (!FSource) return 0;
  switch (Origin) {
    case platform::SeekOrigin::Beginning:
      return FSource->Seek(FStart + Offset, platform::SeekOrigin::Beginning) - FStart;
    case platform::SeekOrigin::Current:
      return FSource->Seek(Offset, platform::SeekOrigin::Current) - FStart;
    case platform::SeekOrigin::End:
      return FSource->Seek(FStart + FSize + Offset, platform::SeekOrigin::Beginning) - FStart;
  }
  return FSource->Position() - FStart;
}

}  // namespace vyk
