/*
 * Replays an enhanced metafile onto a PDF canvas. PdfEmfReplay checks the header, sets the canvas
 * scale and the starting extents, then lets ForEachEmfRecord cut the bytes into records and passes
 * them one by one to HandleEmfRecord. State records change the current entry of the DC stack, and
 * drawing records read that entry, send pen and brush settings that differ from the cached ones,
 * build a path and paint it. A mapping change goes through ScaleMatrix, which copies the state's
 * mapping to the canvas, so it must run before anything drawn under the new mapping. The header
 * record must come first, because it sizes the object table that later create, select and delete
 * records index.
 */
#include "tarnel/PdfEmfReplay.h"

#include "tarnel/PdfEmfRecord.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"
#include "tarnel/PdfCanvas.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/PdfErrors.h"
#include "tarnel/PdfImage.h"
#include "tarnel/PdfPictures.h"
#include "tarnel/WriterSupport.h"
#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htoffice/metafile/EMFBitmapHelpers.h"

namespace tarnel {

namespace {

using emf::TRecord;
using emf::ToBox;

// Record types of the published format ([MS-EMF] 2.1.1).
enum : uint32_t {
  EMR_HEADER = 1,
  EMR_POLYBEZIER = 2,
  EMR_POLYGON = 3,
  EMR_POLYLINE = 4,
  EMR_POLYBEZIERTO = 5,
  EMR_POLYLINETO = 6,
  EMR_POLYPOLYLINE = 7,
  EMR_POLYPOLYGON = 8,
  EMR_SETWINDOWEXTEX = 9,
  EMR_SETWINDOWORGEX = 10,
  EMR_SETVIEWPORTEXTEX = 11,
  EMR_SETVIEWPORTORGEX = 12,
  EMR_EOF = 14,
  EMR_SETPIXELV = 15,
  EMR_SETMAPMODE = 17,
  EMR_SETBKMODE = 18,
  EMR_SETPOLYFILLMODE = 19,
  EMR_SETSTRETCHBLTMODE = 21,
  EMR_SETTEXTALIGN = 22,
  EMR_SETTEXTCOLOR = 24,
  EMR_SETBKCOLOR = 25,
  EMR_MOVETOEX = 27,
  EMR_SETMETARGN = 28,
  EMR_INTERSECTCLIPRECT = 30,
  EMR_SAVEDC = 33,
  EMR_RESTOREDC = 34,
  EMR_SETWORLDTRANSFORM = 35,
  EMR_MODIFYWORLDTRANSFORM = 36,
  EMR_SELECTOBJECT = 37,
  EMR_CREATEPEN = 38,
  EMR_CREATEBRUSHINDIRECT = 39,
  EMR_DELETEOBJECT = 40,
  EMR_ELLIPSE = 42,
  EMR_RECTANGLE = 43,
  EMR_ROUNDRECT = 44,
  EMR_ARC = 45,
  EMR_CHORD = 46,
  EMR_PIE = 47,
  EMR_LINETO = 54,
  EMR_ARCTO = 55,
  EMR_POLYDRAW = 56,
  EMR_SETARCDIRECTION = 57,
  EMR_SETMITERLIMIT = 58,
  EMR_BEGINPATH = 59,
  EMR_ENDPATH = 60,
  EMR_CLOSEFIGURE = 61,
  EMR_FILLPATH = 62,
  EMR_STROKEANDFILLPATH = 63,
  EMR_STROKEPATH = 64,
  EMR_ABORTPATH = 68,
  EMR_GDICOMMENT = 70,
  EMR_FILLRGN = 71,
  EMR_EXTSELECTCLIPRGN = 75,
  EMR_BITBLT = 76,
  EMR_STRETCHBLT = 77,
  EMR_STRETCHDIBITS = 81,
  EMR_EXTCREATEFONTINDIRECTW = 82,
  EMR_EXTTEXTOUTA = 83,
  EMR_EXTTEXTOUTW = 84,
  EMR_POLYBEZIER16 = 85,
  EMR_POLYGON16 = 86,
  EMR_POLYLINE16 = 87,
  EMR_POLYBEZIERTO16 = 88,
  EMR_POLYLINETO16 = 89,
  EMR_POLYPOLYLINE16 = 90,
  EMR_POLYPOLYGON16 = 91,
  EMR_POLYDRAW16 = 92,
  EMR_EXTCREATEPEN = 95,
  EMR_TRANSPARENTBLT = 116,
  EMR_GRADIENTFILL = 118,
};

constexpr int32_t kPenNullStyle = 5;
constexpr uint32_t kPatCopy = 0xF00021;
constexpr uint32_t kSrcCopy = 0xCC0020;

// Relies on the 16-bit point records having consecutive numbers, 85 to 92. A type added to the
// enum inside that range would be read with 4-byte points.
bool IsShort(uint32_t Type) { return Type >= EMR_POLYBEZIER16 && Type <= EMR_POLYDRAW16; }

// Outside values saturate rather than wrap.
int32_t Saturated(int64_t V) {
  return static_cast<int32_t>(std::clamp<int64_t>(V, INT32_MIN, INT32_MAX));
}

// Works in double so that the product cannot overflow, rounds to the nearest integer and clamps to
// 32 bits. For example, 21000 * 96 / 2540 is 793.7 and gives 794. A zero divisor gives -1 and not
// an exception.
int32_t MulDiv(int64_t A, int64_t B, int64_t C) {
  if (C == 0) return -1;
  const double v = static_cast<double>(A) * static_cast<double>(B) / static_cast<double>(C);
  return static_cast<int32_t>(std::clamp(std::nearbyint(v), -2147483648.0, 2147483647.0));
}

// Points are row vectors, so the result applies A first and then B. With A scaling by 2 and B
// moving by 5, eM11 is 2 and eDx is 5, so x becomes 2x + 5; swapping the arguments would give 2x +
// 10.
TPdfXForm Multiply(const TPdfXForm& A, const TPdfXForm& B) {
  return {A.eM11 * B.eM11 + A.eM12 * B.eM21,
          A.eM11 * B.eM12 + A.eM12 * B.eM22,
          A.eM21 * B.eM11 + A.eM22 * B.eM21,
          A.eM21 * B.eM12 + A.eM22 * B.eM22,
          A.eDx * B.eM11 + A.eDy * B.eM21 + B.eDx,
          A.eDx * B.eM12 + A.eDy * B.eM22 + B.eDy};
}

// The none-colour marker of the library's drawing is stored as black.
TPdfColor StoredColor(uint32_t Color) { return Color == 0x1FFFFFFF ? 0 : static_cast<TPdfColor>(Color & 0xFFFFFF); }

}  // namespace

// Reflected CRC-32C, one table lookup per byte, with the register inverted at the start and at the
// end. Empty input therefore gives 0. HandleComment builds image names from the result, so another
// polynomial or start value would change those names.
uint32_t PdfCrc32C(std::span<const uint8_t> Bytes) {
  // Built once, on the first call; the initialisation of a local static is thread-safe in C++.
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0x82F63B78u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (uint8_t b : Bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

TPdfEnum::TPdfEnum(TPdfCanvas* ACanvas) : Canvas(ACanvas) {}

// Sends the colour only when it differs from the last one sent. fStrokeColor has to mirror what
// the canvas holds; code that sets the canvas colour directly must put the old one back or the
// next call may be skipped wrongly.
void TPdfEnum::SetStrokeColor(TPdfColor Value) {
  if (Value == fStrokeColor) return;
  fStrokeColor = Value;
  Canvas->SetRGBStrokeColor(Value);
}

void TPdfEnum::SetFillColor(TPdfColor Value) {
  if (Value == fFillColor) return;
  fFillColor = Value;
  Canvas->SetRGBFillColor(Value);
}

// Clears the flag before painting, so a second call does nothing. Callers run this before they
// change the mapping, pen or brush, so that a pending line is painted with the settings it was
// drawn under.
void TPdfEnum::StrokePendingLine() {
  if (!fInLined) return;
  fInLined = false;
  if (!State().PenNull) Canvas->Stroke();
}

// Ends an open line figure. While a path bracket is open, which this code reads from PathEnded()
// being true, nothing is painted: the segments stay in the path for the later fill or stroke
// record. Outside a bracket a null pen drops the path instead of stroking it.
void TPdfEnum::PaintAsLine() {
  State().Moved = false;
  if (Canvas->PathEnded()) return;
  if (State().PenNull)
    Canvas->NewPath();
  else
    Canvas->Stroke();
}

// Copies the current state one level up and makes the copy current. The last usable index is
// kMaxStates - 1; a deeper save raises an assertion failure and does not write past DC.
void TPdfEnum::SaveDC() {
  if (nDC + 1 >= kMaxStates) throw platform::EAssertionFailed();
  DC[static_cast<size_t>(nDC + 1)] = DC[static_cast<size_t>(nDC)];
  ++nDC;
}

// Only the index moves. No graphics state is saved or restored on the canvas here, so the cached
// colours and pen values still describe what the canvas was last sent. The caller must run
// ScaleMatrix afterwards, as the canvas still has the mapping of the dropped state.
void TPdfEnum::RestoreDC() {
  if (nDC <= 0) throw platform::EAssertionFailed();
  --nDC;
}

// Derives the canvas's mapping fields from the current state and, when Custom is given, first
// updates the state's world transform as iMode asks. Call it with nullptr after a change of
// extent, origin, map mode or state level. The canvas fields are results only; the state holds the
// values that SaveDC and RestoreDC carry.
void TPdfEnum::ScaleMatrix(const TPdfXForm* Custom, int32_t iMode) {
  StrokePendingLine();
  TPdfEnumState& s = State();
  TPdfCanvas& c = *Canvas;
  c.FWinSize = s.WinExt;
  c.FViewSize = s.ViewExt;
  c.FWinOrg = s.WinOrg;
  c.FViewOrg = s.ViewOrg;
  const vyk::TPoint px = c.FPrinterPxPerInch;
  const auto perAxis = [&](int64_t Num) {
    c.FWinSize = {MulDiv(Num, s.WinExt.X, 254), MulDiv(Num, s.WinExt.Y, 254)};
  };
  switch (s.MapMode) {
    case 1:  // text
      c.FViewSize = {1, 1};
      c.FWinSize = {1, 1};
      break;
    case 2:  // low metric
      c.FViewSize = {px.X, -px.Y};
      c.FWinSize = {Saturated(int64_t{s.WinExt.X} * 10), Saturated(int64_t{s.WinExt.Y} * 10)};
      break;
    case 3:  // high metric
      c.FViewSize = {px.X, -px.Y};
      c.FWinSize = {Saturated(int64_t{s.WinExt.X} * 100), Saturated(int64_t{s.WinExt.Y} * 100)};
      break;
    case 4:  // low English
      c.FViewSize = {px.X, -px.Y};
      perAxis(1000);
      break;
    case 5:  // high English
      c.FViewSize = {px.X, -px.Y};
      perAxis(10000);
      break;
    case 6:  // twips
      c.FViewSize = {px.X, -px.Y};
      perAxis(14400);
      break;
    case 7: {  // isotropic
      c.FViewSize = {px.X, -px.Y};
      c.FWinSize = {Saturated(int64_t{s.WinExt.X} * 10), Saturated(int64_t{s.WinExt.Y} * 10)};
      const double den_x = static_cast<double>(px.X) * c.FWinSize.X, den_y = static_cast<double>(px.Y) * c.FWinSize.Y;
      // A zero extent or resolution would make the ratios below divide by zero, so the sizes stay
      // as set above.
      if (den_x == 0 || den_y == 0) break;
      const double rx = std::fabs(static_cast<double>(int64_t{c.FViewSize.X} * s.WinExt.X) / den_x);
      const double ry = std::fabs(static_cast<double>(int64_t{c.FViewSize.Y} * s.WinExt.Y) / den_y);
      // Truncates, but never to 0: a view size that would vanish becomes 1 or -1 with the sign it
      // had before, so the factor computed from it is not zero.
      const auto fix = [](int32_t Before, double Value) {
        const auto v = static_cast<int32_t>(std::trunc(Value));
        return v != 0 ? v : (Before < 0 ? -1 : 1);
      };
      if (rx > ry && rx != 0)
        c.FViewSize.X = fix(c.FViewSize.X, c.FViewSize.X * ry / rx + 0.5);
      else if (ry != 0)
        c.FViewSize.Y = fix(c.FViewSize.Y, c.FViewSize.Y * rx / ry + 0.5);
      break;
    }
    default:  // anisotropic: as copied
      break;
  }
  // The factors are plain magnitudes: view 800 over window 400 gives 2, and view -800 gives 2 as
  // well, so the direction of an axis has to come from elsewhere. A window size of 0 gives 1
  // instead of a division by zero.
  c.FFactorX = c.FWinSize.X == 0 ? 1 : std::fabs(static_cast<float>(c.FViewSize.X) / static_cast<float>(c.FWinSize.X));
  c.FFactorY = c.FWinSize.Y == 0 ? 1 : std::fabs(static_cast<float>(c.FViewSize.Y) / static_cast<float>(c.FWinSize.Y));
  // Mode 1 resets the transform, 2 applies Custom before the existing transform, 3 applies it
  // after, and 4 replaces the old one. Other modes leave the transform alone.
  if (Custom) switch (iMode) {
      case 1: s.WorldTransform = {}; break;
      case 2: s.WorldTransform = Multiply(*Custom, s.WorldTransform); break;
      case 3: s.WorldTransform = Multiply(s.WorldTransform, *Custom); break;
      case 4: s.WorldTransform = *Custom; break;
      default: break;
    }
  const TPdfXForm& w = s.WorldTransform;
  // A pure positive scale with a shift is passed on as factors and offsets. A matrix of the
  // rotation form, with equal diagonal and opposite off-diagonal terms, is passed on as an angle
  // with its cosine and sine.
  if (w.eM11 > 0 && w.eM22 > 0 && w.eM12 == 0 && w.eM21 == 0) {
    c.FWorldFactorX = w.eM11;
    c.FWorldFactorY = w.eM22;
    c.FWorldOffsetX = w.eDx;
    c.FWorldOffsetY = w.eDy;
  } else if (w.eM11 == w.eM22 && w.eM21 == -w.eM12) {
    // Radians to degrees: eM12 of 0.5 gives 30. The clamp matters when the matrix also scales,
    // since asin of a value beyond 1 would be NaN.
    c.FAngle = static_cast<float>(std::asin(std::clamp(w.eM12, -1.0f, 1.0f)) * 57.29578);
    c.FWorldCos = w.eM11;
    c.FWorldSin = w.eM12;
  }
}

// Slots are numbered from 1 and stored from index 0, so slot 3 goes to obj[2]. Slot 0 and slots
// beyond the count given in the header are ignored. The object is copied, so it must be complete
// before the call; an object already in the slot is overwritten.
void TPdfEnum::CreateObject(uint32_t Slot, const TPdfEnumObject& Object) {
  if (Slot == 0 || Slot > obj.size()) return;
  obj[Slot - 1] = Object;
}

// Copies a stock object or a table entry into the current state. Nothing is sent to the canvas
// here; NeedPen and SetFillColor do that when something is drawn. Unknown, empty or out-of-range
// indexes leave the state as it was.
void TPdfEnum::SelectObjectFromIndex(uint32_t iObject) {
  TPdfEnumState& s = State();
  const bool wasNull = s.PenNull;
  const TPdfColor oldColor = s.PenColor;
  const float oldWidth = s.PenWidth;
  const uint32_t oldStyle = s.PenStyle;
  bool stockPen = false;
  // The top bit marks a stock object: 0x80000000 is the white brush, 0x80000005 the null brush and
  // 0x80000008 the null pen. Numbers above 8 are ignored.
  if (iObject & 0x80000000u) {
    static constexpr TPdfColor kBrushes[] = {0xFFFFFF, 0xAAAAAA, 0x808080, 0x666666, 0};
    const uint32_t stock = iObject & 0x7FFFFFFFu;
    if (stock <= 4) {
      s.BrushNull = false;
      s.BrushColor = kBrushes[stock];
      s.BrushStyle = 0;
    } else if (stock == 5) {
      s.BrushNull = true;
    } else if (stock <= 8) {
      stockPen = true;
      s.PenNull = stock == 8;
      s.PenColor = stock == 6 ? 0xFFFFFF : 0;
      s.PenStyle = stock == 8 ? kPenNullStyle : 0;
      s.PenWidth = 0;
    } else {
      return;
    }
  } else {
    if (iObject == 0 || iObject > obj.size()) return;
    const TPdfEnumObject& o = obj[iObject - 1];
    switch (o.kind) {
      case 1:
        // The style's low four bits decide whether the pen draws, so a null pen is recognised even
        // when cap bits are set. A negative width also counts as no pen.
        s.PenNull = o.PenWidth < 0 || (o.PenStyle & 0x0F) == kPenNullStyle;
        s.PenColor = o.PenColor;
        s.PenWidth = o.PenWidth;
        s.PenStyle = o.PenStyle;
        break;
      case 2:
        s.BrushNull = o.BrushNull;
        s.BrushColor = o.BrushColor;
        s.BrushStyle = o.BrushStyle;
        break;
      case 6:
        s.FontSpec = o.FontSpec;
        s.LogFont = o.LogFont;
        break;
      default:
        return;
    }
  }
  // A pending line belongs to the pen that was selected when it was drawn. It is stroked here,
  // before NeedPen sends the new pen, and is just dropped from pending if the old pen was null.
  const bool penChanged = s.PenColor != oldColor || s.PenWidth != oldWidth || s.PenStyle != oldStyle ||
                          s.PenNull != wasNull || (stockPen && !wasNull);
  if (fInLined && penChanged) {
    fInLined = false;
    if (!wasNull) Canvas->Stroke();
  }
}

// Brings the canvas's stroke colour, dash, cap and width into line with the state's pen, sending
// only what differs from the cached values. Must run before the path is stroked.
void TPdfEnum::NeedPen() {
  TPdfEnumState& s = State();
  if (s.PenNull) {
    // With no pen selected the caches are set to -1. No style can match that, as styles are
    // unsigned and compared as 64-bit values, so the next real pen has its dash and cap sent
    // again.
    fStrokeColor = -1;
    fPenWidth = -1;
    fPenStyle = -1;
    return;
  }
  SetStrokeColor(s.PenColor);
  if (static_cast<int64_t>(s.PenStyle) != fPenStyle) {
    static constexpr int32_t kDash[] = {4, 4}, kDot[] = {1, 1}, kDashDot[] = {4, 1, 1, 1},
                             kDashDotDot[] = {4, 1, 1, 1, 1, 1};
    // The low four bits choose the dash and the 0x0F00 bits the line end. A style of 0x0102 gives
    // dots with projecting square ends; a style of 0 gives a solid line with round ends.
    switch (s.PenStyle & 0x0F) {
      case 1: Canvas->SetDash(kDash, 0); break;
      case 2: Canvas->SetDash(kDot, 0); break;
      case 3: Canvas->SetDash(kDashDot, 0); break;
      case 4: Canvas->SetDash(kDashDotDot, 0); break;
      default: Canvas->SetDash({}, 0); break;
    }
    switch (s.PenStyle & 0x0F00) {
      case 0x100: Canvas->SetLineCap(lcProjectingSquareEnd); break;
      case 0x200: Canvas->SetLineCap(lcButt_End); break;
      default: Canvas->SetLineCap(lcRound_End); break;
    }
    fPenStyle = s.PenStyle;
  }
  const float scale = Canvas->FWorldFactorX * Canvas->FDevScaleX;
  if (s.PenWidth * scale == fPenWidth) return;
  // A pen of width 0 still draws, as if its width were 1.
  const float w = (s.PenWidth != 0 ? s.PenWidth : 1) * scale;
  fPenWidth = w;
  Canvas->SetLineWidth(w * Canvas->FFactorX);
}

void TPdfEnum::NeedBrushAndPen() {
  StrokePendingLine();
  NeedPen();
  if (!State().BrushNull) SetFillColor(State().BrushColor);
}

// Paints and ends the current path with whichever of pen and brush are not null. When both are
// null the path is dropped, so that its segments don't leak into the next figure.
void TPdfEnum::FlushPenBrush() {
  const TPdfEnumState& s = State();
  if (s.BrushNull) {
    if (s.PenNull)
      Canvas->NewPath();
    else
      Canvas->Stroke();
  } else if (s.PenNull) {
    Canvas->Fill();
  } else {
    Canvas->FillStroke();
  }
}

// Fills with the brush alone and draws no outline. A null brush returns before the path is
// touched; otherwise any path under construction is discarded by NewPath.
void TPdfEnum::FillRectangle(const vyk::TRect& Rect, bool ResetNewPath) {
  if (State().BrushNull) return;
  // Read before NewPath, which can change the answer; the test at the end needs the state from
  // before the fill.
  const bool open = Canvas->PathEnded();
  Canvas->NewPath();
  SetFillColor(State().BrushColor);
  const TPdfBox b = ToBox(Canvas->BoxToPdfRect(Rect, true));
  Canvas->Rectangle(b.Left, b.Top, b.Width, b.Height);
  Canvas->Fill();
  // A fill outside a path bracket leaves no bracket open behind it.
  if (ResetNewPath || !open) Canvas->ClearPathEnded();
}

// Starts clipping at the picture's own bounds. ClipRgnNull means that no separate clip is set, and
// GetClipRect then returns the meta region.
void TPdfEnum::InitMetaRgn(const vyk::TRect& ClientRect) {
  const TPdfBox box = ToBox(Canvas->BoxToPdfRect(ClientRect, true));
  fInitMetaRgn = box;
  State().MetaRgn = box;
  State().ClipRgnNull = true;
}

// Folds the current clip into the meta region and clears the clip. From then on the smaller meta
// region is what GetClipRect returns, until a new clip is set. Without a clip nothing changes.
void TPdfEnum::SetMetaRgn() {
  TPdfEnumState& s = State();
  if (s.ClipRgnNull) return;
  s.MetaRgn = IntersectClipRect(s.ClipRgn, s.MetaRgn);
  s.ClipRgn = {};
  s.ClipRgnNull = true;
}

TPdfBox TPdfEnum::IntersectClipRect(const TPdfBox& ClpRect, const TPdfBox& CurrRect) {
  // A clip with both sizes 0 stands for no clip and leaves the other box as it is.
  if (ClpRect.Width == 0 && ClpRect.Height == 0) return CurrRect;
  TPdfBox r;
  r.Left = std::max(ClpRect.Left, CurrRect.Left);
  r.Top = std::max(ClpRect.Top, CurrRect.Top);
  // Overlap of the two spans: 0 to 10 and 5 to 15 give left 5 and width 5. Boxes that don't meet
  // would give a negative size, which becomes 0.
  r.Width = std::max(0.0f, std::min(ClpRect.Left + ClpRect.Width, CurrRect.Left + CurrRect.Width) - r.Left);
  r.Height = std::max(0.0f, std::min(ClpRect.Top + ClpRect.Height, CurrRect.Top + CurrRect.Height) - r.Top);
  return r;
}

void TPdfEnum::ExtSelectClipRgn(uint32_t iMode) {
  if (iMode != 5) return;
  State().ClipRgn = State().MetaRgn;
  State().ClipRgnNull = false;
}

TPdfBox TPdfEnum::GetClipRect() const {
  const TPdfEnumState& s = DC[static_cast<size_t>(nDC)];
  return s.ClipRgnNull ? s.MetaRgn : s.ClipRgn;
}

// Runs the private comments that carry PDF features: outlines, bookmarks, links and JPEG files.
// Outlines and bookmarks point at the current drawing position, so they depend on the move and
// line records before them. Payloads too short for their kind are skipped where a rectangle or a
// level byte is needed.
void TPdfEnum::HandleComment(uint8_t Kind, std::span<const uint8_t> P) {
  TPdfDocument* doc = Canvas->Doc();
  const auto text = [](std::span<const uint8_t> B) { return std::string(B.begin(), B.end()); };
  // Reads four 32-bit integers without checking the length, so callers must make sure that B has
  // at least 16 bytes. Both callers ask for more than 16, as text follows the rectangle.
  const auto deviceRect = [&](std::span<const uint8_t> B) {
    int32_t v[4];
    std::memcpy(v, B.data(), 16);
    return ToBox(Canvas->BoxToPdfRect({v[0], v[1], v[2], v[3]}, true));
  };
  try {
    switch (Kind) {
      case pgcOutline:
        // The first byte is the outline level and the rest is the title in UTF-8, so a payload of
        // one byte has no title and is skipped.
        if (P.size() > 1)
          doc->CreateOutline(platform::Utf8ToString(text(P.subspan(1))), P[0], Canvas->IntToPdfY(State().Position.Y));
        break;
      case pgcBookmark:
        doc->CreateBookMark(Canvas->IntToPdfY(State().Position.Y), text(P));
        break;
      case pgcLink:
      case pgcLinkNoBorder:
        if (P.size() > 16) {
          const TPdfBox b = deviceRect(P);
          doc->CreateLink({b.Left, b.Top, b.Left + b.Width, b.Top + b.Height}, text(P.subspan(16)), abSolid,
                          Kind == pgcLink ? 1 : 0);
        }
        break;
      case pgcJpegDirect:
        // The payload names a file on the machine that runs the replay, so it is opened only if
        // the caller has allowed that through AllowJpegFiles.
        if (P.size() > 16 && AllowJpegFiles) {
          const std::string file = text(P.subspan(16));
          char name[32];
          // The name comes from the checksum of the path, not of the picture. A path used twice in
          // a document therefore finds the XObject already added and embeds the file once.
          std::snprintf(name, sizeof name, "TarnelImgJpg%08X",
                        PdfCrc32C({reinterpret_cast<const uint8_t*>(file.data()), file.size()}));
          if (!doc->GetXObject(name))
            doc->AddXObject(name, TPdfImage::CreateJpegDirect(doc, std::filesystem::path(file), false));
          const TPdfBox b = deviceRect(P);
          Canvas->DrawXObject(b.Left, b.Top, b.Width, b.Height, name);
        }
        break;
      default:
        break;
    }
  } catch (...) {
    // A private comment never ends the replay.
  }
}

// Handles the records that hold one run of points: the count at offset 24 and the points from 28.
// The points are read and checked before any drawing, so a short record raises its error with
// nothing half drawn. A count of 0 draws nothing and leaves the position alone.
void TPdfEnum::PolyPoints(uint32_t Type, std::span<const uint8_t> Bytes) {
  const TRecord r(Type, Bytes);
  const bool isShort = IsShort(Type);
  // Maps a 16-bit type to its 32-bit twin so that one switch serves both: 86 - 85 + 2 is 3, the
  // polygon. This needs both groups to keep the same order in the enum.
  const uint32_t kind = isShort ? Type - EMR_POLYBEZIER16 + EMR_POLYBEZIER : Type;
  const std::vector<vyk::TPoint> p = r.Points(28, r.U32(24), isShort);
  TPdfEnumState& s = State();
  if (p.empty()) return;
  switch (kind) {
    case EMR_POLYBEZIER:
      if (!s.PenNull) NeedPen();
      Canvas->MoveToInt(p[0].X, p[0].Y);
      // The first point is the start and each further three make one curve, so 4 points give one
      // curve and 7 give two. Leftover points that don't fill a group of three are not drawn.
      for (size_t i = 1; i + 2 < p.size(); i += 3) Canvas->CurveToInt(p[i].X, p[i].Y, p[i + 1].X, p[i + 1].Y, p[i + 2].X, p[i + 2].Y);
      s.Position = p.back();
      PaintAsLine();
      break;
    case EMR_POLYGON:
      if (s.BrushNull && s.PenNull) return;
      NeedBrushAndPen();
      Canvas->MoveToInt(p[0].X, p[0].Y);
      for (size_t i = 1; i < p.size(); ++i) Canvas->LineToInt(p[i].X, p[i].Y);
      s.Position = p.back();
      s.Moved = false;
      Canvas->Closepath();
      FlushPenBrush();
      break;
    case EMR_POLYLINE:
      if (s.BrushNull && s.PenNull) return;
      NeedPen();
      Canvas->MoveToInt(p[0].X, p[0].Y);
      for (size_t i = 1; i < p.size(); ++i) Canvas->LineToInt(p[i].X, p[i].Y);
      s.Position = p.back();
      s.Moved = false;
      if (s.PenNull)
        Canvas->NewPath();
      else
        Canvas->Stroke();
      break;
    case EMR_POLYBEZIERTO:
      if (!s.PenNull) NeedPen();
      // Outside a bracket the path has no start yet, so the current position supplies it. Moved
      // means that the move was already sent. The curves here begin at index 0, because the start
      // is not among the record's points.
      if (!Canvas->PathEnded() && !s.Moved) Canvas->MoveToInt(s.Position.X, s.Position.Y);
      for (size_t i = 0; i + 2 < p.size(); i += 3) Canvas->CurveToInt(p[i].X, p[i].Y, p[i + 1].X, p[i + 1].Y, p[i + 2].X, p[i + 2].Y);
      s.Position = p.back();
      PaintAsLine();
      break;
    case EMR_POLYLINETO:
      if (!s.PenNull) NeedPen();
      if (!Canvas->PathEnded()) {
        // Outside a path bracket the lines start afresh and are painted at once.
        Canvas->NewPath();
        Canvas->ClearPathEnded();
        if (!s.Moved) Canvas->MoveToInt(s.Position.X, s.Position.Y);
      }
      for (const vyk::TPoint& q : p) Canvas->LineToInt(q.X, q.Y);
      s.Position = p.back();
      PaintAsLine();
      break;
    default:
      break;
  }
}

// Paints the finished path in the state's fill mode: 1 is the even-odd rule and other values the
// winding rule. With neither fill nor stroke the path is dropped.
void TPdfEnum::PaintPath(bool Fill, bool Stroke) {
  const bool alternate = State().PolyFillMode == 1;
  if (Fill && !Stroke)
    alternate ? Canvas->EoFill() : Canvas->Fill();
  else if (Fill)
    alternate ? Canvas->EofillStroke() : Canvas->FillStroke();
  else if (Stroke)
    Canvas->Stroke();
  else
    Canvas->NewPath();
}

// Draws several lines or polygons as one path and paints them together, so that overlapping
// polygons follow the fill mode as one shape. The counts start at offset 32 and the points after
// them: with 2 polygons the counts lie at 32 and 36 and the points begin at 40.
void TPdfEnum::PolyPoly(uint32_t Type, std::span<const uint8_t> Bytes) {
  const TRecord r(Type, Bytes);
  const bool isShort = IsShort(Type);
  const bool polygon = Type == EMR_POLYPOLYGON || Type == EMR_POLYPOLYGON16;
  const uint32_t polys = r.U32(24), total = r.U32(28);
  r.Need(32 + uint64_t{polys} * 4);
  const std::vector<vyk::TPoint> p = r.Points(32 + size_t{polys} * 4, total, isShort);
  TPdfEnumState& s = State();
  NeedBrushAndPen();
  const bool open = Canvas->PathEnded();
  if (!open) Canvas->NewPath();
  size_t at = 0;
  for (uint32_t i = 0; i < polys; ++i) {
    const uint32_t n = r.U32(32 + size_t{i} * 4);
    if (n == 0) continue;
    // Never wraps, since at grows only by counts that passed this test and so stays within
    // p.size(). The counts are separate from the total and may not agree with it.
    if (n > p.size() - at)
      throw EPdfInvalidValue(std::string_view("EMF poly-polygon counts exceed its points"));
    Canvas->MoveToInt(p[at].X, p[at].Y);
    s.Position = p[at];
    for (size_t k = 1; k < n; ++k) {
      Canvas->LineToInt(p[at + k].X, p[at + k].Y);
      s.Position = p[at + k];
    }
    if (polygon) Canvas->LineToInt(p[at].X, p[at].Y);
    at += n;
  }
  s.Moved = false;
  if (!polygon)
    PaintPath(false, !s.PenNull);
  else
    PaintPath(!s.BrushNull, !s.PenNull);
  // Leaves the bracket state as it was found: a bracket opened only for this figure is closed, and
  // one opened by the metafile stays open.
  if (!open) Canvas->ClearPathEnded();
}

// Draws points whose type bytes follow them, one byte for each point. In a type, 6 is a move, 2 a
// line and 4 a curve point, and the low bit closes the figure. Types 6, 4, 4, 5 give a move, then
// one curve through the next three points, then a closing line.
void TPdfEnum::PolyDraw(uint32_t Type, std::span<const uint8_t> Bytes) {
  const TRecord r(Type, Bytes);
  const bool isShort = Type == EMR_POLYDRAW16;
  const uint32_t count = r.U32(24);
  const std::vector<vyk::TPoint> p = r.Points(28, count, isShort);
  const size_t typesAt = 28 + size_t{count} * (isShort ? 4 : 8);
  r.Need(typesAt + count);
  if (p.empty()) return;
  TPdfEnumState& s = State();
  if (!s.PenNull) NeedPen();
  vyk::TPoint start = s.Position;
  for (size_t i = 0; i < p.size(); ++i) {
    const uint8_t raw = r.U8(typesAt + i);
    const uint8_t t = raw & ~1u;
    uint8_t closeFlag = raw & 1;
    if (t == 6) {
      Canvas->MoveToInt(p[i].X, p[i].Y);
      s.Position = start = p[i];
      continue;
    }
    if (t == 2) {
      Canvas->LineToInt(p[i].X, p[i].Y);
    } else if (t == 4 && i + 2 < p.size()) {
      Canvas->CurveToInt(p[i].X, p[i].Y, p[i + 1].X, p[i + 1].Y, p[i + 2].X, p[i + 2].Y);
      i += 2;
      // A curve uses three points, and its close bit is that of the last one. The index has
      // already moved there, so the loop goes on with the point after the curve.
      closeFlag = r.U8(typesAt + i) & 1;
    } else {
      break;
    }
    if (closeFlag) {
      Canvas->LineToInt(start.X, start.Y);
      s.Position = p[i];
    }
  }
  s.Position = p.back();
  PaintAsLine();
}

void TPdfEnum::GradientFill(std::span<const uint8_t> Bytes) {
  const TRecord r(EMR_GRADIENTFILL, Bytes);
  const uint32_t nVer = r.U32(24), nTri = r.U32(28), mode = r.U32(32);
  if (nVer == 0) return;
  r.Need(36 + uint64_t{nVer} * 16);
  // Each vertex takes 16 bytes from offset 36, so with 3 vertices the shape list starts at 84.
  const size_t shapesAt = 36 + size_t{nVer} * 16;
  const auto vertex = [&](uint32_t Index) -> vyk::TPoint {
    // The indexes come from the record and are checked here, because an index past the vertex
    // table could still lie within the record and would read shape data as a vertex.
    if (Index >= nVer) throw EPdfInvalidValue(std::string_view("EMF gradient vertex index out of range"));
    return r.Point(36 + size_t{Index} * 16);
  };
  if (mode <= 1) {
    r.Need(shapesAt + uint64_t{nTri} * 8);
    Canvas->NewPath();
    for (uint32_t i = 0; i < nTri; ++i) {
      const vyk::TPoint a = vertex(r.U32(shapesAt + size_t{i} * 8)), b = vertex(r.U32(shapesAt + size_t{i} * 8 + 4));
      Canvas->MoveToInt(a.X, a.Y);
      Canvas->LineToInt(b.X, a.Y);
      Canvas->LineToInt(b.X, b.Y);
      Canvas->LineToInt(a.X, b.Y);
      Canvas->Closepath();
    }
    Canvas->Fill();
  } else if (mode == 2) {
    // Checked in 64 bits before the loop, so a large count fails at once and not after part of the
    // triangles are drawn.
    r.Need(shapesAt + uint64_t{nTri} * 12);
    for (uint32_t i = 0; i < nTri; ++i) {
      const size_t at = shapesAt + size_t{i} * 12;
      const uint32_t first = r.U32(at);
      const vyk::TPoint a = vertex(first), b = vertex(r.U32(at + 4)), c = vertex(r.U32(at + 8));
      const size_t v = 36 + size_t{first} * 16;
      // The triangle gets one flat colour, that of its first vertex. Channels are 16 bits wide and
      // the high byte of each is kept, so 0xFF00 becomes 0xFF; red ends up in the low byte.
      SetFillColor((r.U16(v + 8) >> 8) | (r.U16(v + 10) >> 8) << 8 | (r.U16(v + 12) >> 8) << 16);
      Canvas->MoveToInt(a.X, a.Y);
      Canvas->LineToInt(b.X, b.Y);
      Canvas->LineToInt(c.X, c.Y);
      Canvas->LineToInt(a.X, a.Y);
      Canvas->Closepath();
      Canvas->Fill();
    }
  }
}

// Draws the source rectangle of a device-independent bitmap into the destination rectangle. The
// source is first clipped to the bitmap's real pixels and the destination is cut by the same
// share, so the visible part keeps its place and scale. Transparent is a colour, or -1 for none. A
// source extent of zero or less draws nothing.
void TPdfEnum::DrawBitmap(int32_t xs, int32_t ys, int32_t ws, int32_t hs, int32_t xd, int32_t yd, int32_t wd,
                          int32_t hd, std::span<const uint8_t> Bmi, std::span<const uint8_t> Bits,
                          const TPdfXForm* SrcTransform, int32_t Transparent) {
  const float sx = SrcTransform ? SrcTransform->eM11 : 1, sy = SrcTransform ? SrcTransform->eM22 : 1;
  const float dx = SrcTransform ? SrcTransform->eDx : 0, dy = SrcTransform ? SrcTransform->eDy : 0;
  // Top-down rows when the header's height is negative; DibToBitmap gives rows top first.
  const std::unique_ptr<vyk::THtBitmapData> dib = vyk::DibToBitmap(Bmi, Bits, vyk::DibHeight(Bmi) > 0);
  if (!dib || ws <= 0 || hs <= 0) return;
  // Converting a NaN, an infinity or a value too large for int64_t to an integer is undefined in
  // C++, so such transforms end the drawing before the casts below.
  const auto finite = [](double V) { return std::isfinite(V) && std::fabs(V) < 1e12; };
  if (!finite(double(ws) * sx) || !finite(double(hs) * sy) || !finite(xs + dx) || !finite(ys + dy)) return;
  const auto x0 = static_cast<int64_t>(std::trunc(xs + dx)), y0 = static_cast<int64_t>(std::trunc(ys + dy));
  const auto w0 = static_cast<int64_t>(std::trunc(double(ws) * sx)), h0 = static_cast<int64_t>(std::trunc(double(hs) * sy));
  if (w0 <= 0 || h0 <= 0) return;
  // Only the part of the source inside the bitmap's own pixels is drawn, at no more
  // pixels than it has: a record cannot make a picture larger than the bitmap it holds.
  const int64_t cx0 = std::max<int64_t>(x0, 0), cx1 = std::min<int64_t>(x0 + w0, dib->Width());
  const int64_t cy0 = std::max<int64_t>(y0, 0), cy1 = std::min<int64_t>(y0 + h0, dib->Height());
  if (cx0 >= cx1 || cy0 >= cy1) return;
  // The visible part as shares of the requested source. With x0 = -10, w0 = 100 and a bitmap 50
  // pixels wide, pixels 0 to 50 remain, which are the shares 0.1 to 0.6.
  const double fx0 = double(cx0 - x0) / double(w0), fx1 = double(cx1 - x0) / double(w0);
  const double fy0 = double(cy0 - y0) / double(h0), fy1 = double(cy1 - y0) / double(h0);
  const auto bw = static_cast<int32_t>(std::clamp<double>(std::ceil(ws * (fx1 - fx0)), 1.0, double(cx1 - cx0)));
  const auto bh = static_cast<int32_t>(std::clamp<double>(std::ceil(hs * (fy1 - fy0)), 1.0, double(cy1 - cy0)));
  TPdfBitmap bitmap(bw, bh, pf24bit);
  // The clipped source stretched onto bw x bh pixels, nearest pixel.
  for (int32_t y = 0; y < bh; ++y) {
    uint8_t* row = bitmap.ScanLine(y);
    // Multiplied in 64 bits and then divided: 10 source rows onto 5 target rows take rows 0, 2, 4,
    // 6 and 8. As y is below bh, the result stays below cy1.
    const auto srcY = static_cast<int32_t>(cy0 + (cy1 - cy0) * y / bh);
    for (int32_t x = 0; x < bw; ++x) {
      const auto srcX = static_cast<int32_t>(cx0 + (cx1 - cx0) * x / bw);
      const uint32_t c = dib->GetPixel(srcX, srcY);  // 0x00RRGGBB
      // A 24-bit row stores blue, green, red, which is the order of the colour's bytes from the
      // low end.
      row[3 * x] = static_cast<uint8_t>(c);
      row[3 * x + 1] = static_cast<uint8_t>(c >> 8);
      row[3 * x + 2] = static_cast<uint8_t>(c >> 16);
    }
  }
  // Places a share of the source along the destination: with start 0, length 200 and shares 0.1
  // and 0.6 the picture covers 20 to 120. Rounding both edges in the same way lets neighbouring
  // pictures meet without a gap.
  const auto along = [](int32_t Start, int32_t Length, double F) {
    return static_cast<int32_t>(std::clamp(std::nearbyint(Start + Length * F), -2147483648.0, 2147483647.0));
  };
  const int32_t left = along(xd, wd, fx0), right = along(xd, wd, fx1);
  const int32_t top = along(yd, hd, fy0), bottom = along(yd, hd, fy1);
  if (Transparent >= 0) {
    bitmap.SetTransparentColor(Transparent & 0xFFFFFF);
    bitmap.SetTransparentMode(tmFixed);
  }
  vyk::TRect dest{left, top, right, bottom};
  // A negative destination width or height puts right before left or bottom before top, so the
  // corners are put in order before the conversion.
  TPdfCanvas::NormalizeRect(dest);
  const TPdfBox box = ToBox(Canvas->BoxToPdfRect(dest, true));
  const TPdfBox clip = GetClipRect();
  // A clip box without area is passed as no clip at all.
  Canvas->Doc()->CreateOrGetImage(&bitmap, &box, clip.Width > 0 && clip.Height > 0 ? &clip : nullptr);
}

// Reads the bitmap records, which come in two layouts: EMR_STRETCHDIBITS has its own offsets, and
// the other three share one. Records without a bitmap are either a plain brush fill or ignored.
void TPdfEnum::Bitmap(uint32_t Type, std::span<const uint8_t> Bytes) {
  const TRecord r(Type, Bytes);
  if (Type == EMR_STRETCHDIBITS) {
    std::span<const uint8_t> bmi = r.Block(r.U32(48), r.U32(52));
    const std::span<const uint8_t> bits = r.Block(r.U32(56), r.U32(60));
    // The height field read below lies at bytes 8 to 11 of the bitmap header, so at least 12 bytes
    // are needed.
    if (bmi.size() < 12 || bits.empty()) return;
    // Declared outside the if, because bmi may become a view of this buffer and has to stay valid
    // until DrawBitmap returns.
    std::vector<uint8_t> flipped;
    if (State().WorldTransform.eM22 < 0 && bmi.size() >= 12) {
      // Taken upside down: the header's height negated, on a copy.
      flipped.assign(bmi.begin(), bmi.end());
      int32_t h;
      std::memcpy(&h, flipped.data() + 8, 4);
      h = -h;
      std::memcpy(flipped.data() + 8, &h, 4);
      bmi = flipped;
    }
    DrawBitmap(r.I32(32), r.I32(36), r.I32(40), r.I32(44), r.I32(24), r.I32(28), r.I32(72), r.I32(76), bmi, bits,
               nullptr, -1);
    return;
  }
  const uint32_t rop = r.U32(40);
  const std::span<const uint8_t> bmi = r.Block(r.U32(84), r.U32(88));
  const std::span<const uint8_t> bits = r.Block(r.U32(92), r.U32(96));
  const int32_t xd = r.I32(24), yd = r.I32(28), wd = r.I32(32), hd = r.I32(36);
  if (bmi.empty() || bits.empty()) {
    // A pattern copy needs no source and fills the rectangle with the brush. EMR_TRANSPARENTBLT is
    // excluded because it keeps a colour at offset 40, not a raster operation, and that colour
    // might happen to equal kPatCopy.
    if (Type != EMR_TRANSPARENTBLT && rop == kPatCopy) FillRectangle({xd, yd, xd + wd, yd + hd}, true);
    return;
  }
  const TPdfXForm transform = r.XForm(52);
  const bool stretched = Type != EMR_BITBLT;
  // EMR_BITBLT does not stretch, so its source has the size of its destination. Offsets 100 and
  // 104 are read just for the other types; reading them for a plain EMR_BITBLT could raise the
  // error for a short record.
  const int32_t ws = stretched ? r.I32(100) : wd, hs = stretched ? r.I32(104) : hd;
  DrawBitmap(r.I32(44), r.I32(48), ws, hs, xd, yd, wd, hd, bmi, bits, &transform,
             Type == EMR_TRANSPARENTBLT ? static_cast<int32_t>(r.U32(40)) : -1);
  (void)kSrcCopy;
}

// Draws the pixel as a tiny 0.01 square stroked with a line one logical unit wide, so the size of
// the dot comes from the line. Width and colour go straight to the canvas, past the cached values,
// and are put back from the state's pen afterwards.
void TPdfEnum::SetPixelV(std::span<const uint8_t> Bytes) {
  const TRecord r(EMR_SETPIXELV, Bytes);
  const vyk::TPoint p = r.Point(8);
  const TPdfColor color = static_cast<TPdfColor>(r.U32(16) & 0xFFFFFF);
  TPdfEnumState& s = State();
  TPdfCanvas& c = *Canvas;
  const float unit = c.FWorldFactorX * c.FDevScaleX * c.FFactorX;
  const bool width = s.PenWidth != 1, other = color != s.PenColor;
  if (width) c.SetLineWidth(unit);
  if (other) c.SetRGBStrokeColor(color);
  s.Position = p;
  c.Rectangle(c.IntToPdfX(p.X), c.IntToPdfY(p.Y), 0.01, 0.01);
  c.Stroke();
  s.Moved = false;
  if (width) c.SetLineWidth(s.PenWidth * unit);
  if (other) c.SetRGBStrokeColor(s.PenColor);
}

void TPdfEnum::Arc(uint32_t Type, std::span<const uint8_t> Bytes) {
  const TRecord r(Type, Bytes);
  vyk::TRect box = r.Rect(8);
  TPdfCanvas::NormalizeRect(box);
  const vyk::TPoint start = r.Point(24), end = r.Point(32);
  TPdfEnumState& s = State();
  const bool clockwise = s.ArcDirection == 2;
  // Centre and size are computed in 64 bits, as the sum or difference of two 32-bit edges may not
  // fit. Left 10 and right 30 give centre 20 and width 20.
  const int32_t cx = static_cast<int32_t>((int64_t{box.Left} + box.Right) / 2);
  const int32_t cy = static_cast<int32_t>((int64_t{box.Top} + box.Bottom) / 2);
  const int32_t w = Saturated(int64_t{box.Right} - box.Left), h = Saturated(int64_t{box.Bottom} - box.Top);
  // A copy, so an arc, chord or pie leaves the current position unchanged. Only EMR_ARCTO stores
  // it back, since the next line starts from there.
  vyk::TPoint position = s.Position;
  switch (Type) {
    case EMR_ARC:
      NeedPen();
      Canvas->ArcInt(cx, cy, w, h, start.X, start.Y, end.X, end.Y, clockwise, 0, position);
      Canvas->Stroke();
      break;
    case EMR_CHORD:
    case EMR_PIE:
      NeedBrushAndPen();
      Canvas->ArcInt(cx, cy, w, h, start.X, start.Y, end.X, end.Y, clockwise, Type == EMR_CHORD ? 4 : 3, position);
      if (s.PenNull)
        Canvas->Fill();
      else
        Canvas->FillStroke();
      break;
    case EMR_ARCTO:
      NeedPen();
      if (!Canvas->PathEnded() && !s.Moved) Canvas->MoveToInt(s.Position.X, s.Position.Y);
      Canvas->ArcInt(cx, cy, w, h, start.X, start.Y, end.X, end.Y, clockwise, 1, position);
      s.Position = position;
      s.Moved = false;
      fInLined = true;
      if (!Canvas->PathEnded() && !s.PenNull) Canvas->Stroke();
      break;
    default:
      break;
  }
}

// Applies one record to the state or draws it. Bytes is the whole record with its type and size,
// so the first field is at offset 8. The checked reads raise EPdfInvalidValue for a short record,
// and that ends the replay. Unknown types are skipped.
void TPdfEnum::HandleEmfRecord(uint32_t Type, std::span<const uint8_t> Bytes) {
  const TRecord r(Type, Bytes);
  TPdfEnumState& s = State();
  switch (Type) {
    case EMR_HEADER: {
      // Makes room for as many objects as the header announces and clears old ones. Later records
      // with a higher slot number are ignored.
      obj.assign(r.U16(56), TPdfEnumObject{});
      s.WinOrg = s.ViewOrg = {};
      s.ArcDirection = 1;
      fInitTransformMatrix = {};
      const TPdfXForm identity;
      // Mode 4 replaces any earlier world transform. This runs before InitMetaRgn so that the
      // bounds are converted under the new mapping.
      ScaleMatrix(&identity, 4);
      InitMetaRgn(r.Rect(8));
      break;
    }
    case EMR_POLYBEZIER:
    case EMR_POLYGON:
    case EMR_POLYLINE:
    case EMR_POLYBEZIERTO:
    case EMR_POLYLINETO:
    case EMR_POLYBEZIER16:
    case EMR_POLYGON16:
    case EMR_POLYLINE16:
    case EMR_POLYBEZIERTO16:
    case EMR_POLYLINETO16:
      PolyPoints(Type, Bytes);
      break;
    case EMR_POLYPOLYLINE:
    case EMR_POLYPOLYGON:
    case EMR_POLYPOLYLINE16:
    case EMR_POLYPOLYGON16:
      PolyPoly(Type, Bytes);
      break;
    case EMR_SETWINDOWEXTEX:
      s.WinExt = r.Point(8);
      ScaleMatrix(nullptr, 0);
      break;
    case EMR_SETVIEWPORTEXTEX:
      s.ViewExt = r.Point(8);
      ScaleMatrix(nullptr, 0);
      break;
    case EMR_SETWINDOWORGEX:
      s.WinOrg = r.Point(8);
      ScaleMatrix(nullptr, 0);
      break;
    case EMR_SETVIEWPORTORGEX:
      s.ViewOrg = r.Point(8);
      ScaleMatrix(nullptr, 0);
      break;
    case EMR_SETPIXELV:
      SetPixelV(Bytes);
      break;
    case EMR_SETMAPMODE:
      s.MapMode = r.I32(8);
      ScaleMatrix(nullptr, 0);
      break;
    case EMR_SETBKMODE: s.BkMode = r.U32(8); break;
    case EMR_SETPOLYFILLMODE: s.PolyFillMode = r.I32(8); break;
    case EMR_SETSTRETCHBLTMODE: s.StretchBltMode = r.I32(8); break;
    case EMR_SETTEXTALIGN: s.TextAlign = r.U32(8); break;
    case EMR_SETARCDIRECTION: s.ArcDirection = r.I32(8); break;
    case EMR_SETTEXTCOLOR: s.TextColor = StoredColor(r.U32(8)); break;
    case EMR_SETBKCOLOR: s.BkColor = StoredColor(r.U32(8)); break;
    case EMR_MOVETOEX:
      s.Position = r.Point(8);
      // Inside a bracket the move becomes part of the path, and Moved stops the next line from
      // sending it again. Outside one only the position is kept, and the next line or curve sends
      // the move when it needs it.
      if (Canvas->PathEnded()) {
        Canvas->MoveToInt(s.Position.X, s.Position.Y);
        s.Moved = true;
      } else {
        s.Moved = false;
      }
      break;
    case EMR_SETMETARGN: SetMetaRgn(); break;
    case EMR_INTERSECTCLIPRECT:
      s.ClipRgn = IntersectClipRect(ToBox(Canvas->BoxToPdfRect(r.Rect(8), false)), s.ClipRgn);
      break;
    case EMR_SAVEDC: SaveDC(); break;
    case EMR_RESTOREDC:
      RestoreDC();
      // ScaleMatrix fetches the state anew and so picks up the restored one; without this call the
      // canvas would keep the mapping of the inner level.
      ScaleMatrix(nullptr, 0);
      break;
    case EMR_SETWORLDTRANSFORM: {
      const TPdfXForm x = r.XForm(8);
      ScaleMatrix(&x, 4);
      break;
    }
    case EMR_MODIFYWORLDTRANSFORM: {
      const TPdfXForm x = r.XForm(8);
      ScaleMatrix(&x, r.I32(32));
      break;
    }
    case EMR_SELECTOBJECT: SelectObjectFromIndex(r.U32(8)); break;
    case EMR_CREATEPEN: {
      TPdfEnumObject o;
      o.kind = 1;
      o.PenStyle = r.U32(12);
      o.PenWidth = static_cast<float>(r.I32(16));
      o.PenColor = static_cast<TPdfColor>(r.U32(24) & 0xFFFFFF);
      CreateObject(r.U32(8), o);
      break;
    }
    case EMR_EXTCREATEPEN: {
      TPdfEnumObject o;
      o.kind = 1;
      // Keeps the dash style and the line end, the two parts that NeedPen reads, and drops the
      // other style bits.
      o.PenStyle = r.U32(28) & 0x0F0F;
      o.PenWidth = static_cast<float>(r.U32(32));
      o.PenColor = static_cast<TPdfColor>(r.U32(40) & 0xFFFFFF);
      CreateObject(r.U32(8), o);
      break;
    }
    case EMR_CREATEBRUSHINDIRECT: {
      TPdfEnumObject o;
      o.kind = 2;
      o.BrushStyle = r.U32(12);
      // Style 1 is the hollow brush: figures drawn with it are not filled.
      o.BrushNull = o.BrushStyle == 1;
      o.BrushColor = static_cast<TPdfColor>(r.U32(16) & 0xFFFFFF);
      CreateObject(r.U32(8), o);
      break;
    }
    case EMR_EXTCREATEFONTINDIRECTW: {
      TPdfEnumObject o;
      o.kind = 6;
      TPdfLogFont& f = o.LogFont;
      f.Height = r.I32(12);
      f.Width = r.I32(16);
      f.Escapement = r.I32(20);
      f.Orientation = r.I32(24);
      f.Weight = r.I32(28);
      f.Italic = r.U8(32);
      f.Underline = r.U8(33);
      f.StrikeOut = r.U8(34);
      f.CharSet = r.U8(35);
      f.OutPrecision = r.U8(36);
      f.ClipPrecision = r.U8(37);
      f.Quality = r.U8(38);
      f.PitchAndFamily = r.U8(39);
      // Stops at the first zero unit or after 32 units, so a name that fills the whole field needs
      // no terminator.
      for (size_t i = 0; i < 32 && r.U16(40 + 2 * i) != 0; ++i) f.FaceName += static_cast<char16_t>(r.U16(40 + 2 * i));
      // Record angles are in tenths of a degree, so 900 gives 90. The orientation wins if it is
      // not 0, otherwise the escapement is used.
      o.FontSpec.angle = static_cast<int16_t>((f.Orientation != 0 ? f.Orientation : f.Escapement) / 10);
      CreateFont(o);
      CreateObject(r.U32(8), o);
      break;
    }
    case EMR_DELETEOBJECT: {
      const uint32_t slot = r.U32(8);
      // Only the table entry is marked empty. The state holds its own copy of a selected object,
      // so a pen or brush deleted while selected goes on drawing until another is selected.
      if (slot != 0 && slot <= obj.size()) obj[slot - 1].kind = 0;
      break;
    }
    case EMR_ELLIPSE:
    case EMR_RECTANGLE: {
      NeedBrushAndPen();
      const TPdfBox b = ToBox(Canvas->BoxToPdfRect(r.Rect(8), true));
      if (Type == EMR_ELLIPSE)
        Canvas->Ellipse(b.Left, b.Top, b.Width, b.Height);
      else
        Canvas->Rectangle(b.Left, b.Top, b.Width, b.Height);
      FlushPenBrush();
      break;
    }
    case EMR_ROUNDRECT: {
      vyk::TRect box = r.Rect(8);
      TPdfCanvas::NormalizeRect(box);
      const vyk::TPoint corner = r.Point(24);
      NeedBrushAndPen();
      Canvas->RoundRectInt(box.Left, box.Top, box.Right, box.Bottom, corner.X, corner.Y);
      FlushPenBrush();
      break;
    }
    case EMR_ARC:
    case EMR_CHORD:
    case EMR_PIE:
    case EMR_ARCTO:
      Arc(Type, Bytes);
      break;
    case EMR_LINETO: {
      const vyk::TPoint p = r.Point(8);
      NeedPen();
      if (!Canvas->PathEnded() && !s.Moved) Canvas->MoveToInt(s.Position.X, s.Position.Y);
      Canvas->LineToInt(p.X, p.Y);
      s.Position = p;
      s.Moved = false;
      // Marks the segment so that StrokePendingLine knows of it when the mapping or brush is about
      // to change, and SelectObjectFromIndex when the pen does.
      fInLined = true;
      if (!Canvas->PathEnded() && !s.PenNull) Canvas->Stroke();
      break;
    }
    case EMR_POLYDRAW:
    case EMR_POLYDRAW16:
      PolyDraw(Type, Bytes);
      break;
    case EMR_SETMITERLIMIT: {
      // Written as a float by the graphics system, as an integer by some writers.
      float limit = r.F32(8);
      const uint32_t bits = r.U32(8);
      // The integer 10 has the bits 0x0000000A, which as a float is almost 0, whereas 10.0f is
      // 0x41200000. Nonzero bit patterns below 0x10000 are therefore taken as integers. A limit
      // that is still 0.1 or less is ignored.
      if (bits != 0 && bits < 0x10000) limit = static_cast<float>(bits);
      if (limit > 0.1f) Canvas->SetMiterLimit(limit);
      break;
    }
    case EMR_BEGINPATH:
      Canvas->NewPath();
      // A path starts at the current position even when no move record follows the bracket's
      // start. Setting Moved keeps the first line from repeating the move.
      if (!s.Moved) {
        Canvas->MoveToInt(s.Position.X, s.Position.Y);
        s.Moved = true;
      }
      break;
    case EMR_ENDPATH: Canvas->ClearPathEnded(); break;
    case EMR_CLOSEFIGURE: Canvas->Closepath(); break;
    case EMR_FILLPATH:
      if (!s.BrushNull) {
        SetFillColor(s.BrushColor);
        Canvas->Fill();
      }
      Canvas->NewPath();
      // Comes after NewPath, which may itself leave a bracket marked as open. In the other order,
      // later lines could be collected into a path that nothing paints.
      Canvas->ClearPathEnded();
      break;
    case EMR_STROKEANDFILLPATH:
      if (!s.BrushNull) {
        NeedPen();
        SetFillColor(s.BrushColor);
        PaintPath(true, !s.PenNull);
      } else if (!s.PenNull) {
        // With a null brush the record becomes a plain stroke. With both null nothing is painted,
        // and the path is still dropped below.
        NeedPen();
        Canvas->Stroke();
      }
      Canvas->NewPath();
      Canvas->ClearPathEnded();
      break;
    case EMR_STROKEPATH:
      if (!s.PenNull) {
        NeedPen();
        Canvas->Stroke();
      }
      Canvas->NewPath();
      Canvas->ClearPathEnded();
      break;
    case EMR_ABORTPATH:
      Canvas->NewPath();
      Canvas->ClearPathEnded();
      break;
    case EMR_GDICOMMENT: {
      const uint32_t n = r.U32(8);
      // The length n comes from the record, so it is checked before subspan, which does no
      // checking itself. With n = 5 the kind is byte 12 and the payload is the 4 bytes from 13 to
      // 16. A comment of a single byte has no payload and is skipped.
      r.Need(12 + uint64_t{n});
      if (n > 1) HandleComment(r.U8(12), Bytes.subspan(13, n - 1));
      break;
    }
    case EMR_FILLRGN: {
      SelectObjectFromIndex(r.U32(28));
      NeedBrushAndPen();
      // The rectangle at offset 48 is the bounding box in the region's header, so the region is
      // filled as one rectangle.
      FillRectangle(r.Rect(48), false);
      break;
    }
    case EMR_EXTSELECTCLIPRGN: ExtSelectClipRgn(r.U32(12)); break;
    case EMR_BITBLT:
    case EMR_STRETCHBLT:
    case EMR_STRETCHDIBITS:
    case EMR_TRANSPARENTBLT:
      Bitmap(Type, Bytes);
      break;
    case EMR_GRADIENTFILL: GradientFill(Bytes); break;
    case EMR_EXTTEXTOUTA:
    case EMR_EXTTEXTOUTW: TextOut(Type, Bytes); break;
    default: break;
  }
}

// Walks the records in order and stops when Visit returns false or fewer than 8 bytes remain; both
// give npos. A record whose size is below 8 or runs past the end gives that record's offset, and
// Visit is not called for it. For example, 20 bytes with a good 8-byte record and then one
// claiming 100 bytes return 8.
size_t ForEachEmfRecord(std::span<const uint8_t> MetaFile,
                        const std::function<bool(uint32_t Type, std::span<const uint8_t> Record)>& Visit) {
  size_t at = 0;
  // The subtraction cannot wrap, as at advances only by sizes that were checked against the bytes
  // left. The lower limit of 8 on a size also guarantees that the loop moves forward.
  while (MetaFile.size() - at >= 8) {
    uint32_t type, size;
    std::memcpy(&type, MetaFile.data() + at, 4);
    std::memcpy(&size, MetaFile.data() + at + 4, 4);
    if (size < 8 || size > MetaFile.size() - at) return at;
    if (!Visit(type, MetaFile.subspan(at, size))) break;
    at += size;
  }
  return std::string_view::npos;
}

// Sets the canvas up, replays the records and puts the canvas's graphics state back, also when a
// record raises an error. The scale, offset and text settings are written to the canvas before
// that state is saved, so GRestore is not what resets those fields.
void PdfEmfReplay(TPdfCanvas& Canvas, std::span<const uint8_t> MetaFile, const TPdfMetaFileReplayArgs& Args) {
  // Wraps the whole file so that the header fields are read with the same length checks; input too
  // short for them raises EPdfInvalidValue.
  const TRecord header(EMR_HEADER, MetaFile);
  if (header.U32(0) != EMR_HEADER || header.U32(40) != 0x464D4520u)
    throw EPdfInvalidValue(std::string_view("RenderMetaFile: not an enhanced metafile"));
  // A ScaleY of 0 means the same scale in both directions.
  const float scaleX = Args.ScaleX, scaleY = Args.ScaleY == 0 ? Args.ScaleX : Args.ScaleY;
  TPdfEnum e(&Canvas);
  e.AllowJpegFiles = Args.AllowJpegFiles;
  Canvas.FOffsetXDef = Args.XOff;
  Canvas.FOffsetYDef = Args.YOff;
  Canvas.FDevScaleX = scaleX * Canvas.Factor();
  Canvas.FDevScaleY = scaleY * Canvas.Factor();
  // The picture's size in pixels at the screen's resolution, from its frame (0.01 mm).
  const vyk::TRect frame = header.Rect(24), bounds = header.Rect(8);
  const int32_t dpi = Canvas.Doc()->ScreenLogPixels();
  // The frame is in hundredths of a millimetre and an inch has 2540 of them: a frame 21000 wide at
  // 96 pixels per inch gives 794 pixels.
  int32_t width = MulDiv(int64_t{frame.Right} - frame.Left, dpi, 2540);
  int32_t height = MulDiv(int64_t{frame.Bottom} - frame.Top, dpi, 2540);
  if (width <= 0 || height <= 0) {
    // Used when the frame has no area. The bounds include their last pixel, hence the + 1: 0 to 99
    // is 100 pixels wide.
    width = Saturated(int64_t{bounds.Right} - bounds.Left + 1);
    height = Saturated(int64_t{bounds.Bottom} - bounds.Top + 1);
  }
  Canvas.FEmfBounds = {0, 0, width, height};
  Canvas.SetUseMetaFileTextPositioning(Args.TextPositioning);
  Canvas.SetKerningHScaleBottom(Args.KerningHScaleBottom);
  Canvas.SetKerningHScaleTop(Args.KerningHScaleTop);
  Canvas.SetUseMetaFileTextClipping(Args.TextClipping);
  // ScaleMatrix uses this resolution for the metric, English, twips and isotropic modes, so a
  // value of 0 is replaced before the first record runs.
  if (Canvas.FPrinterPxPerInch.X == 0 || Canvas.FPrinterPxPerInch.Y == 0)
    Canvas.FPrinterPxPerInch = DefaultPrinterResolution();
  // Set before the replay because the header record already calls ScaleMatrix, which reads both
  // extents. Being equal, they map one to one in a mode that copies them unchanged.
  e.State().WinExt = e.State().ViewExt = {width, height};
  Canvas.GSave();
  try {
    const size_t bad = ForEachEmfRecord(MetaFile, [&](uint32_t Type, std::span<const uint8_t> Record) {
      e.HandleEmfRecord(Type, Record);
      // The end record is handled first and then stops the walk, so bytes after it are never
      // looked at and cannot raise an error.
      return Type != EMR_EOF;
    });
    if (bad != std::string_view::npos) {
      uint32_t type;
      // Reading the type is within bounds: the walk reports an offset only after finding at least
      // 8 bytes there.
      std::memcpy(&type, MetaFile.data() + bad, 4);
      throw EPdfInvalidValue(std::string_view("EMF record " + std::to_string(type) + " at offset " +
                                              std::to_string(bad) + " has a bad size"));
    }
  } catch (...) {
    // Keeps GSave and GRestore paired when a record fails, so the caller's later drawing is not
    // left inside the picture's graphics state.
    Canvas.GRestore();
    throw;
  }
  Canvas.GRestore();
}

}  // namespace tarnel
