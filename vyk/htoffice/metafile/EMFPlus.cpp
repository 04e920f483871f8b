// EMF+ records of THtEMFImage: the records GDI+ writes inside EMF comments, read in
// the same pass as the EMF records so that both appear in file order. Objects
// (brushes, pens, paths, fonts, images, nested metafiles), rectangles, polygons,
// ellipses, paths, strings, images and the world transform. Layouts: [MS-EMFPLUS]
// 2.3 (records), 2.2.1 (objects), 2.2.2.37 (relative points).
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htcanvas/CanvasMath.h"
#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htcanvas/ImageDrawing.h"
#include "vyk/htcanvas/SVGWriter.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/metafile/EMFBitmapHelpers.h"
#include "vyk/htoffice/metafile/EMFImage.h"
#include "vyk/htoffice/metafile/MetafileReader.h"
#include "vyk/htutils/Digests.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

// EMF+ record types ([MS-EMFPLUS] 2.1.1.1).
enum : uint16_t {
  EmfPlusHeader = 0x4001, EmfPlusObject = 0x4008, EmfPlusFillRects = 0x400A, EmfPlusDrawRects = 0x400B,
  EmfPlusFillPolygon = 0x400C, EmfPlusFillEllipse = 0x400E, EmfPlusFillPath = 0x4014, EmfPlusDrawImage = 0x401A,
  EmfPlusDrawImagePoints = 0x401B, EmfPlusDrawString = 0x401C, EmfPlusSetWorldTransform = 0x402A,
  EmfPlusResetWorldTransform = 0x402B, EmfPlusMultiplyWorldTransform = 0x402C, EmfPlusScaleWorldTransform = 0x402E,
  EmfPlusSetPageTransform = 0x4030,
};

// Object kinds of EmfPlusObject's flags.
enum : uint32_t { kBrush = 1, kPen = 2, kPath = 3, kImage = 5, kFont = 6 };

// Flags of records and of path objects: points as 16-bit pairs, or relative as
// compact integers; a record's brush field holding the colour itself; an object
// continued in the next record; a transform record's matrix post-multiplied, which
// applies it before the world transform.
constexpr uint32_t kCompressed = 0x4000, kRelative = 0x0800, kSolidColor = 0x8000, kContinued = 0x8000,
                   kPostMultiply = 0x2000;
// Points of a path object added up as single-precision steps.
constexpr uint32_t kFloatSteps = 0x20000;
// Point types of a path object: the kind in the low bits, and the end of a figure.
constexpr uint8_t kPointKind = 0x0F, kCloseFigure = 0x80;
// Metafile images nested deeper than this inside each other are not converted.
constexpr int32_t kMaxNestedPictures = 4;

// Records that draw shapes and text, which the EMF records of a dual file draw again.
bool DrawnTwiceInDualFile(uint16_t Type) {
  switch (Type) {
    case EmfPlusFillRects: case EmfPlusDrawRects: case EmfPlusFillPolygon: case EmfPlusFillEllipse:
    case EmfPlusFillPath: case EmfPlusDrawString:
      return true;
    default:
      return false;
  }
}

uint32_t U32At(std::span<const uint8_t> B, size_t At) {
  uint32_t v = 0;
  if (At + 4 <= B.size()) std::memcpy(&v, B.data() + At, 4);
  return v;
}

float F32At(std::span<const uint8_t> B, size_t At) {
  float v = 0;
  if (At + 4 <= B.size()) std::memcpy(&v, B.data() + At, 4);
  return v;
}

// [MS-EMFPLUS] 2.2.2.21 and 2.2.2.22: an EmfPlusInteger7 (one byte, the high bit
// clear) or an EmfPlusInteger15 (two bytes, the high bit of the first set).
int32_t CompactInteger(TMetafileReader& R) {
  const uint8_t first = R.U8();
  if (!(first & 0x80)) return (first & 0x40) ? int32_t{first} - 0x80 : int32_t{first};
  const int32_t v = ((first & 0x7F) << 8) | R.U8();
  return (v & 0x4000) ? v - 0x8000 : v;
}

