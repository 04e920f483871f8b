// Floating Word tables (table position sprms, [MS-DOC] 2.6.5) that can go back into the
// normal flow at the top of the body, tables of a page header widened to the page's text
// area, and the paragraph frames and row ends the body converter looks ahead for.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htoffice/word/WordDocument.h"
#include "vyk/htoffice/word/WordTables.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

namespace sprm {
// The top three bits of a sprm code give its operand size; for 0x8419 and 0x841A they say two
// bytes, which is why FrameOf reads both with AsWord.
constexpr uint16_t kPDyaAbs = 0x8419;
constexpr uint16_t kPDxaWidth = 0x841A;
}  // namespace sprm

// Vertical frame positions above this are the special ones (-20..-1).
constexpr int32_t kMaxFramePos = 65515;
// A floating table first in the body keeps its top within a third of the page's text
// height and leaves this much of it below.
constexpr int32_t kMinRoomBelow = 60;
// A header table whose gaps on both sides are below this takes the text width.
constexpr double kMinHeaderGap = 72;
// The header's top margin may be passed by this much.
constexpr int32_t kHeaderTopSlack = 8;
// Of a floating table's margin-left, this much to the left is kept.
constexpr int32_t kMaxNegativeMargin = 20;

bool IsTag(const THtNode* Node, std::u16string_view Tag) { return Node && Node->Tag() == Tag; }

bool Contains(std::u16string_view Text, std::u16string_view Part) { return Text.find(Part) != std::u16string_view::npos; }

String Px2(double V) { return HtFloatToStr(V, 2) + u"px"; }

// The grid width of a row end's cell definition, false when it is missing or short.
bool RowGridWidth(const TWordPropertyList& RowProps, double& Width) {
  // The operand holds a count byte and then itcMac + 1 two-byte cell edges, so 2 * itcMac + 3
  // bytes must be there: 3 cells need 9. Both size tests come before the reads they cover.
  const TWordProperty* def = RowProps.TableDef();
  if (!def || def->Operand.size() < 3) return false;
  const int32_t itcMac = def->Byte(0);
  if (def->Operand.size() < 2 * static_cast<size_t>(itcMac) + 3) return false;
  const auto center = [&](int32_t I) {
    const size_t at = 1 + 2 * static_cast<size_t>(I);
    // The edge is little-endian and signed; without the cast a table starting left of the margin,
    // at -108 twips say, would read as 65428.
    return static_cast<int16_t>(def->Byte(at) | def->Byte(at + 1) << 8);
  };
  // Last edge minus first edge in twips, at 15 to the pixel: edges -108 and 9252 give 9360 / 15 =
  // 624 px.
  Width = (center(itcMac) - center(0)) / 15.0;
  return true;
}

// A paragraph's frame: sprmPDxaWidth and sprmPDyaAbs as unsigned words, -1 when absent.
std::pair<int32_t, int32_t> FrameOf(const TWordPara& Para) {
  static const TWordPropertyList kNone;
  const TWordPropertyList& p = Para.Props ? Para.Props->MergedProps : kNone;
  const TWordProperty* width = p.Find(sprm::kPDxaWidth);
  const TWordProperty* pos = p.Find(sprm::kPDyaAbs);
  int32_t y = pos ? pos->AsWord() : -1;
  // Special positions all become 0, so frames differing only in which special value they use
  // compare as equal. An absent position stays -1 and remains distinct from them.
  if (y > kMaxFramePos) y = 0;
  return {width ? width->AsWord() : -1, y};
}

}  // namespace

// Start and End index ";" + Style, not Style itself, so a caller that replaces the value must do
// it in a string with that prefix. For "left:5px;top:3px" and "top" they are 14 and 17, with Value
// 3. They are also set when the declaration exists but is not in px and the result is false; only
// a missing declaration leaves them 0.
bool CssFindPx(std::u16string_view Style, std::u16string_view Name, double& Value, size_t& Start, size_t& End) {
  Value = 0;
  Start = End = 0;
  const String text = u";" + String(Style);
  const String key = u";" + String(Name) + u":";
  // The last declaration wins, as in CSS. The leading ";" of the key keeps "left" from matching
  // inside "margin-left", but it also means that a name after "; " with a blank is not found.
  const size_t at = text.rfind(key);
  if (at == String::npos) return false;
  Start = at + key.size();
  End = text.find(u';', Start);
  if (End == String::npos) End = text.size();
  const String value = HtTrim(std::u16string_view(text).substr(Start, End - Start));
  if (value.size() <= 2 || !value.ends_with(u"px")) return false;
  Value = HtStrToFloat(std::u16string_view(value).substr(0, value.size() - 2));
  return true;
}

