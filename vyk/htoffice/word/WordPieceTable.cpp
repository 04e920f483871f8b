// The document's characters through the piece table of the CLX ([MS-DOC] Clx, Pcdt,
// PlcPcd, Pcd), or as one piece when the CLX holds none. A damaged table yields the
// pieces that lie inside its bytes, each with the text its stream holds.
#include <algorithm>
#include <limits>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htoffice/BinaryHelpers.h"
#include "vyk/htoffice/word/W95CodePages.h"
#include "vyk/htoffice/word/WordDocument.h"
#include "vyk/htutils/ObjectList.h"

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

namespace {

// A piece's bytes [Fc, FcEnd) and the FC that they start at in text order.
struct TPieceSpan {
  int64_t Fc = 0;
  int64_t FcEnd = 0;
  int64_t To = 0;
};

// Runs cut at the piece edges and moved to the pieces' new FCs, in text order; bytes no
// piece holds are dropped, bytes that several pieces hold go with each. With Join, the
// cuts of one paragraph become one run again, which takes the properties of the cut
// that holds its mark. False, with Out left, once the pieces looked at exceed Budget.
bool MoveRuns(const std::vector<TWordPara>& Runs, const std::vector<TPieceSpan>& Spans, bool Join, int64_t& Budget,
              std::vector<TWordPara>& Out) {
  // Spans by FC, with the largest end so far: the spans that can reach a run start
  // where that end first passes the run's first byte.
  std::vector<int64_t> reach(Spans.size());
  for (size_t i = 0; i < Spans.size(); ++i) reach[i] = std::max(i ? reach[i - 1] : 0, Spans[i].FcEnd);
  struct TCut {
    TWordPara Run;
    bool HoldsMark;
  };
  std::vector<TCut> cuts;
  for (const TWordPara& run : Runs) {
    size_t i = static_cast<size_t>(std::upper_bound(reach.begin(), reach.end(), static_cast<int64_t>(run.FcStart)) - reach.begin());
    for (; i < Spans.size() && Spans[i].Fc <= run.FcLast; ++i) {
      if (--Budget < 0) return false;
      const TPieceSpan& s = Spans[i];
      const int64_t lo = std::max<int64_t>(run.FcStart, s.Fc), hi = std::min<int64_t>(run.FcLast, s.FcEnd - 1);
      if (lo > hi) continue;
      TWordPara cut{static_cast<int32_t>(s.To + lo - s.Fc), static_cast<int32_t>(s.To + hi - s.Fc), run.Props};
      cuts.push_back({cut, hi == run.FcLast});
    }
  }
  std::stable_sort(cuts.begin(), cuts.end(), [](const TCut& A, const TCut& B) { return A.Run.FcStart < B.Run.FcStart; });
  Out.clear();
  Out.reserve(cuts.size());
  bool open = false;
  for (const TCut& c : cuts) {
    if (Join && open) {
      Out.back().FcLast = c.Run.FcLast;
      Out.back().Props = c.Run.Props;
    } else {
      Out.push_back(c.Run);
    }
    open = Join && !c.HoldsMark;
  }
  return true;
}

}  // namespace

void TWordDocument::PutPiecesInTextOrder() {
  std::vector<TWordTextBlock*> order;
  for (TWordTextBlock* b = FText.First; b; b = b->Next) order.push_back(b);
  bool inOrder = true;
  for (size_t i = 1; i < order.size() && inOrder; ++i) inOrder = order[i]->FcStart >= order[i - 1]->FcEnd;
  if (inOrder) return;
  // New FCs from the first piece's, each piece two bytes past the one before it, so
  // that no FC is the end of one piece and the start of the next.
  std::vector<TPieceSpan> spans;
  spans.reserve(order.size());
  int64_t to = std::min_element(order.begin(), order.end(), [](auto* A, auto* B) { return A->FcStart < B->FcStart; })[0]->FcStart;
  for (TWordTextBlock* b : order) {
    const int64_t length = std::max<int64_t>(0, static_cast<int64_t>(b->FcEnd) - b->FcStart);
    if (to + length + 2 > INT32_MAX) break;
    spans.push_back({b->FcStart, b->FcEnd, to});
    to += length + 2;
  }
  if (spans.size() < order.size()) return;  // past the FC range: left as read
  std::vector<TPieceSpan> byFc = spans;
  std::sort(byFc.begin(), byFc.end(), [](const TPieceSpan& A, const TPieceSpan& B) { return A.Fc < B.Fc; });
  // Pieces may share bytes (text pasted twice), but a file whose runs would each meet
  // very many pieces is left as read.
  int64_t budget = 8 * static_cast<int64_t>(FParaRuns.size() + FCharRuns.size() + spans.size()) + 4096;
  std::vector<TWordPara> paras, chars;
  if (!MoveRuns(FParaRuns, byFc, true, budget, paras) || !MoveRuns(FCharRuns, byFc, false, budget, chars)) return;
  FParaRuns = std::move(paras);
  FCharRuns = std::move(chars);
  for (size_t i = 0; i < order.size(); ++i) {
    order[i]->FcEnd = static_cast<int32_t>(spans[i].To + (order[i]->FcEnd - order[i]->FcStart));
    order[i]->FcStart = static_cast<int32_t>(spans[i].To);
  }
  std::stable_sort(FText.Blocks.begin(), FText.Blocks.end(), [](const auto& A, const auto& B) { return A->FcEnd < B->FcEnd; });
}

