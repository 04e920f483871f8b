// The footnotes ([MS-DOC] 2.8.21 PlcffndRef, 2.8.22 PlcffndTxt) into FFootnotes: each
// reference's CP and its story's text without field instructions, which the body writes
// where the reference stands; the endnotes so into FEndnotes, written after the body.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htoffice/OfficeTextHelpers.h"
#include "vyk/htoffice/word/ListNumberFormats.h"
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

namespace {

// A note table pair over the story that starts at StoryStart: n references give n + 1
// reference CPs, then n 2-byte FRDs that are not used; each note's story lies between two
// CPs of the text PLC.
void ReadNotes(const platform::TMemoryStream& Table, uint32_t FcRef, uint32_t LcbRef, uint32_t FcTxt, uint32_t LcbTxt,
               int64_t StoryStart, const TWordText& Text, std::vector<TWordFootnote>& Notes) {
  Notes.clear();
  if (LcbTxt == 0) return;
  const std::vector<int32_t> text = PlcCps(Table, FcTxt, LcbTxt, LcbTxt / 4);
  if (LcbRef < 4) return;
  const size_t n = (LcbRef - 4) / 6;
  const std::vector<int32_t> refs = PlcCps(Table, FcRef, LcbRef, n + 1);
  const size_t count = std::min({n, refs.size(), text.empty() ? size_t{0} : text.size() - 1});
  Notes.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const int64_t first = StoryStart + text[i] + 1;
    const int64_t last = StoryStart + text[i + 1];
    TWordFootnote& note = Notes.emplace_back();
    note.RefCp = refs[i];
    // A story outside the CP range keeps its reference, with no text.
    if (first < 1 || first > INT32_MAX || last > INT32_MAX) continue;
    note.TextFirst = static_cast<int32_t>(first);
    note.TextLast = static_cast<int32_t>(last);
    note.Text = StripFootnoteText(Text.TextByCp(note.TextFirst, note.TextLast));
  }
}

}  // namespace

void TWordDocument::ReadFootnotes() {
  FFootnotes.clear();
  if (!FTableStream) return;
  ReadNotes(*FTableStream, PairFc(wfib::kPlcffndRef), PairLcb(wfib::kPlcffndRef), PairFc(wfib::kPlcffndTxt),
            PairLcb(wfib::kPlcffndTxt), CcpText(), FText, FFootnotes);
}

// Endnotes ([MS-DOC] 2.8.23 PlcfendRef, 2.8.24 PlcfendTxt): their story follows the main,
// footnote, header and comment stories.
void TWordDocument::ReadEndnotes() {
  FEndnotes.clear();
  if (!FTableStream) return;
  const int64_t start = int64_t{CcpText()} + FFibRgLw[4] + FFibRgLw[5] + FFibRgLw[7];
  ReadNotes(*FTableStream, PairFc(wfib::kPlcfendRef), PairLcb(wfib::kPlcfendRef), PairFc(wfib::kPlcfendTxt),
            PairLcb(wfib::kPlcfendTxt), start, FText, FEndnotes);
}

String TWordDocument::EndnoteNumber(int32_t Index) { return FormatListNumber(2, int64_t{Index} + 1); }

// Deliberately plain: the endnotes' own runs and paragraph formatting are not read; each
// paragraph of an endnote's cleaned text becomes a paragraph of the block after the body,
// the first behind the endnote's number, as its reference shows it.
void TWordDocument::WriteEndnotes() {
  if (FEndnotes.empty() || !FBodyNode) return;
  THtmlNode* block = nullptr;
  for (size_t i = 0; i < FEndnotes.size(); ++i) {
    std::u16string_view text(FEndnotes[i].Text);
    // The reference mark and the blanks after it.
    while (!text.empty() && (text.front() == 0x02 || text.front() == u' ' || text.front() == u'\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == u'\r' || text.back() == u' ')) text.remove_suffix(1);
    if (text.empty()) continue;
    if (!block) {
      block = THtmlNode::Create(u"div");
      block->SetAttr(u"class", u"endnotes");
      block->SetAttr(u"style", u"margin-top:1em");
      FBodyNode->AddNode(block);
    }
    bool first = true;
    for (size_t from = 0; from <= text.size();) {
      size_t to = text.find(u'\r', from);
      if (to == std::u16string_view::npos) to = text.size();
      THtmlNode* para = THtmlNode::Create(u"div");
      block->AddNode(para);
      if (first) {
        THtmlNode* sup = THtmlNode::Create(u"sup");
        THtmlNode* number = THtmlNode::Create(String());
        number->SetContent(EndnoteNumber(static_cast<int32_t>(i)));
        sup->AddNode(number);
        para->AddNode(sup);
        first = false;
      }
      String line(text.substr(from, to - from));
      std::replace(line.begin(), line.end(), static_cast<char16_t>(0x02), u' ');
      THtmlNode* content = THtmlNode::Create(String());
      content->SetContent(u" " + line);
      para->AddNode(content);
      from = to + 1;
    }
  }
}

}  // namespace vyk
