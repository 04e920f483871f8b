// Lists of the body: level definitions under their overrides, the label text built from
// a level's number text ([MS-DOC] LVL xst) and the override's counters, and the ol and
// ul elements that numbered paragraphs go into, nested by level.
#include <algorithm>
#include <climits>
#include <string>

#include "vyk/htcanvas/TextCase.h"
#include "vyk/htmlcss/StyleIndexer.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htmlpars/NodeList.h"
#include "vyk/htoffice/GdiTextWidth.h"
#include "vyk/htoffice/OfficeCssText.h"
#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/SymbolFonts.h"
#include "vyk/htoffice/word/ListNumberFormats.h"
#include "vyk/htoffice/word/WordCharCss.h"
#include "vyk/htoffice/word/WordParaCss.h"
#include "vyk/htoffice/word/WordDocument.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

// Only the first characters of a number text are read.
constexpr size_t kMaxNumberTextChars = 64;

}  // namespace

const TLVLF* TWordDocument::ListLevel(const TWordListOverrideData& Lfo, int32_t Ilvl) const {
  if (Ilvl < 0 || Ilvl > 8) return nullptr;
  // Only the first entry for the level counts, with or without its own formatting.
  for (const TWordLfoLevel& level : Lfo.Levels)
    if (level.Level == Ilvl) {
      if (level.Formatting) return &level.Lvl;
      break;
    }
  // Deliberately none, not another list's level, when the list's levels are missing.
  return FindLevelOfList(Lfo.List, Ilvl);
}

std::array<int32_t, TWordListOverrideData::kCounters>& TWordDocument::CountersOf(TWordListOverrideData& Lfo) {
  if (Lfo.CounterOwner >= 0 && static_cast<size_t>(Lfo.CounterOwner) < FListOverrides.size())
    return FListOverrides[static_cast<size_t>(Lfo.CounterOwner)].Counters;
  return Lfo.Counters;
}

const std::array<int32_t, TWordListOverrideData::kCounters>& TWordDocument::CountersOf(
    const TWordListOverrideData& Lfo) const {
  if (Lfo.CounterOwner >= 0 && static_cast<size_t>(Lfo.CounterOwner) < FListOverrides.size())
    return FListOverrides[static_cast<size_t>(Lfo.CounterOwner)].Counters;
  return Lfo.Counters;
}

String TWordDocument::ListNumberText(const TWordListOverrideData& Lfo, const TLVLF* Level, int32_t Ilvl) const {
  String out;
  const size_t count = std::min(Level ? Level->Text.size() : 0, kMaxNumberTextChars);
  for (size_t i = 0; i < count; ++i) {
    const char16_t c = Level->Text[i];
    if (c > 8) {
      out.push_back(c);
      continue;
    }
    // A placeholder for a deeper level than the item's counts as the item's own.
    const int32_t m = std::min<int32_t>(c, Ilvl);
    if (m < 0) continue;
    const TLVLF* def = m == Ilvl ? Level : ListLevel(Lfo, m);
    const auto& counters = CountersOf(Lfo);
    const int32_t counter = static_cast<size_t>(m) < counters.size() ? counters[static_cast<size_t>(m)] : 0;
    const int64_t n = counter > 0 ? counter : 1;
    if (def) out += FormatListNumber(def->Nfc(), n + Lfo.LevelStart(m, def) - 1);
    else out += FormatListNumber(0, n);
  }
  return out;
}


namespace {

constexpr uint16_t kSprmPIlfo = 0x460B;
constexpr uint16_t kSprmPIlvl = 0x260A;
constexpr uint16_t kSprmPOutLvl = 0x2640;
// ilfo values that are no list: none, and the Word 6/95 numbering marker.
constexpr uint16_t kIlfoNone = 0;
constexpr uint16_t kIlfoWord6 = 0xF801;
// sprmPIlvl 12 marks a paragraph that keeps its ilfo but is no item.
constexpr uint8_t kIlvlNoItem = 12;

bool IsTag(const THtNode* Node, std::u16string_view Tag) { return Node && Node->Tag() == Tag; }

String IntText(int64_t V) { return platform::AsciiToString(std::to_string(V)); }

// Takes Node out of its parent and appends it to NewParent.
void MoveTo(THtNode* Node, THtNode* NewParent) {
  if (THtNode* parent = Node->Parent()) parent->Nodes()->RemoveItem(Node);
  NewParent->AddNode(Node);
}

// Node lies below Ancestor (HasAsParent answers true for no ancestor).
bool LiesIn(const THtNode* Node, const THtNode* Ancestor) { return Ancestor && Node->HasAsParent(Ancestor); }

}  // namespace

