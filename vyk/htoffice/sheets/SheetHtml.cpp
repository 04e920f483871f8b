// A sheet written as the library's HTML (a fixed-layout table whose cells carry the
// class of their cell format) and as plain text. Both walk only the rows that exist and
// jump over runs of hidden rows; rows between existing ones are written as empty rows.
#include "vyk/htoffice/sheets/SheetHtml.h"

#include <algorithm>
#include <optional>
#include <cmath>
#include <set>
#include <unordered_map>
#include <vector>

#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htmlpars/HtmlOutput.h"
#include "vyk/htoffice/GdiTextWidth.h"
#include "vyk/htoffice/HtmlLimits.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/sheets/ExcelSheet.h"
#include "vyk/htoffice/sheets/HiddenRows.h"
#include "vyk/htoffice/sheets/NumberFormats.h"
#include "vyk/htoffice/sheets/SheetNumbers.h"
#include "vyk/htoffice/sheets/SheetPrint.h"
#include "vyk/htoffice/sheets/ShownColumns.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

constexpr int32_t kSheetHtmlCapacity = 128000;
constexpr int32_t kSheetTextCapacity = 131072;
// Sheets with more rows than this lose their trailing empty rows (but one) when written.
constexpr int32_t kUntrimmedRows = 1001;
// The cells of the grid one sheet's table may span (rows written x columns written):
// a few cells in far corners would otherwise write millions of empty table cells, which
// the page layout cannot take in bounded time and memory.
constexpr int64_t kMaxSheetGridCells = int64_t{1} << 21;
// The least height of a row under a drawing, in pixels.
constexpr int64_t kDrawingRowMinHeight = 16;
// A table cell's padding, top and bottom together (and left and right), in pixels.
constexpr int64_t kCellPadding = 2;
// A line of text is this many times its font size high.
constexpr double kLineHeight = 1.15;
// Text estimated this share of its cell's width or wider may pass the cell's edge.
constexpr double kNearEdge = 0.7;

void RaiseTooLarge(int32_t) { RaiseHtmlTooLarge(); }

// A width in pixels held to what the markup can say: widths come from files, and one
// that is not finite or passes 32 bits has no pixel count.
double FinitePx(double Px) { return std::isnan(Px) ? 0 : std::clamp(Px, -2147483647.0, 2147483647.0); }
int64_t WholePx(double Px) { return static_cast<int64_t>(FinitePx(HtRoundHalfEven(FinitePx(Px)))); }

// The last row index at or below LastRow, skipping down while rows are empty and at or
// past Floor; rows that were never made are empty and are passed in one step.
int32_t TrimEmptyRows(const TExcelSheet& Sheet, int32_t LastRow, int32_t Floor) {
  while (LastRow >= 0 && LastRow >= Floor) {
    const int32_t made = Sheet.FRows.LastAtOrBefore(LastRow);
    if (made == LastRow) {
      if (!Sheet.RowIsEmpty(LastRow)) break;
      --LastRow;
    } else {
      LastRow = static_cast<int32_t>(std::max<int64_t>(made, int64_t{Floor} - 1));
    }
  }
  return LastRow;
}

// The first row at or after R that was made and is not hidden, -1 when none.
int32_t NextShownRowMade(const TExcelSheet& Sheet, const THiddenRowTable& Hidden, int32_t R) {
  while ((R = Sheet.FRows.NextAtOrAfter(R)) >= 0) {
    const int32_t shown = Hidden.NextShown(R);
    if (shown == R) return R;
    R = shown;
  }
  return -1;
}

// The next column at or after Col that may open a table cell: one given a cell (its
// merge may reach a shown column) or a shown one. A hidden column without a cell opens
// none and holds no drawing, so a run of them is passed in one step.
int32_t NextCandidate(const TExcelCells& Cells, const TShownColumns& Shown, int32_t Col) {
  const int32_t shown = Shown.Next(Col);
  return shown == Col ? Col : std::min(shown, Cells.NextStored(Col));
}

// The height of a drawing over rows First .. Last: every row not skipped counts its
// height, at least 16 pixels. Rows without a height of their own count 16; the extra of
// the others is summed once per sheet, when the first drawing asks.
class TDrawingHeights {
 public:
  TDrawingHeights(const TExcelSheet& ASheet, const THiddenRowTable& AHidden) : FSheet(ASheet), FHidden(AHidden) {}

  int64_t Sum(int32_t First, int64_t Last) {
    Last = std::min<int64_t>(Last, int64_t{FSheet.FRowCount} - 1);
    if (Last < First) return 0;
    if (!FBuilt) Build();
    int64_t shown = Last - First + 1;
    if (!FHidden.IsNil()) shown -= FHidden[Last + 1] - FHidden[First];
    const auto from = std::lower_bound(FRows.begin(), FRows.end(), First);
    const auto to = std::upper_bound(FRows.begin(), FRows.end(), Last);
    return kDrawingRowMinHeight * shown + FExtra[to - FRows.begin()] - FExtra[from - FRows.begin()];
  }

 private:
  void Build() {
    FBuilt = true;
    FExtra.push_back(0);
    FSheet.FRows.ForEachIn(0, FSheet.FRowCount, [&](int32_t R, const TExcelRow& Row) {
      const int64_t extra = RowHeightPx(Row) - kDrawingRowMinHeight;
      if (extra <= 0 || RowIsSkipped(FHidden, R)) return;
      FRows.push_back(R);
      FExtra.push_back(FExtra.back() + extra);
    });
  }

  const TExcelSheet& FSheet;
  const THiddenRowTable& FHidden;
  bool FBuilt = false;
  // Rows taller than the least height, and the running sum of their extra pixels.
  std::vector<int32_t> FRows;
  std::vector<int64_t> FExtra;
};

// Whether cell formats draw on paper by themselves, empty: a fill or a border that is
// not white or none (a border's colour or width alone draws none).
class TDrawnFormats {
 public:
  explicit TDrawnFormats(ISheetWorkbook* AWorkbook) : FWorkbook(AWorkbook) {}

  bool Draws(int32_t XF) {
    if (!FWorkbook) return false;
    if (const auto known = FByXF.find(XF); known != FByXF.end()) return known->second;
    TCSSStyleSet css;
    FWorkbook->CellFormatCss(XF, css);
    bool draws = false;
    for (const TCSSStyleSetRec& item : css.Items) {
      const std::u16string_view name = item.Name, value = item.Value;
      if (HtIsBlank(item.Value) || value.find(u"none") != std::u16string_view::npos || value == u"transparent" ||
          platform::SameText(value, u"white") || platform::SameText(value, u"#ffffff"))
        continue;
      draws = draws || name.starts_with(u"background") ||
              (name.starts_with(u"border") && !name.ends_with(u"-color") && !name.ends_with(u"-width"));
    }
    return FByXF.emplace(XF, draws).first->second;
  }

 private:
  ISheetWorkbook* FWorkbook;
  std::unordered_map<int32_t, bool> FByXF;
};

// The rows up to LastRow that show anything in columns First .. Last: a cell with text,
// markup, an anchored object or a format that draws (a fill, a border) there, and the
// rows its merge or drawing reaches (a merge of empty cells that draw nothing prints
// nothing). Each is called with the first and last row of each such reach (in no order,
// maybe past LastRow); answers false, calling none, when a column's or the sheet's
// default format draws, which reaches every row. Without FormatsShow (a band that holds
// nothing but text running on from the left) formats count for nothing: a spreadsheet
// prints such a band's text only.
template <typename TEach>
bool ForEachShowingRows(const TExcelSheet& Sheet, int32_t First, int32_t Last, int32_t LastRow, bool FormatsShow,
                        TEach&& Each) {
  TDrawnFormats formats(FormatsShow ? Sheet.Workbook() : nullptr);
  if (Sheet.Workbook() && formats.Draws(Sheet.Workbook()->DefaultCellXF())) return false;
  for (int64_t c = First; c <= Last && c < static_cast<int64_t>(Sheet.FCols.size()) && c < Sheet.FRunOnFrom; ++c) {
    const TExcelCol& col = Sheet.FCols[static_cast<size_t>(c)];
    if (!col.Hidden && col.XF != 0 && formats.Draws(col.XF)) return false;
  }
  // Past the used range only the text running on over it prints, not the formats there.
  const auto CellShows = [&](int32_t R, int32_t C, const TExcelCell& Cell) {
    return !Cell.Text.empty() || !Cell.Html.empty() || Cell.HtmlCols > 0 ||
           (C < Sheet.FRunOnFrom && formats.Draws(Cell.XF == kNoCellXF ? Sheet.DefaultXF(R, C) : Cell.XF));
  };
  Sheet.FRows.ForEachIn(0, LastRow + 1, [&](int32_t R, const TExcelRow& Row) {
    if (Row.HasXF && First < Sheet.FRunOnFrom && formats.Draws(Row.XF)) Each(int64_t{R}, int64_t{R});
    const TExcelCells& cells = Row.Cells;
    for (int32_t c = cells.NextStored(First); c <= Last && c < cells.Count(); c = cells.NextStored(c + 1)) {
      const TExcelCell& cell = cells[c];
      if (cell.Covered) continue;
      // An object anchored at the cell shows there, drawn or not (a chart); a merge of
      // empty cells shows as its format does.
      if (CellShows(R, c, cell)) Each(int64_t{R}, std::max(int64_t{R} + std::max(cell.RowSpan, 1) - 1, int64_t{R} + cell.HtmlRows - 1));
    }
    // A merge from a band to the left goes on over this band's first column.
    if (First > 0 && First < cells.Count() && cells[First].Covered) {
      int32_t anchor = First - 1;
      while (anchor > 0 && cells[anchor].Covered) --anchor;
      if (CellShows(R, anchor, cells[anchor])) Each(int64_t{R}, int64_t{R});
    }
  });
  for (const TExcelSheet::TSpill& spill : Sheet.FSpills)
    if (spill.FirstCol <= Last && spill.LastCol >= First) Each(int64_t{spill.Row}, int64_t{spill.Row});
  return true;
}

// The last row at or below LastRow that shows anything in columns First .. Last
// (ForEachShowingRows), -1 when none. A spreadsheet prints no page that would be blank,
// so the table of each band of a banded sheet stops at it rather than running on over
// rows that only other bands fill.
int32_t LastRowInBand(const TExcelSheet& Sheet, int32_t First, int32_t Last, int32_t LastRow, bool FormatsShow = true) {
  int64_t last = -1;
  if (!ForEachShowingRows(Sheet, First, Last, LastRow, FormatsShow,
                          [&](int64_t, int64_t To) { last = std::max(last, To); }))
    return LastRow;
  return static_cast<int32_t>(std::min<int64_t>(last, LastRow));
}