// Truncates toward zero: "12.9px" gives 12 and "-7.2px" gives -7. Value is 0 whenever the result
// is false.
bool ParsePxTrunc(std::u16string_view Text, int32_t& Value) {
  Value = 0;
  if (Text.size() < 3 || !Text.ends_with(u"px")) return false;
  std::u16string_view number = Text.substr(0, Text.size() - 2);
  number = number.substr(0, number.find(u'.'));
  // Nothing or a lone minus stood before the point, as in ".5px" or "-.5px", and the whole part is
  // 0.
  if (number.empty() || number == u"-") return true;
  std::string ascii;
  for (const char16_t c : number) {
    if (c > 0x7F) return false;
    ascii += static_cast<char>(c);
  }
  const char* end = ascii.data() + ascii.size();
  const auto [ptr, ec] = std::from_chars(ascii.data(), end, Value);
  // from_chars stores the digits it could read before a bad character, so Value has to be reset:
  // "12a" would otherwise leave 12.
  if (ec != std::errc() || ptr != end) {
    Value = 0;
    return false;
  }
  return true;
}

// Works by a list of accepted declarations: each one is either copied to the flow style, checked
// and dropped, or makes the whole table decline, so no unknown positioning is lost silently. The
// table itself is not changed; the new style goes to Style, which stays empty on false.
bool TWordDocument::FloatTableToFlow(THtNode* Table, double GridWidth, String& Style) {
  Style.clear();
  if (!IsTag(Table, u"table") || !FBodyNode || Table->Parent() != FBodyNode) return false;
  const String style = Table->GetAttribute(u"style");
  if (!Contains(style, u"position:absolute") || !FListsActive || FInFooter || FInHeaderFooter || FSections.empty())
    return false;
  String out;
  bool hasTop = false, hasMaxWidth = false, hasMargin = false, floatRight = false;
  int32_t top = 0, left = 0, maxWidth = 0;
  size_t from = 0;
  // The bound includes the end so that the piece after a closing ";" is visited too; it is empty
  // and skipped, and from then passes the size and ends the loop.
  while (from <= style.size()) {
    size_t to = style.find(u';', from);
    if (to == String::npos) to = style.size();
    const String decl = HtTrim(std::u16string_view(style).substr(from, to - from));
    from = to + 1;
    if (decl.empty()) continue;
    const size_t colon = decl.find(u':');
    if (colon == String::npos) return false;
    const String name = platform::LowerCase(HtTrim(std::u16string_view(decl).substr(0, colon)));
    const String value = platform::LowerCase(HtTrim(std::u16string_view(decl).substr(colon + 1)));
    int32_t v = 0;
    // Accepted but not copied, since leaving it out is what puts the table into the flow. Another
    // position value falls through to the refusal.
    if (name == u"position" && value == u"absolute") {
    } else if (name == u"top" && ParsePxTrunc(value, v)) {
      top = v;
      hasTop = true;
    } else if (name == u"left" && ParsePxTrunc(value, v)) {
      left = v;
    } else if (name == u"max-width" && ParsePxTrunc(value, v)) {
      maxWidth = v;
      hasMaxWidth = true;
      out += u"max-width:" + value + u";";
    } else if (name == u"margin-left" && ParsePxTrunc(value, v)) {
      // The test sees the truncated value while the style keeps the full one, so -20.9px still
      // passes as -20.
      if (v > 0 || v < -kMaxNegativeMargin) return false;
      out += u"margin-left:" + value + u";";
      hasMargin = true;
    } else if (name == u"direction" && value == u"rtl") {
      out += u"direction:rtl;";
    } else if (name == u"float" && value == u"right") {
      floatRight = true;
    } else {
      return false;
    }
  }
  // The left offset is dropped from the new style, so it may be 2 px at most. The max-width may
  // exceed the grid by one pixel for rounding: with a grid of 600, 601 passes and 602 declines.
  if (!hasTop || std::abs(left) > 2 || !hasMaxWidth || maxWidth <= 0 || maxWidth - 1 > GridWidth) return false;
  if (floatRight) {
    // A right float is expressed by a margin-left of its own, which would clash with one already
    // copied.
    if (hasMargin) return false;
    // A grid wider than the max-width is pulled left by the excess: grid 620 and max-width 600
    // give a margin of -20 px.
    if (GridWidth > maxWidth) out += u"margin-left:" + Px2(maxWidth - GridWidth) + u";";
  }
  const TWordSection& first = FSections.front();
  const int32_t avail = first.PageHeightPx - first.TopPx - first.BottomPx;
  // A negative top may reach up through the page's top margin but not past it. With a text height
  // of 900, a top of 300 passes and 301 fails; the room below decides only on short pages, as with
  // height 80 and top 26, where 54 is left. The 64-bit product keeps a huge top from overflowing.
  const bool room = top < 0 ? -top <= first.TopPx : 3 * static_cast<int64_t>(top) <= avail && avail - top >= kMinRoomBelow;
  if (!room) return false;
  // Only section markers and blank text may precede the table; after real content the top offset
  // would be counted from the end of that content instead of the top of the body.
  for (const THtNode* before = Table->PreviousSibling(); before; before = before->PreviousSibling()) {
    if (IsTag(before, u"doc-section")) continue;
    if (before->Tag().empty() && HtIsBlank(before->Content())) continue;
    return false;
  }
  if (top != 0) out += u"margin-top:" + platform::AsciiToString(std::to_string(top)) + u"px;";
  Style = out;
  return true;
}