THtNode* TWordDocument::NearestCell(const THtNode* Node) { return Node ? Node->UpTo(u"td") : nullptr; }

void TWordDocument::TrimListStack() {
  while (!FListStack.empty()) {
    const THtNode* cell = NearestCell(FListStack.back().Node);
    if (!cell || cell == FNode || LiesIn(FNode, cell)) break;
    FListStack.pop_back();
  }
}

int32_t TWordDocument::CountListItem(TWordListOverrideData& Lfo, int32_t Ilvl) {
  // Outer levels count at least once, this one grows, deeper ones restart.
  const size_t level = static_cast<size_t>(Ilvl);
  auto& counters = CountersOf(Lfo);
  for (size_t i = 0; i < std::min(level, counters.size()); ++i)
    if (counters[i] == 0) counters[i] = 1;
  if (level < counters.size()) {
    if (counters[level] < INT32_MAX) ++counters[level];
    for (size_t i = level + 1; i < counters.size(); ++i) counters[i] = 0;
  }
  return level < counters.size() ? counters[level] : 0;
}

void TWordDocument::HeadingNumber(const TLVLF& Level, const String& Number) {
  if (Number.empty() || Number.size() > kMaxNumberTextChars) return;
  THtNode* const heading = FNode;
  // The level's indents hang the number (its negative first line kept, as no marker
  // stands outside); the paragraph's own CSS follows and wins.
  const String levelCss = WordParaPropsToCss(Level.Props, false, false, false);
  if (!levelCss.empty()) heading->SetAttr(u"style", levelCss);
  TCSSStyleSet css;
  WordCharPropsToCss(Level.Props, css);
  THtmlNode* span = AddChild(u"span");
  if (FStyleIndexer)
    if (const String cls = FStyleIndexer->FontClass(css); !cls.empty()) span->SetAttr(u"class", cls);
  if (const String rest = css.AsString(); !rest.empty()) span->SetAttr(u"style", rest);
  const uint8_t follow = Level.Lvlf[15];
  String label = Number;
  if (follow == 0) label += u'\t';
  else if (follow == 1) label += u' ';
  SetNode(span);
  AddText(label);
  SetNode(static_cast<THtmlNode*>(heading));
  if (follow != 0 || !FParaProps) return;
  // The tab after the number goes to the hanging indent.
  int32_t left = 0;
  int32_t indent = 0;
  ParsePxInt(CssPropValue(levelCss, u"margin-left"), left);
  ParsePxInt(CssPropValue(levelCss, u"text-indent"), indent);
  FHasTabs = true;
  const String tabs = MergeTabProps(*FParaProps, Level.Props, left * 15, indent * 15, -1);
  if (!tabs.empty()) AppendStyle(heading, u"tab-stops:" + tabs + u";");
}