// The rows of the pages a band's table would print blank, as runs [first, last] in
// order: the band's rows 0 .. LastRow are cut into pages of PageDown pixels (Titles high
// less, the title rows being left out and repeated on each, and a new page at each of
// Breaks; the first page less the sheet's heading when UnderHeading), as a spreadsheet
// pages every band alike, and a page on which nothing of columns First .. Last shows is
// one a spreadsheet leaves out. Row heights are taken at least at the plain row's, so
// that a page here holds no more rows than one printed.
std::vector<std::pair<int32_t, int32_t>> BlankBandPages(const TExcelSheet& Sheet, const THiddenRowTable& Hidden,
                                                        int32_t First, int32_t Last, int32_t LastRow, float Scale,
                                                        const std::vector<int32_t>& Breaks, int32_t TitleLast,
                                                        bool UnderHeading, bool FormatsShow) {
  std::vector<std::pair<int32_t, int32_t>> blank;
  if (LastRow < 0) return blank;
  // The reaches that begin at a row less those that ended before it; then how many rows
  // show among rows 0 .. R - 1.
  std::vector<int32_t> showing(static_cast<size_t>(LastRow) + 2, 0);
  if (!ForEachShowingRows(Sheet, First, Last, LastRow, FormatsShow, [&](int64_t From, int64_t To) {
        if (From > LastRow) return;
        ++showing[static_cast<size_t>(From)];
        --showing[static_cast<size_t>(std::min<int64_t>(To, LastRow)) + 1];
      }))
    return blank;
  int32_t open = 0, shown = 0;
  for (size_t r = 0; r < showing.size(); ++r) {
    open += showing[r];
    showing[r] = shown;
    shown += open > 0 ? 1 : 0;
  }
  const double plain = std::max(Sheet.FDefRowHeight, kPlainRowPx);
  // The table of a sheet printing its headings draws a border of a pixel between rows.
  const double ruled = Sheet.FShowHeaders ? 1 : 0;
  const auto height = [&](int32_t R) {
    const TExcelRow* row = Sheet.FRows.Find(R);
    const double own = row ? RowHeightPx(*row) : 0;
    return std::max(own, plain) * Scale + ruled;
  };
  const auto isTitle = [&](int32_t R) { return TitleLast >= 0 && R >= Sheet.FTitleFirstRow && R <= TitleLast; };
  // The row of column letters printed headings repeat on every page counts as a title.
  double titles = Sheet.FShowHeaders ? kPlainRowPx * Scale : 0;
  for (int32_t r = Sheet.FTitleFirstRow; TitleLast >= 0 && r <= TitleLast; ++r)
    if (!RowIsSkipped(Hidden, r)) titles += height(r);
  const double least = plain * Scale;
  double down = std::max<double>(SheetPageDown(Sheet, UnderHeading) - titles, least);
  auto nextBreak = Breaks.begin();
  int32_t pageFirst = -1, pageLast = -1;
  double used = 0;
  const auto endPage = [&] {
    if (pageFirst >= 0 && showing[static_cast<size_t>(pageLast) + 1] == showing[static_cast<size_t>(pageFirst)]) {
      if (!blank.empty() && blank.back().second + 1 >= pageFirst)
        blank.back().second = pageLast;
      else
        blank.emplace_back(pageFirst, pageLast);
    }
    pageFirst = -1;
    used = 0;
    down = std::max<double>(SheetPageDown(Sheet) - titles, least);
  };
  for (int32_t r = 0; r <= LastRow; ++r) {
    r = Hidden.NextShown(r);
    if (r > LastRow) break;
    if (isTitle(r)) continue;
    bool breaksHere = false;
    for (; nextBreak != Breaks.end() && *nextBreak <= r; ++nextBreak) breaksHere = true;
    const double h = height(r);
    if (pageFirst >= 0 && (breaksHere || used + h > down)) endPage();
    if (pageFirst < 0) pageFirst = r;
    pageLast = r;
    used += h;
  }
  endPage();
  return blank;
}

String IntText(int64_t N) { return platform::AsciiToString(std::to_string(N)); }

// Calls Each with every character of Text that shows or takes room (markup: outside its
// tags; a pad's character, not its mark), and with 0 at the end; stops when Each answers
// false.
template <typename TEach>
void ForEachShownChar(std::u16string_view Text, bool Markup, TEach&& Each) {
  bool inTag = false;
  for (const char16_t ch : Text) {
    if (Markup && (inTag || ch == u'<')) {
      inTag = ch != u'>';
      continue;
    }
    if (ch != u'\r' && ch != kPadMark && !Each(ch)) return;
  }
  Each(char16_t{0});
}

// A cell's plain text, its pads (Padded) each a blank as wide as its character: the
// character kept in the line but drawn without ink, so that a PDF's text leaves it out.
// A padded Number stays on one line, as a number does: its pads would otherwise take it
// past a cell it fits and the cell would wrap it.
void AddCellText(TFastString& FS, std::u16string_view Text, bool Padded, bool Number = false) {
  if (!Padded) {
    HtAddEncodedEntities(FS, Text);
    return;
  }
  if (Number) {
    FS.Add(u"<span class=\"xpn\">");
    AddCellText(FS, Text, true);
    FS.Add(u"</span>");
    return;
  }
  for (size_t at = 0; at < Text.size();) {
    const size_t mark = std::min(Text.find(kPadMark, at), Text.size());
    HtAddEncodedEntities(FS, Text.substr(at, mark - at));
    if (mark == Text.size()) break;
    const bool pair = mark + 2 < Text.size() && Text[mark + 1] >= 0xD800 && Text[mark + 1] <= 0xDBFF;
    const size_t width = std::min<size_t>(pair ? 2 : 1, Text.size() - mark - 1);
    if (width > 0) {
      FS.Add(u"<span class=\"xpad\">");
      HtAddEncodedEntities(FS, Text.substr(mark + 1, width));
      FS.Add(u"</span>");
    }
    at = mark + 1 + width;
  }
}

// The lines Text takes in a column Width pixels wide at a font of FontPx: one a paragraph,
// and a wrapping paragraph one more for each column width its characters fill at half the
// font size each. Markup counts its text only. Counting stops past Enough lines.
int64_t EstimatedLines(std::u16string_view Text, bool Markup, bool Wraps, double Width, double FontPx, int64_t Enough) {
  // A column narrower than a character still takes one a line.
  const double perLine = Wraps ? std::max(1.0, Width / (FontPx / 2)) : 0;
  int64_t lines = 0;
  int64_t chars = 0;
  ForEachShownChar(Text, Markup, [&](char16_t Ch) {
    if (Ch != u'\n' && Ch != 0) {
      ++chars;
      return true;
    }
    lines += perLine > 0 ? std::max<int64_t>(1, static_cast<int64_t>(std::ceil(static_cast<double>(chars) / perLine))) : 1;
    chars = 0;
    return lines <= Enough;
  });
  return lines;
}

// A text's font size in pixels from a CSS font-size in px or pt; 0 for another.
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

// Rich text at a sheet's print scale: the font sizes its runs set in their tags (px or
// pt), which the scaled rules of the cell formats do not reach, times Scale.
void AddScaledRichText(TFastString& FS, std::u16string_view Html, double Scale) {
  if (Scale == 1) {
    FS.Add(Html);
    return;
  }
  constexpr std::u16string_view kSize = u"font-size:";
  size_t at = 0;
  bool inTag = false;
  for (size_t i = 0; i < Html.size(); ++i) {
    const char16_t ch = Html[i];
    if (!inTag) {
      inTag = ch == u'<';
      continue;
    }
    if (ch == u'>') {
      inTag = false;
      continue;
    }
    if (Html.substr(i, kSize.size()) != kSize) continue;
    size_t from = i + kSize.size();
    while (from < Html.size() && Html[from] == u' ') ++from;
    size_t to = from;
    while (to < Html.size() && ((Html[to] >= u'0' && Html[to] <= u'9') || Html[to] == u'.')) ++to;
    const std::u16string_view unit = Html.substr(to, 2);
    if (to == from || (unit != u"pt" && unit != u"px")) continue;
    FS.Add(Html.substr(at, from - at));
    FS.Add(HtFloatToStr(HtStrToFloat(Html.substr(from, to - from)) * Scale, 2));
    at = to;
    i = to - 1;
  }
  FS.Add(Html.substr(at));
}

// How a cell format lays its text out, format by format.
struct TTextFlow {
  // The format sets white-space; Wraps: to a wrapping value.
  bool SaysWrap = false;
  bool Wraps = false;
  // It aligns the text other than to the left (right, centre, justified).
  bool Aligned = false;
  // It sets text-align; RightAligned: to the right, Centered: to the centre.
  bool SaysAlign = false;
  bool RightAligned = false;
  bool Centered = false;
  // Its vertical-align: -1 top, 0 middle, 1 bottom (the cell's plain one).
  int32_t VerticalAlign = 1;
  // Its text rotation (ISheetWorkbook::TextRotation).
  int32_t Rotation = 0;
  double FontPx = 11;
  // The font-family list it names (empty: the page's plain face), bold, italic.
  String Family;
  bool Bold = false;
  bool Italic = false;
};

class TTextFlows {
 public:
  explicit TTextFlows(ISheetWorkbook* AWorkbook) : FWorkbook(AWorkbook) {}

  const TTextFlow& Of(int32_t XF) {
    if (const auto known = FByXF.find(XF); known != FByXF.end()) return known->second;
    TTextFlow flow;
    if (FWorkbook) {
      TCSSStyleSet css;
      FWorkbook->CellFormatCss(XF, css);
      for (const TCSSStyleSetRec& item : css.Items) {
        if (item.Name == u"white-space") {
          flow.SaysWrap = true;
          flow.Wraps = item.Value == u"pre-wrap" || item.Value == u"normal" || item.Value == u"pre-line";
        } else if (item.Name == u"font-size") {
          if (const double px = FontSizePx(item.Value); px > 0) flow.FontPx = std::min(px, 1000.0);
        } else if (item.Name == u"text-align") {
          flow.Aligned = item.Value != u"left" && item.Value != u"start";
          flow.SaysAlign = true;
          flow.RightAligned = item.Value == u"right" || item.Value == u"end";
          flow.Centered = item.Value == u"center" || item.Value == u"center;";
        } else if (item.Name == u"vertical-align") {
          flow.VerticalAlign = item.Value == u"top" ? -1 : item.Value == u"middle" ? 0 : 1;
        } else if (item.Name == u"font-family") {
          flow.Family = item.Value;
        } else if (item.Name == u"font-weight") {
          flow.Bold = item.Value == u"bold" || item.Value == u"bolder" || HtStrToFloat(item.Value) >= 600;
        } else if (item.Name == u"font-style") {
          flow.Italic = item.Value == u"italic" || item.Value == u"oblique";
        }
      }
    }
    if (FWorkbook) flow.Rotation = FWorkbook->TextRotation(XF);
    return FByXF.emplace(XF, flow).first->second;
  }

