// List label spans and the indents of empty right-to-left list items. The label takes
// the font a Word label shows in: the document defaults, the paragraph's style chain,
// the paragraph mark's run and the level's run, nearer ones winning.
#include "vyk/htoffice/docx/DOCXListLabels.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htmlcss/StyleIndexer.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/HtmlOutput.h"
#include "vyk/htoffice/OfficeCssText.h"
#include "vyk/htoffice/SymbolFonts.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXLabelFonts.h"
#include "vyk/htoffice/docx/DOCXNumbering.h"
#include "vyk/htoffice/docx/DOCXPNode.h"
#include "vyk/htoffice/docx/DOCXTableCellNode.h"
#include "vyk/htoffice/docx/DOCXTableNode.h"
#include "vyk/htoffice/docx/DOCXTabStops.h"
#include "vyk/htoffice/docx/DOCXValues.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

// The properties a label takes from the document defaults and the style chain.
constexpr std::u16string_view kLabelSeedProps[] = {u"font-family",    u"font-size", u"font-weight",    u"font-style",
                                                   u"text-transform", u"color",     u"text-decoration"};

bool BidiOff(std::u16string_view Value) { return Value == u"0" || Value == u"false" || Value == u"off"; }

String AsciiUpper(std::u16string_view Text) {
  String out(Text);
  for (char16_t& c : out)
    if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
  return out;
}

// The value in First, else in Second.
String EitherValue(const TCSSStyleSet& First, const TCSSStyleSet& Second, std::u16string_view Name) {
  String value = First.GetValue(Name);
  return value.empty() ? Second.GetValue(Name) : value;
}

void RemoveEntry(TCSSStyleSet& Set, std::u16string_view Name) {
  int32_t index;
  if (Set.Find(Name, index)) Set.Delete(index);
}

// An absent length is 0; a present one must read as points.
bool OptionalLengthPt(const String& Text, double& Points) {
  Points = 0;
  return Text.empty() || DocxParseLengthPt(Text, Points);
}

// The level formats, justifications and suffixes a label span is written for.
bool LabelLevelFits(const TDOCXNumbering* Numbering, int32_t Level) {
  if (!Numbering || Level < 0 || Level >= kDocxLabelLevels) return false;
  const TListStyleType format = Numbering->FFormat[Level];
  if (format != lstDecimal && format != lstLowerAlpha && format != lstUpperAlpha && format != lstLowerRoman &&
      format != lstUpperRoman)
    return false;
  const String& jc = Numbering->FJustification[Level];
  if (!jc.empty() && jc != u"left" && jc != u"start") return false;
  const String& suffix = Numbering->FSuffix[Level];
  return suffix.empty() || suffix == u"tab" || suffix == u"space" || suffix == u"nothing";
}

// The paragraph alignments a label with its suffix is written for: a centred or
// right-aligned line's label tabs as a left-aligned one's, the line then placed as a
// whole (an inside marker or a blank put the text a fixed way on).
bool LabelAlignmentFits(const String& Align) {
  return Align.empty() || Align == u"left" || Align == u"justify" || Align == u"center" || Align == u"right";
}

// What both label spans gather: the texts, the style chain (nearest first), the
// chain's converted properties and the label's font.
struct TLabelParts {
  String Measure;
  String Display;
  TDocxLiNodes Chain;
  TCSSStyleSet ChainSet;
  TCSSStyleSet LabelSet;
  // Some style of the chain turns w:bidi on.
  bool ChainBidiOn = false;
  // w:bidi as the chain leaves it, the farthest style first.
  bool ChainBidi = false;
  double MarginLeft = 0;
  double TextIndent = 0;
};