void TWordDocument::OpenListItem(TWordWalk& Walk, int32_t Para) {
  if (!FNode || Para < 0 || static_cast<size_t>(Para) >= FParaRuns.size()) return;
  const TWordParaStyle* style = FParaRuns[static_cast<size_t>(Para)].Props;
  if (!style) return;
  const TWordPropertyList& props = style->MergedProps;
  // The built-in heading styles and paragraphs with an outline level stay headings; a
  // numbered one shows its number in front of its text (61490.doc's "1." and "1.1.").
  const TWordProperty* outline = props.Find(kSprmPOutLvl);
  const bool heading =
      (style->DirectProps.Istd >= 1 && style->DirectProps.Istd <= 9) || (outline && outline->Byte(0) < 6);
  const TWordProperty* ilfoProp = props.Find(kSprmPIlfo);
  if (!ilfoProp) return;
  const uint16_t raw = ilfoProp->AsWord();
  if (raw == kIlfoNone || raw == kIlfoWord6) return;
  // Above 0xF801 the value is a negated override number.
  const int32_t ilfo = raw > kIlfoWord6 ? 0x10000 - raw : static_cast<int16_t>(raw);
  if (ilfo < 1 || static_cast<size_t>(ilfo) > FListOverrides.size()) return;
  TWordListOverrideData& lfo = FListOverrides[static_cast<size_t>(ilfo) - 1];
  if (!lfo.List) return;
  const TWordProperty* ilvlProp = props.Find(kSprmPIlvl);
  if (!ilvlProp || ilvlProp->Byte(0) == kIlvlNoItem) return;
  const int32_t ilvl = ilvlProp->Byte(0);
  // Levels 9 to 255 find no definition, and count no counter beyond level 10.
  const TLVLF* levelRec = ListLevel(lfo, ilvl);
  const bool numbered = levelRec && levelRec->Nfc() != TLVLF::kNfcBullet;
  if (heading) {
    CountListItem(lfo, ilvl);
    if (numbered && levelRec->Nfc() != TLVLF::kNfcNone && IsTag(FNode, u"div"))
      HeadingNumber(*levelRec, ListNumberText(lfo, levelRec, ilvl));
    return;
  }

  // 1.-2. The item and its level's paragraph CSS.
  if (IsTag(FNode, u"div")) FNode->SetTag(u"li");
  else FNode = AddChild(u"li");
  THtNode* const item = FNode;
  if (levelRec) item->SetAttr(u"style", WordParaPropsToCss(levelRec->Props, false, true, false));
  // 3.
  const int32_t counter = CountListItem(lfo, ilvl);
  const int32_t start = lfo.LevelStart(ilvl, levelRec);
  // 4. The label.
  if (numbered) {
    item->SetAttr(u"num", ListNumberText(lfo, levelRec, ilvl));
    Walk.ItemLevel = levelRec;
  }


  // 5. Nesting.
  TrimListStack();
  THtNode* const cell = NearestCell(item);
  if (!FListStack.empty() && FListStack.back().ListId == ilfo && FListStack.back().Level == ilvl) return;
  THtNode* target = nullptr;
  THtNode* parent = item->Parent();
  while (!FListStack.empty()) {
    const TWordListStackItem& top = FListStack.back();
    if (NearestCell(top.Node) != cell) {
      if (top.ListId == ilfo && top.Level == ilvl && LiesIn(item, top.Node)) {
        if (parent && item->Parent() != parent) MoveTo(item, parent);
        return;
      }
      break;
    }
    if (top.ListId == ilfo && top.Level <= ilvl) {
      if (top.Level == ilvl) target = top.Node;
      else parent = top.Node;
      break;
    }
    parent = top.Node->Parent();
    FListStack.pop_back();
  }
  // 6. Back into the open list of this level.
  if (target) {
    MoveTo(item, target);
    return;
  }
  // 7. A new list element.
  if (!parent || !LiesIn(item, parent)) parent = item->Parent();
  if (!parent) return;
  THtmlNode* list = THtmlNode::Create(numbered ? u"ol" : u"ul");
  parent->AddNode(list);
  if (levelRec) {
    if (start != 1) list->SetAttr(u"start", IntText(start));
    if (numbered) list->SetAttr(u"style", u"list-style-type:" + ListNfcToCss(levelRec->Nfc()) + u";");
    list->SetAttr(u"class", u"lfm" + IntText(ilfo) + u"_" + IntText(ilvl));
  }
  // A resumed list starts where its numbering stands.
  if (counter > 1)
    list->SetAttr(u"start", IntText(levelRec ? int64_t{counter} + start - 1 : int64_t{counter}));
  list->SetAttrI(u"id", ilfo);
  list->SetAttrI(u"level", ilvl);
  FListStack.push_back({list, ilfo, ilvl});
  MoveTo(item, list);
}

void TWordDocument::CloseListsForParagraph(TWordWalk& /*Walk*/) {
  if (!FNode) return;
  TrimListStack();
  THtNode* const cell = NearestCell(FNode);
  size_t c = FListStack.size();
  while (c > 0 && NearestCell(FListStack[c - 1].Node) == cell) --c;
  if (c == FListStack.size()) return;
  // Out into the container of this cell's outermost list.
  if (THtNode* container = FListStack[c].Node->Parent()) MoveTo(FNode, container);
  FListStack.resize(c);
}