 private:
  ISheetWorkbook* FWorkbook;
  std::unordered_map<int32_t, TTextFlow> FByXF;
};

// The width of a character of the alphabetic scripts, in font sizes (an average).
constexpr double kNarrowCharEm = 0.42;

// The width of Text's longest line at a font of FontPx: kNarrowCharEm of the font size a
// character, the whole of it for the wide characters of East Asian scripts. Markup counts
// its text.
double EstimatedWidth(std::u16string_view Text, bool Markup, double FontPx) {
  double widest = 0, line = 0;
  ForEachShownChar(Text, Markup, [&](char16_t Ch) {
    if (Ch == u'\n' || Ch == 0) {
      widest = std::max(widest, line);
      line = 0;
    } else {
      line += Ch >= 0x2E80 && Ch < 0xFF61 ? FontPx : FontPx * kNarrowCharEm;
    }
    return true;
  });
  return widest;
}

// Text runs on this many columns past the last one in use at most.
constexpr int64_t kMaxSpillColumns = 64;
// The face a cell format without a font-family list is drawn in: the page's plain one.
constexpr char16_t kPlainFace[] = u"Times New Roman";
// Texts measured in their face per sheet, and the longest line measured; past them the
// estimate stands in.
constexpr int32_t kMeasuredRunOns = 4000;
constexpr size_t kMeasuredLineChars = 1024;

// The width of the widest line of a cell's text in the face its format draws it in, so
// that where a band leaves run-on text off is where the layout's text reaches, and a
// later band's part of it is in view; EstimatedWidth when the face is not installed or
// the sheet has measured enough.
double RunOnWidth(const TExcelCell& Cell, const TTextFlow& Flow, TTextWidths& Widths, int32_t& Measured) {
  const double estimate = EstimatedWidth(Cell.Text, Cell.IsHtml, Flow.FontPx);
  if (Measured >= kMeasuredRunOns) return estimate;
  ++Measured;
  const std::u16string_view family = Flow.Family.empty() ? std::u16string_view(kPlainFace) : Flow.Family;
  const double sizePt = Flow.FontPx * 72 / 96;
  std::u16string line;
  double widest = 0;
  bool measured = true;
  ForEachShownChar(Cell.Text, Cell.IsHtml, [&](char16_t Ch) {
    if (Ch != u'\n' && Ch != 0) {
      line += Ch;
      return measured = line.size() <= kMeasuredLineChars;
    }
    // Spaces that end a line draw nothing.
    while (!line.empty() && (line.back() == u' ' || line.back() == u'\t')) line.pop_back();
    if (!line.empty()) {
      const double w = Widths.ListPx(family, sizePt, Flow.Bold, Flow.Italic, line);
      measured = w > 0;
      widest = std::max(widest, w);
    }
    line.clear();
    return measured;
  });
  return measured ? widest : estimate;
}

// The text of a filled cell runs on over the empty cells after it, up to the next cell
// that holds text or a merge, when its format neither wraps nor aligns it right or
// centred; the text of a row's last one runs on past LastCol too (up to Limit), and a
// spreadsheet prints the columns it reaches. Sets the sheet's spills (by row, then
// column; a band the text reaches shows its part there) and answers the last column one
// reaches, LastCol when none passes it; columns past the sheet's are made at its plain
// width.
int32_t FindSpills(TExcelSheet& Sheet, const THiddenRowTable& Hidden, int32_t LastCol, int32_t Limit) {
  Sheet.FSpills.clear();
  Sheet.FRunOnFrom = std::max(LastCol, -1) + 1;
  if (LastCol < 0 || static_cast<size_t>(LastCol) >= Sheet.FCols.size()) return LastCol;
  const float plain = Sheet.FDefColWidth > 0 ? static_cast<float>(Sheet.FDefColWidth) : 64.0f;
  const auto width = [&](int64_t C) -> double {
    if (static_cast<size_t>(C) >= Sheet.FCols.size()) return plain;
    const TExcelCol& col = Sheet.FCols[static_cast<size_t>(C)];
    return col.Hidden ? 0 : col.Width;
  };
  TTextFlows flows(Sheet.Workbook());
  TTextWidths widths;
  int32_t measured = 0;
  int64_t reach = LastCol;
  const int64_t limit = std::min<int64_t>({Limit, kSheetColumnLimit - 1, int64_t{LastCol} + kMaxSpillColumns});
  Sheet.FRows.ForEachIn(0, Sheet.FRowCount, [&](int32_t R, const TExcelRow& Row) {
    if (RowIsSkipped(Hidden, R)) return;
    const TExcelCells& cells = Row.Cells;
    const size_t rowFirst = Sheet.FSpills.size();
    // Right to left: the column that stops the text of the cell before.
    int64_t stop = std::max<int64_t>(limit, LastCol) + 1;
    for (int32_t k = cells.StoredCount() - 1; k >= 0; --k) {
      const int32_t c = cells.StoredCol(k);
      const TExcelCell& cell = cells.Stored(k);
      if (c > LastCol || (cell.Text.empty() && !cell.Covered && cell.ColSpan <= 1 && cell.RowSpan <= 1)) continue;
      const int64_t end = stop - 1;
      stop = c;
      // Text in a hidden column, or one under a pixel wide, shows nowhere.
      if (cell.Text.empty() || cell.Numeric || cell.Covered || cell.ColSpan > 1 || cell.RowSpan > 1 || end <= c ||
          width(c) < 1)
        continue;
      const TTextFlow& flow = flows.Of(cell.XF == kNoCellXF ? Sheet.DefaultXF(R, c) : cell.XF);
      if ((flow.SaysWrap && flow.Wraps) || flow.Aligned) continue;
      // The estimate is generous enough to tell the texts that stay in their cell.
      if (EstimatedWidth(cell.Text, cell.IsHtml, flow.FontPx) <= width(c) / 2) continue;
      double rest = RunOnWidth(cell, flow, widths, measured) - width(c);
      int64_t e = c;
      while (rest > 0 && e < end) rest -= width(++e);
      if (e == c) continue;
      Sheet.FSpills.push_back({R, c, static_cast<int32_t>(e)});
      reach = std::max(reach, e);
    }
    std::reverse(Sheet.FSpills.begin() + static_cast<std::ptrdiff_t>(rowFirst), Sheet.FSpills.end());
  });
  if (static_cast<size_t>(reach) >= Sheet.FCols.size())
    Sheet.FCols.resize(static_cast<size_t>(reach) + 1, TExcelCol{plain, false, 0});
  return static_cast<int32_t>(reach);
}

// The spills of row R (FindSpills), in column order.
std::pair<std::vector<TExcelSheet::TSpill>::const_iterator, std::vector<TExcelSheet::TSpill>::const_iterator> RowSpills(
    const TExcelSheet& Sheet, int32_t R) {
  return std::equal_range(Sheet.FSpills.begin(), Sheet.FSpills.end(), TExcelSheet::TSpill{R, 0, 0},
                          [](const TExcelSheet::TSpill& A, const TExcelSheet::TSpill& B) { return A.Row < B.Row; });
}

// The selector Tail under every band table of sheet Index: "#sheet0 tr", then
// ",#sheet0-1 tr" and so on.
void SheetSelectors(TFastString& FS, int32_t Index, size_t Bands, const String& Tail) {
  for (size_t band = 0; band < std::max<size_t>(Bands, 1); ++band) {
    if (band > 0) FS.AddChar(u',');
    FS.Add(u"#sheet").Add(Index);
    if (band > 0) FS.AddChar(u'-').Add(static_cast<int64_t>(band));
    FS.Add(Tail);
  }
}

class TSheetHtmlWriter {
 public:
  TSheetHtmlWriter(TExcelSheet& ASheet, TFastString& AOut, const THiddenRowTable& AHidden, const TShownColumns& AShown,
                   float AScale)
      : S(ASheet),
        FS(AOut),
        FHidden(AHidden),
        FScale(AScale),
        FShown(AShown),
        FHeights(ASheet, AHidden),
        FFlows(ASheet.Workbook()) {}

  // The columns First .. Last of the following rows.
  void SetBand(int32_t First, int32_t Last) {
    FFirst = First;
    FLast = Last;
    ++FBands;
  }

  void Row(int32_t R) {
    const TExcelRow* row = S.FRows.Find(R);
    FS.Add(u"<tr ");
    const int32_t height = row ? Scaled(RowHeightPx(*row)) : 0;
    const int32_t plain = Scaled(S.FDefRowHeight);
    if (height != 0) {
      if (height < plain)
        FS.Add(u"style=\"min-height:0px;height:").Add(height).Add(u"px\"");
      else if (height != plain)
        FS.Add(u"style=\"height:").Add(height).Add(u"px\"");
    }
    FS.Add(u">\r\n");
    if (S.FShowHeaders) {
      FS.Add(u"<td style=\"font-size: ").Add(FScale == 1 ? String(u"10") : HtFloatToStr(10 * FScale, 2));
      FS.Add(u"px; color: gray\">").Add(int64_t{R} + 1).Add(u"</td>");
    }
    const int32_t count = row ? row->Cells.Count() : 0;
    const int32_t end = std::min(FLast, count - 1);
    int32_t from = FFirst;
    if (row) {
      if (FFirst > 0) MergeFromLeft(R, *row);
      from = SpillFromLeft(R, *row, FShown.Next(FFirst));
      PlanDrawings(R, *row, from, end, std::max(count, from));
      for (int32_t c = NextCandidate(row->Cells, FShown, from); c <= end;)
        c = S.CellStartsOutput(R, c, FLast, true, &FShown) ? Cell(R, *row, c, end)
                                                            : NextCandidate(row->Cells, FShown, c + 1);
    }
    int32_t c = FShown.Next(std::max(count, from));
    for (; c <= FLast; c = FShown.Next(c + 1)) {
      const int32_t xf = S.DefaultXF(R, c);
      Used(xf);
      if (c != FHostCol) {
        FS.Add(u"<td class=\"x").Add(xf).Add(u"\"></td>");
        continue;
      }
      FS.Add(u"<td class=\"x").Add(xf).Add(u" xa\" style=\"overflow:visible\">");
      for (const auto& [g, from] : FGuests)
        Drawing(R, row->Cells[g], from, g, ShownShift(from, c), GuestTextCss(R, row->Cells, from));
      FS.Add(u"</td>");
    }
    FHostCol = -1;
    FGuests.clear();
    FS.Add(u"</tr>\r\n");
    CheckSheetHtmlSize(FS.TotalLength());
  }

