// The document's characters through the piece table of the CLX ([MS-DOC] Clx, Pcdt,
// PlcPcd, Pcd), or as one piece when the CLX holds none. A damaged table yields the
// pieces that lie inside its bytes, each with the text its stream holds.
#include <algorithm>
#include <limits>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htoffice/BinaryHelpers.h"
#include "vyk/htoffice/word/W95CodePages.h"
#include "vyk/htoffice/word/WordDocument.h"

namespace vyk {

namespace {

// Word 6/95 FIB fields.
constexpr int64_t kFib95NFib = 2;
constexpr int64_t kFib95FcMin = 0x18;
constexpr int64_t kFib95CcpText = 0x34;
constexpr int64_t kFib95Clx = 0x160;
// The nFib values whose tables the code-page model knows.
constexpr uint32_t kW95FirstNFib = 101;
constexpr uint32_t kW95LastNFib = 105;
// Pieces read at the most: a sound file has far fewer.
constexpr int64_t kMaxPieces = 262144;
constexpr uint8_t kClxPrc = 1;
constexpr uint8_t kClxPcdt = 2;
// FcCompressed: bits 30 (fCompressed) and 31 are not part of the FC.
constexpr uint32_t kFcMask = 0x3FFFFFFF;
constexpr uint32_t kFcCompressed = 0x40000000;

int32_t ClampInt(int64_t V) {
  return static_cast<int32_t>(std::clamp<int64_t>(V, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Count UTF-16 code units at Fc, as many as the stream holds.
String ReadUtf16(platform::TStream& Stream, int64_t Fc, int64_t Count) {
  const std::vector<uint8_t> bytes = ReadStreamBytes(Stream, Fc, 2 * Count);
  String text(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  return text;
}

}  // namespace

void TWordDocument::ReadText() {
  TW95CodePages model;
  uint32_t fc = 0;
  uint32_t lcb = 0;
  if (IsWord95()) {
    const uint32_t nFib = ReadU16At(FFib95, kFib95NFib);
    if (nFib >= kW95FirstNFib && nFib <= kW95LastNFib) model.Build(*FWordStream, FCodePage);
    fc = ReadU32At(FFib95, kFib95Clx);
    lcb = ReadU32At(FFib95, kFib95Clx + 4);
    if (lcb == 0) {
      fc = ReadU32At(FFib95, kFib95FcMin);
      lcb = ReadU32At(FFib95, kFib95CcpText);
    }
  } else {
    fc = PairFc(wfib::kClx);
    lcb = PairLcb(wfib::kClx);
  }
  if (lcb == 0 || !FTableStream) return;
  const std::vector<uint8_t> clx = ReadStreamBytes(*FTableStream, fc, lcb);
  const int64_t size = static_cast<int64_t>(clx.size());
  int64_t p = 0;
  // Prc entries carry property lists for pieces that this reader does not apply.
  while (p < size && clx[static_cast<size_t>(p)] == kClxPrc) p += 3 + ReadU16At(clx, p + 1);
  if (p >= size) return;
  if (clx[static_cast<size_t>(p)] != kClxPcdt) {
    ReadSinglePiece(model);
    return;
  }
  const int64_t n = (static_cast<int64_t>(ReadU32At(clx, p + 1)) - 4) / 12;
  const int64_t cps = p + 5;
  const int64_t pcds = cps + 4 * (n + 1);
  // The pieces of a sound file do not overlap, so their characters fit in the stream;
  // pieces that claim more (each the whole stream, say) are cut to what is left.
  int64_t budget = FWordStream->Size();
  // Only the pieces whose CPs and Pcd lie inside the CLX bytes.
  const int64_t pcdSize = TPCD::kSize;
  const int64_t pieces = std::min(n, kMaxPieces);
  for (int64_t i = 0; i < pieces && cps + 4 * (i + 2) <= size && pcds + pcdSize * (i + 1) <= size; ++i) {
    TPCD pcd;
    pcd.Read(clx, pcds + pcdSize * i);
    const int64_t cpStart = static_cast<int32_t>(ReadU32At(clx, cps + 4 * i));
    int64_t length = static_cast<int64_t>(static_cast<int32_t>(ReadU32At(clx, cps + 4 * (i + 1)))) - cpStart;
    if (length < 0) continue;  // a piece that ends before it starts holds nothing
    if (length > 0 && budget == 0) break;
    length = std::min(length, budget);
    budget -= length;
    const int64_t pieceFc = pcd.FcCompressed & kFcMask;
    if (IsWord95()) {
      FWordStream->Seek(pieceFc, platform::SeekOrigin::Beginning);
      const String text = W95DecodeText(*FWordStream, ClampInt(length), model, FCodePage);
      FText.AppendBlock(ClampInt(pieceFc), ClampInt(pieceFc + length), ClampInt(cpStart), text, true, pcd.Prm, ClampInt(length));
    } else if (pcd.FcCompressed & kFcCompressed) {
      const int64_t at = pieceFc / 2;
      FWordStream->Seek(at, platform::SeekOrigin::Beginning);
      const String text = ReadCodePageString(*FWordStream, ClampInt(length), CompressedCodePage());
      FText.AppendBlock(ClampInt(at), ClampInt(at + length), ClampInt(cpStart), text, true, pcd.Prm, ClampInt(length));
    } else {
      const String text = ReadUtf16(*FWordStream, pieceFc, length);
      FText.AppendBlock(ClampInt(pieceFc), ClampInt(pieceFc + 2 * length), ClampInt(cpStart), text, false, pcd.Prm,
                     ClampInt(length));
    }
  }
  FText.SortBlocks();
}

void TWordDocument::ReadSinglePiece(TW95CodePages& Model) {
  const int64_t start = ReadU32At(FFib, 24);
  const int64_t mac = ReadU32At(FFib, 28);
  const int64_t count = mac >= start ? mac - start : 0;
  FWordStream->Seek(start, platform::SeekOrigin::Beginning);
  const String text = W95DecodeText(*FWordStream, ClampInt(count), Model, FCodePage);
  FText.AddBlock(ClampInt(start), ClampInt(start + count - 1), 0, text, true, 0, ClampInt(count));
}

}  // namespace vyk
