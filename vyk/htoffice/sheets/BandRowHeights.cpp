#include "vyk/htoffice/sheets/BandRowHeights.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htoffice/sheets/ExcelSheet.h"
#include "vyk/htoffice/sheets/HiddenRows.h"
#include "vyk/htoffice/sheets/SheetHtml.h"
#include "vyk/htoffice/sheets/ShownColumns.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

// A line of text takes this many times its font size, and a character on average this
// much of it across (the sans-serif faces the sheets print in).
constexpr double kLineHeight = 1.2;
constexpr double kCharWidth = 0.55;
// The cell's padding, top and bottom together, and left and right together.
constexpr int32_t kCellPaddingY = 2;
constexpr double kCellPaddingX = 2;
// The sheet table's font size, in pixels, where a cell format names none.
constexpr double kTableFontPx = 11;
// Cells longer than this are measured by their first characters only: the row takes no
// more than the page anyway.
constexpr size_t kMeasuredChars = 4096;

// A font size of the cell formats' CSS ("13px", "11pt") in pixels, 0 when none.
double FontSizePx(std::u16string_view Value) {
  size_t n = 0;
  while (n < Value.size() && ((Value[n] >= u'0' && Value[n] <= u'9') || Value[n] == u'.')) ++n;
  if (n == 0) return 0;
  const double v = HtStrToFloat(Value.substr(0, n));
  const std::u16string_view unit = Value.substr(n);
  if (unit == u"px") return v;
  if (unit == u"pt") return v * 96 / 72;
  return 0;
}

struct TCellFont {
  double Px = kTableFontPx;
  // The format wraps its text (white-space: pre-wrap); one that names no wrapping
  // overflows into its neighbours in print.
  bool Wraps = false;
  // Line feeds break (anything but nowrap).
  bool Breaks = true;
};

class TFonts {
 public:
  explicit TFonts(ISheetWorkbook* AWorkbook) : FWorkbook(AWorkbook) {}

  const TCellFont& Of(int32_t XF) {
    const auto known = FByXF.find(XF);
    if (known != FByXF.end()) return known->second;
    TCellFont font;
    if (FWorkbook) {
      TCSSStyleSet css;
      FWorkbook->CellFormatCss(XF, css);
      for (const TCSSStyleSetRec& item : css.Items) {
        if (item.Name == u"font-size") {
          if (const double px = FontSizePx(item.Value); px > 0) font.Px = px;
        } else if (item.Name == u"white-space") {
          font.Wraps = item.Value == u"pre-wrap" || item.Value == u"normal";
          font.Breaks = item.Value != u"nowrap" && item.Value != u"normal";
        }
      }
    }
    return FByXF.emplace(XF, font).first->second;
  }

 private:
  ISheetWorkbook* FWorkbook;
  std::unordered_map<int32_t, TCellFont> FByXF;
};

}  // namespace

int32_t CellTextHeightPx(const String& Text, double FontPx, bool Wraps, bool Breaks, double WidthPx) {
  const std::u16string_view text = std::u16string_view(Text).substr(0, kMeasuredChars);
  const double across = WidthPx - kCellPaddingX;
  const double perChar = FontPx * kCharWidth;
  int64_t lines = 0;
  size_t at = 0;
  while (true) {
    const size_t end = Breaks ? std::min(text.find(u'\n', at), text.size()) : text.size();
    const double width = static_cast<double>(end - at) * perChar;
    lines += Wraps && across > 0 && width > across ? static_cast<int64_t>(std::ceil(width / across)) : 1;
    if (end >= text.size()) break;
    at = end + 1;
  }
  const double height = static_cast<double>(lines) * std::ceil(FontPx * kLineHeight) + kCellPaddingY;
  return static_cast<int32_t>(std::min(height, 1e6));
}

TBandRowHeights::TBandRowHeights(const TExcelSheet& Sheet, const TShownColumns& Shown, const THiddenRowTable& Hidden,
                                 const std::vector<TSheetBand>& Bands, int32_t LastRow, float Scale) {
  if (Bands.size() < 2 || LastRow < 0) return;
  TFonts fonts(Sheet.Workbook());
  const int32_t lastCol = Bands.back().Last;
  const auto bandOf = [&](int32_t Col) {
    const auto it = std::upper_bound(Bands.begin(), Bands.end(), Col,
                                     [](int32_t C, const TSheetBand& Band) { return C < Band.First; });
    return static_cast<uint32_t>(it == Bands.begin() ? 0 : it - Bands.begin() - 1);
  };
  // What a row takes without cells to grow it: the sheet's default height, or a line of
  // the table's font.
  const int32_t plain =
      std::max(static_cast<int32_t>(std::lround(Sheet.FDefRowHeight * Scale)),
               CellTextHeightPx(String(u"x"), kTableFontPx * Scale, false, false, 0));
  Sheet.FRows.ForEachIn(0, LastRow + 1, [&](int32_t R, const TExcelRow& Row) {
    if (RowHeightPx(Row) != 0 || RowIsSkipped(Hidden, R)) return;
    const TExcelCells& cells = Row.Cells;
    TTallest tallest{0, 0};
    for (int32_t k = 0; k < cells.StoredCount(); ++k) {
      const int32_t c = cells.StoredCol(k);
      if (c > lastCol) break;
      const TExcelCell& cell = cells.Stored(k);
      if (cell.Covered || cell.Text.empty() || cell.RowSpan > 1 || Shown.Next(c) != c) continue;
      const TCellFont& font = fonts.Of(cell.XF == kNoCellXF ? Sheet.DefaultXF(R, c) : cell.XF);
      const double width = Sheet.ColWidthSum(c, int64_t{c} + std::max<int32_t>(cell.ColSpan, 1) - 1) * Scale;
      const int32_t px = CellTextHeightPx(cell.IsHtml ? HtmlInnerText(cell.Text) : cell.Text, font.Px * Scale,
                                          font.Wraps, font.Breaks, width);
      if (px > tallest.Px) tallest = {px, bandOf(c)};
    }
    if (tallest.Px > plain) FRows.emplace(R, tallest);
  });
}

int32_t TBandRowHeights::HeightInBand(int32_t R, size_t Band) const {
  const auto found = FRows.find(R);
  return found == FRows.end() || found->second.Band == Band ? 0 : found->second.Px;
}

}  // namespace vyk