  // A scaled sheet's cell formats at the scale: their font sizes, as rules of this
  // sheet's table over the workbook's.
  void ScaledFonts() {
    ISheetWorkbook* workbook = S.Workbook();
    if (FScale == 1 || !workbook || FUsedXF.empty()) return;
    FS.Add(u"<style>");
    for (const int32_t xf : FUsedXF) {
      TCSSStyleSet css;
      workbook->CellFormatCss(xf, css);
      for (const TCSSStyleSetRec& item : css.Items) {
        if (item.Name != u"font-size") continue;
        const std::u16string_view value = item.Value;
        size_t n = 0;
        while (n < value.size() && ((value[n] >= u'0' && value[n] <= u'9') || value[n] == u'.')) ++n;
        const std::u16string_view unit = value.substr(n);
        if (n == 0 || (unit != u"px" && unit != u"pt")) continue;
        SheetSelectors(FS, S.FIndex, FBands, u" .x" + IntText(xf));
        FS.Add(u"{font-size:");
        FS.Add(HtFloatToStr(HtStrToFloat(value.substr(0, n)) * FScale, 2)).Add(String(unit)).Add(u"}");
      }
    }
    FS.Add(u"</style>");
  }

 private:
  int32_t Scaled(int32_t Px) const {
    return FScale == 1 ? Px : static_cast<int32_t>(HtRoundHalfEven(static_cast<double>(Px) * FScale));
  }

  void Used(int32_t XF) {
    if (FScale != 1) FUsedXF.insert(XF);
  }

  // Text that runs on from a band before over this band's first columns goes on here: a
  // cell over the columns it reaches holds it, moved left by the width it showed before
  // and clipped to the cell. Answers the column after that cell, C when none is written.
  int32_t SpillFromLeft(int32_t R, const TExcelRow& Row, int32_t C) {
    if (FFirst == 0 || C > FLast) return C;
    const auto [rowFirst, rowEnd] = RowSpills(S, R);
    const auto spill = std::find_if(rowFirst, rowEnd, [&](const TExcelSheet::TSpill& E) {
      return E.FirstCol < FFirst && E.LastCol >= C;
    });
    if (spill == rowEnd) return C;
    const TExcelCell& cell = Row.Cells[spill->FirstCol];
    const int32_t last = std::min(spill->LastCol, FLast);
    const int32_t cols = FShown.Count(C, last);
    if (cols <= 0) return C;
    double before = 0;
    for (int32_t c = FShown.Next(spill->FirstCol); c < C; c = FShown.Next(c + 1))
      if (static_cast<size_t>(c) < S.FCols.size()) before += S.FCols[static_cast<size_t>(c)].Width;
    const int32_t xf = cell.XF == kNoCellXF ? S.DefaultXF(R, spill->FirstCol) : cell.XF;
    Used(xf);
    FS.Add(u"<td class=\"x").Add(xf).AddChar(u'"');
    if (cols > 1) FS.Add(u" colspan=\"").Add(cols).AddChar(u'"');
    FS.Add(u"><div style=\"white-space:pre;margin-left:-").Add(WholePx(before * FScale)).Add(u"px\">");
    if (cell.IsHtml)
      AddScaledRichText(FS, cell.Text, FScale);
    else
      AddCellText(FS, cell.Text, cell.Padded);
    FS.Add(u"</div></td>");
    return FShown.Next(last + 1);
  }

  // A band after the first holds, at its first column, the rest of a merged cell that
  // begins in an earlier band of the same row: an empty cell in its format over the
  // columns and rows the merge still covers.
  void MergeFromLeft(int32_t R, const TExcelRow& Row) {
    const TExcelCells& cells = Row.Cells;
    if (FFirst >= cells.Count() || !cells[FFirst].Covered) return;
    int32_t c = FFirst - 1;
    while (c >= 0 && cells[c].Covered) --c;
    if (c < 0) return;
    const TExcelCell& anchor = cells[c];
    if (int64_t{c} + anchor.ColSpan - 1 < FFirst) return;
    const int32_t cols = FShown.Count(FFirst, std::min<int64_t>(int64_t{c} + anchor.ColSpan - 1, FLast));
    if (cols <= 0) return;
    const int32_t xf = anchor.XF == kNoCellXF ? S.DefaultXF(R, c) : anchor.XF;
    Used(xf);
    FS.Add(u"<td class=\"x").Add(xf).AddChar(u'"');
    const int32_t rows = VisibleRowSpan(FHidden, R, anchor.RowSpan);
    if (rows > 1) FS.Add(u" rowspan=\"").Add(rows).AddChar(u'"');
    if (cols > 1) FS.Add(u" colspan=\"").Add(cols).AddChar(u'"');
    FS.Add(u"></td>");
  }

  // Writes the table cell that cell C opens, with the drawings of the cells it holds;
  // answers the next column that may open one.
  int32_t Cell(int32_t R, const TExcelRow& Row, int32_t C, int32_t End) {
    const TExcelCells& cells = Row.Cells;
    const TExcelCell& cell = cells[C];
    const int32_t xf = cell.XF == kNoCellXF ? S.DefaultXF(R, C) : cell.XF;
    Used(xf);
    FS.Add(u"<td class=\"x").Add(xf);
    const bool plainCell = C == cells.Count() - 1 || cells[C + 1].Text.empty() || !cell.Html.empty();
    // A number stands at the right whatever its format (a date too); a text at the left.
    const bool number = cell.Kind == 1 || cell.Numeric;
    if (plainCell) {
      FS.Add(u" xp");
      if (number) FS.AddChar(u'r');
    } else if (number) {
      FS.Add(u" xr");
    }
    // Only a cell holding anchored markup is positioned, for the markup to stand in it:
    // the layout positions every positioned box of a table again on each page.
    if (HoldsDrawing(R, cells, C, End)) FS.Add(u" xa");
    FS.AddChar(u'"');
    // Deliberately escaped: the cell's CSS can hold names from the file, and a double
    // quote in it would end the attribute.
    String style = HtEscapeHTML(cell.Style);
    const String merged = MergedBorderCss(S, R, C, true, FRightBorders, FBottomBorders);
    if (!merged.empty()) {
      if (!style.empty() && style.back() != u';') style += u';';
      style += HtEscapeHTML(merged);
    }
    // A cell placing the drawings of another lets them show past its edges, as a plain
    // cell does, without taking a plain cell's white-space that their text would inherit.
    if (C == FHostCol && !plainCell) {
      if (!style.empty() && style.back() != u';') style += u';';
      style += u"overflow:visible";
    }
    if (!style.empty()) FS.Add(u" style=\"").Add(style).AddChar(u'"');
    const int32_t rows = VisibleRowSpan(FHidden, R, cell.RowSpan);
    if (rows > 1) FS.Add(u" rowspan=\"").Add(rows).AddChar(u'"');
    const int32_t cols = S.VisibleColsInSpan(R, C, FLast, &FShown);
    if (cols > 1) FS.Add(u" colspan=\"").Add(cols).AddChar(u'"');
    FS.AddChar(u'>');
    int32_t i = C;
    do {
      if (!IsGuest(i)) Drawing(R, cells[i], C, i);
      i = NextCandidate(cells, FShown, i + 1);
    } while (i <= End && !S.CellStartsOutput(R, i, FLast, true, &FShown));
    if (C == FHostCol)
      for (const auto& [g, from] : FGuests)
        Drawing(R, cells[g], from, g, ShownShift(from, C), GuestTextCss(R, cells, from));
    if (FFlows.Of(xf).Rotation != 0 && !cell.Text.empty()) {
      RotatedText(R, cell, FFlows.Of(xf), C, cols, rows);
      FS.Add(u"</td>");
      return i;
    }
    const int32_t clip = ClipHeight(R, cell, xf, plainCell, C, cols, rows);
    const int64_t edge = BandEdge(R, C);
    if (clip > 0 || edge >= 0) {
      FS.Add(u"<div style=\"");
      if (clip > 0) FS.Add(u"height:").Add(clip).Add(u"px;");
      // (the cell's own white-space keeps the text on its line)
      if (edge >= 0) FS.Add(u"width:").Add(edge).Add(u"px;");
      FS.Add(u"overflow:hidden\">");
    }
    if (cell.IsHtml)
      AddScaledRichText(FS, cell.Text, FScale);
    else if (const String narrow = NarrowNumberText(cell, xf, C, cols); !narrow.empty())
      HtAddEncodedEntities(FS, narrow);
    else if (!FilledText(cell, xf, C, cols))
      AddCellText(FS, cell.Text, cell.Padded, number);
    if (clip > 0 || edge >= 0) FS.Add(u"</div>");
    FS.Add(u"</td>");
    return i;
  }

  // A positioned cell paints after the rest of its page, its text too, which a PDF's text
  // then gives out of order. So the drawings anchored in a cell with text are placed from
  // an empty cell of the same row without a fill, which is positioned in its stead; a row
  // without one keeps them in their own cell. Columns from Trailing on are the row's
  // plain cells after its last one.
  void PlanDrawings(int32_t R, const TExcelRow& Row, int32_t From, int32_t End, int32_t Trailing) {
    const TExcelCells& cells = Row.Cells;
    bool any = false;
    for (int32_t k = std::max(From, 0); k <= End && !any; ++k) any = !cells[k].Html.empty();
    if (!any) return;
    std::vector<std::pair<int32_t, int32_t>> guests;
    std::vector<std::pair<int32_t, bool>> empties;  // (column, whether its format may host)
    for (int32_t c = NextCandidate(cells, FShown, From); c <= End;) {
      if (!S.CellStartsOutput(R, c, FLast, true, &FShown)) {
        c = NextCandidate(cells, FShown, c + 1);
        continue;
      }
      const bool text = !cells[c].Text.empty();
      bool holds = false;
      int32_t i = c;
      do {
        if (!cells[i].Html.empty()) {
          holds = true;
          if (text) guests.emplace_back(i, c);
        }
        i = NextCandidate(cells, FShown, i + 1);
      } while (i <= End && !S.CellStartsOutput(R, i, FLast, true, &FShown));
      if (!text && (holds || Unfilled(CellXF(R, cells, c), cells[c].Style))) empties.emplace_back(c, true);
      c = i;
    }
    if (guests.empty()) return;
    // The drawings take the text properties of the cell they stand in, so the cell that
    // places them sets none its guests' cells do not, and theirs are written on them.
    const auto fits = [&](int32_t HostXF) {
      for (const TTextProperty& p : InheritedText(HostXF))
        for (const auto& g : guests) {
          const auto& own = InheritedText(CellXF(R, cells, g.second));
          if (std::none_of(own.begin(), own.end(), [&](const TTextProperty& o) { return o.first == p.first; }))
            return false;
        }
      return true;
    };
    int32_t host = -1;
    for (const auto& [c, ok] : empties)
      if (ok && fits(CellXF(R, cells, c))) {
        host = c;
        break;
      }
    if (host < 0)
      for (int32_t c = FShown.Next(Trailing); c <= FLast && host < 0; c = FShown.Next(c + 1))
        if (Unfilled(S.DefaultXF(R, c), String()) && fits(S.DefaultXF(R, c))) host = c;
    if (host < 0) return;
    FHostCol = host;
    FGuests = std::move(guests);
  }

