#include "vyk/htoffice/sheets/SheetPrint.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "vyk/htoffice/sheets/ExcelRows.h"
#include "vyk/htoffice/sheets/ExcelSheet.h"
#include "vyk/htoffice/sheets/HiddenRows.h"
#include "vyk/htoffice/sheets/ShownColumns.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

constexpr const char16_t* kPaperSizes[36] = {
    u"8.5in 11in",    u"8.5in 11in",      u"11in 17in",       u"17in 11in",      u"8.5in 14in",  u"5.5in 8.5in",
    u"7.25in 10.5in", u"A3",              u"A4",              u"A4",             u"A5",          u"250mm 354mm",
    u"182mm 257mm",   u"8.5in 13in",      u"215mm 275mm",     u"10in 14in",      u"11in 17in",   u"8.5in 11in",
    u"3.875in 8.875in", u"4.125in 9.5in", u"4.5in 10.375in",  u"4in 11in",       u"5in 11.5in",  u"432mm 559mm",
    u"559mm 864mm",   u"864mm 1118mm",    u"110mm 220mm",     u"162mm 229mm",    u"324mm 458mm", u"229mm 324mm",
    u"114mm 162mm",   u"114mm 229mm",     u"250mm 353mm",     u"176mm 250mm",    u"176mm 125mm", u"110mm 230mm",
};

constexpr float kPxPerMM = 96.0f / 25.4f;

// What the page keeps around a sheet's table inside its margins, in CSS pixels, on each
// side: the body's margin (8) and the sheet's margin and padding (16 and 16).
constexpr float kSheetInset = 8 + 16 + 16;
// The layout's own page margins, a side.
constexpr float kLayoutMargin = 15;
// Across the page a few pixels go to the table's own borders; down the page the sheet's
// name heading takes room.
constexpr float kBordersX = 6;
constexpr float kHeadingY = 40;
constexpr float kPageInsetX = 2 * (kLayoutMargin + kSheetInset) + kBordersX;
// Scales the page setups may ask for, in percent.
constexpr int32_t kMinScale = 10;
constexpr int32_t kMaxScale = 400;
// What a band may pass the page's width by, so that a sheet scaled to fit some pages
// across does not make one more from rounding.
constexpr double kBandSlack = 0.5;
// The row-number column the sheet writes when it shows headers.
constexpr float kHeaderColumnPx = 50;

// One side of a range ("$A$1", "B7", "$C", "$12"); Col or Row is -1 when it names none.
bool ParseAreaSide(std::u16string_view Text, int32_t& Col, int32_t& Row) {
  size_t at = 0;
  if (at < Text.size() && Text[at] == u'$') ++at;
  int64_t col = 0;
  size_t letters = 0;
  for (; at < Text.size() && letters < 4; ++at, ++letters) {
    const char16_t c = Text[at] >= u'a' && Text[at] <= u'z' ? static_cast<char16_t>(Text[at] - 32) : Text[at];
    if (c < u'A' || c > u'Z') break;
    col = col * 26 + (c - u'A' + 1);
  }
  if (at < Text.size() && Text[at] == u'$') ++at;
  int64_t row = 0;
  size_t digits = 0;
  for (; at < Text.size() && Text[at] >= u'0' && Text[at] <= u'9' && digits < 8; ++at, ++digits)
    row = row * 10 + (Text[at] - u'0');
  if (at != Text.size() || (letters == 0 && digits == 0)) return false;
  if ((letters > 0 && (col < 1 || col > kSheetColumnLimit)) || (digits > 0 && (row < 1 || row > kSheetRowLimit)))
    return false;
  Col = letters > 0 ? static_cast<int32_t>(col - 1) : -1;
  Row = digits > 0 ? static_cast<int32_t>(row - 1) : -1;
  return true;
}