void BuildLabelSets(TDOCXPNode& Paragraph, TDOCXNumbering& Numbering, int32_t Level, TLabelParts& Parts) {
  TDOCXDocument* doc = Paragraph.OwnerDocument();
  if (doc) doc->StyleChain(Paragraph.StyleNode(), Parts.Chain);
  for (auto it = Parts.Chain.rbegin(); it != Parts.Chain.rend(); ++it) {
    const THtXMLNode* style = *it;
    for (int32_t i = 0; i < style->Count(); ++i) {
      const THtNode* child = style->GetNode(i);
      if (child->Tag() != u"w:pPr" && child->Tag() != u"w:rPr") continue;
      if (child->Tag() == u"w:pPr") {
        bool on = false;
        if (DocxBidiOf(child, on)) {
          Parts.ChainBidiOn = Parts.ChainBidiOn || on;
          Parts.ChainBidi = on;
        }
      }
      TDOCXNode::ParseStyle(child, Parts.ChainSet, doc, true);
    }
  }
  for (std::u16string_view name : kLabelSeedProps) {
    if (doc) {
      const String fromDefaults = doc->FDefaultParaStyle->GetValue(name);
      if (!fromDefaults.empty()) Parts.LabelSet.SetValue(name, fromDefaults);
    }
    const String fromChain = Parts.ChainSet.GetValue(name);
    if (!fromChain.empty()) Parts.LabelSet.SetValue(name, fromChain);
  }
  for (const THtNode* run : {static_cast<const THtNode*>(Paragraph.NodebyName(u"w:pPr/w:rPr")),
                             static_cast<const THtNode*>(Numbering.FRunProps[Level])})
    if (run) {
      TDOCXNode::ParseStyle(run, Parts.LabelSet, doc, false);
      DocxEmbossShadow(run, Parts.LabelSet);
    }
}

// The checks both spans share after the sets are built: direction, indents, display,
// font size (absent: 10) and a font that is not a symbol font.
bool CommonLabelChecks(const TCSSStyleSet& Set, TLabelParts& Parts, double& SizePt) {
  if (Set.GetValue(u"direction") == u"rtl" || Parts.ChainSet.GetValue(u"direction") == u"rtl") return false;
  if (!OptionalLengthPt(EitherValue(Set, Parts.ChainSet, u"margin-left"), Parts.MarginLeft) ||
      !OptionalLengthPt(EitherValue(Set, Parts.ChainSet, u"text-indent"), Parts.TextIndent) ||
      Parts.MarginLeft + Parts.TextIndent < 0)
    return false;
  if (Parts.LabelSet.GetValue(u"display") == u"none") return false;
  SizePt = 10;
  const String size = Parts.LabelSet.GetValue(u"font-size");
  if (!size.empty() && (!DocxParseLengthPt(size, SizePt) || !(SizePt > 0))) return false;
  return !IsSymbolFontName(FirstFontFamily(Parts.LabelSet.GetValue(u"font-family")));
}

// The label tab list (chain, level and paragraph stops; the level's first when
// LevelFirst) into Set, with a left stop at the margin under a hanging first line.
void WriteLabelTabs(TDOCXPNode& Paragraph, TDOCXNumbering& Numbering, int32_t Level, const TLabelParts& Parts,
                    bool LevelFirst, TCSSStyleSet& Set) {
  TDocxLiInts positions;
  TDocxLiStrs kinds;
  const THtXMLNode* levelProps = Numbering.FParaProps[Level];
  const THtNode* levelTabs = levelProps ? levelProps->NodebyName(u"w:tabs") : nullptr;
  if (LevelFirst) DocxLabelTabsAdd(levelTabs, positions, kinds);
  for (auto it = Parts.Chain.rbegin(); it != Parts.Chain.rend(); ++it)
    DocxLabelTabsAdd((*it)->NodebyName(u"w:pPr/w:tabs"), positions, kinds);
  if (!LevelFirst) DocxLabelTabsAdd(levelTabs, positions, kinds);
  DocxLabelTabsAdd(Paragraph.NodebyName(u"w:pPr/w:tabs"), positions, kinds);
  if (Parts.TextIndent < 0) {
    const double twips = std::round(Parts.MarginLeft * 20);
    // Deliberately a margin beyond the twips range sets no stop.
    if (std::fabs(twips) < 1e9) DocxLabelTabSet(positions, kinds, u"left", int32_t(twips));
  }
  DocxLabelTabDeclarations(positions, kinds, Paragraph.OwnerDocument(), Set);
}