// The result is in twips. 0 stands for no indent to apply, which includes a table that already has
// a margin-left and a current node outside the table's first row.
int32_t TWordDocument::TableRowIndent(THtNode* Table, const TWordPropertyList& RowProps) {
  if (!Table) return 0;
  const String style = Table->GetAttribute(u"style");
  if (Contains(style, u"margin-left")) return 0;
  const THtNode* firstRow = nullptr;
  for (int32_t i = 0; i < Table->Count() && !firstRow; ++i)
    if (IsTag(Table->GetNode(i), u"tr")) firstRow = Table->GetNode(i);
  bool inFirstRow = false;
  // Climbs from the current node to the table, so a node deep inside a cell or a nested table
  // still counts as being in the first row.
  for (const THtNode* node = FNode; node && node != Table; node = node->Parent())
    if (node == firstRow) inFirstRow = true;
  if (!firstRow || !inFirstRow) return 0;
  int32_t indent = 0;
  return RowProps.TableLeftOffset(Contains(style, u"max-width"), indent) ? indent : 0;
}

// Only answers whether the table could flow; the style computed by FloatTableToFlow is discarded.
// The row's indent is written into the table's style for the length of the question, because that
// method reads the attribute.
bool TWordDocument::FlowTableWithIndent(THtNode* Table, const TWordPropertyList& RowProps, double GridWidth) {
  String style;
  const int32_t indent = TableRowIndent(Table, RowProps);
  if (indent == 0) return FloatTableToFlow(Table, GridWidth, style);
  // Must be declared before putBack, which holds a reference to it and reads it in its destructor
  // on the way out.
  const String before = Table->GetAttribute(u"style");
  struct TPutBack {
    THtNode* Table;
    const String& Style;
    ~TPutBack() { Table->SetAttr(u"style", Style); }
  } putBack{Table, before};
  // The indent is then judged like any margin-left: -108 twips is -7.2 px and passes, 10 twips
  // truncates to 0 and passes, while 15 twips or more is positive and declines.
  Table->SetAttr(u"style", u"margin-left:" + Px2(indent / 15.0) + u";" + before);
  return FloatTableToFlow(Table, GridWidth, style);
}

bool TWordDocument::FlowTableOfRow(const TWordPropertyList& RowProps) {
  if (!FNode) return false;
  // The search begins at the parent, so the nearest table around the current node is taken, never
  // the node itself.
  THtNode* table = FNode->Parent();
  while (table && !IsTag(table, u"table")) table = table->Parent();
  double grid = 0;
  if (!table || !RowGridWidth(RowProps, grid)) return false;
  return FlowTableWithIndent(table, RowProps, grid);
}