// One range of a print-area formula, its sheet name taken off.
bool ParseArea(std::u16string_view Text, TSheetArea& Area) {
  bool quoted = false;
  size_t bang = std::u16string_view::npos;
  for (size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] == u'\'') quoted = !quoted;
    if (Text[i] == u'!' && !quoted) bang = i;
  }
  if (bang != std::u16string_view::npos) Text.remove_prefix(bang + 1);
  while (!Text.empty() && Text.front() == u' ') Text.remove_prefix(1);
  while (!Text.empty() && Text.back() == u' ') Text.remove_suffix(1);
  const size_t colon = Text.find(u':');
  int32_t col1, row1, col2, row2;
  if (!ParseAreaSide(Text.substr(0, colon), col1, row1)) return false;
  if (colon == std::u16string_view::npos) {
    col2 = col1, row2 = row1;
  } else if (!ParseAreaSide(Text.substr(colon + 1), col2, row2)) {
    return false;
  }
  // Both sides name a cell, or both a column (whole columns), or both a row (whole rows).
  if ((col1 < 0) != (col2 < 0) || (row1 < 0) != (row2 < 0)) return false;
  Area.FirstCol = col1 < 0 ? 0 : std::min(col1, col2);
  Area.LastCol = col1 < 0 ? kSheetColumnLimit - 1 : std::max(col1, col2);
  Area.FirstRow = row1 < 0 ? 0 : std::min(row1, row2);
  Area.LastRow = row1 < 0 ? kSheetRowLimit - 1 : std::max(row1, row2);
  return true;
}

// A length of a page-size text in millimetres, 0 when it is none.
float LengthMM(std::u16string_view Word) {
  size_t n = 0;
  while (n < Word.size() && ((Word[n] >= u'0' && Word[n] <= u'9') || Word[n] == u'.')) ++n;
  if (n == 0) return 0;
  const double v = HtStrToFloat(Word.substr(0, n));
  const std::u16string_view unit = Word.substr(n);
  if (unit == u"mm") return static_cast<float>(v);
  if (unit == u"cm") return static_cast<float>(v * 10);
  if (unit == u"in") return static_cast<float>(v * 25.4);
  if (unit == u"pt") return static_cast<float>(v * 25.4 / 72);
  if (unit == u"px") return static_cast<float>(v / kPxPerMM);
  return 0;
}

// Rows 0 .. LastRow not hidden, each at its own height or the plain one, in pixels.
double TableHeightPx(const TExcelSheet& Sheet, const THiddenRowTable& Hidden, int32_t LastRow) {
  if (LastRow < 0) return 0;
  const int32_t plain = Sheet.FDefRowHeight > 0 ? Sheet.FDefRowHeight : kPlainRowPx;
  const int64_t shown = int64_t{LastRow} + 1 - (Hidden.IsNil() ? 0 : Hidden[int64_t{LastRow} + 1]);
  double height = static_cast<double>(shown) * plain;
  Sheet.FRows.ForEachIn(0, LastRow + 1, [&](int32_t R, const TExcelRow& Row) {
    const int32_t h = RowHeightPx(Row);
    if (h != 0 && !RowIsSkipped(Hidden, R)) height += h - plain;
  });
  return height;
}

// The page margin of a sheet's margin of Inches, in whole pixels, Inset being what the
// page keeps inside it on that side.
int32_t MarginPx(double Inches, float Inset = kSheetInset) {
  if (!std::isfinite(Inches)) Inches = 0;
  const double px = std::clamp(Inches, 0.0, kMaxSheetMarginInches) * 96 - Inset;
  return static_cast<int32_t>(std::lround(std::max(px, 0.0)));
}

// Down the page most of a sheet's pages are those its table goes on to, which keep only
// this much above the table inside the margin (the sheet's box as the layout carries it
// over) and nothing below it: the first page's heading and the box's end are left to
// the page they are on, so that the rows of every later page fill the same height as
// on a spreadsheet's pages.
constexpr float kCarriedTopInset = 32;
constexpr float kCarriedBottomInset = 0;

}  // namespace

String SheetMarginsText(const TExcelSheet& Sheet) {
  String text;
  const float insets[4] = {kCarriedTopInset, kSheetInset, kCarriedBottomInset, kSheetInset};
  for (size_t i = 0; i < Sheet.FMargins.size(); ++i) {
    if (!text.empty()) text += u' ';
    text += platform::AsciiToString(std::to_string(MarginPx(Sheet.FMargins[i], insets[i]))) + u"px";
  }
  return text;
}

float SheetPageDown(const TExcelSheet& Sheet, bool First) {
  float width, height;
  SheetPageBox(Sheet.FPrintPage.empty() ? Sheet.FPageSize : Sheet.FPrintPage, width, height);
  const std::array<double, 4>& m = Sheet.FMargins;
  return std::max(height - float(MarginPx(m[0], kCarriedTopInset) + MarginPx(m[2], kCarriedBottomInset)) - kCarriedTopInset -
                      kCarriedBottomInset -
                      (First ? kHeadingY : 0),
                  100.0f);
}

