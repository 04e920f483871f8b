// Helpers of the sheet model's tests: a workbook document whose cell formats are CSS
// texts given by XF, a shape list that records what it was asked, and sheets read back
// as UTF-8.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htoffice/OfficeDocument.h"
#include "vyk/htoffice/sheets/ExcelSheet.h"
#include "vyk/htoffice/sheets/SheetSeams.h"

namespace tests::sheets {

using platform::String;

// A workbook whose format XF has the declarations FormatCss[XF] ("border-right:3px solid").
class TTestWorkbook : public vyk::THtOfficeDocument, public vyk::ISheetWorkbook {
 public:
  std::map<int32_t, String> FormatCss;
  // Text rotations by XF (ISheetWorkbook::TextRotation); none for the others.
  std::map<int32_t, int32_t> Rotations;
  int32_t DefaultXF = 0;
  // XFs asked for, in order.
  std::vector<int32_t> Asked;

  int32_t DefaultCellXF() const override { return DefaultXF; }
  int32_t TextRotation(int32_t XF) override {
    const auto found = Rotations.find(XF);
    return found == Rotations.end() ? 0 : found->second;
  }
  void CellFormatCss(int32_t XF, vyk::TCSSStyleSet& Css) override {
    Asked.push_back(XF);
    const auto found = FormatCss.find(XF);
    if (found == FormatCss.end()) return;
    const String& text = found->second;
    for (size_t from = 0; from < text.size();) {
      const size_t end = std::min(text.find(u';', from), text.size());
      if (end > from) Css.AddDeclaration(std::u16string_view(text).substr(from, end - from));
      from = end + 1;
    }
  }

 protected:
  void ParseDocument() override {}
};

// A document that answers no formats.
class TPlainDocument : public vyk::THtOfficeDocument {
 protected:
  void ParseDocument() override {}
};

// Shapes whose markup is given; remembers the host and counter of every call.
class TRecordingShapes : public vyk::ISheetShapes {
 public:
  std::vector<String> Markup;
  std::vector<std::pair<vyk::TOfficeObject*, int32_t>> Calls;

  int32_t Count() const override { return static_cast<int32_t>(Markup.size()); }
  String ShapeHTML(int32_t Index, vyk::TOfficeObject& Host, int32_t& Counter) override {
    Calls.emplace_back(&Host, Counter);
    return Markup[static_cast<size_t>(Index)];
  }
};

inline std::string U8(const String& S) { return platform::StringToUtf8(S); }
inline String U16(const std::string& S) { return platform::Utf8ToString(S); }

// A cell with text.
inline vyk::TExcelCell& SetText(vyk::TExcelSheet& Sheet, int32_t Row, int32_t Col, const String& Text) {
  vyk::TExcelCell& cell = Sheet.Cell(Row, Col);
  cell.Text = Text;
  return cell;
}

// Rows First .. Last hidden by their flags.
inline void HideRows(vyk::TExcelSheet& Sheet, int32_t First, int32_t Last) {
  for (int32_t r = First; r <= Last; ++r) Sheet.FRows.Ensure(r).Flags |= 0x20;
}

// A merge from (Row, Col) over Rows x Cols cells, the others covered.
inline void Merge(vyk::TExcelSheet& Sheet, int32_t Row, int32_t Col, int32_t Rows, int32_t Cols) {
  for (int32_t r = Row; r < Row + Rows; ++r)
    for (int32_t c = Col; c < Col + Cols; ++c) Sheet.Cell(r, c).Covered = r != Row || c != Col;
  vyk::TExcelCell& first = Sheet.Cell(Row, Col);
  first.RowSpan = Rows;
  first.ColSpan = static_cast<uint16_t>(Cols);
}

}  // namespace tests::sheets
