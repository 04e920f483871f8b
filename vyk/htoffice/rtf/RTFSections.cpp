// Section geometry of the RTF processor: the page words, the boundaries where a later
// section changes the page, and the document's style sheet.
#include "vyk/htoffice/rtf/RTFSections.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <unordered_map>
#include <vector>

#include "vyk/htoffice/CssEscape.h"
#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/rtf/RTFDocument.h"
#include "vyk/htoffice/rtf/RTFProcessor.h"
#include "vyk/htutils/ColorUtils.h"
#include "vyk/htutils/Colors.h"

namespace vyk {

namespace {

// Page sides outside 0.5 to 22 inches are taken as not given.
constexpr int32_t kMinPageTwips = 720;
constexpr int32_t kMaxPageTwips = 31680;
// 8.5 by 11 inches at 1440 twips to the inch; ComputeSectionGeometry uses these for a side that is
// missing or out of range.
constexpr int32_t kLetterWidthTwips = 12240;
constexpr int32_t kLetterHeightTwips = 15840;

String Num(int32_t Value) { return platform::AsciiToString(std::to_string(Value)); }

bool SameSize(const TRTFSecGeom& A, const TRTFSecGeom& B) { return A.Width == B.Width && A.Height == B.Height; }

bool SameMargins(const TRTFSecGeom& A, const TRTFSecGeom& B) {
  return A.Left == B.Left && A.Right == B.Right && A.Top == B.Top && A.Bottom == B.Bottom;
}

// Needs Raw and no State, so a shape box, which TRTFShapeDestination::Close also marks Raw but
// gives a State, is not taken for a section tag.
bool OpensDocSection(const TRTFPara& Para) {
  return Para.Raw && !Para.State && std::u16string_view(Para.Text).starts_with(kDocSectionOpen);
}

}  // namespace

bool IsDocSectionTag(std::u16string_view S) {
  // The size test comes first because the next character is read at that index. A longer element
  // name that merely starts the same way is refused.
  return S.starts_with(kDocSectionOpen) && S.size() > kDocSectionOpen.size() &&
         (S[kDocSectionOpen.size()] == u' ' || S[kDocSectionOpen.size()] == u'>');
}

String SectionSizeAttr(const TRTFSecGeom& G) {
  return u" size=\"" + PageSizeCss(static_cast<float>(G.Width), static_cast<float>(G.Height)) + u"\"";
}

String SectionMarginsAttr(const TRTFSecGeom& G) {
  // CSS order, top right bottom left, which differs from the field order of the struct.
  return u" margins=\"" + Num(G.Top) + u"px " + Num(G.Right) + u"px " + Num(G.Bottom) + u"px " + Num(G.Left) + u"px\"";
}

// --- the page words ---

void TRTFProcessor::DoPaperW() { FDocument->PaperWidth = Param32(); }
void TRTFProcessor::DoPaperH() { FDocument->PaperHeight = Param32(); }
// Document margins are converted to pixels at once, while the paper sides stay in twips, because
// ComputeSectionGeometry checks them against twip limits.
void TRTFProcessor::DoMargL() { FDocument->MarginLeft = TwipsToPx(Param32()); }
void TRTFProcessor::DoMargR() { FDocument->MarginRight = TwipsToPx(Param32()); }
void TRTFProcessor::DoMargT() { FDocument->MarginTop = TwipsToPx(Param32()); }
void TRTFProcessor::DoMargB() { FDocument->MarginBottom = TwipsToPx(Param32()); }

void TRTFProcessor::DoSectd() {
  if (FTokenizer->FHFDepth <= 0) ResetSectionGeometry();
}

// Section values inside header and footer groups belong to no section.
void TRTFProcessor::DoPgwsxn() {
  if (FTokenizer->FHFDepth <= 0) FSecRaw.Width = Param32();
}
void TRTFProcessor::DoPghsxn() {
  if (FTokenizer->FHFDepth <= 0) FSecRaw.Height = Param32();
}
void TRTFProcessor::DoMarglsxn() {
  if (FTokenizer->FHFDepth <= 0) FSecRaw.Left = Param32();
}
void TRTFProcessor::DoMargrsxn() {
  if (FTokenizer->FHFDepth <= 0) FSecRaw.Right = Param32();
}
void TRTFProcessor::DoMargtsxn() {
  // A negative value counts by its size, so -1440 becomes 1440 and can't be mistaken for the -1
  // that means not given. The lower bound of -INT32_MAX is there because std::abs of INT32_MIN
  // overflows.
  if (FTokenizer->FHFDepth <= 0) FSecRaw.Top = std::abs(std::max(Param32(), -INT32_MAX));
}
void TRTFProcessor::DoMargbsxn() {
  if (FTokenizer->FHFDepth <= 0) FSecRaw.Bottom = std::abs(std::max(Param32(), -INT32_MAX));
}
void TRTFProcessor::DoSbkPage() { FSecBreak = 0; }
// 1 is the one kind EmitSectionBreak tests for; the other four act alike there and start a new
// page.
void TRTFProcessor::DoSbkNone() { FSecBreak = 1; }
void TRTFProcessor::DoSbkCol() { FSecBreak = 2; }
void TRTFProcessor::DoSbkEven() { FSecBreak = 3; }
void TRTFProcessor::DoSbkOdd() { FSecBreak = 4; }

void TRTFProcessor::DoBackground() {
  // Only as the group's first word: elsewhere the word would take the enclosing group.
  if (FDestName != u"background") return;
  TRTFTokenizer& tk = *FTokenizer;
  // A reference to the tokenizer's current token, so each test below sees what the latest Next()
  // has read.
  const TRTFToken& t = tk.FToken;
  tk.Next();
  if (t.Kind == rtkGroupOpen) {
    tk.Next();
    if (t.Kind == rtkControlSymbol && t.Text == u"*") tk.Next();
    if (t.Kind == rtkControlWord && t.Text == u"shp") {
      // The shape's picture, if any, is no part of the text.
      TRTFPara* para = CurrentPara();
      // Reading the shape can write into the current paragraph, so its text and Raw flag are kept
      // here and put back afterwards.
      const String text = para->Text;
      const bool raw = para->Raw;
      const bool skipped = !FDocument->Images || FTextMode;
      ReadRtfPicture();
      para->Text = text;
      para->Raw = raw;
      // Read, the shape leaves its "}"; skipped, it went with the group.
      if (!skipped && !tk.FEof) tk.Next();
      // A fill that is not a whole number leaves FBackground as it was; GetDocumentCss writes a
      // background only when the string is not empty.
      if (const auto fill = FShapeProps.find(u"fillColor"); fill != FShapeProps.end())
        if (const std::optional<int32_t> color = RtfWholeNumber(fill->second))
          FBackground = HtColorToHTML(HtColorToARGB(*color));
    } else if (t.Kind == rtkGroupClose) {
      tk.Next();
    } else {
      SkipGroup();
    }
  }
  // The rest of the group goes with it.
  SkipGroup();
  PopGroup();
  PopDestName();
}

void TRTFProcessor::ResetSectionGeometry() {
  // In field order: width, height, left, right, top, bottom. Margins use -1 for not given because
  // 0 is a margin a section may really ask for.
  FSecRaw = TRTFSecGeom{0, 0, -1, -1, -1, -1};
  FSecBreak = 0;
}

// Section values win over document values. Embedded documents and those without an RTF signature
// have no page of their own: their size stays 0 and the section margins are ignored.
TRTFSecGeom TRTFProcessor::ComputeSectionGeometry(const TRTFSecGeom& Raw) const {
  const TRTFDocument& doc = *FDocument;
  const bool ownPage = !doc.Embedded && !doc.NoRtfSignature;
  int32_t w = 0, h = 0;
  if (ownPage) {
    w = Raw.Width != 0 ? Raw.Width : doc.PaperWidth;
    h = Raw.Height != 0 ? Raw.Height : doc.PaperHeight;
    // The range check runs after the choice between section and document, so a bad section side
    // goes straight to Letter and not to the document's paper. A section width of 500 gives 12240
    // even when PaperWidth is 11906, and the height is judged separately.
    if (w < kMinPageTwips || w > kMaxPageTwips) w = 0;
    if (h < kMinPageTwips || h > kMaxPageTwips) h = 0;
    if (w == 0) w = kLetterWidthTwips;
    if (h == 0) h = kLetterHeightTwips;
  }
  TRTFSecGeom g;
  if (w > 0 && h > 0) {
    g.Width = TwipsToPx(w);
    g.Height = TwipsToPx(h);
  }
  g.Left = doc.MarginLeft;
  g.Right = doc.MarginRight;
  g.Top = doc.MarginTop;
  g.Bottom = doc.MarginBottom;
  if (ownPage) {
    if (Raw.Left >= 0) g.Left = TwipsToPx(Raw.Left);
    if (Raw.Right >= 0) g.Right = TwipsToPx(Raw.Right);
    if (Raw.Top >= 0) g.Top = TwipsToPx(Raw.Top);
    if (Raw.Bottom >= 0) g.Bottom = TwipsToPx(Raw.Bottom);
  }
  return g;
}

void TRTFProcessor::DoSect() {
  if (FDest != FMainDest.get() || FState->InTable || FTextMode || FDocument->Embedded || FDocument->NoRtfSignature ||
      FTokenizer->FHFDepth > 0)
    return;
  // Must run before FSectionPara is replaced: the section now ending is written into the boundary
  // paragraph at its own start, since its page words are only known in full by now.
  EmitSectionBreak();
  EndPara();
  // Left empty until the next section break or FinishLastSection fills it.
  auto* boundary = new TRTFPara();
  boundary->Raw = true;
  FMainDest->AddPara(boundary);
  FSectionPara = boundary;
  FTokSection = FTokenizer->FSectionCount;
}

// Closes one section. The first only records its geometry, which GetDocumentCss puts in the @page
// rule; each later one fills its boundary paragraph with a doc-section tag, a page break, both or
// nothing.
void TRTFProcessor::EmitSectionBreak() {
  TRTFSecGeom g = ComputeSectionGeometry(FSecRaw);
  if (!FGeomSet) {
    FFirstGeom = g;
    FLastGeom = g;
    FGeomSet = true;
  } else if (FSectionPara) {
    // A section without a page size keeps the previous one, so the missing size doesn't count as a
    // change.
    if (g.Width == 0 && FLastGeom.Width > 0) {
      g.Width = FLastGeom.Width;
      g.Height = FLastGeom.Height;
    }
    const bool sizeChanged = !SameSize(g, FLastGeom);
    const bool marginsChanged = !SameMargins(g, FLastGeom);
    // A continuous break with the same page size writes nothing, even when its
    // margins change.
    const bool breaks = FSecBreak != 1 || sizeChanged;
    String text;
    // A page break with unchanged geometry writes only the break div. A continuous break with a
    // new size writes both the tag and the div.
    if (breaks && (sizeChanged || marginsChanged)) {
      text = String(kDocSectionOpen);
      if (sizeChanged) text += SectionSizeAttr(g);
      text += SectionMarginsAttr(g);
      text += u"></doc-section>";
      // Moves on only when a tag is written, so later sections are compared with what the output
      // last declared. If a continuous section goes from 96 to 48 pixel margins, nothing is
      // written, and a following section with 96 again counts as unchanged.
      FLastGeom = g;
      FGeomEmitted = true;
      // These three lists run in parallel. FSectionCount is still the index of the section being
      // closed, as it is raised only at the end.
      FSecParas.push_back(FSectionPara);
      FSecParaSections.push_back(FSectionCount);
      FSecParaTokSections.push_back(FTokSection);
    }
    if (breaks) text += kPageBreakDiv;
    FSectionPara->Text = std::move(text);
  }
  const auto index = static_cast<size_t>(FSectionCount);
  if (FSecGeoms.size() <= index) FSecGeoms.resize(index + 1);
  // Stores the geometry in effect in the output, which may differ from the one this section asked
  // for.
  FSecGeoms[index] = FLastGeom;
  ++FSectionCount;
}

void TRTFProcessor::FinishLastSection() {
  const TRTFParaList& paras = FMainDest->Paras;
  // A boundary with nothing after it would only add a blank last page, so it is emptied. Otherwise
  // the last section, which no further break closes, is closed here.
  if (FSectionPara && paras.Count() > 0 && paras.Para(paras.Count() - 1) == FSectionPara)
    FSectionPara->Text.clear();
  else
    EmitSectionBreak();
}

// Runs over the finished paragraphs: makes sure the document opens with a doc-section when one is
// needed, then adds inherited references, paddings and page geometry to the later tags.
void TRTFProcessor::FixupSections() {
  TRTFParaList& paras = FMainDest->Paras;
  const auto firstDocSection = [&paras]() -> TRTFPara* {
    for (int32_t i = 0; i < paras.Count(); ++i)
      if (OpensDocSection(*paras.Para(i))) return paras.Para(i);
    return nullptr;
  };
  std::unordered_map<const TRTFPara*, size_t> hfIndex;
  for (size_t i = 0; i < FHFParas.size(); ++i) hfIndex.emplace(FHFParas[i], i);
  TRTFPara* first = firstDocSection();
  const auto firstHF = first ? hfIndex.find(first) : hfIndex.end();
  // True when the earliest tag in the text comes from a header or footer of a later section, so
  // the start of the document has no tag of its own.
  const bool hfAtFirst = firstHF != hfIndex.end() && FHFParaSections[firstHF->second] > 0;
  String cont;
  for (const TRTFPara* p : FHFParas)
    if (p->Text.find(kPageNumberContinue) != String::npos) {
      cont = String(kPageNumberContinue);
      break;
    }
  if (!FGeomEmitted && !hfAtFirst) return;
  String attrs;
  if (FGeomEmitted) {
    if (FFirstGeom.Width > 0) attrs = SectionSizeAttr(FFirstGeom);
    attrs += SectionMarginsAttr(FFirstGeom);
  }
  const auto insertFirst = [&]() {
    auto* para = new TRTFPara();
    para->Raw = true;
    para->Text = String(kDocSectionOpen) + attrs + cont + u"></doc-section>";
    paras.Insert(0, para);
    return para;
  };
  // The inserted paragraph is not in FHFParas, so the loop below still gives the former first tag
  // the geometry of its own section.
  if (hfAtFirst) first = insertFirst();
  if (!FGeomEmitted) return;
  if (!cont.empty())
    for (TRTFPara* p : FSecParas)
      if (IsDocSectionTag(p->Text) && p->Text.find(u" page-number=") == String::npos)
        p->Text.insert(kDocSectionOpen.size(), cont);
  InheritSectionHF();
  PadSectionHF();
  // Later header sections open with their own page.
  for (size_t i = 0; i < FHFParas.size(); ++i) {
    TRTFPara* p = FHFParas[i];
    const int32_t s = FHFParaSections[i];
    if (s <= 0 || static_cast<size_t>(s) >= FSecGeoms.size()) continue;
    const TRTFSecGeom& g = FSecGeoms[static_cast<size_t>(s)];
    const bool sizeDiffers = !SameSize(g, FFirstGeom);
    if ((!sizeDiffers && SameMargins(g, FFirstGeom)) || p == first || !IsDocSectionTag(p->Text)) continue;
    String text(kDocSectionOpen);
    if (sizeDiffers && g.Width > 0) text += SectionSizeAttr(g);
    text += SectionMarginsAttr(g);
    // The new attributes go ahead of those already there: a tag with only page-number becomes
    // size, margins, page-number.
    text += p->Text.substr(kDocSectionOpen.size());
    p->Text = std::move(text);
  }
  if (hfAtFirst) return;
  first = firstDocSection();
  // The first section's attributes go into the first tag only if it is a header or footer tag or a
  // bare one. A tag that already carries a later section's geometry is left alone, and a new one
  // is put at the very start.
  if (first && (hfIndex.contains(first) || std::u16string_view(first->Text).starts_with(u"<doc-section>")) &&
      IsDocSectionTag(first->Text))
    first->Text = String(kDocSectionOpen) + attrs + first->Text.substr(kDocSectionOpen.size());
  else
    insertFirst();
}

// A boundary whose section defines no headers or footers takes the references of the
// latest section that did.
void TRTFProcessor::InheritSectionHF() {
  // The last record of each doc-section paragraph.
  std::unordered_map<const TRTFPara*, size_t> recOf;
  for (size_t r = 0; r < FHFRecs.size(); ++r) recOf[FHFRecs[r].SectionPara] = r;
  for (size_t i = 0; i < FSecParas.size(); ++i) {
    const int32_t c = FSecParaSections[i];
    // The section counts of FHFParas never fall.
    const auto at = std::lower_bound(FHFParaSections.begin(), FHFParaSections.end(), c);
    // With header sections {0, 2}, boundary 1 takes from section 0 and boundary 3 from section 2.
    // Boundary 2 has its own, and a boundary before the first entry has nothing to take.
    if ((at != FHFParaSections.end() && *at == c) || at == FHFParaSections.begin()) continue;
    const TRTFPara* source = FHFParas[static_cast<size_t>(at - FHFParaSections.begin() - 1)];
    const auto rec = recOf.find(source);
    if (rec == recOf.end()) continue;
    String& text = FSecParas[i]->Text;
    const size_t close = text.find(u"</doc-section>");
    if (close == String::npos) continue;
    // Goes inside the element, so a page break div after the closing tag keeps its place.
    text.insert(close, BuildHFRefs(FHFRecs[rec->second].Slots, FTokenizer->SectionTitlePage(FSecParaTokSections[i])));
  }
}

// Running blocks first named in a section whose side margins differ from the first
// section's take that section's side padding.
void TRTFProcessor::PadSectionHF() {
  // Keeps the names in the order they are first seen, which the unordered map would lose.
  std::vector<String> names;
  std::unordered_map<String, int32_t> sectionOf;
  constexpr std::u16string_view kRef = u" ref=\"";
  for (size_t i = 0; i < FHFParas.size(); ++i) {
    const String& text = FHFParas[i]->Text;
    const int32_t s = FHFParaSections[i];
    for (size_t at = text.find(kRef); at != String::npos; at = text.find(kRef, at)) {
      at += kRef.size();
      const size_t end = text.find(u'"', at);
      if (end == String::npos) break;
      String name = text.substr(at, end - at);
      at = end;
      if (name.empty() || name == u"-") continue;
      const auto [entry, added] = sectionOf.emplace(name, s);
      if (added)
        names.push_back(std::move(name));
      else
        entry->second = std::min(entry->second, s);
    }
  }
  for (const String& name : names) {
    const int32_t s = sectionOf.at(name);
    if (s <= 0 || static_cast<size_t>(s) >= FSecGeoms.size()) continue;
    const TRTFSecGeom& g = FSecGeoms[static_cast<size_t>(s)];
    if (g.Left == FFirstGeom.Left && g.Right == FFirstGeom.Right) continue;
    // The size is read before the push, so the index points to this name's entry in both FPadRefs
    // and FPadCss.
    FPadIndex.emplace(name, FPadRefs.size());
    FPadRefs.push_back(name);
    FPadCss.push_back(u"padding-left:" + Num(g.Left) + u"px;padding-right:" + Num(g.Right) + u"px;");
  }
}

String TRTFProcessor::GetDocumentCss() const {
  // Before any section has been closed, the values read so far stand in for the first section.
  const TRTFSecGeom g = FGeomSet ? FFirstGeom : ComputeSectionGeometry(FSecRaw);
  String css = u"@page {";
  if (g.Width > 0) css += u"size: " + PageSizeCss(static_cast<float>(g.Width), static_cast<float>(g.Height)) + u"; ";
  css += u"margin: " + Num(g.Top) + u"px " + Num(g.Right) + u"px " + Num(g.Bottom) + u"px " + Num(g.Left) + u"px;}";
  css += u".pageheader, .pagefooter {padding-left:" + Num(g.Left) + u"px;padding-right:" + Num(g.Right) +
         u"px;box-sizing:border-box}";
  // An index past the font table gives no .docbody rule at all, and so no background either.
  const TRTFFont* font = FDefaultFont < FFonts.Count() ? FFonts.Font(FDefaultFont) : nullptr;
  if (font) {
    css += u".docbody {font-family: '" + CssEscapeFontFamily(font->Name, false) + u"'";
    if (!FBackground.empty()) css += u";background: " + FBackground;
    css += u"}";
  }
  css +=
      u".pagenum:before {content:counter(page)} .pagecount:before {content:counter(pagecount)}"
      u".textbox {padding: 5px 9px 5px 9px;box-sizing:border-box;}"
      u"p.MsoNormal, li.MsoNormal, ul.MsoNormal, div.MsoNormal{\tmargin-top:0px;\tmargin-right:0px;\tmargin-bottom: "
      u"1.0pt; margin-left:0cm;line-height:1.07;\tfont-size:11.0pt; white-space: pre-wrap; tab-interval:48px}";
  return css;
}

}  // namespace vyk