  int32_t CellXF(int32_t R, const TExcelCells& Cells, int32_t C) const {
    return Cells[C].XF == kNoCellXF ? S.DefaultXF(R, C) : Cells[C].XF;
  }

  using TTextProperty = std::pair<String, String>;

  // The properties of format XF that the text inside its cells inherits.
  const std::vector<TTextProperty>& InheritedText(int32_t XF) {
    if (const auto known = FInherited.find(XF); known != FInherited.end()) return known->second;
    std::vector<TTextProperty> found;
    if (ISheetWorkbook* workbook = S.Workbook()) {
      TCSSStyleSet css;
      workbook->CellFormatCss(XF, css);
      static constexpr std::u16string_view kInherited[] = {
          u"color",          u"font-family", u"font-size",   u"font-style",  u"font-weight", u"font-variant",
          u"letter-spacing", u"line-height", u"text-align",  u"text-indent", u"white-space", u"word-break",
          u"word-spacing",   u"direction",   u"writing-mode"};
      for (const TCSSStyleSetRec& item : css.Items)
        if (std::find(std::begin(kInherited), std::end(kInherited), std::u16string_view(item.Name)) !=
            std::end(kInherited))
          found.emplace_back(item.Name, item.Value);
    }
    return FInherited.emplace(XF, std::move(found)).first->second;
  }

  // The text properties the table cell column C opens gives the drawings it holds, for a
  // drawing placed from another cell: its format's, at the sheet's scale, and where the
  // format sets none, the white-space and alignment its classes give (xp, xr), whose rules
  // the format's come after.
  String GuestTextCss(int32_t R, const TExcelCells& Cells, int32_t C) {
    const bool plain = C == Cells.Count() - 1 || Cells[C + 1].Text.empty() || !Cells[C].Html.empty();
    const bool number = Cells[C].Kind == 1 || Cells[C].Numeric;
    String css;
    bool space = false, align = false;
    for (const auto& [name, value] : InheritedText(CellXF(R, Cells, C))) {
      space = space || name == u"white-space";
      align = align || name == u"text-align";
      css += name + u":";
      const double px = FScale != 1 && name == u"font-size" ? FontSizePx(value) : 0;
      css += px > 0 ? HtFloatToStr(px * FScale, 2) + u"px" : value;
      css += u";";
    }
    if (!space) css += plain ? u"white-space:pre;" : u"white-space:pre-wrap;";
    if (!align && number) css += u"text-align:right;";
    return css;
  }

  bool IsGuest(int32_t I) const {
    return std::any_of(FGuests.begin(), FGuests.end(), [I](const auto& G) { return G.first == I; });
  }

  // How far the table cell column From opens lies right of the one Host opens, in the
  // widths the table gives its shown columns.
  int64_t ShownShift(int32_t From, int32_t Host) const {
    int64_t shift = 0;
    for (int32_t c = std::min(From, Host); c < std::max(From, Host); ++c)
      if (!S.ColHidden(c) && static_cast<size_t>(c) < S.FCols.size()) shift += WholePx(S.FCols[c].Width * FScale);
    return From > Host ? shift : -shift;
  }

  // Whether a cell in format XF with its own Style paints no background of its own.
  bool Unfilled(int32_t XF, const String& Style) {
    if (Style.find(u"background") != String::npos) return false;
    if (const auto known = FUnfilled.find(XF); known != FUnfilled.end()) return known->second;
    bool unfilled = true;
    if (ISheetWorkbook* workbook = S.Workbook()) {
      TCSSStyleSet css;
      workbook->CellFormatCss(XF, css);
      for (const TCSSStyleSetRec& item : css.Items)
        if (std::u16string_view(item.Name).starts_with(u"background")) unfilled = false;
    }
    return FUnfilled.emplace(XF, unfilled).first->second;
  }

  // Whether the table cell that column C opens holds the markup of a cell anchored there.
  bool HoldsDrawing(int32_t R, const TExcelCells& Cells, int32_t C, int32_t End) const {
    if (C == FHostCol) return true;
    int32_t i = C;
    do {
      if (!Cells[i].Html.empty() && !IsGuest(i)) return true;
      i = NextCandidate(Cells, FShown, i + 1);
    } while (i <= End && !S.CellStartsOutput(R, i, FLast, true, &FShown));
    return false;
  }

  // A number written whole in twelve or more digits (General's form, which keeps every
  // digit of a whole number) in a column too narrow for them: the scientific form
  // General takes there ("1.23457E+11"), with as many decimals as the column holds.
  // Empty when the number fits or is no such one.
  String NarrowNumberText(const TExcelCell& Cell, int32_t XF, int32_t C, int32_t Cols) {
    constexpr double kWholeDigits = 1e11;
    if (Cell.IsHtml || Cell.Padded || !(Cell.Numeric || Cell.Kind == 1) || !std::isfinite(Cell.Value) ||
        std::fabs(HtRoundHalfEven(Cell.Value)) < kWholeDigits)
      return {};
    const std::u16string_view text = Cell.Text;
    for (size_t i = 0; i < text.size() && text[i] != u'.'; ++i)
      if (!(text[i] >= u'0' && text[i] <= u'9') && !(i == 0 && text[i] == u'-')) return {};
    double width = 0;
    for (int32_t c = FShown.Next(C), n = 0; c <= FLast && n < std::max(Cols, 1); c = FShown.Next(c + 1), ++n)
      if (static_cast<size_t>(c) < S.FCols.size()) width += S.FCols[static_cast<size_t>(c)].Width * FScale;
    const TTextFlow& flow = FFlows.Of(XF);
    const double room = width - kCellPadding;
    if (FilledTextWidth(flow, flow.FontPx * FScale, text) <= room) return {};
    String scientific;
    for (int32_t decimals = kGeneralScientificDecimals; decimals >= 0; --decimals) {
      scientific = SheetGeneralScientificText(Cell.Value, decimals);
      if (FilledTextWidth(flow, flow.FontPx * FScale, scientific) <= room) break;
    }
    return scientific;
  }

  // Text the cell's format turns, in a box as large as the cell (Cols columns, Rows
  // rows), which the cell clips: a line turned by its angle about the corner it starts
  // from (counterclockwise from the bottom left, clockwise from the top left), aligned
  // along itself by the cell's vertical alignment and across by its horizontal one; or
  // letters stacked upright, one a line. Turning happens when the page is drawn, so the
  // box, not the text, takes the cell's room, and the text reads as one line in a PDF.
  void RotatedText(int32_t R, const TExcelCell& Cell, const TTextFlow& Flow, int32_t C, int32_t Cols, int32_t Rows) {
    double width = 0;
    for (int32_t c = FShown.Next(C), n = 0; c <= FLast && n < std::max(Cols, 1); c = FShown.Next(c + 1), ++n)
      if (static_cast<size_t>(c) < S.FCols.size()) width += S.FCols[static_cast<size_t>(c)].Width * FScale;
    const int64_t w = std::max<int64_t>(WholePx(width) - kCellPadding, 1);
    const int64_t h = std::max<int64_t>(ShownRowsHeight(R, std::max(Rows, 1)) - kCellPadding, 1);
    const bool number = Cell.Kind == 1 || Cell.Numeric;
    // Across the cell: 0 at its left, 1 at its right.
    const double across = Flow.SaysAlign ? (Flow.RightAligned ? 1 : Flow.Centered ? 0.5 : 0) : number ? 1 : 0;
    FS.Add(u"<div style=\"width:").Add(w).Add(u"px;height:").Add(h).Add(u"px;overflow:hidden\">");
    const auto text = [&] {
      if (Cell.IsHtml)
        AddScaledRichText(FS, Cell.Text, FScale);
      else
        AddCellText(FS, Cell.Text, Cell.Padded);
    };
    if (Flow.Rotation == kStackedText) {
      FS.Add(u"<div style=\"white-space:pre;line-height:1;text-align:");
      FS.Add(across == 1 ? u"right" : across == 0.5 ? u"center" : u"left").Add(u"\">");
      String stacked;
      for (const char16_t ch : Cell.IsHtml ? HtmlInnerText(Cell.Text) : WithoutPads(Cell.Text)) {
        if (!stacked.empty() && !(ch >= 0xDC00 && ch <= 0xDFFF)) stacked += u'\n';
        stacked += ch;
      }
      HtAddEncodedEntities(FS, stacked);
      FS.Add(u"</div></div>");
      return;
    }
    const bool up = Flow.Rotation <= 90;
    const double angle = up ? Flow.Rotation : Flow.Rotation - 90;
    const double radians = angle * 3.14159265358979323846 / 180;
    // The line's length: as far as the cell reaches along it.
    const double sine = std::sin(radians), cosine = std::cos(radians);
    const double length = std::min(sine > 1e-6 ? static_cast<double>(h) / sine : 1e9,
                                   cosine > 1e-6 ? static_cast<double>(w) / cosine : 1e9);
    const double line = Flow.FontPx * FScale * kLineHeight;
    const int64_t x = WholePx(std::max(0.0, (static_cast<double>(w) - line) * across));
    // Along the line: the end at the cell's bottom for a line read downwards.
    const int32_t along = up ? -Flow.VerticalAlign : Flow.VerticalAlign;
    FS.Add(u"<div style=\"width:").Add(WholePx(std::min(length, 32767.0))).Add(u"px;white-space:");
    FS.Add(Flow.SaysWrap && Flow.Wraps ? u"pre-wrap" : u"pre").Add(u";text-align:");
    FS.Add(along > 0 ? u"right" : along == 0 ? u"center" : u"left");
    FS.Add(u";transform-origin:0 0;transform:translate(");
    if (up)
      FS.Add(x).Add(u"px,").Add(h).Add(u"px) rotate(-");
    else
      FS.Add(x + WholePx(line)).Add(u"px,0px) rotate(");
    FS.Add(HtFloatToStr(angle, 2)).Add(u"deg)\">");
    text();
    FS.Add(u"</div></div>");
  }