// Count points as Flags say: relative compact integers (each from the one before),
// 16-bit pairs, single-precision steps added up, or single-precision pairs.
std::vector<TPointF> ReadPoints(TMetafileReader& R, uint32_t Count, uint32_t Flags) {
  const uint64_t least = (Flags & kFloatSteps) ? 8 : (Flags & kRelative) ? 2 : (Flags & kCompressed) ? 4 : 8;
  if (!R.Holds(uint64_t{Count} * least)) throw ERecordOverrun();
  std::vector<TPointF> points(Count);
  TPointF at{0, 0};
  for (TPointF& p : points) {
    if (Flags & kFloatSteps) {
      at.X += R.F32();
      at.Y += R.F32();
      p = at;
    } else if (Flags & kRelative) {
      at.X += static_cast<float>(CompactInteger(R));
      at.Y += static_cast<float>(CompactInteger(R));
      p = at;
    } else if (Flags & kCompressed) {
      p.X = R.I16();
      p.Y = R.I16();
    } else {
      p.X = R.F32();
      p.Y = R.F32();
    }
  }
  return points;
}

// A rectangle (x, y, width, height) as 16-bit values or single-precision ones.
TRectF ReadRect(TMetafileReader& R, uint16_t Flags) {
  float x, y, w, h;
  if (Flags & kCompressed) {
    x = R.I16();
    y = R.I16();
    w = R.I16();
    h = R.I16();
  } else {
    x = R.F32();
    y = R.F32();
    w = R.F32();
    h = R.F32();
  }
  return {x, y, x + w, y + h};
}

String Num(double V) { return HtFloatToStr(V, 2); }

// The share of the foreground colour in a hatch brush's average colour.
float HatchWeight(uint32_t Style) {
  switch (Style) {
    case 0: case 1: case 2: case 3: case 4: case 11: return 0.4f;
    case 6: return 0.05f;
    case 7: return 0.1f;
    case 8: return 0.2f;
    case 9: case 18: case 19: case 24: case 25: return 0.25f;
    case 10: return 0.3f;
    case 13: return 0.6f;
    case 14: return 0.7f;
    case 15: case 20: case 21: case 22: case 23: return 0.75f;
    case 16: return 0.8f;
    case 17: return 0.9f;
    default: return 0.5f;
  }
}

}  // namespace

// --- objects ---

uint32_t TEmfPlusObject::BrushColor() const {
  if (Bytes.size() <= 11) return 0;
  switch (U32At(Bytes, 4)) {
    case 0:  // solid
      return U32At(Bytes, 8);
    case 1:  // hatch: the average of its two colours
      return BlendColors(U32At(Bytes, 12), U32At(Bytes, 16), HatchWeight(U32At(Bytes, 8)));
    default:
      return 0;
  }
}

String TEmfPlusObject::FontFamily() const {
  if (Bytes.size() <= 24) return {};
  const uint64_t length = std::min<uint64_t>(U32At(Bytes, 20), (Bytes.size() - 24) / 2);
  String out(static_cast<size_t>(length), u'\0');
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char16_t>(Bytes[24 + 2 * i] | (Bytes[25 + 2 * i] << 8));
  return out;
}

float TEmfPlusObject::FontSizePx() const {
  if (Bytes.size() < 12) return 1;
  const float size = F32At(Bytes, 4);
  switch (U32At(Bytes, 8)) {
    case 3: return size * 96 / 72;       // point
    case 4: return size * 96;            // inch
    case 5: return size * 96 / 300;      // document
    case 6: return size * 96 / 25.4f;    // millimetre
    default: return size;
  }
}

uint16_t TEmfPlusObject::FontStyle() const {
  if (Bytes.size() < 16) return 0;
  return static_cast<uint16_t>(U32At(Bytes, 12) & 15);
}

const TEmfPlusObject* THtEMFImage::PlusEntry(uint32_t Id) const {
  return Id < FPlusObjects.size() ? &FPlusObjects[Id] : nullptr;
}

