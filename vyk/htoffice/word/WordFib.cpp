// The file information block, the document code page and the paragraph and character
// property pages of TWordDocument.
#include "vyk/htoffice/word/WordDocument.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htoffice/word/W95CodePages.h"
#include "vyk/htutils/ObjectList.h"

namespace vyk {

namespace {

// BxPap entries of a paragraph page.
constexpr size_t kBxPapSize = 13;
// Page numbers are 22-bit.
constexpr uint32_t kPageNumberMask = 0x3FFFFF;

uint16_t WordAt(std::span<const uint8_t> B, size_t P) {
  return static_cast<uint16_t>((P < B.size() ? B[P] : 0) | (P + 1 < B.size() ? B[P + 1] : 0) << 8);
}

// The FC before a run's end FC, counted in 32 bits as the file holds it: an end of
// 0x80000000 gives the largest FC, not a signed overflow.
int32_t LastBefore(uint32_t EndFc) { return static_cast<int32_t>(EndFc - 1u); }

uint32_t DWordAt(std::span<const uint8_t> B, size_t P) {
  return static_cast<uint32_t>(WordAt(B, P)) | static_cast<uint32_t>(WordAt(B, P + 2)) << 16;
}

// Count bytes at Position into Out (what the bytes lack stays zero); the position moves on.
void Take(std::span<const uint8_t> B, size_t& Position, uint8_t* Out, size_t Count) {
  for (size_t i = 0; i < Count; ++i, ++Position) Out[i] = Position < B.size() ? B[Position] : 0;
}

}  // namespace

int32_t TWordDocument::FibLidCodePage(int32_t Lid) {
  // The document code page is one of the single-byte Windows pages; Thai and the
  // double-byte languages read as 1252.
  const int32_t codePage = LidToCodePage(Lid);
  return codePage >= 1250 && codePage <= 1258 ? codePage : 1252;
}

// [MS-DOC] Fib: FibBase, csw and FibRgW97, cslw and FibRgLw97, cbRgFcLcb and the
// fc/lcb pairs; a Word 6/95 file keeps its older block whole.
void TWordDocument::ReadFib() {
  const std::span<const uint8_t> b(FWordStream->Bytes());
  size_t p = 0;
  Take(b, p, FFib.data(), FFib.size());
  FCodePage = FibLidCodePage(FibLid());
  if (FibIdent() <= kWord97Ident - 1) {
    p = 0;
    Take(b, p, FFib95.data(), FFib95.size());
    return;
  }
  FCsw = WordAt(b, p);
  p += 2;
  for (int32_t i = 0; i < std::min<int32_t>(FCsw, kMaxFibRgW); ++i, p += 2) FFibRgW[static_cast<size_t>(i)] = WordAt(b, p);
  if (FCsw > kMaxFibRgW) p += 2 * static_cast<size_t>(FCsw - kMaxFibRgW);
  FCslw = WordAt(b, p);
  p += 2;
  for (int32_t i = 0; i < std::min<int32_t>(FCslw, kMaxFibRgLw); ++i, p += 4)
    FFibRgLw[static_cast<size_t>(i)] = static_cast<int32_t>(DWordAt(b, p));
  if (FCslw > kMaxFibRgLw) p += 4 * static_cast<size_t>(FCslw - kMaxFibRgLw);
  FCbRgFcLcb = WordAt(b, p);
  p += 2;
  for (int32_t i = 0; i < std::min<int32_t>(FCbRgFcLcb, kMaxFibRgFcLcb); ++i, p += 8) {
    FFibRgFcLcb[static_cast<size_t>(i)][0] = DWordAt(b, p);
    FFibRgFcLcb[static_cast<size_t>(i)][1] = DWordAt(b, p + 4);
  }
}

// [MS-DOC] Dop: the few fields of its first bytes the reader uses.
void TWordDocument::ReadDop() {
  if (IsWord95() || !FTableStream) return;
  const uint32_t fc = PairFc(wfib::kDop);
  const uint32_t lcb = PairLcb(wfib::kDop);
  if (fc == 0 || lcb == 0) return;
  const std::span<const uint8_t> b(FTableStream->Bytes());
  // A field the stream does not hold stays unchanged.
  auto holds = [&](size_t Offset, size_t Count) { return static_cast<uint64_t>(fc) + Offset + Count <= b.size(); };
  if (!holds(0, 1)) return;
  FFacingPages = (b[fc] & 1) != 0;
  FDopRead = true;
  if (lcb >= 12 && holds(10, 2)) {
    const int32_t tab = WordAt(b, fc + 10);
    if (tab >= kMinDefaultTab && tab <= kMaxDefaultTab) FDefaultTabTwips = tab;
  }
  if (lcb >= 7 && holds(6, 1)) FMirrorMargins = (b[fc + 6] & 0x20) != 0;
  if (lcb >= 84 && holds(82, 2)) FGutterAtTop = (WordAt(b, fc + 82) & 0x8000) != 0;
}

// [MS-DOC] PlcBtePapx / PlcBteChpx: n + 1 FCs, then n PnFkp page numbers.
std::vector<uint32_t> TWordDocument::ReadBtePages(uint32_t Fc, uint32_t Lcb) const {
  std::vector<uint32_t> pages;
  if (!FTableStream) return pages;
  const std::span<const uint8_t> b(FTableStream->Bytes());
  if (Fc >= b.size()) return pages;
  // The count from lcb, bounded by what the stream holds.
  const uint64_t have = std::min<uint64_t>(Lcb, b.size() - Fc);
  if (have < 4) return pages;
  const uint64_t n = (have - 4) / 8;
  const size_t first = Fc + 4 * (n + 1);
  // Each page is read once: a page number that comes again adds no second set of runs,
  // so the runs stay bounded by the stream's pages.
  std::unordered_set<uint32_t> seen;
  for (uint64_t i = 0; i < n; ++i) {
    const uint32_t pn = DWordAt(b, first + 4 * i) & kPageNumberMask;
    if (seen.insert(pn).second) pages.push_back(pn);
  }
  return pages;
}

// [MS-DOC] PapxFkp: crun + 1 FCs, crun BxPap entries, PapxInFkp records at twice their offset byte.
void TWordDocument::ReadParagraphPages(uint32_t Fc, uint32_t Lcb) {
  if (Fc == 0 || Lcb == 0) return;
  FPropertySets = std::make_unique<THtObjectList>(true);
  const std::span<const uint8_t> word(FWordStream->Bytes());
  std::unordered_map<size_t, TWordParaStyle*> byOffset;
  for (const uint32_t pn : ReadBtePages(Fc, Lcb)) {
    byOffset.clear();
    const uint64_t at = static_cast<uint64_t>(pn & kPageNumberMask) * kPageSize;
    if (at + kPageSize > word.size()) continue;  // a page outside the stream
    const std::span<const uint8_t> page = word.subspan(static_cast<size_t>(at), kPageSize);
    const size_t crun = page[kPageSize - 1];
    if (4 * (crun + 1) + kBxPapSize * crun > kPageSize - 1) continue;  // more runs than a page holds
    for (size_t j = 0; j < crun; ++j) {
      const size_t off = 2 * static_cast<size_t>(page[4 * (crun + 1) + kBxPapSize * j]);
      if (off == 0) continue;
      // A zero cb is followed by the byte that gives the length.
      size_t q = off;
      size_t length = 0;
      if (page[q] != 0) {
        length = 2 * static_cast<size_t>(page[q]);
        ++q;
      } else {
        while (q < kPageSize - 1 && page[q] == 0) ++q;
        length = 2 * static_cast<size_t>(page[q]);
        ++q;
      }
      if (q + 2 > kPageSize - 1) continue;  // no room for the style index inside the page
      TWordPara run;
      run.FcStart = static_cast<int32_t>(DWordAt(page, 4 * j));
      run.FcLast = LastBefore(DWordAt(page, 4 * (j + 1)));
      auto found = byOffset.find(q);
      if (found == byOffset.end()) {
        auto* style = new TWordParaStyle;
        FPropertySets->Add(style);
        // Within the page: what the length claims past it reads as zeros.
        const size_t end = std::min(q + length, static_cast<size_t>(kPageSize - 1));
        size_t p = 0;
        style->DirectProps.ReadGrpprl(page.subspan(q, end - q), p, static_cast<int32_t>(end - q), true);
        found = byOffset.emplace(q, style).first;
      }
      run.Props = found->second;
      FParaRuns.push_back(run);
    }
  }
  FParaRuns.shrink_to_fit();
  for (int32_t i = 0; i < FPropertySets->Count(); ++i) {
    auto* style = static_cast<TWordParaStyle*>(FPropertySets->Get(i));
    ResolveParaProps(style->DirectProps, style->MergedProps);
  }
}

// [MS-DOC] ChpxFkp: crun + 1 FCs, crun offset bytes, Chpx records (cb, grpprl).
void TWordDocument::ReadCharacterPages() {
  FHasDeletedRuns = false;
  FComplexScript = 0;
  const uint32_t fc = PairFc(wfib::kPlcfBteChpx);
  if (fc == 0) return;
  if (!FPropertySets) FPropertySets = std::make_unique<THtObjectList>(true);
  const std::span<const uint8_t> word(FWordStream->Bytes());
  std::unordered_map<size_t, TWordParaStyle*> byOffset;
  for (const uint32_t pn : ReadBtePages(fc, PairLcb(wfib::kPlcfBteChpx))) {
    byOffset.clear();
    const uint64_t at = static_cast<uint64_t>(pn & kPageNumberMask) * kPageSize;
    if (at + kPageSize > word.size()) continue;
    const std::span<const uint8_t> page = word.subspan(static_cast<size_t>(at), kPageSize);
    const size_t crun = page[kPageSize - 1];
    if (4 * (crun + 1) + crun > kPageSize - 1) continue;
    for (size_t k = 0; k < crun; ++k) {
      const size_t off = 2 * static_cast<size_t>(page[4 * (crun + 1) + k]);
      if (off == 0 || off >= kPageSize - 1) continue;
      TWordPara run;
      run.FcStart = static_cast<int32_t>(DWordAt(page, 4 * k));
      run.FcLast = LastBefore(DWordAt(page, 4 * (k + 1)));
      auto found = byOffset.find(off);
      if (found == byOffset.end()) {
        auto* style = new TWordParaStyle;
        FPropertySets->Add(style);
        const size_t end = std::min(off + 1 + page[off], static_cast<size_t>(kPageSize - 1));
        size_t p = 0;
        style->DirectProps.ReadGrpprl(page.subspan(off + 1, end - off - 1), p, static_cast<int32_t>(end - off - 1), false);
        if (style->DirectProps.IsDeleted()) FHasDeletedRuns = true;
        found = byOffset.emplace(off, style).first;
      }
      run.Props = found->second;
      FCharRuns.push_back(run);
    }
  }
  FCharRuns.shrink_to_fit();
}

}  // namespace vyk
