// The OfficeArt content of a Word 97 file ([MS-DOC] 2.9.172 OfficeArtContent at
// fcDggInfo of the table stream): the drawing group's blip store into FBlips, then the
// main document's and the headers' drawings ([MS-ODRAW] 2.2.13 OfficeArtDgContainer),
// each prefixed by its dgglbl byte, into FShapes. A group's shapes go into the children
// of the group's own shape, nested groups into the children of their parent's.
#include <algorithm>
#include <string>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/officeart/OfficeArtDrawing.h"
#include "vyk/htoffice/officeart/OfficeArtShapes.h"
#include "vyk/htoffice/word/WordDocument.h"

namespace vyk {

namespace {

constexpr uint16_t kBStoreContainer = 0xF001;
constexpr uint16_t kSpgrContainer = 0xF003;
constexpr uint16_t kSpContainer = 0xF004;

String Decimal(int64_t N) { return platform::AsciiToString(std::to_string(N)); }

}  // namespace

std::unique_ptr<TOfficeArtShape> TWordDocument::ReadShape(platform::TStream& Stream, int64_t End) {
  auto shape = std::make_unique<TOfficeArtShape>(this, TOfficeArtOwnerKind::okWord);
  shape->ReadRecords(Stream, End);
  return shape;
}

void TWordDocument::ReadOfficeArtContent() {
  FBlips.clear();
  const uint32_t fc = PairFc(wfib::kDggInfo);
  const uint32_t lcb = PairLcb(wfib::kDggInfo);
  if (fc == 0 || lcb == 0 || !FTableStream) return;
  if (!FShapes) FShapes = std::make_unique<TOfficeArtShapes>(true);
  platform::TMemoryStream& stream = *FTableStream;
  const int64_t size = stream.Size();
  // A container that does not fit would have the walk read past the table stream.
  const auto corrupted = [&]() {
    return EHtOfficeFileCorrupted(u"The drawing group container at " + Decimal(fc) +
                                  u" of the table stream ends past the stream");
  };
  // Like the reader's other tables, content at an offset past the stream is no content.
  if (static_cast<int64_t>(fc) >= size) return;
  stream.Seek(fc, platform::SeekOrigin::Beginning);
  TOfficeArtRecordHeader dgg;
  if (!ReadOfficeArtRecordHeader(stream, size, dgg) || !dgg.Fits()) throw corrupted();

  const auto refused = [this](const String& Message) {
    const EHtOfficeFileCorrupted error(u"Word picture " + Decimal(static_cast<int64_t>(FBlips.size())) + u": " + Message);
    if (OnError && !OnError(this, error)) throw error;
  };
  TOfficeArtRecordHeader h;
  while (stream.Position() < dgg.End) {
    if (!ReadOfficeArtRecordHeader(stream, dgg.End, h)) break;
    // A delayed blip lies in the WordDocument stream; one past it stays empty.
    if (h.RecType == kBStoreContainer) ReadOfficeArtBlipStore(stream, h.End, FWordStream.get(), FBlips, refused);
    SkipToEnd(stream, h.End);
  }
  SkipToEnd(stream, dgg.End);

  const int64_t limit = std::min<int64_t>(static_cast<int64_t>(fc) + lcb, size);
  while (stream.Position() < limit) {
    uint8_t label = 0;
    if (!ReadU8(stream, label)) break;
    FReadingHeaderDrawing = label == 1;
    TOfficeArtRecordHeader dg;
    if (!ReadOfficeArtRecordHeader(stream, limit, dg)) break;
    TOfficeArtRecordHeader fdg;
    if (!ReadOfficeArtRecordHeader(stream, dg.End, fdg)) {
      SkipToEnd(stream, dg.End);
      continue;
    }
    SkipToEnd(stream, fdg.End);
    TOfficeArtShape* group = nullptr;
    int32_t depth = 0;
    bool pending = false;
    int64_t pendingEnd = 0;
    int32_t shapes = 0;
    while (stream.Position() < dg.End) {
      while (group && group->GroupEnd <= stream.Position()) {
        group = group->Parent;
        --depth;
      }
      // A group container without a shape of its own opens no group.
      if (pending && pendingEnd <= stream.Position()) pending = false;
      if (!ReadOfficeArtRecordHeader(stream, dg.End, h)) break;
      if (h.RecType == kSpgrContainer) {
        // Deeper groups are passed over whole; the group's records follow as the walk reads on.
        if (depth >= kOfficeArtMaxDepth) {
          SkipToEnd(stream, h.End);
        } else {
          pending = true;
          pendingEnd = h.End;
        }
        continue;
      }
      if (h.RecType == kSpContainer && ++shapes <= kOfficeArtMaxDrawingShapes) {
        std::unique_ptr<TOfficeArtShape> shape = ReadShape(stream, h.End);
        TOfficeArtShape* read = shape.get();
        read->Parent = group;
        if (group) {
          if (!group->Children) group->Children = std::make_unique<TOfficeArtShapes>(true);
          group->Children->Add(shape.release());
        } else {
          FShapes->Add(shape.release());
        }
        if (pending) {
          read->GroupEnd = static_cast<int32_t>(pendingEnd);
          group = read;
          ++depth;
          pending = false;
        }
      }
      SkipToEnd(stream, h.End);
    }
    SkipToEnd(stream, dg.End);
  }
  FReadingHeaderDrawing = false;
}

const TOfficeArtPicture* TWordDocument::GetOfficeArtPicture(int32_t Index) {
  if (Index < 0 || Index >= static_cast<int32_t>(FBlips.size())) return nullptr;
  return &FBlips[static_cast<size_t>(Index)];
}

THtBytes TWordDocument::GetPicture(int32_t Index) {
  const TOfficeArtPicture* picture = GetOfficeArtPicture(Index);
  return picture ? picture->Data : THtBytes();
}

}  // namespace vyk