uint32_t THtEMFImage::PlusFillColor(uint16_t Flags, uint32_t Brush) const {
  if (Flags & kSolidColor) return Brush;
  const TEmfPlusObject* o = PlusEntry(Brush);
  return o ? o->BrushColor() : 0;
}

// --- the record loop ---

void THtEMFImage::ReadEmfPlusRecords(TMetafileReader& R, uint64_t Count) {
  const size_t end = R.Position() + static_cast<size_t>(std::min<uint64_t>(Count, R.Remaining()));
  size_t pos = R.Position();
  while (pos < end) {
    TMetafileReader head(FBytes, pos, end);
    const uint16_t type = head.U16(), flags = head.U16();
    const uint32_t size = head.U32();
    if (size < 8) throw EHtOfficeFileCorrupted(std::string_view("Incorrect EMFPlus: zero length record"));
    if (size > end - pos) throw ERecordOverrun();
    TMetafileReader record(FBytes, pos, pos + size);
    record.Skip(8);
    if (!(FPlusDual && DrawnTwiceInDualFile(type))) EmfPlusRecord(type, flags, record);
    pos += size;
  }
}

void THtEMFImage::EmfPlusRecord(uint16_t Type, uint16_t Flags, TMetafileReader& R) {
  switch (Type) {
    case EmfPlusHeader:
      if (Flags & 1) FPlusDual = true;
      break;
    case EmfPlusObject:
      PlusObject(Flags, R);
      break;
    case EmfPlusFillRects:
      PlusFillRects(Flags, R);
      break;
    case EmfPlusDrawRects:
      PlusDrawRects(Flags, R);
      break;
    case EmfPlusFillPolygon:
      PlusFillPolygon(Flags, R);
      break;
    case EmfPlusFillEllipse:
      PlusFillEllipse(Flags, R);
      break;
    case EmfPlusFillPath:
      PlusFillPath(Flags, R);
      break;
    case EmfPlusDrawImage:
      PlusDrawImage(Flags, R);
      break;
    case EmfPlusDrawImagePoints:
      PlusDrawImagePoints(Flags, R);
      break;
    case EmfPlusDrawString:
      PlusDrawString(Flags, R);
      break;
    case EmfPlusSetWorldTransform:
      PlusSetWorldTransform(R);
      break;
    case EmfPlusResetWorldTransform:
      FPlusWorld = HtIdentityMatrix();
      break;
    case EmfPlusMultiplyWorldTransform:
      PlusMultiplyWorldTransform(Flags, R);
      break;
    case EmfPlusScaleWorldTransform:
      PlusScaleWorldTransform(Flags, R);
      break;
    case EmfPlusSetPageTransform:
      PlusSetPageTransform(R);
      break;
    default:
      // Lines, arcs, curves, regions, clipping, containers, rendering settings and
      // the other records leave no mark.
      break;
  }
}

// --- object records ---

void THtEMFImage::PlusObject(uint16_t Flags, TMetafileReader& R) {
  const uint32_t id = Flags & 0xFF, kind = (Flags >> 8) & 0x7F;
  if (FPlusObjects.size() <= id) FPlusObjects.resize(id + 1);
  TEmfPlusObject& o = FPlusObjects[id];
  const uint32_t dataSize = R.U32();
  if (Flags & kContinued) {
    // One part of an object too large for a record: the whole size comes first, and
    // the record without the flag carries the last part.
    const uint32_t total = R.U32();
    const auto part = R.Bytes(std::min<uint64_t>(dataSize >= 4 ? dataSize - 4 : 0, R.Remaining()));
    if (o.PendingTotal != total) {
      o.Pending.clear();
      o.PendingTotal = total;
    }
    o.Pending.insert(o.Pending.end(), part.begin(), part.end());
    // Parts beyond the size they announced belong to no object.
    if (o.Pending.size() > total) {
      o.Pending.clear();
      o.PendingTotal = 0;
    }
    return;
  }
  const auto data = R.Bytes(std::min<uint64_t>(dataSize, R.Remaining()));
  if (o.PendingTotal != 0) {
    THtBytes whole = std::move(o.Pending);
    whole.insert(whole.end(), data.begin(), data.end());
    o.Pending = {};
    o.PendingTotal = 0;
    PlusStoreObject(o, kind, whole);
    return;
  }
  PlusStoreObject(o, kind, data);
}