// Inner (HTML) in a span of the label font Set.
String FontSpan(TDOCXDocument* Document, TCSSStyleSet& Set, const String& Inner) {
  const String fontClass = Document ? Document->FStyleIndexer->FontClass(Set) : String();
  String out = u"<span";
  if (!fontClass.empty()) out += u" class=\"" + HtEscapeHTML(fontClass) + u"\"";
  const String declarations = Set.AsString();
  if (!declarations.empty()) out += u" style=\"" + HtEscapeHTML(declarations) + u"\"";
  return out + u">" + Inner + u"</span>";
}

String LabelSpan(TDOCXDocument* Document, TLabelParts& Parts, const String& Suffix) {
  return FontSpan(Document, Parts.LabelSet, HtEncodeEntities(Parts.Display) + Suffix);
}

// The family list of a label font as the measuring walks it.
String LabelFamilies(const String& FontFamily) {
  String out;
  for (size_t i = 0; i < FontFamily.size(); ++i) {
    if (FontFamily[i] == u'\'') continue;
    if (FontFamily[i] == u'\\' && i + 3 < FontFamily.size() && FontFamily[i + 1] == u'3' &&
        (FontFamily[i + 2] == u'b' || FontFamily[i + 2] == u'B') && FontFamily[i + 3] == u' ') {
      out += u',';
      i += 3;
      continue;
    }
    out += FontFamily[i];
  }
  return out.empty() ? String(u"Times New Roman") : out;
}

}  // namespace

bool DocxLevelLabelTexts(const TDOCXNumbering& Numbering, int32_t Level, String& Measure, String& Display) {
  Measure.clear();
  Display.clear();
  if (!TDOCXNumbering::ValidLevel(Level)) return false;
  const String& text = Numbering.FLevelText[Level];
  bool own = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c != u'%' || i + 1 >= text.size() || text[i + 1] < u'1' || text[i + 1] > u'9') {
      Measure += c;
      Display += c;
      continue;
    }
    const int32_t k = text[i + 1] - u'1';
    if (k > Level) return false;
    const int32_t n = std::max(Numbering.Counter(k), Numbering.FStart[k]);
    const TListStyleType format = Numbering.FFormat[k];
    const String number = Numbering.FLegal[Level] && format >= lstLowerAlpha && format <= lstUpperRoman
                              ? DocxFormatListNumber(lstDecimal, n)
                              : Numbering.LevelNumber(k, n);
    if (number.empty()) return false;
    Display += number;
    if (k == Level && !own) {
      Measure += number;
      own = true;
    } else {
      Measure.append(text, i, 2);
    }
    ++i;
  }
  Measure += u"  ";
  return own;
}

String DocxMarkerFallbackLabel(const TDOCXNumbering& Numbering, int32_t Level) {
  String measure;
  String display;
  if (DocxLevelLabelTexts(Numbering, Level, measure, display)) return HtEncodeEntities(display) + u" ";
  return Numbering.LabelText(Level);
}

bool DocxLabelHidden(TDOCXPNode& Paragraph, TDOCXNumbering& Numbering, int32_t Level) {
  if (!TDOCXNumbering::ValidLevel(Level)) return false;
  TLabelParts parts;
  BuildLabelSets(Paragraph, Numbering, Level, parts);
  return parts.LabelSet.GetValue(u"display") == u"none";
}

String DocxTextLabelSpan(TDOCXPNode& Paragraph, TDOCXNumbering& Numbering, int32_t Level, const String& Label) {
  if (Label.empty() || !TDOCXNumbering::ValidLevel(Level)) return Label;
  TLabelParts parts;
  BuildLabelSets(Paragraph, Numbering, Level, parts);
  if (parts.LabelSet.GetValue(u"display") == u"none") return {};
  // A label of the paragraph's own font needs no span.
  if (parts.LabelSet.AsString().empty()) return Label;
  return FontSpan(Paragraph.OwnerDocument(), parts.LabelSet, Label);
}

