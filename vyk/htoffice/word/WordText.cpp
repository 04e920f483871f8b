#include "vyk/htoffice/word/WordText.h"

#include <algorithm>

namespace vyk {

namespace {

// Up to Count characters of Text from the 0-based Start; nothing outside it.
void AppendPart(String& Out, const String& Text, int64_t Start, int64_t Count) {
  if (Start < 0 || Count <= 0 || Start >= static_cast<int64_t>(Text.size())) return;
  Out.append(Text, static_cast<size_t>(Start), static_cast<size_t>(Count));
}

}  // namespace

void TPCD::Read(std::span<const uint8_t> Bytes, int64_t Position) {
  auto byte = [&](int64_t I) -> uint32_t {
    const int64_t at = Position + I;
    return at >= 0 && static_cast<uint64_t>(at) < Bytes.size() ? Bytes[static_cast<size_t>(at)] : 0;
  };
  Flags = static_cast<uint16_t>(byte(0) | byte(1) << 8);
  FcCompressed = byte(2) | byte(3) << 8 | byte(4) << 16 | byte(5) << 24;
  Prm = static_cast<uint16_t>(byte(6) | byte(7) << 8);
}

TWordTextBlock* TWordText::AppendBlock(int32_t FcStart, int32_t FcEnd, int32_t CpStart, const String& Text,
                                       bool Compressed, uint16_t Prm, int32_t Length) {
  auto block = std::make_unique<TWordTextBlock>();
  block->FcStart = FcStart;
  block->FcEnd = FcEnd;
  block->CpStart = CpStart;
  block->Text = Text;
  block->Compressed = Compressed;
  block->Prm = Prm;
  block->Shift = Compressed ? 0 : 1;
  block->Length = Length >= 0 ? Length : static_cast<int32_t>((static_cast<int64_t>(FcEnd) - FcStart + 1) >> block->Shift);
  TWordTextBlock* raw = block.get();
  Blocks.push_back(std::move(block));
  if (Last) Last->Next = raw;
  Last = raw;
  if (!First) First = raw;
  return raw;
}

TWordTextBlock* TWordText::AddBlock(int32_t FcStart, int32_t FcEnd, int32_t CpStart, const String& Text,
                                    bool Compressed, uint16_t Prm, int32_t Length) {
  TWordTextBlock* raw = AppendBlock(FcStart, FcEnd, CpStart, Text, Compressed, Prm, Length);
  // Before the first block whose FcEnd is at least the new one's.
  auto at = std::lower_bound(Blocks.begin(), Blocks.end() - 1, FcEnd, [](const auto& b, int32_t V) { return b->FcEnd < V; });
  std::rotate(at, Blocks.end() - 1, Blocks.end());
  return raw;
}

void TWordText::SortBlocks() {
  // Reversed first, so that blocks of one FcEnd end up later-added first, as AddBlock places them.
  std::reverse(Blocks.begin(), Blocks.end());
  std::stable_sort(Blocks.begin(), Blocks.end(), [](const auto& A, const auto& B) { return A->FcEnd < B->FcEnd; });
}

String TWordText::TextByFc(int32_t FcFrom, int32_t FcTo) const {
  if (Blocks.empty()) return {};
  FcFrom = std::max(FcFrom, Blocks.front()->FcStart);
  size_t i = FirstEndingAtOrAfter(FcFrom);
  if (i == Blocks.size()) return {};
  int64_t g = std::max(FcFrom, Blocks[i]->FcStart);
  if (FcTo < g) return {};
  String out;
  for (;;) {
    const TWordTextBlock& b = *Blocks[i];
    AppendPart(out, b.Text, (g - b.FcStart) >> b.Shift, ((FcTo - g) >> b.Shift) + 1);
    if (b.FcEnd >= FcTo || ++i == Blocks.size()) break;
    g = Blocks[i]->FcStart;
    // A block wholly after the range gives nothing.
    if (FcTo < g) break;
  }
  return out;
}

String TWordText::TextByCp(int32_t From, int32_t To) const {
  if (To < From) return {};
  String out;
  // In CP order: a fast-saved file keeps later edits in pieces at higher FCs.
  for (const TWordTextBlock* b = First; b; b = b->Next) {
    const int64_t first = static_cast<int64_t>(b->CpStart) + 1;
    const int64_t last = static_cast<int64_t>(b->CpStart) + b->Length;
    if (last < From || first > To) continue;
    const int64_t from = std::max<int64_t>(From, first);
    AppendPart(out, b->Text, from - first, std::min<int64_t>(To, last) - from + 1);
  }
  return out;
}

int32_t TWordText::FcToCp(int32_t Fc) const {
  // The block that holds the FC, or the first after it; its own CP start counts.
  const size_t i = FirstEndingAtOrAfter(Fc);
  if (i < Blocks.size()) {
    const TWordTextBlock& b = *Blocks[i];
    return static_cast<int32_t>(b.CpStart + ((static_cast<int64_t>(Fc) - b.FcStart) >> b.Shift) + 1);
  }
  return Last ? static_cast<int32_t>(static_cast<int64_t>(Last->CpStart) + Last->Length) : 0;
}

bool TWordText::FcRangeToCp(int32_t FcFrom, int32_t FcTo, int32_t& CpFrom, int32_t& CpTo) const {
  // A range that ends before it starts (a run of a damaged file) holds no character; its
  // end was looked for in front of the first block.
  if (FcTo < FcFrom) return false;
  const size_t i = FirstEndingAtOrAfter(FcFrom);
  const auto blockEnd = [](const TWordTextBlock& B) { return static_cast<int64_t>(B.CpStart) + B.Length; };
  int64_t from = i == Blocks.size() && Last ? blockEnd(*Last) : i > 0 ? blockEnd(*Blocks[i - 1]) : 0;
  int64_t to = from;
  if (i < Blocks.size()) {
    const TWordTextBlock& b = *Blocks[i];
    if (FcFrom < b.FcStart) {
      FcFrom = b.FcStart;
      if (FcTo < FcFrom) return false;
    }
    from = b.CpStart + ((static_cast<int64_t>(FcFrom) - b.FcStart) >> b.Shift) + 1;
    const size_t j = std::max(i, FirstEndingAtOrAfter(FcTo));
    if (j < Blocks.size() && FcTo >= Blocks[j]->FcStart)
      to = Blocks[j]->CpStart + ((static_cast<int64_t>(FcTo) - Blocks[j]->FcStart) >> Blocks[j]->Shift) + 1;
    else
      to = blockEnd(*Blocks[j - 1]);
  }
  CpFrom = static_cast<int32_t>(from);
  CpTo = static_cast<int32_t>(to);
  return true;
}

size_t TWordText::FirstEndingAtOrAfter(int32_t Fc) const {
  // Blocks are sorted by FcEnd: a binary search keeps a walk over many paragraphs linear in them.
  const auto at = std::lower_bound(Blocks.begin(), Blocks.end(), Fc, [](const auto& B, int32_t V) { return B->FcEnd < V; });
  return static_cast<size_t>(at - Blocks.begin());
}

void TWordText::DisposeBlocks() {
  First = nullptr;
  Last = nullptr;
  Blocks.clear();
}

}  // namespace vyk