void THtEMFImage::PlusStoreObject(TEmfPlusObject& O, uint32_t Kind, std::span<const uint8_t> Data) {
  // Deliberately an object replaces all the entry held, whatever its kind: the id
  // names the new object only.
  O.Bytes.clear();
  O.Svg.clear();
  switch (Kind) {
    case kBrush: case kPen: case kPath: case kFont:
      O.Bytes.assign(Data.begin(), Data.end());
      break;
    case kImage:
      PlusReadImageObject(O, Data);
      break;
    default:
      break;
  }
}

void THtEMFImage::PlusReadImageObject(TEmfPlusObject& O, std::span<const uint8_t> Data) {
  TMetafileReader r(Data, 0, Data.size());
  if (!r.Holds(8)) return;
  r.Skip(4);  // version
  const uint32_t type = r.U32();
  if (type == 1) {
    // EmfPlusBitmap: width, height, stride, pixel format, then the data's kind.
    if (!r.Holds(20)) return;
    const int32_t width = r.I32(), height = r.I32(), stride = r.I32();
    const uint32_t format = r.U32(), dataType = r.U32();
    const auto pixels = Data.subspan(r.Position());
    if (dataType == 1) {
      // A compressed bitmap holds a whole picture file.
      O.Bytes.assign(pixels.begin(), pixels.end());
      return;
    }
    // Deliberately raw pixels are made a PNG file first: as they stand they are no
    // picture any reader knows.
    std::unique_ptr<THtBitmapData> bitmap = PlusPixelsToBitmap(width, height, stride, format, pixels);
    const std::shared_ptr<IHtImageConverter> converter = THtDocumentConverter::ImageConverter();
    if (!bitmap || !converter) return;
    THtBytes png;
    if (converter->EncodePNG(*bitmap, png)) O.Bytes = std::move(png);
    return;
  }
  // A metafile: its kind and size; EMF ones (with or without EMF+) are converted.
  if (!r.Holds(8)) return;
  const uint32_t kind = r.U32(), size = r.U32();
  if ((kind != 3 && kind != 4 && kind != 5) || FNesting >= kMaxNestedPictures) return;
  THtEMFImage inner(r.Bytes(std::min<uint64_t>(size, r.Remaining())));
  inner.TextOnly = TextOnly;
  inner.FNesting = FNesting + 1;
  O.Svg = inner.ToSvg({}, u"");
}

// --- shapes ---

void THtEMFImage::PlusFillRects(uint16_t Flags, TMetafileReader& R) {
  R.Skip(4);  // DataSize
  const uint32_t brush = R.U32(), count = R.U32();
  if (!R.Holds(uint64_t{count} * ((Flags & kCompressed) ? 8 : 16))) throw ERecordOverrun();
  const String fill = HtColorToHTML(PlusFillColor(Flags, brush));
  TFastString& b = *FBody;
  for (uint32_t i = 0; i < count; ++i) {
    const TRectF r = FPlusWorld.TransformRect(ReadRect(R, Flags));
    b.Add(u"<rect x=\"").Add(Num(r.Left)).Add(u"\" y=\"").Add(Num(r.Top)).Add(u"\" width=\"");
    b.Add(Num(r.Right - r.Left)).Add(u"\" height=\"").Add(Num(r.Bottom - r.Top)).Add(u"\"  fill=\"").Add(fill);
    b.Add(u"\"/>");
  }
}

void THtEMFImage::PlusDrawRects(uint16_t Flags, TMetafileReader& R) {
  R.Skip(4);  // DataSize
  const uint32_t count = R.U32();
  if (!R.Holds(uint64_t{count} * ((Flags & kCompressed) ? 8 : 16))) throw ERecordOverrun();
  TFastString& b = *FBody;
  for (uint32_t i = 0; i < count; ++i) {
    const TRectF r = FPlusWorld.TransformRect(ReadRect(R, Flags));
    b.Add(u"<rect x=\"").Add(Num(r.Left)).Add(u"\" y=\"").Add(Num(r.Top)).Add(u"\" width=\"");
    b.Add(Num(r.Right - r.Left)).Add(u"\" height=\"").Add(Num(r.Bottom - r.Top));
    b.Add(u"\"  stroke=\"#000000\" fill=\"none\"/>");
  }
}