float SheetDigitPx(double Points, std::u16string_view Face) {
  if (!std::isfinite(Points) || Points <= 0) return 7;
  // Digits are 0.507 of the size in Calibri, about 0.556 in Arial and the faces that
  // stand in for other names: 10 pt Arial and 11 pt Calibri give 7 px, 12 pt Arial 9.
  const double share = Face.starts_with(u"Calibri") ? 0.507 : 0.556;
  return static_cast<float>(std::clamp(std::floor(std::min(Points, 409.0) * 96 / 72 * share + 0.5), 1.0, 64.0));
}

String SheetPaperSize(int32_t Paper) { return Paper >= 1 && Paper <= 36 ? String(kPaperSizes[Paper - 1]) : String(); }

void SheetPageBox(const String& PageSize, float& Width, float& Height) {
  float w = 210, h = 297;
  std::u16string_view rest = PageSize;
  std::u16string_view words[3];
  int32_t count = 0;
  while (count < 3) {
    while (!rest.empty() && rest.front() == u' ') rest.remove_prefix(1);
    if (rest.empty()) break;
    const size_t end = std::min(rest.find(u' '), rest.size());
    words[count++] = rest.substr(0, end);
    rest.remove_prefix(end);
  }
  int32_t at = 0;
  if (count > 0) {
    if (words[0] == u"A3") {
      w = 297, h = 420, at = 1;
    } else if (words[0] == u"A4") {
      at = 1;
    } else if (words[0] == u"A5") {
      w = 148, h = 210, at = 1;
    } else if (count > 1 && LengthMM(words[0]) > 0 && LengthMM(words[1]) > 0) {
      w = LengthMM(words[0]), h = LengthMM(words[1]), at = 2;
    }
  }
  if (at < count && words[at] == u"landscape" && h > w) std::swap(w, h);
  Width = w * kPxPerMM;
  Height = h * kPxPerMM;
}

bool SheetPageTurns(const String& From, const String& To) {
  float fromWidth, fromHeight, toWidth, toHeight;
  SheetPageBox(From, fromWidth, fromHeight);
  SheetPageBox(To, toWidth, toHeight);
  return std::abs(fromWidth - toWidth) >= 1 || std::abs(fromHeight - toHeight) >= 1;
}

float SheetPageAcross(const String& PageSize) {
  float width, height;
  SheetPageBox(PageSize, width, height);
  return std::max(width - kPageInsetX, 100.0f);
}

std::vector<TSheetBand> ColumnBands(const std::vector<double>& Widths, double Across, double Header) {
  const int32_t last = static_cast<int32_t>(Widths.size()) - 1;
  std::vector<TSheetBand> bands{{0, last}};
  double used = Header;
  bool empty = true;
  for (int32_t c = 0; c <= last; ++c) {
    const double w = Widths[static_cast<size_t>(c)];
    if (w <= 0) continue;
    if (!empty && used + w > Across + kBandSlack) {
      bands.back().Last = c - 1;
      bands.push_back({c, last});
      used = Header;
    }
    used += w;
    empty = false;
  }
  return bands;
}

// A band without a cell in use would print empty pages (a sheet's cells may begin far
// to the right).
void DropEmptyBands(std::vector<TSheetBand>& Bands, const std::vector<bool>& InUse) {
  std::vector<TSheetBand> kept;
  for (const TSheetBand& band : Bands) {
    bool any = false;
    for (int32_t c = band.First; c <= band.Last && !any; ++c)
      any = static_cast<size_t>(c) < InUse.size() && InUse[static_cast<size_t>(c)];
    if (any) kept.push_back(band);
  }
  if (!kept.empty()) Bands = std::move(kept);
}

