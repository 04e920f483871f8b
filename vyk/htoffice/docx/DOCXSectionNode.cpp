#include "vyk/htoffice/docx/DOCXSectionNode.h"

#include <algorithm>

#include "vyk/htmlpars/Attributes.h"
#include "vyk/htoffice/OfficeDocument.h"
#include "vyk/htoffice/docx/DOCXAltChunk.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXHeaderFooterNode.h"
#include "vyk/htoffice/docx/DOCXValues.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TDOCXSectionNode, TDOCXNode);

namespace {

// A section's first page number past this is taken as this.
constexpr int32_t kDocxMaxPageStart = 1000000;

// The first three index TDOCXDocument::TSectionBands::Refs.
enum class TBandKind { Default, Even, First, Odd };

int32_t LengthPx(const THtXMLNode* Section, std::u16string_view Path, std::u16string_view Attribute) {
  const THtXMLNode* e = Section->NodebyName(Path);
  return e && e->HasAttribute(Attribute) ? SectionLengthPx(e->GetAttribute(Attribute)) : 0;
}

// Whether the section gives any of its four page margins.
bool HasOwnMargins(const THtXMLNode* Section) {
  const THtXMLNode* m = Section->NodebyName(u"w:pgMar");
  return m && (m->HasAttribute(u"w:left") || m->HasAttribute(u"w:top") || m->HasAttribute(u"w:right") ||
               m->HasAttribute(u"w:bottom"));
}

// The kind of page a band reference serves: an odd band (a type Word does not write)
// serves where a default one does.
TBandKind BandKind(THtHeaderFooterPageType Type) {
  switch (Type) {
    case THtHeaderFooterPageType::hfpFirst: return TBandKind::First;
    case THtHeaderFooterPageType::hfpEven: return TBandKind::Even;
    case THtHeaderFooterPageType::hfpOdd: return TBandKind::Odd;
    default: return TBandKind::Default;
  }
}

void WriteBandMarker(TFastString& Out, bool Header, const String& Ref, TBandKind Kind, bool EvenPages) {
  const std::u16string_view element = Header ? u"header" : u"footer";
  Out.AddChar(u'<').Add(element).Add(u" ref=\"").Add(Ref).AddChar(u'"');
  // Only the page kinds the bands know carry a selector.
  switch (Kind) {
    case TBandKind::First: Out.Add(u" style=\"page:first\""); break;
    case TBandKind::Even: Out.Add(u" style=\"page:even\""); break;
    case TBandKind::Odd: Out.Add(u" style=\"page:odd\""); break;
    case TBandKind::Default:
      // Even pages then take an even band, an earlier section's or none, never this one.
      if (EvenPages) Out.Add(u" style=\"page:odd\"");
      break;
  }
  Out.Add(u"></").Add(element).AddChar(u'>');
}

// The section's band reference of a kind for headers or footers, if it has one.
TDOCXHeaderFooterNode* OwnBand(const THtXMLNode* Section, bool Header, TBandKind Kind) {
  for (int32_t i = 0; i < Section->Count(); ++i) {
    auto* ref = dynamic_cast<TDOCXHeaderFooterNode*>(Section->GetNode(i));
    if (!ref || ref->IsHeader() != Header) continue;
    const TBandKind k = BandKind(ref->PageType());
    if (k == Kind || (Kind == TBandKind::Default && k == TBandKind::Odd)) return ref;
  }
  return nullptr;
}

bool HasBand(const THtXMLNode* Section, bool Header) {
  for (int32_t i = 0; i < Section->Count(); ++i)
    if (auto* ref = dynamic_cast<TDOCXHeaderFooterNode*>(Section->GetNode(i)); ref && ref->IsHeader() == Header)
      return true;
  return false;
}

bool AsksForTitlePage(const THtXMLNode* Section) {
  const THtXMLNode* title = Section->NodebyName(u"w:titlePg");
  if (!title) return false;
  const String val = title->GetAttribute(u"w:val");
  return val != u"0" && val != u"false";
}

// What the section at Index prints (TDOCXDocument::FSectionBands), the entries
// before it filled first.
const TDOCXDocument::TSectionBands& BandsOf(TDOCXDocument* Doc, size_t Index) {
  auto& all = Doc->FSectionBands;
  while (all.size() <= Index) {
    const size_t i = all.size();
    TDOCXDocument::TSectionBands b = i > 0 ? all[i - 1] : TDOCXDocument::TSectionBands{};
    if (i > 0) {
      const THtXMLNode* before = Doc->FSectPrList[i - 1];
      for (const int h : {0, 1})
        b.EarlierFirst[h] = b.EarlierFirst[h] || (AsksForTitlePage(before) && OwnBand(before, h == 0, TBandKind::First));
    }
    const THtXMLNode* section = Doc->FSectPrList[i];
    for (const int h : {0, 1}) {
      b.Any[h] = b.Any[h] || HasBand(section, h == 0);
      // Only a band its own section writes can be named later: a first-page band of a
      // section without w:titlePg is never written, so a marker naming it names nothing.
      for (const TBandKind kind : {TBandKind::Default, TBandKind::Even, TBandKind::First})
        if (TDOCXHeaderFooterNode* own = OwnBand(section, h == 0, kind); own && own->Applies())
          b.Refs[h][int(kind)] = own;
    }
    all.push_back(b);
  }
  return all[Index];
}

// Word prints a section's first page with its first-page band only when the section
// asks for one (w:titlePg; none given: an empty band), and a kind of band the section
// has none of is the nearest earlier section's. The pages take their bands from the
// marker and, for a kind it lacks, from earlier sections' markers, where a first-page
// band would win on this section's first page; so every kind this section prints that
// it has no band of its own for is named here: the earlier section's band, or an empty
// reference that names no band. The first section has no earlier one: only its empty
// first-page band is written.
void WriteInheritedBands(TFastString& Out, TDOCXDocument* Doc, const THtXMLNode* Section, bool EvenPages) {
  const size_t index = Doc->SectionIndex(Section);
  if (index >= Doc->FSectPrList.size()) return;
  const TDOCXDocument::TSectionBands& bands = BandsOf(Doc, index);
  const TDOCXDocument::TSectionBands* earlier = index > 0 ? &BandsOf(Doc, index - 1) : nullptr;
  const bool title = AsksForTitlePage(Section);
  for (const int h : {0, 1}) {
    // Without a band of the kind anywhere so far there is nothing to keep off a page.
    if (!bands.Any[h]) continue;
    for (const TBandKind kind : {TBandKind::Default, TBandKind::Even, TBandKind::First}) {
      if ((kind == TBandKind::Even && !EvenPages) || (kind == TBandKind::First && !title)) continue;
      if ((!earlier && kind != TBandKind::First) || OwnBand(Section, h == 0, kind)) continue;
      if (const THtXMLNode* inherited = earlier ? earlier->Refs[h][int(kind)] : nullptr)
        WriteBandMarker(Out, h == 0, HtEscapeHTML(inherited->GetAttribute(u"r:id")), kind, EvenPages);
      else if (kind == TBandKind::First || bands.EarlierFirst[h])
        WriteBandMarker(Out, h == 0, String(), kind, EvenPages);
    }
  }
}

// Some section before Section starts its page numbers again (w:pgNumType/@w:start).
bool EarlierSectionRestarts(TDOCXDocument* Doc, const THtXMLNode* Section) {
  if (Doc->FFirstRestartingSection < 0) {
    size_t i = 0;
    for (; i < Doc->FSectPrList.size(); ++i)
      if (const THtXMLNode* n = Doc->FSectPrList[i]->NodebyName(u"w:pgNumType"); n && n->HasAttribute(u"w:start"))
        break;
    Doc->FFirstRestartingSection = int64_t(i);
  }
  return size_t(Doc->FFirstRestartingSection) < Doc->SectionIndex(Section);
}

}  // namespace