bool DocxTextLabelTabs(TDOCXPNode& Paragraph, TDOCXNumbering& Numbering, int32_t Level, TCSSStyleSet& Set) {
  if (Level < 0 || Level >= kDocxLabelLevels) return false;
  const String& suffix = Numbering.FSuffix[Level];
  const String& jc = Numbering.FJustification[Level];
  if ((!suffix.empty() && suffix != u"tab") || (!jc.empty() && jc != u"left" && jc != u"start")) return false;
  bool on = false;
  if (DocxBidiOf(Paragraph.NodebyName(u"w:pPr"), on) && on) return false;
  TLabelParts parts;
  BuildLabelSets(Paragraph, Numbering, Level, parts);
  if (parts.ChainBidiOn) return false;
  if (Set.GetValue(u"direction") == u"rtl" || parts.ChainSet.GetValue(u"direction") == u"rtl") return false;
  if (!LabelAlignmentFits(EitherValue(Set, parts.ChainSet, u"text-align"))) return false;
  if (!OptionalLengthPt(EitherValue(Set, parts.ChainSet, u"margin-left"), parts.MarginLeft) ||
      !OptionalLengthPt(EitherValue(Set, parts.ChainSet, u"text-indent"), parts.TextIndent))
    return false;
  // Without a hanging first line the tab goes on to the next stop, as Word's does.
  if (parts.MarginLeft + parts.TextIndent < 0) return false;
  WriteLabelTabs(Paragraph, Numbering, Level, parts, false, Set);
  return true;
}

bool DocxParseLengthPt(std::u16string_view Text, double& Points) {
  Points = 0;
  String text = HtTrim(Text);
  const bool negative = !text.empty() && text[0] == u'-';
  if (negative) text.erase(0, 1);
  double value = 0;
  if (ParseCssPoints(text, value)) {
    Points = negative ? -value : value;
    return true;
  }
  if (text.size() <= 2 || !(text.ends_with(u"pt") || text.ends_with(u"px"))) return false;
  for (size_t i = 0; i + 2 < text.size(); ++i)
    if (text[i] != u'0' && text[i] != u'.') return false;
  return true;
}

bool DocxIsVisibleChar(char16_t C) {
  return !(C <= 0x20 || (C >= 0x7F && C <= 0xA0) || C == 0xAD || C == 0x61C || C == 0x180E ||
           (C >= 0x200B && C <= 0x200F) || (C >= 0x2028 && C <= 0x202F) || (C >= 0x2060 && C <= 0x206F) ||
           C == 0xFEFF);
}

bool DocxBidiOf(const THtNode* PPr, bool& Value) {
  Value = false;
  const THtNode* bidi = PPr ? PPr->NodebyName(u"w:bidi") : nullptr;
  if (!bidi) return false;
  Value = !BidiOff(bidi->GetAttribute(u"w:val"));
  return true;
}

void DocxEmbossShadow(const THtNode* RPr, TCSSStyleSet& Set) {
  if (!RPr) return;
  bool any = false;
  String shadow;
  for (int32_t i = 0; i < RPr->Count(); ++i) {
    const THtNode* child = RPr->GetNode(i);
    const std::u16string_view tag = child->Tag();
    const size_t colon = tag.find(u':');
    const std::u16string_view local = colon == std::u16string_view::npos ? tag : tag.substr(colon + 1);
    if (local != u"emboss" && local != u"imprint") continue;
    any = true;
    if (!DocxIsOff(child->GetAttribute(u"w:val")))
      shadow = local == u"emboss" ? u"1px 1px 2px white" : u"-1px -1px 2px white";
  }
  if (any) Set.SetValue(u"text-shadow", shadow);
}

void TDOCXDocument::StyleChain(THtXMLNode* Style, TDocxLiNodes& Nodes) {
  Nodes.clear();
  while (Style && int32_t(Nodes.size()) < kMaxDocxLabelStyleChain) {
    Nodes.push_back(Style);
    const THtXMLNode* basedOn = Style->NodebyName(u"w:basedOn");
    Style = basedOn ? StyleById(basedOn->GetAttribute(u"w:val")) : nullptr;
  }
}