TSheetPrintPlan PlanSheetPrint(const TExcelSheet& Sheet, const TShownColumns& Shown, const THiddenRowTable& Hidden,
                               int32_t LastCol, int32_t LastRow) {
  TSheetPrintPlan plan;
  const String& page = Sheet.FPrintPage.empty() ? Sheet.FPageSize : Sheet.FPrintPage;
  float pageWidth, pageHeight;
  SheetPageBox(page, pageWidth, pageHeight);
  const std::array<double, 4>& m = Sheet.FMargins;
  const float across =
      std::max(pageWidth - float(MarginPx(m[1]) + MarginPx(m[3])) - 2 * kSheetInset - kBordersX, 100.0f);
  const float down = std::max(pageHeight - float(MarginPx(m[0]) + MarginPx(m[2])) - 2 * kSheetInset - kHeadingY, 100.0f);
  const float header = Sheet.FShowHeaders ? kHeaderColumnPx : 0;
  const auto width = [&](int32_t C) {
    return static_cast<size_t>(C) < Sheet.FCols.size() ? std::max(Sheet.FCols[static_cast<size_t>(C)].Width, 0.0f) : 0.0f;
  };
  double total = header;
  for (int32_t c = Shown.Next(0); c <= LastCol; c = Shown.Next(c + 1)) total += width(c);

  double scale = 1;
  if (Sheet.FFitToPage) {
    if (Sheet.FFitWidth > 0 && total > 0) scale = std::min(scale, Sheet.FFitWidth * double{across} / total);
    if (Sheet.FFitHeight > 0) {
      const double height = TableHeightPx(Sheet, Hidden, LastRow);
      if (height > 0) scale = std::min(scale, Sheet.FFitHeight * double{down} / height);
    }
    scale = std::max(scale, kMinScale / 100.0);
  } else {
    scale = std::clamp(Sheet.FPrintScale, kMinScale, kMaxScale) / 100.0;
  }
  plan.Scale = static_cast<float>(scale);

  std::vector<double> widths(static_cast<size_t>(std::max(LastCol, -1) + 1), 0.0);
  for (int32_t c = Shown.Next(0); c <= LastCol; c = Shown.Next(c + 1)) widths[static_cast<size_t>(c)] = width(c) * scale;
  plan.Bands = ColumnBands(widths, across, header * scale);
  if (plan.Bands.size() > 1) DropEmptyBands(plan.Bands, Sheet.ColumnsInUse(LastCol));
  return plan;
}

void ReadFormulaAreas(std::span<const uint8_t> Tokens, int32_t RowBytes, std::vector<TSheetArea>& Areas) {
  const size_t rowBytes = RowBytes == 4 ? 4 : 2;
  const auto at = [&](size_t I, size_t N) {
    uint32_t v = 0;
    for (size_t k = 0; k < N; ++k) v |= static_cast<uint32_t>(Tokens[I + k]) << (8 * k);
    return v;
  };
  // A column field keeps its relative flags in the top two bits.
  const auto col = [&](size_t I) { return static_cast<int32_t>(at(I, 2) & 0x3FFF); };
  const auto row = [&](size_t I) { return static_cast<int64_t>(at(I, rowBytes)); };
  const auto add = [&](int64_t FirstRow, int64_t LastRow, int32_t FirstCol, int32_t LastCol) {
    if (FirstRow >= kSheetRowLimit || LastRow >= kSheetRowLimit || FirstCol >= kSheetColumnLimit ||
        LastCol >= kSheetColumnLimit)
      return;
    TSheetArea area;
    area.FirstRow = static_cast<int32_t>(std::min(FirstRow, LastRow));
    area.LastRow = static_cast<int32_t>(std::max(FirstRow, LastRow));
    area.FirstCol = std::min(FirstCol, LastCol);
    area.LastCol = std::max(FirstCol, LastCol);
    Areas.push_back(area);
  };
  size_t i = 0;
  while (i < Tokens.size() && Areas.size() < kMaxPrintAreas) {
    const uint8_t ptg = Tokens[i];
    // The reference tokens come in three classes (0x2x, 0x4x, 0x6x) of one layout.
    const uint8_t base = ptg >= 0x20 ? static_cast<uint8_t>((ptg & 0x1F) | 0x20) : ptg;
    size_t size = 0;
    switch (base) {
      case 0x10: case 0x15: size = 1; break;                    // union, parentheses
      case 0x29: size = 3; break;                               // memory function: its length
      case 0x24: case 0x2A: size = 1 + rowBytes + 2; break;     // reference, its error form
      case 0x25: case 0x2B: size = 1 + 2 * rowBytes + 4; break; // area, its error form
      case 0x3A: case 0x3C: size = 3 + rowBytes + 2; break;     // 3-D reference, its error form
      case 0x3B: case 0x3D: size = 3 + 2 * rowBytes + 4; break; // 3-D area, its error form
      default: return;
    }
    if (size > Tokens.size() - i) return;
    if (base == 0x24 || base == 0x3A) {
      const size_t f = i + (base == 0x3A ? 3 : 1);
      add(row(f), row(f), col(f + rowBytes), col(f + rowBytes));
    } else if (base == 0x25 || base == 0x3B) {
      const size_t f = i + (base == 0x3B ? 3 : 1);
      add(row(f), row(f + rowBytes), col(f + 2 * rowBytes), col(f + 2 * rowBytes + 2));
    }
    i += size;
  }
}