// Level counts tables outward from the current node, 1 being the nearest. A table with a max-width
// that is not absolute is in the flow already and gives true; an absolute one needs the grid of
// its row, found by looking ahead.
bool TWordDocument::FlowOuterTable(int32_t Level, int32_t Para, int32_t Last) {
  if (Level <= 0 || !FNode || (Level == 1 && IsTag(FNode, u"td"))) return false;
  THtNode* table = FNode;
  for (int32_t met = 0; table; table = table->Parent())
    if (IsTag(table, u"table") && ++met == Level) break;
  if (!table) return false;
  const String style = table->GetAttribute(u"style");
  if (!Contains(style, u"max-width")) return false;
  if (!Contains(style, u"position:absolute")) return true;
  if (Level == 1 || Para < 0) return false;
  Last = std::min<int32_t>(Last, static_cast<int32_t>(FParaRuns.size()) - 1);
  static const TWordPropertyList kNone;
  // The row end that closes the outer row has depth 1. Deeper paragraphs belong to nested tables
  // and are passed over; depth 0 means the table ended first. The first such row end decides.
  for (int32_t j = Para; j <= Last; ++j) {
    const TWordPropertyList& p = FParaRuns[j].Props ? FParaRuns[j].Props->MergedProps : kNone;
    const int32_t depth = p.TableDepth();
    if (depth > 1) continue;
    if (depth <= 0) return false;
    if (!p.IsRowEnd()) continue;
    double grid = 0;
    return RowGridWidth(p, grid) && FlowTableWithIndent(table, p, grid);
  }
  return false;
}

// Gives the properties of the row end closing the depth 1 row that Para stands in, or null when
// Para is at another depth or the table ends first. The pointer refers to properties held through
// FParaRuns.
const TWordPropertyList* TWordDocument::FrameParaProps(int32_t Para, int32_t Last) {
  if (Para < 0 || static_cast<size_t>(Para) >= FParaRuns.size()) return nullptr;
  const auto props = [&](int32_t J) -> const TWordPropertyList* {
    return FParaRuns[J].Props ? &FParaRuns[J].Props->MergedProps : nullptr;
  };
  const auto depthOf = [&](int32_t J) { return props(J) ? props(J)->TableDepth() : 0; };
  if (depthOf(Para) != 1) return nullptr;
  Last = std::min<int32_t>(Last, static_cast<int32_t>(FParaRuns.size()) - 1);
  for (int32_t j = Para; j <= Last; ++j) {
    const int32_t depth = depthOf(j);
    if (depth <= 0) return nullptr;
    // Depth 1 can only come from existing properties, so props(j) is not null here. Row ends of
    // nested tables have a greater depth and are passed over.
    if (depth == 1 && props(j)->IsRowEnd()) return props(j);
  }
  return nullptr;
}

// Counts the run of paragraphs from Para on that share its frame width and position; 0 when Para
// has neither.
int32_t TWordDocument::CountFrameParas(int32_t Para, int32_t Last) {
  if (Para < 0 || static_cast<size_t>(Para) >= FParaRuns.size()) return 0;
  const std::pair<int32_t, int32_t> frame = FrameOf(FParaRuns[Para]);
  if (frame == std::pair<int32_t, int32_t>{-1, -1}) return 0;
  Last = std::min<int32_t>(Last, static_cast<int32_t>(FParaRuns.size()) - 1);
  int32_t count = 0;
  for (int32_t j = Para; j <= Last; ++j) {
    // A paragraph without text neither counts nor ends the run, whatever its frame: two framed
    // ones, an empty one and a third framed one give 3.
    if (FText.TextByFc(FParaRuns[j].FcStart, FParaRuns[j].FcLast).empty()) continue;
    if (FrameOf(FParaRuns[j]) != frame) break;
    ++count;
  }
  return count;
}