// --- the paragraph's members

bool TDOCXPNode::CellContentWidthPt(double& Width) {
  Width = 0;
  // 1. the cell, not through a text box
  const TDOCXTableCellNode* cell = nullptr;
  for (const THtNode* node = Parent(); node && !cell; node = node->Parent()) {
    if (node->Tag() == u"w:txbxContent") return false;
    cell = dynamic_cast<const TDOCXTableCellNode*>(node);
  }
  if (!cell) return false;
  // 2. its width in points
  const THtXMLNode* props = cell->NodebyName(u"w:tcPr");
  if (!props) return false;
  TCSSStyleSet set;
  ParseStyle(props, set, OwnerDocument(), false);
  double width = 0;
  if (!DocxParseLengthPt(set.GetValue(u"width"), width) || !(width > 0)) return false;
  // 3. less the table's cell margins
  double left = 0;
  double right = 0;
  for (THtNode* node = cell->Parent(); node; node = node->Parent())
    if (node->ClassType() == &TDOCXTableNode::ClassInfo) {
      auto* table = static_cast<TDOCXTableNode*>(node);
      left = DocxCellMarginPx(table, u"left") * 72.0 / 96;
      right = DocxCellMarginPx(table, u"right") * 72.0 / 96;
      break;
    }
  Width = width - left - right;
  return true;
}

bool TDOCXPNode::TextLabelOverflowsCell(const String& Label, const TCSSStyleSet& Set) {
  // 1. a visible text without markup
  bool visible = false;
  for (char16_t c : Label) {
    if (c == u'<' || c == u'&') return false;
    visible = visible || DocxIsVisibleChar(c);
  }
  if (!visible) return false;
  // 2. the cell's room
  double cellWidth = 0;
  if (!CellContentWidthPt(cellWidth)) return false;
  // 3. the chain set, farthest style first
  TDOCXDocument* doc = OwnerDocument();
  TDocxLiNodes chain;
  if (doc) doc->StyleChain(StyleNode(), chain);
  TCSSStyleSet chainSet;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (int32_t i = 0; i < (*it)->Count(); ++i) {
      const THtNode* child = (*it)->GetNode(i);
      if (child->Tag() == u"w:rPr" || child->Tag() == u"w:pPr") ParseStyle(child, chainSet, doc, child->Tag() == u"w:pPr");
    }
  // 4. the label's properties: the paragraph's, the chain's, the document defaults'
  const auto first = [&](std::u16string_view Name) {
    String value = Set.GetValue(Name);
    if (value.empty()) value = chainSet.GetValue(Name);
    if (value.empty() && doc) value = doc->FDefaultParaStyle->GetValue(Name);
    return value;
  };
  TCSSStyleSet label;
  for (std::u16string_view name : kLabelSeedProps)
    if (const String value = first(name); !value.empty()) label.SetValue(name, value);
  // 5. size, font and text
  double size = 10;
  const String sizeText = label.GetValue(u"font-size");
  if (!sizeText.empty() && (!DocxParseLengthPt(sizeText, size) || !(size > 0))) return false;
  if (IsSymbolFontName(FirstFontFamily(label.GetValue(u"font-family")))) return false;
  String families = LabelFamilies(label.GetValue(u"font-family"));
  const bool bold = platform::SameText(label.GetValue(u"font-weight"), u"bold");
  const bool italic = platform::SameText(label.GetValue(u"font-style"), u"italic");
  const String text = label.GetValue(u"text-transform") == u"uppercase" ? AsciiUpper(Label) : Label;
  // 6. the label with the blank after it, and without trailing blanks
  double withBlank = DocxLabelTextWidthInFamilies(families, size, bold, italic, text + u" ");
  if (!(withBlank > 0)) {
    families = u"Segoe UI";
    withBlank = DocxLabelTextWidthInFamilies(families, size, bold, italic, text + u" ");
  }
  size_t end = text.size();
  while (end > 0 && (text[end - 1] == u' ' || text[end - 1] == u'\t')) --end;
  const double bare = DocxLabelTextWidthInFamilies(families, size, bold, italic, std::u16string_view(text).substr(0, end));
  if (!(withBlank > 0) || !(bare > 0)) return false;
  const double l = withBlank * 72 / 96;
  const double m = bare * 72 / 96;
  // 7. and 8. only a paragraph without side margins and paddings
  const auto points = [&](std::u16string_view Name) {
    double value = 0;
    return DocxParseLengthPt(first(Name), value) ? value : 0.0;
  };
  const double textIndent = points(u"text-indent");
  const double padding = std::fabs(points(u"padding-left")) + std::fabs(points(u"padding-right"));
  if (std::fabs(points(u"margin-left")) >= 0.05 || std::fabs(points(u"margin-right")) >= 0.05 || padding >= 0.05)
    return false;
  return l + 0.5 > std::max(cellWidth, m) - textIndent;
}

