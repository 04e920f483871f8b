// Headers and footers of the RTF processor: their destinations, one record per section
// that defines some, and the references its doc-section element gives the pager.
#include "vyk/htoffice/rtf/RTFHeaderFooter.h"

#include <string>

#include "vyk/htoffice/rtf/RTFProcessor.h"

namespace vyk {

namespace {

constexpr std::u16string_view kSelectorTitle = u"page:1;";
constexpr std::u16string_view kSelectorOdd = u"page:odd;";
constexpr std::u16string_view kSelectorEven = u"page:even;";

// A null Dest is written as ref="-" instead of being left out, so pages with a selector of their
// own still get an entry. An empty Selector writes no style attribute.
void AddRef(String& Out, int32_t Kind, const TRTFDestination* Dest, std::u16string_view Selector) {
  Out += Kind == 0 ? u"<header ref=\"" : u"<footer ref=\"";
  Out += Dest ? std::u16string_view(Dest->Name) : std::u16string_view(u"-");
  Out += u"\"";
  if (!Selector.empty()) {
    Out += u" style=\"";
    Out += Selector;
    Out += u"\"";
  }
  Out += u"/>";
}

}  // namespace

void TRTFProcessor::DoHeader() {
  // Only as the group's first word: elsewhere it would take the enclosing group.
  if (FDestName != FTokenizer->FToken.Text) return;
  // The open paragraph is ended while FDest is still the surrounding destination; OpenHeaderFooter
  // then replaces FDest.
  EndPara();
  OpenHeaderFooter(0);
}

void TRTFProcessor::DoFooter() {
  // The same first-word test as in DoHeader.
  if (FDestName != FTokenizer->FToken.Text) return;
  EndPara();
  OpenHeaderFooter(1);
}

void TRTFProcessor::OpenHeaderFooter(int32_t Kind) {
  // At the limit the group is skipped before anything is allocated, and neither the slots nor
  // FDest change.
  if (FHFDests.Count() >= kRTFMaxHeaderFooters) {
    DoSkipDestination();
    return;
  }
  const std::u16string_view word = FTokenizer->FToken.Text;
  int32_t variant = 0;
  if (word == u"headerl" || word == u"footerl")
    variant = 1;
  else if (word == u"headerf" || word == u"footerf")
    variant = 2;
  // For example "footerf" has Kind 1 and variant 2, hence slot 5; "headerl" gives slot 1. Words
  // not tested above keep variant 0.
  const auto slot = static_cast<size_t>(Kind * 3 + variant);
  auto* dest = new TRTFDestination(this);
  // The number counts headers and footers together and is taken before Add, so names do not
  // repeat: header0, footer1, header2.
  dest->Name = (Kind == 0 ? u"header" : u"footer") + platform::AsciiToString(std::to_string(FHFDests.Count()));
  (Kind == 0 ? FLastHeader : FLastFooter) = dest;
  FHFDests.Add(dest);
  // Plain text leaves headers and footers out: no element goes into the body.
  if (!FTextMode) {
    const int32_t bodyParas = FMainDest->Paras.Count();
    // A new record starts for the first group, for a new section, or when a slot already set in
    // this record is defined again after the body has grown. A second definition with no body
    // paragraph in between just replaces the first in the same record.
    if (FHFRecs.empty() || IsNewHFSection() || (FHFSlotSet[slot] && bodyParas != FHFParaCount)) {
      auto* para = new TRTFPara();
      para->Raw = true;
      para->Text = u"<doc-section></doc-section>";
      FHFSectionPara = para;
      AddHFSectionPara(para);
      FHFRecs.push_back(TRTFHFRec{para, FTokenizer->FSectionCount, {}});
      FHFSection = FTokenizer->FSectionCount;
      // Only the marks are cleared. FHFSlots keeps its destinations, so a section that defines
      // just a footer carries the earlier header on.
      FHFSlotSet.fill(false);
    }
    FHFSlots[slot] = dest;
    FHFSlotSet[slot] = true;
    FHFRecs.back().Slots = FHFSlots;
    // Counted after the doc-section paragraph went in, so that paragraph does not pass for new
    // body text at the next group.
    FHFParaCount = FMainDest->Paras.Count();
  }
  FDest = dest;
}

bool TRTFProcessor::IsNewHFSection() const { return FTokenizer->FSectionCount != FHFSection; }

void TRTFProcessor::AddHFSectionPara(TRTFPara* Para) {
  // The two lists run in parallel, one section number for each paragraph, and must grow together.
  FHFParas.push_back(Para);
  FHFParaSections.push_back(FSectionCount);
  TRTFParaList& paras = FMainDest->Paras;
  // Before the boundary of the last \sect, so that the element opens its section.
  if (FSectionPara && paras.Count() > 0 && paras.Para(paras.Count() - 1) == FSectionPara)
    paras.Insert(paras.Count() - 1, Para);
  else
    FMainDest->AddPara(Para);
}

String TRTFProcessor::BuildHFRefs(const TRTFHFSlots& Slots, bool TitlePage) const {
  String out;
  for (int32_t kind = 0; kind < 2; ++kind) {
    const auto base = static_cast<size_t>(kind * 3);
    // A kind with no destination in its three slots gets no reference at all, not even a "-" one.
    if (!Slots[base] && !Slots[base + 1] && !Slots[base + 2]) continue;
    if (TitlePage) AddRef(out, kind, Slots[base + 2], kSelectorTitle);
    if (FTokenizer->FFacingPages) {
      AddRef(out, kind, Slots[base], kSelectorOdd);
      AddRef(out, kind, Slots[base + 1], kSelectorEven);
    } else {
      AddRef(out, kind, Slots[base], {});
    }
  }
  return out;
}

void TRTFProcessor::BuildSectionHFTags(int32_t Index) {
  const auto a = static_cast<size_t>(Index);
  const TRTFHFRec& rec = FHFRecs[a];
  // Only the first record of a section serves its title page.
  const bool first = FTokenizer->SectionTitlePage(rec.Section) && !(a > 0 && FHFRecs[a - 1].Section == rec.Section);
  String text = FTokenizer->FFacingPages ? u"<doc-section page-number=\"continue\">" : u"<doc-section>";
  text += BuildHFRefs(rec.Slots, first);
  text += u"</doc-section>";
  // Replaces the empty element put in by OpenHeaderFooter. The text is built afresh from the
  // record and the tokenizer's flags as they stand now, so those flags must be final by this call.
  rec.SectionPara->Text = std::move(text);
  rec.SectionPara->Raw = true;
}

void TRTFProcessor::BuildAllSectionHF() {
  for (size_t i = 0; i < FHFRecs.size(); ++i) BuildSectionHFTags(static_cast<int32_t>(i));
}

String TRTFProcessor::RefPadding(const String& Name) const {
  // FPadIndex holds positions in FPadCss; a name without an entry gives an empty string.
  const auto found = FPadIndex.find(Name);
  return found == FPadIndex.end() ? String() : FPadCss[found->second];
}

}  // namespace vyk