namespace {

constexpr uint16_t kSprmPDxaLeft80 = 0x840F;
constexpr uint16_t kSprmPDxaLeft = 0x845E;
constexpr uint16_t kSprmPDxaLeft180 = 0x8411;
constexpr uint16_t kSprmPDxaLeft1 = 0x8460;
// A label longer than this keeps the browser's marker.
constexpr size_t kMaxInlineLabelChars = 100;
// Room the marker needs beside the label, in pixels.
constexpr int32_t kMarkerGapPx = 5;

bool IsFirstLineIndent(uint16_t Sprm) { return Sprm == kSprmPDxaLeft180 || Sprm == kSprmPDxaLeft1; }

int16_t SignedWord(const TWordProperty& P) { return static_cast<int16_t>(P.AsWord()); }

// The last entry of the codes met scanning the lists in order.
const TWordProperty* LastOf(std::initializer_list<const TWordPropertyList*> Lists, bool (*Match)(uint16_t)) {
  const TWordProperty* found = nullptr;
  for (const TWordPropertyList* list : Lists)
    for (const TWordProperty& p : list->Props)
      if (Match(p.Sprm)) found = &p;
  return found;
}

bool HasNegativeFirstLine(const TWordPropertyList& List) {
  for (const TWordProperty& p : List.Props)
    if (IsFirstLineIndent(p.Sprm) && SignedWord(p) < 0) return true;
  return false;
}

bool EqualsNoCase(std::u16string_view A, std::u16string_view B) { return platform::LowerCase(A) == platform::LowerCase(B); }

}  // namespace

double TWordDocument::ListLabelWidthPx(const String& Families, double SizePt, bool Bold, bool Italic, const String& Text) {
  return FontListTextWidthPx(Families, SizePt, Bold, Italic, Text);
}

