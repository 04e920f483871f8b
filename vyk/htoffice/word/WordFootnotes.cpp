// The footnotes ([MS-DOC] 2.8.21 PlcffndRef, 2.8.22 PlcffndTxt) into FFootnotes: each
// reference's CP and its story's text without field instructions, which the body writes
// where the reference stands.
#include <algorithm>
#include <cstdint>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htoffice/OfficeTextHelpers.h"
#include "vyk/htoffice/word/WordDocument.h"

namespace vyk {

namespace {

// The 32-bit CPs at the start of the PLC's bytes: at most Count, and only those the
// stream holds.
std::vector<int32_t> PlcCps(const platform::TMemoryStream& Table, uint32_t Fc, uint32_t Lcb, size_t Count) {
  std::vector<int32_t> cps;
  const std::vector<uint8_t>& all = Table.Bytes();
  if (Fc >= all.size()) return cps;
  const size_t bytes = std::min<size_t>(Lcb, all.size() - Fc);
  cps.reserve(std::min(Count, bytes / 4));
  for (size_t i = 0; i < Count && 4 * i + 4 <= bytes; ++i) {
    const size_t p = Fc + 4 * i;
    cps.push_back(static_cast<int32_t>(all[p] | all[p + 1] << 8 | all[p + 2] << 16 | static_cast<uint32_t>(all[p + 3]) << 24));
  }
  return cps;
}

}  // namespace

String StripFootnoteText(const String& Text) { return StripWordFieldCodes(Text, false); }

String StripTextBoxText(const String& Text) {
  String text = StripWordFieldCodes(Text, true);
  if (!text.empty() || Text.empty()) return text;
  // A box whose story is all field instructions still has its one paragraph.
  return String(1, u'\r');
}

void TWordDocument::ReadFootnotes() {
  FFootnotes.clear();
  const uint32_t lcbTxt = PairLcb(wfib::kPlcffndTxt);
  if (lcbTxt == 0 || !FTableStream) return;
  const std::vector<int32_t> text = PlcCps(*FTableStream, PairFc(wfib::kPlcffndTxt), lcbTxt, lcbTxt / 4);
  const uint32_t lcbRef = PairLcb(wfib::kPlcffndRef);
  if (lcbRef < 4) return;
  // n references: n + 1 CPs, then n 2-byte FRDs that are not used.
  const size_t n = (lcbRef - 4) / 6;
  const std::vector<int32_t> refs = PlcCps(*FTableStream, PairFc(wfib::kPlcffndRef), lcbRef, n + 1);
  const size_t count = std::min({n, refs.size(), text.empty() ? size_t{0} : text.size() - 1});
  FFootnotes.reserve(count);
  const int64_t ccpText = CcpText();
  for (size_t i = 0; i < count; ++i) {
    const int64_t first = ccpText + text[i] + 1;
    const int64_t last = ccpText + text[i + 1];
    TWordFootnote& note = FFootnotes.emplace_back();
    note.RefCp = refs[i];
    // A story outside the CP range keeps its reference, with no text.
    if (first < 1 || first > INT32_MAX || last > INT32_MAX) continue;
    note.TextFirst = static_cast<int32_t>(first);
    note.TextLast = static_cast<int32_t>(last);
    note.Text = StripFootnoteText(FText.TextByCp(note.TextFirst, note.TextLast));
  }
}

}  // namespace vyk