  // A number format's fill ("* ", "*-") fills the cell whatever its alignment: the text
  // before the fill at its left edge, the rest at its right and the fill's character
  // repeated between them. All of it stays in the text's flow (a box between both parts
  // as wide as the room they leave), so that the cell reads in its place among the
  // others. A text wider than the cell is written as it is. Answers whether the fill was
  // written.
  bool FilledText(const TExcelCell& Cell, int32_t XF, int32_t C, int32_t Cols) {
    if (Cell.FillAt == kNoCellFill || Cell.FillAt > Cell.Text.size()) return false;
    const TTextFlow& flow = FFlows.Of(XF);
    const double fontPx = flow.FontPx * FScale;
    double width = 0;
    for (int32_t c = FShown.Next(C), n = 0; c <= FLast && n < std::max(Cols, 1); c = FShown.Next(c + 1), ++n)
      if (static_cast<size_t>(c) < S.FCols.size()) width += S.FCols[static_cast<size_t>(c)].Width * FScale;
    const double room = width - kCellPadding;
    const std::u16string_view text = Cell.Text;
    const std::u16string_view before = text.substr(0, Cell.FillAt), after = text.substr(Cell.FillAt);
    const char16_t fill = Cell.FillChar;
    const bool drawn = fill > u' ' && !(fill >= 0xD800 && fill <= 0xDFFF);
    // A blank fill at an end only aligns the text: nothing to write where the cell
    // aligns it so already (a number to the right, unless its format says otherwise).
    const bool right = flow.SaysAlign ? flow.RightAligned : Cell.Kind == 1 || Cell.Numeric;
    if (!drawn && ((before.empty() && right) || (after.empty() && !right && !flow.Aligned))) return false;
    const double used = FilledTextWidth(flow, fontPx, before) + FilledTextWidth(flow, fontPx, after);
    if (room <= 0 || used > room) return false;
    if (!drawn && (before.empty() || after.empty())) {
      FS.Add(before.empty() ? u"<div class=\"xfr\">" : u"<div class=\"xfl\">");
      AddCellText(FS, text, Cell.Padded);
      FS.Add(u"</div>");
      return true;
    }
    // A pixel less than the room, so that rounding never pushes the text onto a second line.
    const int64_t gap = std::max<int64_t>(static_cast<int64_t>(std::floor(room - used)) - 1, 0);
    FS.Add(u"<div class=\"xfl\">");
    AddCellText(FS, before, Cell.Padded);
    FS.Add(u"<span class=\"xfs\" style=\"width:").Add(gap).Add(u"px\">");
    if (drawn) {
      // Enough of the character for the gap at a quarter of the font size each (as
      // narrow as a point), and one more; the box clips the rest.
      constexpr int64_t kMostFillChars = 512;
      const double each = std::max(fontPx / 4, 1.0);
      const int64_t count = std::clamp<int64_t>(static_cast<int64_t>(static_cast<double>(gap) / each) + 1, 1, kMostFillChars);
      HtAddEncodedEntities(FS, String(static_cast<size_t>(count), fill));
    }
    FS.Add(u"</span>");
    AddCellText(FS, after, Cell.Padded);
    FS.Add(u"</div>");
    return true;
  }

  // The width of a part of a filled text in the face its format draws it in; past the
  // texts a sheet measures, or without the face, the estimate with room to spare.
  double FilledTextWidth(const TTextFlow& Flow, double FontPx, std::u16string_view Text) {
    if (Text.empty()) return 0;
    constexpr double kEstimateSpare = 1.5;
    const double estimate = EstimatedWidth(Text, false, FontPx) * kEstimateSpare;
    if (FMeasuredFills >= kMeasuredRunOns || Text.size() > kMeasuredLineChars) return estimate;
    ++FMeasuredFills;
    const std::u16string_view family = Flow.Family.empty() ? std::u16string_view(kPlainFace) : Flow.Family;
    // A pad takes its character's room.
    String line(Text);
    std::erase(line, kPadMark);
    const double measured = FWidths.ListPx(family, FontPx * 72 / 96, Flow.Bold, Flow.Italic, line);
    return measured > 0 ? measured : estimate;
  }

  // Text that runs on past the band's last column is cut at the band's edge, as a
  // spreadsheet prints it: the next band shows the rest. Answers the width from the
  // text's start to that edge, -1 when the text of cell C stays in the band.
  int64_t BandEdge(int32_t R, int32_t C) const {
    const auto [rowFirst, rowEnd] = RowSpills(S, R);
    const auto spill = std::find_if(rowFirst, rowEnd, [&](const TExcelSheet::TSpill& E) { return E.FirstCol == C; });
    if (spill == rowEnd || spill->LastCol <= FLast) return -1;
    double width = 0;
    for (int32_t c = FShown.Next(C); c <= FLast; c = FShown.Next(c + 1))
      if (static_cast<size_t>(c) < S.FCols.size()) width += S.FCols[static_cast<size_t>(c)].Width;
    return std::max<int64_t>(WholePx(width * FScale) - kCellPadding / 2, 0);
  }

  // A row keeps its height, as a spreadsheet prints it: text that would need more lines
  // than the rows of its cell hold is clipped to them in a box of their height, which
  // lets the page break below the box whatever the text hidden in it. Answers that
  // height less the cell's padding, 0 when the text is taken to fit (one line always
  // does: it grows the row by little and a box would clip what it shows to the right).
  // Xp: the cell does not wrap unless its format says so.
  int32_t ClipHeight(int32_t R, const TExcelCell& Cell, int32_t XF, bool Xp, int32_t C, int32_t Cols, int32_t Rows) {
    if (Cell.Text.empty()) return 0;
    const TTextFlow flow = FFlows.Of(XF);
    const bool wraps = flow.SaysWrap ? flow.Wraps : !Xp;
    const double fontPx = flow.FontPx * FScale;
    double width = 0;
    for (int32_t c = FShown.Next(C), n = 0; c <= FLast && n < std::max(Cols, 1); c = FShown.Next(c + 1), ++n)
      if (static_cast<size_t>(c) < S.FCols.size()) width += S.FCols[static_cast<size_t>(c)].Width * FScale;
    const int64_t height = ShownRowsHeight(R, std::max(Rows, 1)) - kCellPadding;
    if (height <= 0) return 0;
    const int64_t enough = static_cast<int64_t>(static_cast<double>(height) / (fontPx * kLineHeight)) + 1;
    // Pads hang on their text ("_)" after a number, "_(" before it): they make no line of
    // their own, and a number that fits without them is no nearer its edge.
    const String unpadded = Cell.Padded ? WithoutPads(Cell.Text) : String();
    const std::u16string_view text = Cell.Padded ? std::u16string_view(unpadded) : std::u16string_view(Cell.Text);
    const int64_t lines = EstimatedLines(text, Cell.IsHtml, wraps, width - kCellPadding, fontPx, enough);
    if (lines >= 2 && static_cast<double>(lines) * fontPx * kLineHeight > static_cast<double>(height))
      return static_cast<int32_t>(height);
    // A cell whose format does not wrap keeps one line in a spreadsheet, cut at its edge,
    // but wraps here by default: one that comes near its edge is boxed when a second line
    // would not fit its rows.
    if (!flow.SaysWrap && wraps && static_cast<double>(height) < 2 * fontPx * kLineHeight &&
        EstimatedWidth(text, Cell.IsHtml, fontPx) > kNearEdge * (width - kCellPadding))
      return static_cast<int32_t>(height);
    return 0;
  }

  // The height of Rows shown rows from row R on, at their own heights or the sheet's
  // plain one, scaled; counting stops at a page's height, which no text is clipped to.
  int64_t ShownRowsHeight(int32_t R, int32_t Rows) {
    constexpr int64_t kEnough = 4096;
    const int32_t plain = S.FDefRowHeight > 0 ? S.FDefRowHeight : kPlainRowPx;
    int64_t height = 0;
    for (int32_t r = R, n = 0; r >= 0 && r < S.FRowCount && n < Rows && height < kEnough; r = FHidden.NextShown(r + 1), ++n) {
      const TExcelRow* row = S.FRows.Find(r);
      const int32_t h = row ? RowHeightPx(*row) : 0;
      height += Scaled(h != 0 ? h : plain);
    }
    return height;
  }

  // The markup anchored at cell I, placed inside the table cell that column C opens.
  // Shift: from the table cell C opens to the one that places the drawing.
  void Drawing(int32_t R, const TExcelCell& Anchored, int32_t C, int32_t I, int64_t Shift = 0,
               const String& TextCss = String()) {
    if (Anchored.Html.empty()) return;
    const int64_t width = WholePx(S.ColWidthSum(I, int64_t{I} + Anchored.HtmlCols - 1));
    const int64_t height = FHeights.Sum(R, int64_t{R} + Anchored.HtmlRows - 1);
    const int64_t left = (I == C ? 0 : WholePx(S.ColWidthSum(C, int64_t{I} - 1) * FScale)) + Shift;
    FS.Add(u"<div style=\"position:absolute;width:").Add(std::max<int64_t>(width, 0));
    FS.Add(u"px;height:").Add(std::max<int64_t>(height, 0)).Add(u"px;left:").Add(left).Add(u"px;top:0px;");
    // The markup is placed in the sheet's own pixels; a sheet printed at a scale draws it
    // at that scale, over the cells the scaled table lays out.
    if (FScale != 1) FS.Add(u"transform-origin:0 0;transform:scale(").Add(HtFloatToStr(FScale, 4)).Add(u");");
    FS.Add(HtEscapeHTML(TextCss)).Add(u"\">").Add(Anchored.Html).Add(u"</div>");
  }

  TExcelSheet& S;
  TFastString& FS;
  const THiddenRowTable& FHidden;
  const float FScale;
  const TShownColumns& FShown;
  int32_t FFirst = 0;
  int32_t FLast = 0;
  size_t FBands = 0;
  TDrawingHeights FHeights;
  TBorderCssCache FRightBorders, FBottomBorders;
  // The cell formats written, kept only for a scaled sheet.
  std::set<int32_t> FUsedXF;
  TTextFlows FFlows;
  // This row's empty cell that places the drawings anchored in cells with text (-1:
  // none), and those cells' columns with the columns of the table cells they stand in.
  int32_t FHostCol = -1;
  std::vector<std::pair<int32_t, int32_t>> FGuests;
  std::unordered_map<int32_t, bool> FUnfilled;
  std::unordered_map<int32_t, std::vector<TTextProperty>> FInherited;
  // The parts of filled texts measured so far, in their faces.
  TTextWidths FWidths;
  int32_t FMeasuredFills = 0;
};