namespace {

// The characters that end a paragraph: its mark, a cell or row mark, a section mark.
bool EndsParagraph(char16_t C) { return C == 13 || C == 7 || C == 12; }

// The character whose bytes hold Fc, when a block holds it.
bool CharAtFc(const TWordText& Text, int64_t Fc, char16_t& C) {
  if (Fc < 0 || Fc >= std::numeric_limits<int32_t>::max()) return false;
  const size_t i = Text.FirstEndingAtOrAfter(static_cast<int32_t>(Fc + 1));
  if (i == Text.Blocks.size()) return false;
  const TWordTextBlock& b = *Text.Blocks[i];
  if (Fc < b.FcStart) return false;
  const size_t at = static_cast<size_t>((Fc - b.FcStart) >> b.Shift);
  if (at >= b.Text.size()) return false;
  C = b.Text[at];
  return true;
}

}  // namespace

void TWordDocument::MapRunsOntoText() {
  if (FText.Blocks.empty()) return;
  // Sound pages end each paragraph run on its mark; pages whose runs end elsewhere in
  // the text were written for other bytes than the pieces hold (their runs would cut
  // words and leave the text before the first of them out).
  int64_t onMark = 0;
  int64_t offMark = 0;
  for (const TWordPara& run : FParaRuns) {
    char16_t c = 0;
    if (CharAtFc(FText, run.FcLast, c)) ++(EndsParagraph(c) ? onMark : offMark);
  }
  if (offMark > onMark) {
    FParaRuns.clear();
    FCharRuns.clear();
  }
  // The bytes the paragraph runs hold, as sorted disjoint ranges.
  std::vector<std::pair<int64_t, int64_t>> held;
  held.reserve(FParaRuns.size());
  for (const TWordPara& run : FParaRuns)
    if (run.FcLast >= run.FcStart) held.emplace_back(run.FcStart, run.FcLast);
  std::sort(held.begin(), held.end());
  std::vector<std::pair<int64_t, int64_t>> merged;
  for (const auto& r : held) {
    if (!merged.empty() && r.first <= merged.back().second + 1)
      merged.back().second = std::max(merged.back().second, r.second);
    else
      merged.push_back(r);
  }
  // The characters no run holds, in the blocks' order, into paragraphs that end after
  // each mark, or where a run's bytes begin, or with the text.
  std::vector<TWordPara> added;
  TWordParaStyle* normal = nullptr;
  int64_t start = -1;
  int64_t lastByte = -1;
  size_t cursor = 0;
  const auto close = [&](int64_t Last) {
    if (start < 0) return;
    if (!normal) {
      if (!FPropertySets) FPropertySets = std::make_unique<THtObjectList>(true);
      normal = new TWordParaStyle;
      FPropertySets->Add(normal);
      ResolveParaProps(normal->DirectProps, normal->MergedProps);
    }
    added.push_back({static_cast<int32_t>(start), static_cast<int32_t>(Last), normal});
    start = -1;
  };
  for (const auto& block : FText.Blocks) {
    const TWordTextBlock& b = *block;
    const int64_t step = int64_t{1} << b.Shift;
    for (size_t k = 0; k < b.Text.size(); ++k) {
      const int64_t fc = b.FcStart + static_cast<int64_t>(k) * step;
      if (fc + step - 1 >= std::numeric_limits<int32_t>::max()) break;
      while (cursor < merged.size() && merged[cursor].second < fc) ++cursor;
      if (cursor < merged.size() && merged[cursor].first <= fc + step - 1) {
        close(lastByte);
        continue;
      }
      if (start < 0) start = fc;
      lastByte = fc + step - 1;
      if (EndsParagraph(b.Text[k])) close(lastByte);
    }
  }
  close(lastByte);
  if (added.empty()) return;
  FParaRuns.insert(FParaRuns.end(), added.begin(), added.end());
  std::stable_sort(FParaRuns.begin(), FParaRuns.end(),
                   [](const TWordPara& A, const TWordPara& B) { return A.FcStart < B.FcStart; });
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