void TWordDocument::InlineListLabel(TWordWalk& Walk) {
  const TLVLF* level = static_cast<const TLVLF*>(Walk.ItemLevel);
  THtNode* const item = FNode;
  if (!level || !IsTag(item, u"li") || !FParaProps || Walk.Para < 0 ||
      static_cast<size_t>(Walk.Para) >= FParaRuns.size() || !FParaRuns[static_cast<size_t>(Walk.Para)].Props)
    return;
  const TWordPropertyList& paraProps = *FParaProps;
  const TWordPropertyList& direct = FParaRuns[static_cast<size_t>(Walk.Para)].Props->DirectProps;
  const String num = item->GetAttribute(u"num");
  if (num.empty() || num.size() > kMaxInlineLabelChars) return;
  const uint8_t follow = level->Lvlf[15];
  if (follow > 2 || (level->Lvlf[5] & 3) != 0) return;
  const size_t textChars = std::min(level->Text.size(), kMaxNumberTextChars);
  if (std::none_of(level->Text.begin(), level->Text.begin() + static_cast<std::ptrdiff_t>(textChars),
                   [](char16_t c) { return c <= 8; }))
    return;
  if (Walk.CellEnd || Walk.OpenTables > 0 || paraProps.TableDepth() > 0 || Walk.PendingJoin) return;
  const String style = item->GetAttribute(u"style");
  const String align = CssPropValue(style, u"text-align");
  if (!align.empty() && align != u"left" && align != u"justify") return;
  if (CssPropValue(style, u"direction") == u"rtl") return;
  int32_t marginLeft = 0;
  if (!ParsePxInt(CssPropValue(style, u"margin-left"), marginLeft) || marginLeft < 0) return;
  int32_t textIndent = 0;
  if (const String indent = CssPropValue(style, u"text-indent"); !indent.empty() && !ParsePxInt(indent, textIndent))
    return;

  // Hanging indent: 0 the item's own indents, 1 and 2 a negative first line that the
  // paragraph's CSS does (1) or does not (2) hang already.
  const TWordProperty* firstLine = LastOf({&paraProps, &level->Props, &direct}, IsFirstLineIndent);
  int32_t mode = !firstLine || SignedWord(*firstLine) >= 0 ? 0 : textIndent < 0 ? 1 : 2;
  bool indentChanged = false, marginChanged = false;
  if (mode != 0) {
    const int32_t px = TwipsToPx(SignedWord(*firstLine));
    if (px >= 0) mode = 0;
    else if (px != textIndent) {
      textIndent = px;
      indentChanged = true;
    }
  }
  if (mode != 0) {
    // The newer form counts in a list without the older one, as the paragraph CSS reads them.
    const auto leftOf = [](const TWordPropertyList& L) {
      return L.Find(kSprmPDxaLeft80) ? L.Find(kSprmPDxaLeft80) : L.Find(kSprmPDxaLeft);
    };
    const TWordProperty* left = nullptr;
    for (const TWordPropertyList* list : {&paraProps, &level->Props, &direct})
      if (const TWordProperty* found = leftOf(*list)) left = found;
    if (left) {
      const int32_t px = TwipsToPx(SignedWord(*left));
      if (px != marginLeft) {
        marginLeft = px;
        marginChanged = true;
      }
    }
  }
  // The paragraph's own entries that end its merged list stay after the level's tabs.
  int32_t tail = -1;
  if (mode != 0) {
    tail = static_cast<int32_t>(direct.Props.size());
    if (paraProps.Props.size() < direct.Props.size()) tail = -1;
    for (int32_t k = 0; tail > 0 && k < tail; ++k)
      if (paraProps.Props[paraProps.Props.size() - static_cast<size_t>(tail) + static_cast<size_t>(k)].Sprm !=
          direct.Props[static_cast<size_t>(k)].Sprm)
        tail = -1;
  }
  if (textIndent < 0 && (mode == 0 || marginLeft + textIndent < 0)) return;
  const TWordProperty* ownFirst = LastOf({&direct}, IsFirstLineIndent);
  bool zeroIndent = ownFirst && SignedWord(*ownFirst) == 0;
  if (zeroIndent && textIndent > 0) textIndent = 0;
  else zeroIndent = false;
  if (mode == 0 && (HasNegativeFirstLine(level->Props) || HasNegativeFirstLine(paraProps))) return;

  // The label's width in its font.
  TCSSStyleSet css1;
  WordCharPropsToCss(paraProps, css1);
  FEmptyCellChars = true;
  WordCharPropsToCss(level->Props, css1);
  FEmptyCellChars = false;
  String family = css1.GetValue(u"font-family");
  if (family.empty()) {
    const int32_t index = FibFarEast() ? FStyleSheet.DefaultFontFarEast : FStyleSheet.DefaultFontAscii;
    if (index >= 0 && static_cast<size_t>(index) < FFonts.size()) family = FontFamilyCss(*this, index);
  }
  if (family.empty() || IsSymbolFontName(FirstFontFamily(family))) return;
  double size = 0;
  if (const String fontSize = css1.GetValue(u"font-size"); !fontSize.empty()) {
    if (!ParseCssPoints(fontSize, size)) return;
  } else {
    const int32_t hps = DefaultFontSizeHps();
    size = hps >= 1 && hps < kMaxDefaultFontHps ? hps / 2.0 : 10.5;
  }
  const bool bold = EqualsNoCase(css1.GetValue(u"font-weight"), u"bold");
  const bool italic = EqualsNoCase(css1.GetValue(u"font-style"), u"italic");
  const String measured = EqualsNoCase(css1.GetValue(u"text-transform"), u"uppercase") ? AnsiUpperCase(num) : num;
  const double width = ListLabelWidthPx(family, size, bold, italic, measured);
  if (mode == 0 && (width <= 0 || marginLeft + textIndent - kMarkerGapPx - width >= 0)) return;
  if (mode == 2 && !marginChanged && (width <= 0 || marginLeft - kMarkerGapPx - width >= 0)) return;

  // The span with the label and what follows it.
  TCSSStyleSet css2;
  WordCharPropsToCss(level->Props, css2);
  THtmlNode* span = AddChild(u"span");
  if (FStyleIndexer)
    if (const String cls = FStyleIndexer->FontClass(css2); !cls.empty()) span->SetAttr(u"class", cls);
  if (const String rest = css2.AsString(); !rest.empty()) span->SetAttr(u"style", rest);
  String label = num;
  if (follow == 0) label += u'\t';
  else if (follow == 1) label += u' ';
  SetNode(span);
  AddText(label);
  SetNode(static_cast<THtmlNode*>(item));
  Walk.LabelSpan = FLabelSpan = span;
  String decls = u"list-style-type:none;";
  if (zeroIndent) decls += u"text-indent:0px;";
  if (marginChanged) decls += u"margin-left:" + IntText(marginLeft) + u"px;";
  if (indentChanged) decls += u"text-indent:" + IntText(textIndent) + u"px;";
  if (follow == 0) {
    FHasTabs = true;
    const String tabs = mode != 0 ? MergeTabProps(paraProps, level->Props, marginLeft * 15, textIndent * 15, tail)
                                  : MergeTabProps(paraProps, level->Props, 0, 0, -1);
    if (!tabs.empty()) decls += u"tab-stops:" + tabs + u";";
  }
  AppendStyle(item, decls);
}

}  // namespace vyk