String TDOCXPNode::WideListLabel(TDOCXNumbering* Numbering, int32_t Level, TCSSStyleSet& Set) {
  TLabelParts parts;
  // 1. a level a span can show
  if (!LabelLevelFits(Numbering, Level) || !DocxLevelLabelTexts(*Numbering, Level, parts.Measure, parts.Display))
    return {};
  // 2. and 3. left to right throughout
  bool on = false;
  if (DocxBidiOf(NodebyName(u"w:pPr"), on) && on) return {};
  BuildLabelSets(*this, *Numbering, Level, parts);
  if (parts.ChainBidiOn) return {};
  // 4.
  if (!LabelAlignmentFits(EitherValue(Set, parts.ChainSet, u"text-align"))) return {};
  // 5. to 9.
  double size = 10;
  if (!CommonLabelChecks(Set, parts, size)) return {};
  // Deliberately every label these tests pass is a span, however narrow: Word sets the
  // number, then the level's suffix, a tab to the hanging indent (or the next stop past
  // the number), a blank or nothing; an inside marker put the text a fixed 20 px past the
  // first line's start wherever the indent was (3 pt short of an 18 pt one).
  String suffix;
  const String& kind = Numbering->FSuffix[Level];
  if (kind.empty() || kind == u"tab") {
    WriteLabelTabs(*this, *Numbering, Level, parts, false, Set);
    suffix = u"&#9;";
  } else if (kind == u"space") {
    suffix = u" ";
  }
  Set.SetValue(u"list-style-type", u"none");
  return LabelSpan(OwnerDocument(), parts, suffix);
}

String TDOCXPNode::HeadingLabel(TDOCXNumbering* Numbering, int32_t Level, TCSSStyleSet& Set) {
  TLabelParts parts;
  if (!LabelLevelFits(Numbering, Level) || !DocxLevelLabelTexts(*Numbering, Level, parts.Measure, parts.Display))
    return {};
  BuildLabelSets(*this, *Numbering, Level, parts);
  // Unlike a list item, an off w:bidi of a nearer style turns a farther one off again.
  bool bidi = parts.ChainBidi;
  bool own = false;
  if (DocxBidiOf(NodebyName(u"w:pPr"), own)) bidi = own;
  if (bidi) return {};
  double size = 10;
  if (!CommonLabelChecks(Set, parts, size)) return {};
  const String align = EitherValue(Set, parts.ChainSet, u"text-align");
  const bool leftAligned = align.empty() || align == u"left" || align == u"start" || align == u"justify";
  String suffix;
  const String& kind = Numbering->FSuffix[Level];
  if (kind.empty() || kind == u"tab") {
    if (leftAligned) {
      WriteLabelTabs(*this, *Numbering, Level, parts, !NodebyName(u"w:pPr/w:numPr"), Set);
      suffix = u"&#9;";
    } else {
      suffix = u" ";
    }
  } else if (kind == u"space") {
    suffix = u" ";
  }
  return LabelSpan(OwnerDocument(), parts, suffix);
}

