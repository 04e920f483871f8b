// Conditional formats of an XLSX worksheet: rules of the cellIs kind compare each cell
// of their ranges with the rule's value, and a cell whose value compares true takes the
// fill and font of the rule's differential format as its own style. The rule's formula
// is never run: only a literal number or quoted text is compared; a formula naming
// cells or functions leaves its rule without effect.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/Exception.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htoffice/sheets/ExcelSheet.h"
#include "vyk/htoffice/sheets/NumberFormats.h"
#include "vyk/htoffice/sheets/SheetNumbers.h"
#include "vyk/htoffice/sheets/XLSXDocument.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htxml/SAXParser.h"
#include "vyk/htxml/XMLNode.h"

namespace vyk {

namespace {

// A rule's value, or a cell's.
struct TCfValue {
  bool IsNumber = false;
  double Number = 0;
  String Text;
};

enum class TCfOperator { None, Equal, NotEqual, Greater, Less, GreaterEqual, LessEqual, Between, NotBetween };

TCfOperator OperatorOf(const String& Name) {
  static const std::pair<std::u16string_view, TCfOperator> kNames[] = {
      {u"equal", TCfOperator::Equal},
      {u"notEqual", TCfOperator::NotEqual},
      {u"greaterThan", TCfOperator::Greater},
      {u"lessThan", TCfOperator::Less},
      {u"greaterThanOrEqual", TCfOperator::GreaterEqual},
      {u"lessThanOrEqual", TCfOperator::LessEqual},
      {u"between", TCfOperator::Between},
      {u"notBetween", TCfOperator::NotBetween},
  };
  for (const auto& [name, op] : kNames)
    if (Name == name) return op;
  return TCfOperator::None;
}

std::u16string_view TrimBlanks(std::u16string_view S) {
  while (!S.empty() && (S.front() == u' ' || S.front() == u'\t' || S.front() == u'\r' || S.front() == u'\n'))
    S.remove_prefix(1);
  while (!S.empty() && (S.back() == u' ' || S.back() == u'\t' || S.back() == u'\r' || S.back() == u'\n'))
    S.remove_suffix(1);
  return S;
}

// The value of a formula that is a literal: a number, or text in double quotes (a
// doubled quote standing for one). Nothing for anything else.
std::optional<TCfValue> LiteralValue(std::u16string_view Formula) {
  const std::u16string_view f = TrimBlanks(Formula);
  TCfValue v;
  if (f.size() >= 2 && f.front() == u'"' && f.back() == u'"') {
    const std::u16string_view inner = f.substr(1, f.size() - 2);
    for (size_t i = 0; i < inner.size(); ++i) {
      if (inner[i] != u'"') {
        v.Text.push_back(inner[i]);
      } else if (i + 1 < inner.size() && inner[i + 1] == u'"') {
        v.Text.push_back(u'"');
        ++i;
      } else {
        return std::nullopt;
      }
    }
    return v;
  }
  // A comma is an argument separator in a formula, never a decimal point.
  if (f.find(u',') != std::u16string_view::npos || !StrictStrToFloat(f, v.Number)) return std::nullopt;
  v.IsNumber = true;
  return v;
}

// -1, 0 or 1 as A is below, equal to or above B; nothing when a number meets a text.
// Texts compare without regard to case; an empty text counts as 0 beside a number.
std::optional<int> Compare(const TCfValue& A, const TCfValue& B) {
  auto number = [](const TCfValue& V) -> std::optional<double> {
    if (V.IsNumber) return V.Number;
    if (V.Text.empty()) return 0.0;
    return std::nullopt;
  };
  if (A.IsNumber || B.IsNumber) {
    const std::optional<double> a = number(A), b = number(B);
    if (!a || !b) return std::nullopt;
    return *a < *b ? -1 : *a > *b ? 1 : 0;
  }
  const String a = platform::LowerCase(A.Text), b = platform::LowerCase(B.Text);
  return a < b ? -1 : a > b ? 1 : 0;
}

// Value meets the rule. A number beside a text is unequal to it and in no order with it.
bool Holds(TCfOperator Op, const TCfValue& Value, const TCfValue& First, const TCfValue* Second) {
  const std::optional<int> c1 = Compare(Value, First);
  switch (Op) {
    case TCfOperator::Equal: return c1 && *c1 == 0;
    case TCfOperator::NotEqual: return !c1 || *c1 != 0;
    case TCfOperator::Greater: return c1 && *c1 > 0;
    case TCfOperator::Less: return c1 && *c1 < 0;
    case TCfOperator::GreaterEqual: return c1 && *c1 >= 0;
    case TCfOperator::LessEqual: return c1 && *c1 <= 0;
    case TCfOperator::Between:
    case TCfOperator::NotBetween: {
      if (!Second) return false;
      // The two ends in either order.
      const std::optional<int> ends = Compare(First, *Second);
      const std::optional<int> c2 = Compare(Value, *Second);
      bool inside = false;
      if (c1 && c2 && ends) inside = *ends <= 0 ? *c1 >= 0 && *c2 <= 0 : *c2 >= 0 && *c1 <= 0;
      return Op == TCfOperator::Between ? inside : !inside;
    }
    default: return false;
  }
}

struct TCfRule {
  TCfOperator Op = TCfOperator::None;
  int32_t DxfId = 0;
  std::vector<String> Formulas;
};

// The parser on a "cfRule" start tag; reads to its end.
TCfRule ReadRule(THtSAXXMLParser& Parser) {
  TCfRule rule;
  if (Parser.GetAttr(u"type") == u"cellIs") {
    rule.Op = OperatorOf(Parser.GetAttr(u"operator"));
    // Any other operator compares for equality.
    if (rule.Op == TCfOperator::None) rule.Op = TCfOperator::Equal;
  }
  int32_t dxf;
  if (HtTryStrToInt(Parser.GetAttr(u"dxfId"), dxf)) rule.DxfId = dxf;
  const int32_t level = Parser.Level;
  while (Parser.Next() && Parser.Level >= level) {
    if (Parser.EventType() != seTagStart) continue;
    if (Parser.TagNS() != u"formula" || Parser.Level != level + 1) {
      Parser.SkipLevel();
      continue;
    }
    String text;
    const int32_t formulaLevel = Parser.Level;
    while (Parser.Next() && Parser.Level >= formulaLevel)
      if (Parser.EventType() == seText && Parser.Level == formulaLevel) text += Parser.Text();
    if (rule.Formulas.size() < 2) rule.Formulas.push_back(std::move(text));
  }
  return rule;
}

}  // namespace

std::vector<TSheetRange> ParseSqref(std::u16string_view Text) {
  std::vector<TSheetRange> ranges;
  size_t from = 0;
  while (from < Text.size()) {
    size_t end = Text.find(u' ', from);
    if (end == std::u16string_view::npos) end = Text.size();
    const std::u16string_view token = Text.substr(from, end - from);
    from = end + 1;
    if (token.empty()) continue;
    const size_t colon = token.find(u':');
    TSheetRange r;
    ParseCellRef(token.substr(0, colon), r.FirstRow, r.FirstCol);
    if (colon == std::u16string_view::npos) {
      r.LastRow = r.FirstRow;
      r.LastCol = r.FirstCol;
    } else {
      ParseCellRef(token.substr(colon + 1), r.LastRow, r.LastCol);
    }
    ranges.push_back(r);
  }
  return ranges;
}

void TXLSXDocument::ReadConditionalFormatting(THtSAXXMLParser& Parser) {
  const std::vector<TSheetRange> ranges = ParseSqref(Parser.GetAttr(u"sqref"));
  const int32_t level = Parser.Level;
  while (Parser.Next() && Parser.Level >= level) {
    if (Parser.EventType() != seTagStart) continue;
    if (Parser.TagNS() != u"cfRule") {
      Parser.SkipLevel();
      continue;
    }
    const TCfRule rule = ReadRule(Parser);
    if (rule.Op == TCfOperator::None || rule.Formulas.empty()) continue;
    const bool twoEnds = rule.Op == TCfOperator::Between || rule.Op == TCfOperator::NotBetween;
    const std::optional<TCfValue> first = LiteralValue(rule.Formulas[0]);
    std::optional<TCfValue> second;
    if (twoEnds && rule.Formulas.size() > 1) second = LiteralValue(rule.Formulas[1]);
    // A formula that is no literal (a reference, a function) is not evaluated.
    if (!first || (twoEnds && !second)) continue;
    try {
      for (const TSheetRange& range : ranges) {
        if (range.FirstRow < 0 || range.FirstCol < 0 || range.LastRow < 0 || range.LastCol < 0) continue;
        if (++FConditionalRuleRanges > kMaxConditionalRuleRanges) break;
        const int32_t r1 = std::min(range.FirstRow, range.LastRow), r2 = std::max(range.FirstRow, range.LastRow);
        const int32_t c1 = std::min(range.FirstCol, range.LastCol), c2 = std::max(range.FirstCol, range.LastCol);
        // Only the cells the sheet holds: a range over whole columns makes none.
        FSheet->FRows.ForEachIn(r1, r2 == INT32_MAX ? r2 : r2 + 1, [&](int32_t, TExcelRow& Row) {
          for (int32_t c = Row.Cells.NextStored(c1); c <= c2 && c < Row.Cells.Count();
               c = Row.Cells.NextStored(c + 1)) {
            TExcelCell* cell = Row.Cells.Find(c);
            if (!cell) continue;
            TCfValue value;
            value.IsNumber = cell->Numeric;
            if (value.IsNumber)
              value.Number = cell->Value;
            else
              value.Text = cell->Padded ? WithoutPads(cell->Text) : cell->Text;
            if (Holds(rule.Op, value, *first, second ? &*second : nullptr)) ApplyDxf(*cell, rule.DxfId);
          }
        });
      }
    } catch (const platform::EConvertError&) {
      // A colour index of the differential format that is no number ends the rule.
    }
  }
}

void TXLSXDocument::ApplyDxf(TExcelCell& Cell, int32_t DxfId) {
  if (!FDxfs || DxfId < 0 || DxfId >= FDxfs->Count()) return;
  const auto* dxf = static_cast<const THtXMLNode*>(FDxfs->ChildNodes(DxfId));
  TCSSStyleSet css;
  for (int32_t i = 0; i < dxf->Count(); ++i) {
    const auto* part = static_cast<const THtXMLNode*>(dxf->ChildNodes(i));
    if (part->Tag().empty()) continue;
    const String name = part->LocalName();
    if (name == u"fill")
      FillNodeCss(*part, css);
    else if (name == u"font")
      FontNodeCss(*part, css);
  }
  Cell.Style = css.AsString();
}

}  // namespace vyk