void THtEMFImage::PlusFillEllipse(uint16_t Flags, TMetafileReader& R) {
  R.Skip(4);  // DataSize
  const uint32_t brush = R.U32();
  const TRectF box = ReadRect(R, Flags);
  const TPointF p1 = FPlusWorld.TransformPoint(TPointF{box.Left, box.Top});
  const TPointF p2 = FPlusWorld.TransformPoint(TPointF{box.Right, box.Bottom});
  // Deliberately the radii are taken whole: a flipping transform must not make the
  // ellipse vanish.
  TFastString& b = *FBody;
  b.Add(u"<ellipse cx=\"").Add(Num(p1.X + (p2.X - p1.X) / 2)).Add(u"\" cy=\"").Add(Num(p1.Y + (p2.Y - p1.Y) / 2));
  b.Add(u"\" rx=\"").Add(Num(std::fabs(p2.X - p1.X) / 2)).Add(u"\" ry=\"").Add(Num(std::fabs(p2.Y - p1.Y) / 2));
  b.Add(u"\" fill=\"").Add(HtColorToHTML(PlusFillColor(Flags, brush))).Add(u"\"/>");
}

void THtEMFImage::PlusWritePath(const std::vector<TPointF>& Points, std::span<const uint8_t> Types,
                                uint32_t Color) {
  if (Points.empty()) return;
  THtSVGWriter path(4096);
  bool diagonal = false;
  TPointF last{};
  for (size_t i = 0; i < Points.size(); ++i) {
    const TPointF p = FPlusWorld.TransformPoint(Points[i]);
    // A point of no kind starts a new figure; lines and curve points alike are lines.
    const bool line = i > 0 && (Types.empty() || (Types[i] & kPointKind) != 0);
    if (line) {
      path.LineTo(p.X, p.Y);
      diagonal = diagonal || (p.X != last.X && p.Y != last.Y);
    } else {
      path.Move(p.X, p.Y);
    }
    if (!Types.empty() && (Types[i] & kCloseFigure)) path.Z();
    last = p;
  }
  path.Z();
  const String data = path.AsString();
  if (!WithinOutputBudget(data.size())) return;
  TFastString& b = *FBody;
  b.Add(u"<path ");
  if (!diagonal) b.Add(u"style=\"shape-rendering: crispEdges\" ");
  b.Add(u"fill=\"").Add(HtColorToHTML(Color)).Add(u"\" d=\"").Add(data).Add(u"\"/>");
}

void THtEMFImage::PlusFillPolygon(uint16_t Flags, TMetafileReader& R) {
  R.Skip(4);  // DataSize
  const uint32_t brush = R.U32(), count = R.U32();
  const std::vector<TPointF> points = ReadPoints(R, count, Flags);
  PlusWritePath(points, {}, PlusFillColor(Flags, brush));
}

void THtEMFImage::PlusFillPath(uint16_t Flags, TMetafileReader& R) {
  R.Skip(4);  // DataSize
  const uint32_t brush = R.U32();
  const TEmfPlusObject* o = PlusEntry(Flags & 0xFF);
  if (!o || o->Bytes.size() < 12) return;
  // EmfPlusPath: version, point count, point flags, the points, their types.
  const THtBytes& bytes = o->Bytes;
  TMetafileReader path(bytes, 0, bytes.size());
  path.Skip(4);
  const uint32_t count = path.U32(), flags = path.U32();
  if (count == 0) return;
  std::vector<TPointF> points;
  std::span<const uint8_t> types;
  try {
    points = ReadPoints(path, count, flags);
    types = path.Bytes(count);
  } catch (const ERecordOverrun&) {
    // A path object shorter than its count says draws nothing.
    return;
  }
  PlusWritePath(points, types, PlusFillColor(Flags, brush));
}