void TDOCXPNode::RtlListIndent(TDOCXNumbering* Numbering, int32_t Level, TCSSStyleSet& Set) {
  // 1. to 3.
  if (Set.GetValue(u"direction") != u"rtl") return;
  const bool bidi = IsBidi(Numbering, Level);
  double left = 0;
  double indent = 0;
  if (!DocxParseLengthPt(Set.GetValue(u"margin-left"), left)) left = 0;
  if (!DocxParseLengthPt(Set.GetValue(u"text-indent"), indent)) indent = 0;
  const double extent = std::max(0.0, left + indent);
  // 4. a label that would not fit its cell
  bool narrow = false;
  double cellWidth = 0;
  if (CellContentWidthPt(cellWidth)) narrow = extent + 15 + LabelFontSizePt(Numbering, Level, Set) * 0.6 > cellWidth;
  // 5. to 8.
  RemoveEntry(Set, u"direction");
  Set.SetValue(u"margin-left", u"0pt");
  Set.SetValue(u"margin-right", u"0pt");
  RemoveEntry(Set, u"padding-right");
  const String align = Set.GetValue(u"text-align");
  if (narrow) {
    Set.SetValue(u"text-indent", u"0pt");
    Set.SetValue(u"text-align", u"left");
  } else if (align != u"center" && align != u"right") {
    Set.SetValue(u"text-indent", HtFloatToStr(extent, 1) + u"pt");
    if (bidi) {
      Set.SetValue(u"direction", u"rtl");
      RemoveEntry(Set, u"text-align");
    }
  } else {
    Set.SetValue(u"text-indent", u"0pt");
    if (bidi) {
      Set.SetValue(u"direction", u"rtl");
      if (align == u"right") Set.SetValue(u"text-align", u"left");
    }
  }
}

bool TDOCXPNode::IsBidi(TDOCXNumbering* Numbering, int32_t Level) {
  bool value = false;
  if (DocxBidiOf(NodebyName(u"w:pPr"), value)) return value;
  if (Numbering && Level >= 0 && Level < kDocxLabelLevels && DocxBidiOf(Numbering->FParaProps[Level], value))
    return value;
  TDOCXDocument* doc = OwnerDocument();
  const THtXMLNode* styles = doc ? doc->StylesXml.get() : nullptr;
  if (!styles) return false;
  THtXMLNode* style = GetStyleId().empty() ? nullptr : StyleNode();
  if (!style) style = DocxDefaultParagraphStyle(styles);
  TDocxLiNodes chain;
  doc->StyleChain(style, chain);
  for (const THtXMLNode* s : chain)
    if (DocxBidiOf(s->NodebyName(u"w:pPr"), value)) return value;
  DocxBidiOf(styles->NodebyName(u"w:docDefaults/w:pPrDefault/w:pPr"), value);
  return value;
}

float TDOCXPNode::LabelFontSizePt(TDOCXNumbering* Numbering, int32_t Level, const TCSSStyleSet& Set) {
  TDOCXDocument* doc = OwnerDocument();
  String size;
  if (Numbering && Level >= 0 && Level < kDocxLabelLevels && Numbering->FRunProps[Level]) {
    TCSSStyleSet level;
    ParseStyle(Numbering->FRunProps[Level], level, doc, false);
    size = level.GetValue(u"font-size");
  }
  if (size.empty()) size = Set.GetValue(u"font-size");
  if (size.empty() && doc) {
    TDocxLiNodes chain;
    doc->StyleChain(StyleNode(), chain);
    TCSSStyleSet runs;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
      if (const THtXMLNode* rPr = (*it)->NodebyName(u"w:rPr")) ParseStyle(rPr, runs, doc, false);
    size = runs.GetValue(u"font-size");
  }
  if (size.empty() && doc) size = doc->FDefaultParaStyle->GetValue(u"font-size");
  double points = 0;
  return DocxParseLengthPt(size, points) && points > 0 ? float(points) : 10.0f;
}

}  // namespace vyk