void SetPrintTitles(TExcelSheet& Sheet, const std::vector<TSheetArea>& Areas) {
  // XLS names its last column 255.
  constexpr int32_t kXlsLastCol = 255;
  Sheet.FTitleFirstRow = Sheet.FTitleLastRow = -1;
  for (const TSheetArea& area : Areas) {
    if (area.FirstCol != 0 || area.LastCol < kXlsLastCol) continue;
    if (area.LastRow - area.FirstRow >= kMaxPrintTitleRows) return;
    Sheet.FTitleFirstRow = area.FirstRow;
    Sheet.FTitleLastRow = area.LastRow;
    return;
  }
}

String SheetColumnLetters(int32_t Col) {
  String letters;
  for (int64_t c = int64_t{std::max(Col, 0)} + 1; c > 0; c = (c - 1) / 26)
    letters.insert(letters.begin(), static_cast<char16_t>(u'A' + (c - 1) % 26));
  return letters;
}

String SheetAreasText(const std::vector<TSheetArea>& Areas) {
  const auto cellText = [](int32_t Col, int32_t Row) {
    return u"$" + SheetColumnLetters(Col) + u"$" + platform::AsciiToString(std::to_string(int64_t{Row} + 1));
  };
  String text;
  for (const TSheetArea& area : Areas) {
    if (!text.empty()) text += u',';
    text += cellText(area.FirstCol, area.FirstRow) + u':' + cellText(area.LastCol, area.LastRow);
  }
  return text;
}

void ParseSheetAreas(std::u16string_view Formula, std::vector<TSheetArea>& Areas) {
  bool quoted = false;
  size_t start = 0;
  for (size_t i = 0; i <= Formula.size() && Areas.size() < kMaxPrintAreas; ++i) {
    if (i < Formula.size() && Formula[i] == u'\'') quoted = !quoted;
    if (i < Formula.size() && (Formula[i] != u',' || quoted)) continue;
    TSheetArea area;
    if (ParseArea(Formula.substr(start, i - start), area)) Areas.push_back(area);
    start = i + 1;
  }
}

THiddenRowTable PrintAreaRows(const THiddenRowTable& Hidden, const std::vector<TSheetArea>& Areas, int32_t RowCount) {
  if (Areas.empty()) return Hidden;
  std::vector<TSheetBand> spans;
  for (const TSheetArea& area : Areas) spans.push_back({area.FirstRow, area.LastRow});
  std::sort(spans.begin(), spans.end(), [](const TSheetBand& A, const TSheetBand& B) { return A.First < B.First; });
  THiddenRowTable table(RowCount);
  int32_t from = 0;
  for (const TSheetBand& span : spans) {
    if (span.Last < from) continue;
    const int32_t first = std::max(span.First, from);
    table.Hide(from, first);
    // Within the area the sheet's own hidden rows stay hidden.
    const int32_t end = std::min(span.Last + 1, RowCount);
    for (int32_t r = first; r < end; ++r)
      if (RowIsSkipped(Hidden, r)) {
        const int32_t next = std::min(Hidden.NextShown(r), end);
        table.Hide(r, next);
        r = next - 1;
      }
    from = std::max(from, span.Last + 1);
    if (from >= RowCount) break;
  }
  table.Hide(from, RowCount);
  return table;
}

TPrintAreaColumns::TPrintAreaColumns(TExcelSheet& Sheet)
    : FSheet(Sheet), FLastCol(kSheetColumnLimit - 1), FLastRow(kSheetRowLimit - 1) {
  const std::vector<TSheetArea>& areas = Sheet.FPrintAreas;
  if (areas.empty()) return;
  FLastCol = FLastRow = 0;
  std::vector<bool> inArea(Sheet.FCols.size(), false);
  for (const TSheetArea& area : areas) {
    FLastCol = std::max(FLastCol, area.LastCol);
    FLastRow = std::max(FLastRow, area.LastRow);
    const size_t end = std::min(static_cast<size_t>(area.LastCol) + 1, inArea.size());
    for (size_t c = static_cast<size_t>(area.FirstCol); c < end; ++c) inArea[c] = true;
  }
  FWasHidden.resize(Sheet.FCols.size());
  for (size_t c = 0; c < Sheet.FCols.size(); ++c) {
    FWasHidden[c] = Sheet.FCols[c].Hidden;
    if (!inArea[c]) Sheet.FCols[c].Hidden = true;
  }
}

TPrintAreaColumns::~TPrintAreaColumns() {
  const size_t n = std::min(FWasHidden.size(), FSheet.FCols.size());
  for (size_t c = 0; c < n; ++c) FSheet.FCols[c].Hidden = FWasHidden[c];
}

}  // namespace vyk