// --- text ---

void THtEMFImage::PlusDrawString(uint16_t Flags, TMetafileReader& R) {
  R.Skip(4);  // DataSize
  const uint32_t brush = R.U32();
  R.Skip(4);  // the string format, not consulted
  const uint32_t length = R.U32();
  const float left = R.F32(), top = R.F32();
  R.Skip(8);  // the layout box's width and height
  const auto units = R.Bytes(uint64_t{length} * 2);
  String text(length, u'\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(units[2 * i] | (units[2 * i + 1] << 8));
  const uint32_t color = PlusFillColor(Flags, brush);
  static const TEmfPlusObject kNoFont;
  const TEmfPlusObject* font = PlusEntry(Flags & 0xFF);
  if (!font) font = &kNoFont;
  const TPointF p = FPlusWorld.TransformPoint(TPointF{left, top});
  const float size = font->FontSizePx();
  const uint16_t style = font->FontStyle();
  TFastString& b = *FBody;
  b.Add(u"<text x=\"").Add(int64_t{HtRoundToInt(p.X)}).Add(u"\" y=\"").Add(int64_t{HtRoundToInt(p.Y)});
  // Deliberately the first line hangs below the layout box's top, as the converter's
  // top-aligned EMF text does: with the top as its baseline the text would stand
  // above its box.
  b.Add(u"\" dy=\"").Add(Num(size * 0.8)).Add(u"\" font-family=\"").Add(HtSvgEscape(font->FontFamily()));
  b.Add(u"\" style=\"");
  if (style & kEmfBold) b.Add(u"font-weight:bold;");
  if (style & kEmfItalic) b.Add(u"font-style:italic;");
  if (style & kEmfUnderline) b.Add(u"text-decoration:underline;");
  if (style & kEmfStrikeOut) b.Add(u"text-decoration:line-through;");
  b.Add(u"fill:").Add(HtColorToHTML(color)).Add(u";font-size: ").Add(Num(size)).Add(u"px\">");
  // Deliberately escaped for XML, not with the named entities of HTML: the picture must
  // stay well-formed wherever it goes.
  b.Add(HtSvgEscape(text)).Add(u"</text>");
}

// --- images ---

void THtEMFImage::PlusWriteImage(const TEmfPlusObject& O, const TRectF& Dest) {
  const int32_t x = HtRoundToInt(Dest.Left), y = HtRoundToInt(Dest.Top);
  TFastString& b = *FBody;
  if (!O.Svg.empty()) {
    // A metafile image: its svg becomes a group, moved to the box and scaled by the
    // box's width over the picture's own.
    const size_t headEnd = O.Svg.find(u'>');
    const String width = SvgAttrValue(std::u16string_view(O.Svg).substr(0, headEnd), u"width");
    int64_t own = 0;
    for (char16_t c : width) {
      if (c < u'0' || c > u'9' || own > INT32_MAX) break;
      own = own * 10 + (c - u'0');
    }
    if (own <= 0 || headEnd == String::npos || !O.Svg.ends_with(u"</svg>")) return;
    const std::u16string_view inside =
        std::u16string_view(O.Svg).substr(headEnd + 1, O.Svg.size() - headEnd - 1 - 6);
    if (!WithinOutputBudget(inside.size())) return;
    const String scale = HtFloatToStr((Dest.Right - Dest.Left) / static_cast<double>(own), 4);
    b.Add(u"<g transform=\"translate(").Add(int64_t{x}).Add(u", ").Add(int64_t{y}).Add(u") scale(").Add(scale);
    b.Add(u", ").Add(scale).Add(u")\">").Add(inside).Add(u"</g>");
    return;
  }
  // The bytes, not the kind the EMF+ image names, say what a reader is given.
  const std::u16string_view mediaType = THtImage::RasterMediaType(O.Bytes);
  if (mediaType.empty() || !WithinOutputBudget(O.Bytes.size() * 4 / 3 + 200)) return;
  b.Add(u"<image x=\"").Add(int64_t{x}).Add(u"\" y=\"").Add(int64_t{y}).Add(u"\" width=\"");
  b.Add(int64_t{HtRoundToInt(Dest.Right - Dest.Left)}).Add(u"\" height=\"");
  b.Add(int64_t{HtRoundToInt(Dest.Bottom - Dest.Top)});
  b.Add(u"\" preserveAspectRatio=\"none\" xlink:href=\"data:").Add(mediaType).Add(u";base64,");
  b.Add(HtBase64Encode(O.Bytes));
  b.Add(u"\"/>");
}

void THtEMFImage::PlusDrawImage(uint16_t Flags, TMetafileReader& R) {
  FPlusImageDrawn = true;
  const TEmfPlusObject* o = PlusEntry(Flags & 0xFF);
  if (!o) return;
  R.Skip(4 + 4 + 4 + 16);  // DataSize, image attributes, source unit, source box
  const TRectF dest = ReadRect(R, Flags);
  // Unlike a metafile image drawn to points, one drawn to a box is left out here.
  if (!o->Svg.empty()) return;
  // Deliberately the box goes through the world transform, as for images drawn to
  // points: GDI+ transforms every drawing.
  PlusWriteImage(*o, FPlusWorld.TransformRect(dest));
}

void THtEMFImage::PlusDrawImagePoints(uint16_t Flags, TMetafileReader& R) {
  FPlusImageDrawn = true;
  const TEmfPlusObject* o = PlusEntry(Flags & 0xFF);
  if (!o) return;
  R.Skip(4 + 4 + 4 + 16);  // DataSize, image attributes, source unit, source box
  const uint32_t count = R.U32();
  if (count < 3) return;
  std::vector<TPointF> p = ReadPoints(R, 3, Flags);
  if (!(Flags & (kCompressed | kRelative)))
    for (TPointF& q : p) q = {static_cast<float>(HtRoundToInt(q.X)), static_cast<float>(HtRoundToInt(q.Y))};
  // The upper-left, upper-right and lower-left corners.
  PlusWriteImage(*o, FPlusWorld.TransformRect(TRectF{p[0].X, p[0].Y, p[1].X, p[2].Y}));
}

// --- transforms ---

void THtEMFImage::PlusSetWorldTransform(TMetafileReader& R) {
  R.Skip(4);  // DataSize
  const float a11 = R.F32(), a12 = R.F32(), a21 = R.F32(), a22 = R.F32(), a31 = R.F32(), a32 = R.F32();
  FPlusWorld.Init(a11, a12, a21, a22, a31, a32);
  FPlusWorld.UpdateFlags();
}

void THtEMFImage::PlusCompose(uint16_t Flags, THtMatrixData M) {
  M.UpdateFlags();
  // THtMatrixData::Multiply applies its argument first.
  if (Flags & kPostMultiply) {
    FPlusWorld.Multiply(M);
  } else {
    M.Multiply(FPlusWorld);
    FPlusWorld = M;
  }
}

void THtEMFImage::PlusMultiplyWorldTransform(uint16_t Flags, TMetafileReader& R) {
  R.Skip(4);  // DataSize
  THtMatrixData m;
  const float a11 = R.F32(), a12 = R.F32(), a21 = R.F32(), a22 = R.F32(), a31 = R.F32(), a32 = R.F32();
  m.Init(a11, a12, a21, a22, a31, a32);
  PlusCompose(Flags, m);
}

void THtEMFImage::PlusScaleWorldTransform(uint16_t Flags, TMetafileReader& R) {
  R.Skip(4);  // DataSize
  const float sx = R.F32(), sy = R.F32();
  THtMatrixData m = HtIdentityMatrix();
  m.Init(sx, 0, 0, sy, 0, 0);
  PlusCompose(Flags, m);
}

void THtEMFImage::PlusSetPageTransform(TMetafileReader& R) {
  // The page unit and scale play no part: EMF+ coordinates go through the world
  // transform alone.
  R.Skip(4);  // DataSize
  R.F32();
}

}  // namespace vyk