// Hidden with the rows up to Last that have no record of their own added: only the
// rows a sheet stores are written.
THiddenRowTable CollapseEmptyRows(const TExcelSheet& Sheet, const THiddenRowTable& Hidden, int32_t Last) {
  THiddenRowTable out(Sheet.FRowCount);
  const int32_t n = std::min(std::max(Sheet.FRowCount, 0), Last + 1);
  std::vector<bool> stored;
  Sheet.FRows.ForEachIn(0, n, [&](int32_t R, const TExcelRow&) {
    if (static_cast<size_t>(R) >= stored.size()) stored.resize(static_cast<size_t>(R) + 1);
    stored[static_cast<size_t>(R)] = true;
  });
  int32_t runStart = -1;
  for (int32_t r = 0; r < n; ++r) {
    const bool hide = Hidden.IsHidden(r) || static_cast<size_t>(r) >= stored.size() || !stored[static_cast<size_t>(r)];
    if (hide && runStart < 0) runStart = r;
    if (!hide && runStart >= 0) {
      out.Hide(runStart, r);
      runStart = -1;
    }
  }
  if (runStart >= 0) out.Hide(runStart, n);
  if (n < Sheet.FRowCount) out.Hide(n, Sheet.FRowCount);
  return out;
}

}  // namespace

String TExcelSheet::GetHTML() {
  // A sheet with a print area prints only the area, on paper and on screen alike: the
  // document does not know which of them the markup is for.
  const TPrintAreaColumns areaColumns(*this);
  THiddenRowTable hidden = PrintAreaRows(HiddenRowPrefix(*this), FPrintAreas, FRowCount);
  int32_t lastCol = std::min(ColumnsToWrite(hidden), areaColumns.LastCol());
  // The columns that hold something of their own, before the text running on is found.
  FSpills.clear();
  const std::vector<bool> holding = ColumnsInUse(lastCol);
  lastCol = FindSpills(*this, hidden, lastCol, areaColumns.LastCol());
  if (FDocument && lastCol >= FDocument->MaxColumns) {
    lastCol = FDocument->MaxColumns - 1;
    FDocument->Truncated = true;
  }
  TFastString FS(kSheetHtmlCapacity);
  FS.SetLengthLimit(MaxHtmlLength, RaiseTooLarge);
  // Unlike the plain rule ("while LastRow > 1000"), a long sheet loses all its trailing
  // empty rows but one, so that a used range stretched to the last row writes only the
  // rows in use; a shorter sheet stops one row after the last that shows something
  // (LastRowInBand), as a spreadsheet prints no rows of only empty cells that draw
  // nothing.
  int32_t lastRow = std::min(FRowCount - 1, areaColumns.LastRow());
  if (FRowCount > kUntrimmedRows)
    lastRow = TrimEmptyRows(*this, lastRow, FDrawingRows);
  else
    lastRow = std::max(LastRowInBand(*this, 0, lastCol, lastRow), std::min(lastRow, FDrawingRows - 1));
  const int32_t visitEnd = std::min({FRowCount - 1, lastRow + 1, areaColumns.LastRow()});
  int64_t shownRows = int64_t{visitEnd} + 1 - (hidden.IsNil() || visitEnd < 0 ? 0 : hidden[visitEnd + 1]);
  int64_t shownCols = int64_t{lastCol} + 1;
  // The columns as they stood, given back when the markup is written (or refused): the
  // text and later writes see the sheet's own.
  struct TColumnsBack {
    TExcelCols& Cols;
    std::optional<TExcelCols> Saved;
    ~TColumnsBack() {
      if (Saved) Cols = std::move(*Saved);
    }
  } columnsBack{FCols, std::nullopt};
  if (shownRows * shownCols > kMaxSheetGridCells) {
    columnsBack.Saved = FCols;
    // Cells far apart (A1 and XFD1048576) span a grid no page could hold, but few cells
    // exist: the rows without a record and the columns nothing reaches are collapsed, so
    // the bound counts the grid of the cells that exist.
    hidden = CollapseEmptyRows(*this, hidden, visitEnd);
    if (static_cast<int64_t>(FCols.size()) <= lastCol) FCols.resize(static_cast<size_t>(lastCol) + 1, TExcelCol{static_cast<float>(FDefColWidth), false, 0});
    for (int32_t c = 0; c <= lastCol; ++c)
      if (static_cast<size_t>(c) >= holding.size() || !holding[static_cast<size_t>(c)]) FCols[static_cast<size_t>(c)].Hidden = true;
    // Text running on into empty columns keeps them.
    for (const TSpill& spill : FSpills)
      for (int32_t c = std::max(spill.FirstCol, 0); c <= std::min(spill.LastCol, lastCol); ++c)
        FCols[static_cast<size_t>(c)].Hidden = false;
    shownRows = int64_t{visitEnd} + 1 - (hidden.IsNil() || visitEnd < 0 ? 0 : hidden[visitEnd + 1]);
    shownCols = 0;
    for (int32_t c = 0; c <= lastCol; ++c) shownCols += ColHidden(c) ? 0 : 1;
  }
  if (shownRows * shownCols > kMaxSheetGridCells)
    throw EHtOfficeTooLarge(platform::FormatString(u"The workbook is too large to be converted: a sheet spans more than %s cells",
                                                   {platform::AsciiToString(std::to_string(kMaxSheetGridCells))}));

  const TShownColumns shown(*this, lastCol);
  const TSheetPrintPlan plan = PlanSheetPrint(*this, shown, hidden, lastCol, visitEnd);
  const float scale = plan.Scale;
  const auto scaled = [scale](double Px) { return scale == 1 ? Px : Px * scale; };

  if (FDefRowHeight != 0) {
    FS.Add(u"<style> ");
    SheetSelectors(FS, FIndex, plan.Bands.size(), u" tr");
    FS.Add(u" {height:");
    FS.Add(static_cast<int64_t>(HtRoundHalfEven(scaled(FDefRowHeight)))).Add(u"px}</style>");
  }
  if (FWritesSection && !FPageSize.empty())
    FS.Add(u"<doc-section size=\"").Add(HtEscapeHTML(FPageSize)).Add(u"\" margins=\"").Add(SheetMarginsText(*this))
        .Add(u"\"></doc-section>");
  if (!FName.empty()) FS.Add(u"<h2 class=\"sheetname\">").Add(HtEncodeEntities(FName)).Add(u"</h2>");
  if (!FDrawingHTML.empty()) FS.Add(u"<div style=\"position:absolute\">").Add(FDrawingHTML).Add(u"</div>");

  TSheetHtmlWriter writer(*this, FS, hidden, shown, scale);
  const size_t bands = plan.Bands.size();
  int32_t titleLast = FTitleFirstRow < 0 ? -1 : std::min(FTitleLastRow, FRowCount - 1);
  if (titleLast < FTitleFirstRow) titleLast = -1;
  // Manual page breaks, unless the sheet is fitted to pages, which prints without them.
  const std::vector<int32_t> noBreaks;
  const std::vector<int32_t>& breaks = FFitToPage ? noBreaks : FRowBreaks;
  for (size_t band = 0; band < bands; ++band) {
    const int32_t first = plan.Bands[band].First;
    const int32_t last = plan.Bands[band].Last;
    float width = 0;
    const int64_t lastWidthCol = std::min<int64_t>(last, static_cast<int64_t>(FCols.size()) - 1);
    for (int64_t c = first; c <= lastWidthCol; ++c)
      if (!FCols[static_cast<size_t>(c)].Hidden) width += FCols[static_cast<size_t>(c)].Width;
    width = static_cast<float>(scaled(width));
    writer.SetBand(first, last);

    // The first band keeps the sheet's id; the others are its parts, each on pages of
    // its own after the band before. A manual page break ends the table, and the rows
    // after it go on in another of the same band from the next page.
    const bool headed = FShowHeaders || titleLast >= 0;
    const String headingCell = u"<td style=\"font-size: " + (scale == 1 ? String(u"10") : HtFloatToStr(10 * scale, 2)) +
                               u"px; color: gray; text-align: center\">";
    const auto openTable = [&](bool NewPage) {
      // A sheet that prints its grid lines draws them round every cell its format
      // gives no border of its own (the class rule yields to the format's).
      FS.Add(FGridLines ? u"<table class=\"sheettable xg\" id=\"sheet" : u"<table class=\"sheettable\" id=\"sheet").Add(FIndex);
      if (band > 0) FS.AddChar(u'-').Add(static_cast<int64_t>(band));
      FS.AddChar(u'"');
      FS.Add(u" style=\"font-size: ").Add(scale == 1 ? String(u"11") : HtFloatToStr(11 * scale, 2));
      FS.Add(u"px;border-collapse: collapse; table-layout: fixed;");
      if (NewPage) FS.Add(u"page-break-before: always;");
      if (width > 1) FS.Add(u"width:").Add(FinitePx(width), 2, true).Add(u"px;");
      FS.AddChar(u'"');
      if (FShowHeaders) FS.Add(u" border=\"1\" bordercolor=\"#eee\"");
      FS.Add(u"><colgroup>");
      if (FShowHeaders) FS.Add(u"<col width=\"").Add(WholePx(scaled(50))).Add(u"\"/>");
      for (int32_t c = first; c <= last; ++c) {
        if (ColHidden(c)) continue;
        const float w = static_cast<size_t>(c) < FCols.size() ? FCols[c].Width : 0;
        if (w != 0)
          FS.Add(u"<col width=\"").Add(WholePx(scaled(w))).Add(u"\"/>");
        else
          FS.Add(u"<col/>");
      }
      FS.Add(u"</colgroup>");
      // The column letters of printed headings and the print titles head the band's
      // table, which the pages repeat as they go on.
      if (headed) {
        FS.Add(u"<thead>");
        if (FShowHeaders) {
          FS.Add(u"<tr >\r\n").Add(headingCell).Add(u"</td>");
          for (int32_t c = first; c <= last; ++c)
            if (!ColHidden(c)) FS.Add(headingCell).Add(SheetColumnLetters(c)).Add(u"</td>");
          FS.Add(u"</tr>\r\n");
        }
        for (int32_t r = FTitleFirstRow; titleLast >= 0 && r <= titleLast; ++r)
          if (!RowIsHidden(r)) writer.Row(r);
        FS.Add(u"</thead><tbody>");
      }
    };
    const auto closeTable = [&] {
      if (headed) FS.Add(u"</tbody>");
      FS.Add(u"</table>");
    };
    // A sheet of one band writes all its rows; of several, band 1 keeps the rows its
    // drawings reach too, as they lie over its columns.
    bool holds = false;
    for (int32_t c = first; c <= last && static_cast<size_t>(c) < holding.size() && !holds; ++c) holds = holding[c];
    const bool formatsShow = bands == 1 || holds;
    int32_t bandEnd =
        bands == 1 ? visitEnd : std::max(LastRowInBand(*this, first, last, visitEnd, formatsShow), 0);
    if (band == 0 && bands > 1) bandEnd = std::min(std::max(bandEnd, FDrawingRows - 1), visitEnd);
    // A band leaves out the pages it would print blank, and the rows after such pages
    // start a page, where they print on a spreadsheet's page. The first band keeps its
    // rows under drawings, which are placed by the rows above them.
    const bool drawn = !FDrawingHTML.empty() || FDrawingRows > 0 || (FShapes && FShapes->Count() > 0);
    const std::vector<std::pair<int32_t, int32_t>> blankPages =
        band == 0 && drawn ? std::vector<std::pair<int32_t, int32_t>>{}
                           : BlankBandPages(*this, hidden, first, last, bandEnd, scale, breaks, titleLast, band == 0,
                                            formatsShow);
    auto nextBlank = blankPages.begin();
    auto nextBreak = breaks.begin();
    // The table opens at the band's first row written: a later band whose pages are all
    // left out (nothing of it shows on a shown row) prints no page at all.
    bool open = false;
    bool wrote = false;
    for (int32_t r = 0; r <= bandEnd; ++r) {
      r = hidden.NextShown(r);
      bool afterBlank = false;
      for (; nextBlank != blankPages.end() && nextBlank->first <= r; ++nextBlank) {
        r = std::max(r, hidden.NextShown(nextBlank->second + 1));
        afterBlank = true;
      }
      if (r > bandEnd) break;
      if (r >= FTitleFirstRow && r <= titleLast) continue;
      // The breaks above this row and the hidden rows before it count once.
      bool breaksHere = afterBlank;
      for (; nextBreak != breaks.end() && *nextBreak <= r; ++nextBreak) breaksHere = true;
      if (!open) {
        openTable(band > 0);
        open = true;
      } else if (breaksHere && wrote) {
        closeTable();
        openTable(true);
      }
      writer.Row(r);
      wrote = true;
    }
    // The first band's table stands in the sheet's part even without rows.
    if (!open && band == 0) {
      openTable(false);
      open = true;
    }
    if (open) closeTable();
  }
  writer.ScaledFonts();

  if (FShapes)
    for (int32_t i = 0; i < FShapes->Count(); ++i) {
      int32_t counter = i;
      FS.Add(FShapes->ShapeHTML(i, *this, counter));
    }
  CheckSheetHtmlSize(FS.TotalLength());
  return FS.AsString();
}

