#include "platform/graphics/EmfWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/graphics/Surface.h"
#include "platform/graphics/UemfLibrary.h"

namespace platform::graphics {

namespace {

// Object slots: every object is made, selected, used and deleted again, so three
// slots (and the reserved 0) are all a page needs.
constexpr uint32_t kBrushSlot = 1, kPenSlot = 2, kFontSlot = 3, kSlots = 4;
// The device default font, selected before the page's font is deleted.
constexpr uint32_t kStockFont = U_SYSTEM_FONT;
constexpr size_t kMaxFaceName = 31;

U_COLORREF ColorOf(uint32_t Argb) {
  return Uemf().colorref3_set(static_cast<uint8_t>(Argb >> 16), static_cast<uint8_t>(Argb >> 8),
                              static_cast<uint8_t>(Argb));
}

U_RECTL RectOf(const TEmfRect& R) {
  return Uemf().rectl_set(Uemf().point32_set(R.Left, R.Top), Uemf().point32_set(R.Right, R.Bottom));
}

int32_t Whole(double V) {
  if (!(V > -1e9)) return -1000000000;
  if (!(V < 1e9)) return 1000000000;
  return static_cast<int32_t>(std::lround(V));
}

}  // namespace

void TEmfWriter::TFree::operator()(char* p) const { std::free(p); }

TEmfWriter::TEmfWriter(int32_t Width, int32_t Height, double Dpi) : FWidth(Width), FHeight(Height), FDpi(Dpi) {
  FOk = Width >= 1 && Height >= 1 && Width <= kMaxEmfSide && Height <= kMaxEmfSide && Dpi >= 1 && Dpi <= 100000 &&
        UemfLibrary() != nullptr;
  if (!FOk) return;
  // Header first; its sizes are filled in by Finish. The reference device is 10 inches
  // square at the page's resolution, so its pixels per millimetre are exact.
  const auto device = static_cast<int32_t>(std::lround(Dpi * 10));
  Add(Uemf().U_EMRHEADER_set(Uemf().rectl_set(Uemf().point32_set(0, 0), Uemf().point32_set(0, 0)),
                             Uemf().rectl_set(Uemf().point32_set(0, 0), Uemf().point32_set(0, 0)), nullptr, 0, nullptr,
                             Uemf().sizel_set(device, device), Uemf().sizel_set(254, 254), 0));
  Add(Uemf().U_EMRSETBKMODE_set(U_TRANSPARENT));
  Add(Uemf().U_EMRSETTEXTALIGN_set(U_TA_BASELINE));
}

TEmfWriter::~TEmfWriter() = default;

void TEmfWriter::Add(char* Record) {
  if (!Record) {
    FOk = false;
    return;
  }
  TRecord owned(Record);
  FBytes += reinterpret_cast<const U_EMR*>(Record)->nSize;
  if (FBytes > kMaxEmfBytes) {
    FOk = false;
    return;
  }
  FRecords.push_back(std::move(owned));
}

void TEmfWriter::Include(const TEmfRect& R) {
  FBounds.Left = std::min(FBounds.Left, R.Left);
  FBounds.Top = std::min(FBounds.Top, R.Top);
  FBounds.Right = std::max(FBounds.Right, R.Right);
  FBounds.Bottom = std::max(FBounds.Bottom, R.Bottom);
}

void TEmfWriter::SaveDC() {
  if (FOk) Add(Uemf().U_EMRSAVEDC_set());
}

void TEmfWriter::RestoreDC(int32_t Levels) {
  if (FOk) Add(Uemf().U_EMRRESTOREDC_set(-std::max(Levels, 1)));
}

void TEmfWriter::IntersectClip(const TGraphicsPath& Path) {
  if (!FOk) return;
  TEmfRect box;
  AddFigures(Path, box);
  Add(Uemf().U_EMRSELECTCLIPPATH_set(U_RGN_AND));
}

void TEmfWriter::ResetClip() {
  if (!FOk) return;
  // A region copy without region data: the clip goes back to the whole page. The
  // record library makes no such record, so it is put together here.
  constexpr uint32_t kSize = 16;
  auto* record = static_cast<uint32_t*>(std::calloc(kSize / 4, 4));
  if (record) {
    record[0] = U_EMR_EXTSELECTCLIPRGN;
    record[1] = kSize;
    record[2] = 0;  // region data bytes
    record[3] = U_RGN_COPY;
  }
  Add(reinterpret_cast<char*>(record));
}

void TEmfWriter::IntersectClip(const TEmfRect& R) {
  if (FOk) Add(Uemf().U_EMRINTERSECTCLIPRECT_set(RectOf(R)));
}

void TEmfWriter::SelectBrush(uint32_t Argb) {
  Add(Uemf().U_EMRCREATEBRUSHINDIRECT_set(kBrushSlot, Uemf().logbrush_set(U_BS_SOLID, ColorOf(Argb), 0)));
  Add(Uemf().U_EMRSELECTOBJECT_set(kBrushSlot));
}

void TEmfWriter::SelectPen(uint32_t Argb, int32_t Width) {
  const uint32_t style = Width > 1 ? U_PS_GEOMETRIC | U_PS_ENDCAP_FLAT | U_PS_JOIN_MITER | U_PS_SOLID : U_PS_SOLID;
  Add(Uemf().U_EMRCREATEPEN_set(kPenSlot,
                                Uemf().logpen_set(style, Uemf().point32_set(std::max(Width, 0), 0), ColorOf(Argb))));
  Add(Uemf().U_EMRSELECTOBJECT_set(kPenSlot));
}

// Back to the stock objects, then the page's own are deleted.
void TEmfWriter::DropObjects() {
  Add(Uemf().U_EMRSELECTOBJECT_set(U_NULL_BRUSH));
  Add(Uemf().U_EMRSELECTOBJECT_set(U_NULL_PEN));
  Add(Uemf().U_EMRDELETEOBJECT_set(kBrushSlot));
  Add(Uemf().U_EMRDELETEOBJECT_set(kPenSlot));
}

void TEmfWriter::FillRectangle(const TEmfRect& R, uint32_t Argb) {
  if (!FOk || R.Right <= R.Left || R.Bottom <= R.Top) return;
  SelectBrush(Argb);
  Add(Uemf().U_EMRSELECTOBJECT_set(U_NULL_PEN));
  // Without a pen the rectangle fills up to, not including, its right and bottom edges,
  // which the record then names one further.
  Add(Uemf().U_EMRRECTANGLE_set(RectOf({R.Left, R.Top, R.Right + 1, R.Bottom + 1})));
  Include(R);
  Add(Uemf().U_EMRSELECTOBJECT_set(U_NULL_BRUSH));
  Add(Uemf().U_EMRDELETEOBJECT_set(kBrushSlot));
}

void TEmfWriter::FillEllipse(const TEmfRect& R, uint32_t Argb) {
  if (!FOk || R.Right <= R.Left || R.Bottom <= R.Top) return;
  SelectBrush(Argb);
  Add(Uemf().U_EMRSELECTOBJECT_set(U_NULL_PEN));
  Add(Uemf().U_EMRELLIPSE_set(RectOf({R.Left, R.Top, R.Right + 1, R.Bottom + 1})));
  Include(R);
  Add(Uemf().U_EMRSELECTOBJECT_set(U_NULL_BRUSH));
  Add(Uemf().U_EMRDELETEOBJECT_set(kBrushSlot));
}

bool TEmfWriter::AddFigures(const TGraphicsPath& Path, TEmfRect& Box) {
  Box = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  bool any = false;
  Add(Uemf().U_EMRBEGINPATH_set());
  for (const TGraphicsPath::TFigure& f : Path.Figures()) {
    if (f.Points.empty()) continue;
    std::vector<U_POINTL> points;
    points.reserve(f.Points.size());
    for (const TPointD& p : f.Points) {
      const U_POINTL q = Uemf().point32_set(Whole(p.X), Whole(p.Y));
      points.push_back(q);
      Box = {std::min(Box.Left, q.x), std::min(Box.Top, q.y), std::max(Box.Right, q.x), std::max(Box.Bottom, q.y)};
    }
    Add(Uemf().U_EMRMOVETOEX_set(points[0]));
    size_t i = 1;
    while (i < points.size()) {
      // Runs of one kind become one record.
      const TGraphicsPath::TPointKind kind = f.Kinds[i];
      size_t j = i;
      while (j < points.size() && f.Kinds[j] == kind) ++j;
      const U_RECTL bounds = RectOf(Box);
      const auto count = static_cast<uint32_t>(j - i);
      if (kind == TGraphicsPath::TPointKind::Bezier) {
        const uint32_t whole = count - count % 3;
        if (whole > 0) Add(Uemf().U_EMRPOLYBEZIERTO_set(bounds, whole, &points[i]));
      } else {
        for (size_t k = i; k < j; ++k) Add(Uemf().U_EMRLINETO_set(points[k]));
      }
      i = j;
    }
    if (f.Closed) Add(Uemf().U_EMRCLOSEFIGURE_set());
    any = true;
  }
  Add(Uemf().U_EMRENDPATH_set());
  return any;
}

void TEmfWriter::FillPath(const TGraphicsPath& Path, uint32_t Argb) {
  if (!FOk || Path.Empty()) return;
  Add(Uemf().U_EMRSETPOLYFILLMODE_set(Path.Winding() ? U_WINDING : U_ALTERNATE));
  SelectBrush(Argb);
  Add(Uemf().U_EMRSELECTOBJECT_set(U_NULL_PEN));
  TEmfRect box;
  if (AddFigures(Path, box)) {
    Add(Uemf().U_EMRFILLPATH_set(RectOf(box)));
    Include(box);
  }
  Add(Uemf().U_EMRSELECTOBJECT_set(U_NULL_BRUSH));
  Add(Uemf().U_EMRDELETEOBJECT_set(kBrushSlot));
}

void TEmfWriter::StrokePath(const TGraphicsPath& Path, uint32_t Argb, int32_t Width) {
  if (!FOk || Path.Empty()) return;
  SelectPen(Argb, Width);
  TEmfRect box;
  if (AddFigures(Path, box)) {
    Add(Uemf().U_EMRSTROKEPATH_set(RectOf(box)));
    const int32_t half = (std::max(Width, 1) + 1) / 2;
    Include({box.Left - half, box.Top - half, box.Right + half, box.Bottom + half});
  }
  Add(Uemf().U_EMRSELECTOBJECT_set(U_NULL_PEN));
  Add(Uemf().U_EMRDELETEOBJECT_set(kPenSlot));
}

void TEmfWriter::Line(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, uint32_t Argb, int32_t Width) {
  if (!FOk) return;
  SelectPen(Argb, Width);
  Add(Uemf().U_EMRMOVETOEX_set(Uemf().point32_set(X1, Y1)));
  Add(Uemf().U_EMRLINETO_set(Uemf().point32_set(X2, Y2)));
  const int32_t half = (std::max(Width, 1) + 1) / 2;
  Include({std::min(X1, X2) - half, std::min(Y1, Y2) - half, std::max(X1, X2) + half, std::max(Y1, Y2) + half});
  Add(Uemf().U_EMRSELECTOBJECT_set(U_NULL_PEN));
  Add(Uemf().U_EMRDELETEOBJECT_set(kPenSlot));
}

void TEmfWriter::Text(int32_t X, int32_t Y, std::u16string_view Text, const TEmfFont& Font, uint32_t Argb,
                      std::span<const int32_t> Advances) {
  if (!FOk || Text.empty() || Font.Em <= 0) return;
  if (Text.size() > kMaxEmfTextLength || (!Advances.empty() && Advances.size() != Text.size())) {
    FOk = false;
    return;
  }
  TextRecord(X, Y, std::vector<uint16_t>(Text.begin(), Text.end()), Advances, Font, Argb, U_ETO_NONE);
}

void TEmfWriter::Glyphs(int32_t X, int32_t Y, std::span<const uint32_t> AGlyphs, std::span<const int32_t> Advances,
                        const TEmfFont& Font, uint32_t Argb) {
  if (!FOk || AGlyphs.empty() || Font.Em <= 0) return;
  if (AGlyphs.size() > kMaxEmfTextLength || Advances.size() != AGlyphs.size()) {
    FOk = false;
    return;
  }
  std::vector<uint16_t> units;
  units.reserve(AGlyphs.size());
  for (uint32_t g : AGlyphs) units.push_back(static_cast<uint16_t>(std::min<uint32_t>(g, 0xFFFF)));
  TextRecord(X, Y, units, Advances, Font, Argb, U_ETO_GLYPH_INDEX);
}

void TEmfWriter::TextRecord(int32_t X, int32_t Y, const std::vector<uint16_t>& Units,
                            std::span<const int32_t> Advances, const TEmfFont& Font, uint32_t Argb, uint32_t Options) {
  std::vector<uint16_t> face(32, 0);
  for (size_t i = 0; i < std::min(Font.Face.size(), kMaxFaceName); ++i) face[i] = Font.Face[i];
  const U_LOGFONT lf =
      Uemf().logfont_set(-Font.Em, 0, 0, 0, Font.Weight, Font.Italic ? 1 : 0, Font.Underline ? 1 : 0,
                         Font.StrikeOut ? 1 : 0, U_DEFAULT_CHARSET, U_OUT_TT_PRECIS, 0, 0, 0, face.data());
  Add(Uemf().U_EMREXTCREATEFONTINDIRECTW_set(kFontSlot, reinterpret_cast<const char*>(&lf), nullptr));
  Add(Uemf().U_EMRSELECTOBJECT_set(kFontSlot));
  Add(Uemf().U_EMRSETTEXTCOLOR_set(ColorOf(Argb)));
  std::vector<uint16_t> units = Units;
  std::vector<uint32_t> dx(units.size());
  int64_t width = 0;
  for (size_t i = 0; i < dx.size(); ++i) {
    const int32_t a = Advances.empty() ? Font.Em / 2 : std::max(Advances[i], 0);
    dx[i] = static_cast<uint32_t>(a);
    width += a;
  }
  const TEmfRect box{X, Y - Font.Em, static_cast<int32_t>(std::min<int64_t>(X + width, INT32_MAX)), Y + Font.Em / 2};
  char* text = Uemf().emrtext_set(Uemf().point32_set(X, Y), static_cast<U_NUM_STR>(units.size()), 2, units.data(),
                                  Options, U_RCL_DEF, dx.data());
  if (!text) {
    FOk = false;
    return;
  }
  Add(Uemf().U_EMREXTTEXTOUTW_set(RectOf(box), U_GM_COMPATIBLE, 1, 1, reinterpret_cast<PU_EMRTEXT>(text)));
  std::free(text);
  Include(box);
  Add(Uemf().U_EMRSELECTOBJECT_set(kStockFont));
  Add(Uemf().U_EMRDELETEOBJECT_set(kFontSlot));
}

void TEmfWriter::Picture(const TEmfRect& Dest, TSurface& Pixels, TEmfRect Source, bool OverWhite) {
  if (!FOk || Pixels.Empty() || Dest.Right <= Dest.Left || Dest.Bottom <= Dest.Top) return;
  if (Source.Right <= Source.Left || Source.Bottom <= Source.Top) Source = {0, 0, Pixels.Width(), Pixels.Height()};
  Source = {std::max(Source.Left, 0), std::max(Source.Top, 0), std::min(Source.Right, Pixels.Width()),
            std::min(Source.Bottom, Pixels.Height())};
  if (Source.Right <= Source.Left || Source.Bottom <= Source.Top) return;
  Pixels.Flush();
  const int32_t w = Source.Right - Source.Left, h = Source.Bottom - Source.Top;
  if (static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4 > kMaxEmfBytes) {
    FOk = false;
    return;
  }
  // Bottom-up rows of blue, green, red and alpha, as the surface holds them.
  std::vector<char> bits(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  for (int32_t y = 0; y < h; ++y) {
    char* row = bits.data() + static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) * 4;
    std::memcpy(row, Pixels.Rows() + static_cast<ptrdiff_t>(Source.Top + y) * Pixels.Stride() + Source.Left * 4,
                static_cast<size_t>(w) * 4);
    if (!OverWhite) continue;
    // Premultiplied: over white each channel gains what the alpha leaves.
    for (int32_t x = 0; x < w; ++x) {
      auto* p = reinterpret_cast<uint8_t*>(row) + x * 4;
      const int rest = 255 - p[3];
      for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(std::min(255, p[c] + rest));
      p[3] = 255;
    }
  }
  const auto perMetre = static_cast<int32_t>(std::lround(FDpi / 0.0254));
  U_BITMAPINFO info{};
  info.bmiHeader = Uemf().bitmapinfoheader_set(w, h, 1, U_BCBM_COLOR32, U_BI_RGB, static_cast<uint32_t>(bits.size()),
                                               perMetre, perMetre, 0, 0);
  const U_RECTL bounds = RectOf({Dest.Left, Dest.Top, Dest.Right - 1, Dest.Bottom - 1});
  Add(Uemf().U_EMRSTRETCHDIBITS_set(bounds, Uemf().point32_set(Dest.Left, Dest.Top),
                                    Uemf().point32_set(Dest.Right - Dest.Left, Dest.Bottom - Dest.Top),
                                    Uemf().point32_set(0, 0), Uemf().point32_set(w, h), U_DIB_RGB_COLORS, U_SRCCOPY,
                                    &info, static_cast<uint32_t>(bits.size()), bits.data()));
  Include({Dest.Left, Dest.Top, Dest.Right - 1, Dest.Bottom - 1});
}

std::vector<uint8_t> TEmfWriter::Finish() {
  std::vector<uint8_t> out;
  if (!FOk || FRecords.empty()) return out;
  EMFTRACK track{};  // the end record takes its palette count from the tracker
  Add(Uemf().U_EMREOF_set(0, nullptr, &track));
  if (!FOk) return out;
  // Bounds of what was drawn inside the page, frame of the whole page in hundredths
  // of a millimetre; both inclusive.
  TEmfRect drawn{std::max(FBounds.Left, 0), std::max(FBounds.Top, 0), std::min(FBounds.Right, FWidth - 1),
                 std::min(FBounds.Bottom, FHeight - 1)};
  if (drawn.Right < drawn.Left || drawn.Bottom < drawn.Top) drawn = {0, 0, -1, -1};
  auto hundredths = [&](int32_t Pixels) { return static_cast<int32_t>(std::lround(Pixels * 2540.0 / FDpi)); };
  auto* header = reinterpret_cast<U_EMRHEADER*>(FRecords.front().get());
  header->rclBounds = RectOf(drawn);
  header->rclFrame = RectOf({0, 0, hundredths(FWidth) - 1, hundredths(FHeight) - 1});
  header->nBytes = static_cast<uint32_t>(FBytes);
  header->nRecords = static_cast<uint32_t>(FRecords.size());
  header->nHandles = kSlots;
  out.reserve(static_cast<size_t>(FBytes));
  for (const TRecord& r : FRecords) {
    const char* p = r.get();
    out.insert(out.end(), p, p + reinterpret_cast<const U_EMR*>(p)->nSize);
  }
  FRecords.clear();
  FOk = false;
  return out;
}

}  // namespace platform::graphics