void TDOCXSectionNode::Parse(THtmlParser* P) {
  TDOCXNode::Parse(P);
  // Only the main part's sections count toward its page limit: a header or footer part
  // (read while the body is written) may hold w:sectPr elements of its own.
  const THtNode* root = this;
  while (root->Parent()) root = root->Parent();
  if (TDOCXDocument* doc = OwnerDocument(); doc && root->ClassType() == &TDOCXRootNode::ClassInfo) ++doc->FSectPrCount;
}

void TDOCXSectionNode::AsHTML(TFastString& Out) {
  // A document read as another's chunk flows into that document's pages: its sections
  // bring no sheets or bands of their own.
  if (DocxAltChunkDepth() > 0) return;
  ChildrenAsHTML(Out);
  TDOCXDocument* doc = OwnerDocument();
  if (!doc) return;
  THtXMLNode* s = FFirstSection ? this : doc->NextSectionNode(this);
  if (!s) return;
  doc->FCurrentSectPr = s;
  doc->FPageWidth = float(doc->PageWidthPx());
  doc->FPageHeight = float(doc->PageHeightPx());
  doc->FPageMarginLeft = float(LengthPx(s, u"w:pgMar", u"w:left"));
  doc->FPageMarginTop = float(LengthPx(s, u"w:pgMar", u"w:top"));
  doc->FPageMarginRight = float(LengthPx(s, u"w:pgMar", u"w:right"));
  doc->FPageMarginBottom = float(LengthPx(s, u"w:pgMar", u"w:bottom"));
  Out.Add(u"<doc-section");
  const int32_t w = LengthPx(s, u"w:pgSz", u"w:w"), h = LengthPx(s, u"w:pgSz", u"w:h");
  if (w != 0 && h != 0) Out.Add(u" size=\"").Add(PageSizeCss(float(w), float(h))).AddChar(u'"');
  // A section without margins of its own keeps the page rule's (the document CSS gives
  // one without them): margins of 0 would print the text at the sheet's edge.
  if (HasOwnMargins(s)) {
    Out.Add(u" margins=\"").Add(HtFloatToStr(std::max(doc->FPageMarginTop, doc->FHeaderDistance), 2));
    Out.Add(u"px ").Add(HtFloatToStr(doc->FPageMarginRight, 2)).Add(u"px ");
    Out.Add(HtFloatToStr(doc->FPageMarginBottom, 2)).Add(u"px ").Add(HtFloatToStr(doc->FPageMarginLeft, 2));
    Out.Add(u"px\"");
  }
  // Word's page numbering of the section: from its start, else on from the section
  // before (once an earlier section has started again), in its number format (decimal
  // unless it names one).
  const THtXMLNode* numbering = s->NodebyName(u"w:pgNumType");
  if (numbering && numbering->HasAttribute(u"w:start"))
    Out.Add(u" page-number=\"")
        .Add(DocxDecimal(std::clamp(DocxWholeNumber(numbering->GetAttribute(u"w:start")), 0, kDocxMaxPageStart)))
        .AddChar(u'"');
  else if (EarlierSectionRestarts(doc, s))
    Out.Add(u" page-number=\"continue\"");
  // Odd and even bands count the section's pages from one whatever their numbers
  // (ISO/IEC 29500-1 17.10.1).
  if ((numbering && numbering->HasAttribute(u"w:start")) || EarlierSectionRestarts(doc, s))
    Out.Add(u" band-pages=\"section\"");
  if (const String style = numbering ? DocxPageNumberStyle(numbering->GetAttribute(u"w:fmt")) : String();
      !style.empty() && style != u"decimal")
    Out.Add(u" page-number-style=\"").Add(style).AddChar(u'"');
  Out.AddChar(u'>');
  const bool evenPages = TDOCXHeaderFooterNode::EvenAndOddPagesSet(doc);
  for (int32_t i = 0; i < s->Count(); ++i) {
    auto* ref = dynamic_cast<TDOCXHeaderFooterNode*>(s->GetNode(i));
    if (!ref || !ref->Applies()) continue;
    WriteBandMarker(Out, ref->IsHeader(), HtEscapeHTML(ref->GetAttribute(u"r:id")), BandKind(ref->PageType()), evenPages);
  }
  WriteInheritedBands(Out, doc, s, evenPages);
  Out.Add(u"</doc-section>");
}

}  // namespace vyk