String TExcelSheet::AsText(const THtTextCallback& OnText) {
  const THiddenRowTable hidden = HiddenRowPrefix(*this);
  const int32_t lastCol = ColumnsToWrite(hidden);
  const int32_t lastRow = TrimEmptyRows(*this, FRowCount - 1, 1);
  const TShownColumns shown(*this, lastCol);
  TFastString FS(kSheetTextCapacity);
  FS.SetLengthLimit(MaxHtmlLength, RaiseTooLarge);
  for (int32_t r = 0; r <= lastRow; ++r) {
    r = hidden.NextShown(r);
    // A row without cells adds nothing: without a callback to ask, it is passed over.
    if (!OnText) r = NextShownRowMade(*this, hidden, r);
    if (r < 0 || r > lastRow) break;
    if (const TExcelRow* row = FRows.Find(r)) {
      const TExcelCells& cells = row->Cells;
      const int32_t end = std::min(lastCol, cells.Count() - 1);
      for (int32_t c = NextCandidate(cells, shown, 0); c <= end;) {
        if (!CellStartsOutput(r, c, lastCol, true, &shown)) {
          c = NextCandidate(cells, shown, c + 1);
          continue;
        }
        int32_t i = c;
        do {
          if (!cells[i].Html.empty()) FS.Add(HtmlInnerText(cells[i].Html)).AddChar(u' ');
          i = NextCandidate(cells, shown, i + 1);
        } while (i <= end && !CellStartsOutput(r, i, lastCol, true, &shown));
        // Rich text adds its text too, not its markup.
        const TExcelCell& cell = cells[c];
        FS.Add(cell.IsHtml ? HtmlInnerText(cell.Text) : cell.Padded ? WithoutPads(cell.Text) : cell.Text).AddChar(u' ');
        c = i;
      }
    }
    if (OnText && !OnText(this, FS)) break;
  }
  return FS.AsString();
}

String XFBorderCss(const TExcelSheet& Sheet, int32_t XF, TSheetBorderSide Side, TBorderCssCache& Cache) {
  if (XF >= 0)
    if (const auto known = Cache.find(XF); known != Cache.end()) return known->second;
  TCSSStyleSet css;
  if (ISheetWorkbook* workbook = Sheet.Workbook()) workbook->CellFormatCss(XF, css);
  const String side = Side == TSheetBorderSide::Right ? u"border-right" : u"border-bottom";
  String result = side + u":none;";
  for (const TCSSStyleSetRec& item : css.Items) {
    if (HtIsBlank(item.Value)) continue;
    if (item.Name == u"border")
      result += side + u':' + item.Value + u';';
    else if (item.Name == side || (item.Name.starts_with(side) && item.Name.size() > side.size() &&
                                   item.Name[side.size()] == u'-'))
      result += item.Name + u':' + item.Value + u';';
  }
  if (XF >= 0) Cache[XF] = result;
  return result;
}

String MergedBorderCss(const TExcelSheet& Sheet, int32_t Row, int32_t Col, bool UseDefault,
                       TBorderCssCache& RightCache, TBorderCssCache& BottomCache) {
  const TExcelCell* cell = Sheet.FindCell(Row, Col);
  if (!cell) return {};
  const int32_t anchor = cell->RowSpan > 0 && !Sheet.FLiftedAnchors.empty() ? Sheet.FindLiftedAnchor(Row, Col) : -1;
  if (cell->ColSpan <= 1 && cell->RowSpan <= 1 && anchor < 0) return {};
  const int32_t own = Sheet.CellXF(Row, Col, UseDefault);
  const int32_t sourceRow = anchor >= 0 ? Sheet.FLiftedAnchors[static_cast<size_t>(anchor)].SourceRow : Row;
  String result;
  if (cell->ColSpan > 1) {
    const int32_t edge = Sheet.CellXF(sourceRow, Col + cell->ColSpan - 1, UseDefault);
    if (edge != own) {
      String css = XFBorderCss(Sheet, edge, TSheetBorderSide::Right, RightCache);
      if (css != XFBorderCss(Sheet, own, TSheetBorderSide::Right, RightCache)) result = std::move(css);
    }
  }
  const int64_t lastRow = int64_t{Row} + cell->RowSpan - 1;
  if ((cell->RowSpan <= 1 && anchor < 0) || lastRow >= Sheet.RowExtent()) return result;
  const int32_t edge = anchor >= 0 && cell->RowSpan == 1 ? Sheet.AnchorXF(anchor, UseDefault)
                                                         : Sheet.CellXF(static_cast<int32_t>(lastRow), Col, UseDefault);
  if (edge != own) {
    const String css = XFBorderCss(Sheet, edge, TSheetBorderSide::Bottom, BottomCache);
    if (css != XFBorderCss(Sheet, own, TSheetBorderSide::Bottom, BottomCache)) result += css;
  }
  return result;
}

String HtmlInnerText(const String& Markup) { return THtmlNode::HTMLtoText(Markup); }

namespace {

// A sheet without drawings or shapes whose cells show nothing (LastRowInBand): it
// writes its name and an empty table and must not start a page of its own (a
// spreadsheet prints no page for it).
bool PrintsNothing(const TExcelSheet& Sheet) {
  if (!Sheet.FDrawingHTML.empty() || (Sheet.FShapes && Sheet.FShapes->Count() > 0)) return false;
  return LastRowInBand(Sheet, 0, kSheetColumnLimit - 1, Sheet.RowExtent() - 1) < 0;
}

}  // namespace

String SheetPartsHTML(THtOfficeDocument& Document, const TExcelSheetList& Sheets) {
  // Every sheet starts a page, as a spreadsheet prints, but one that prints nothing: it
  // stays on the page it is on. The first page-geometry element sets the document's
  // page: the first sheet that names a page writes it in its part, and the sheets before
  // it print on that page. A later element turns the pages after it, so a later sheet on
  // another page than the one before writes its element ahead of its part. A later
  // sheet without a page setup prints on the plain page (A4 portrait), not the one
  // before.
  String page;
  size_t sized = Sheets.size();
  for (size_t i = 0; i < Sheets.size(); ++i)
    if (!Sheets[i]->FPageSize.empty()) {
      page = Sheets[i]->FPageSize;
      sized = i;
      break;
    }
  String html;
  bool printed = false;
  // The margins of the last page-geometry element written.
  String margins;
  for (size_t i = 0; i < Sheets.size(); ++i) {
    TExcelSheet& sheet = *Sheets[i];
    const String before = page;
    const bool prints = !PrintsNothing(sheet);
    if (i > sized && prints) page = sheet.FPageSize;
    sheet.FPrintPage = page;
    sheet.FWritesSection = i <= sized;
    const String part = sheet.GetHTML();
    const String sheetMargins = SheetMarginsText(sheet);
    const bool ownSection = sheet.FWritesSection && !sheet.FPageSize.empty();
    String section;
    if (i > sized && SheetPageTurns(before, page)) {
      // A page text without a paper is an A4 page (as SheetPageBox takes it); the layout
      // is told the paper too, not only the orientation.
      const String size = page.empty() ? String(u"A4 portrait") : page.front() == u' ' ? u"A4" + page : page;
      section = u"<doc-section size=\"" + HtEscapeHTML(size) + u"\" margins=\"" + sheetMargins + u"\"></doc-section>";
    } else if (!ownSection && prints && sheetMargins != margins) {
      // A sheet on the same paper with other margins: its pages take them.
      String size;
      if (!page.empty()) size = u" size=\"" + HtEscapeHTML(page.front() == u' ' ? u"A4" + page : page) + u"\"";
      section = u"<doc-section" + size + u" margins=\"" + sheetMargins + u"\"></doc-section>";
    }
    if (ownSection || !section.empty()) margins = sheetMargins;
    const int64_t added = static_cast<int64_t>(part.size() + section.size()) + 40;
    if (Document.PreviewCapReached(static_cast<int64_t>(html.size()), added)) break;
    CheckSheetHtmlSize(static_cast<int64_t>(html.size()), added);
    html += section;
    if ((!section.empty() && (printed || i > sized)) || (printed && prints))
      html += u"<div class=\"part sheet\" style=\"page-break-before: always\">";
    else
      html += u"<div class=\"part sheet\">";
    printed = printed || prints;
    html += part;
    html += u"</div>";
  }
  return html;
}

String SheetPartsText(const TExcelSheetList& Sheets, const THtTextCallback& OnText) {
  String text;
  for (const auto& sheet : Sheets) {
    const String part = sheet->AsText(OnText);
    CheckSheetHtmlSize(static_cast<int64_t>(text.size()), static_cast<int64_t>(part.size()) + 2);
    text += part;
    text += u"\r\n";
  }
  return text;
}

}  // namespace vyk