void TWordDocument::FitHeaderTable(THtNode* Table, double GridWidth) {
  if (!FInHeaderFooter || FInFooter || !Table || !Table->Parent() || GridWidth < 1 || FHfBodyLimit <= 0) return;
  const THtNode* parent = Table->Parent();
  if (!IsTag(parent, u"div") || parent->GetAttribute(u"class") != u"pageheader") return;
  const String style = Table->GetAttribute(u"style");
  // The closing ";" is part of the match, so an absolute position written last without one does
  // not count.
  if (!Contains(u";" + style, u";position:absolute;")) return;
  double left = 0, top = 0, margin = 0, width = 0;
  size_t start = 0, end = 0;
  // Both offsets are required, while a missing margin-left simply leaves margin at 0.
  if (!CssFindPx(style, u"left", left, start, end) || !CssFindPx(style, u"top", top, start, end)) return;
  CssFindPx(style, u"margin-left", margin, start, end);
  // With a header distance of 48 and a top margin of 96, a top of up to 56 is accepted.
  if (FHfHeaderDist + top > FHfTopMargin + kHeaderTopSlack) return;
  double shift = 0;
  // A centred grid starts half the spare width further right; the shift is negative when the grid
  // is wider than the declared width.
  if (Contains(u";" + style, u";text-align:center;") && CssFindPx(style, u"width", width, start, end))
    shift = (width - GridWidth) / 2;
  const double x = left + margin + shift;
  // The larger of the two side gaps is tested, so a table with 72 px free on even one side keeps
  // its style.
  const double room = std::max(x - FHfLeftMargin, FHfTextRight - (x + GridWidth));
  if (room >= kMinHeaderGap) return;
  Table->SetAttrI(u"data-vyk-hf-reach", FHfBodyLimit);
  WidenHeaderTable(Table, GridWidth, shift);
}

namespace {

// Deletes every "Name:" declaration of Text (";"-prefixed) up to its next ";".
void DeleteDeclarations(String& Text, std::u16string_view Name) {
  const String key = u";" + String(Name) + u":";
  // The erase stops before the next ";", which then stands at the same index, so resuming there
  // also catches a second declaration directly behind the first. The ";" in the key keeps "width"
  // from cutting into "max-width".
  for (size_t at = Text.find(key); at != String::npos; at = Text.find(key, at)) {
    const size_t end = Text.find(u';', at + 1);
    Text.erase(at, (end == String::npos ? Text.size() : end) - at);
  }
}

}  // namespace

// Replaces the table's width limits with the grid width and moves left by Shift, so that its left
// edge is where FitHeaderTable measured it. Cell heights are rewritten to include their vertical
// paddings.
void TWordDocument::WidenHeaderTable(THtNode* Table, double GridWidth, double Shift) {
  String text = u";" + Table->GetAttribute(u"style");
  double left = 0;
  size_t start = 0, end = 0;
  // Start and End index ";" + the style, which text already is.
  if (Shift != 0 && CssFindPx(std::u16string_view(text).substr(1), u"left", left, start, end))
    text.replace(start, end - start, Px2(left + Shift));
  DeleteDeclarations(text, u"max-width");
  DeleteDeclarations(text, u"width");
  // The prefix was needed for matching the first declaration and goes only after the last
  // deletion.
  text.erase(0, 1);
  if (!text.empty() && text.back() != u';') text += u';';
  text += u"width:" + Px2(GridWidth) + u";";
  Table->SetAttr(u"style", text);
  for (int32_t r = 0; r < Table->Count(); ++r) {
    THtNode* row = Table->GetNode(r);
    if (!IsTag(row, u"tr")) continue;
    for (int32_t c = 0; c < row->Count(); ++c) {
      THtNode* cell = row->GetNode(c);
      if (!IsTag(cell, u"td")) continue;
      const String css = cell->GetAttribute(u"style");
      double height = 0, padTop = 0, padBottom = 0;
      size_t hStart = 0, hEnd = 0;
      if (!CssFindPx(css, u"height", height, hStart, hEnd)) continue;
      // The paddings use the shared start and end as scratch, leaving hStart and hEnd on the
      // height. A missing padding counts as 0.
      CssFindPx(css, u"padding-top", padTop, start, end);
      CssFindPx(css, u"padding-bottom", padBottom, start, end);
      String full = u";" + css;
      // The height's indices already allow for the ";" in front. A height of 20 with paddings 4
      // and 3 becomes 27 px.
      full.replace(hStart, hEnd - hStart, Px2(height + padTop + padBottom));
      cell->SetAttr(u"style", full.substr(1));
    }
  }
}

}  // namespace vyk
