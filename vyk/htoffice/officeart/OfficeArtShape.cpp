#include "vyk/htoffice/officeart/OfficeArtShape.h"

#include <algorithm>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htoffice/OfficeDocument.h"
#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/officeart/OfficeArtShapes.h"
#include "vyk/htutils/ColorUtils.h"
#include "vyk/htutils/Colors.h"

namespace vyk {

namespace {

// Record types of a shape container ([MS-ODRAW] 2.2.14) and of PowerPoint client data
// ([MS-PPT] 2.7.4 ShapeClientData).
constexpr uint16_t kFSPGR = 0xF009;
constexpr uint16_t kFSP = 0xF00A;
constexpr uint16_t kFOPT = 0xF00B;
constexpr uint16_t kClientTextbox = 0xF00D;
constexpr uint16_t kChildAnchor = 0xF00F;
constexpr uint16_t kClientAnchor = 0xF010;
constexpr uint16_t kClientData = 0xF011;
constexpr uint16_t kSecondaryFOPT = 0xF121;
constexpr uint16_t kTertiaryFOPT = 0xF122;
constexpr uint16_t kExternalObjectRefAtom = 0x0BC1;
constexpr uint16_t kPlaceholderAtom = 0x0BC3;
constexpr uint16_t kShapeFlagsAtom = 0x0BDB;
constexpr uint16_t kShapeFlags10Atom = 0x0BDC;

// OfficeArtCOLORREF flag bits.
constexpr uint32_t kSysIndexFlag = 0x10000000;
constexpr uint32_t kSchemeIndexFlag = 0x08000000;
constexpr int32_t kSystemColorCount = 240;

void ReadRect(platform::TStream& Stream, TRect& Rect) {
  TRect r = Rect;
  if (ReadI32(Stream, r.Left) && ReadI32(Stream, r.Top) && ReadI32(Stream, r.Right) && ReadI32(Stream, r.Bottom))
    Rect = r;
}

// Master units (1/576 inch) to pixels, truncating toward zero.
int32_t ClientAnchorPx(int32_t V) { return V / 6; }

// The body holds at least N bytes of a fixed read.
bool Holds(const TOfficeArtRecordHeader& H, int64_t N) { return H.End - H.Start >= N; }

// A text box inset in pixels, less the border and not below 0; 0 for vertical text.
int32_t TextBoxInset(const TOfficeArtShape& Shape, uint16_t Id, int32_t Default, int32_t Border, bool Vertical) {
  if (Vertical) return 0;
  const TOfficeArtProperty* p = FindOfficeArtProperty(Shape.Properties, Id);
  return std::max(0, EmuToPx(p ? p->Value : Default) - Border);
}

String Decimal(int64_t N) { return platform::AsciiToString(std::to_string(N)); }

}  // namespace

uint32_t OfficeArtSystemColor(int32_t Index) {
  // The platform's palette answers opaque black past its named entries, as the
  // system does for an index it does not know.
  return Index >= 0 && Index < kSystemColorCount ? HtDefaultThemeColor(Index) : 0xFF000000u;
}

TOfficeArtShape::TOfficeArtShape(TOfficeObject* AOwner, TOfficeArtOwnerKind AOwnerKind)
    : Owner(AOwner), OwnerKind(AOwnerKind) {}

TOfficeArtShape::~TOfficeArtShape() = default;

void TOfficeArtShape::ReadRecords(platform::TStream& Stream, int64_t End) {
  TOfficeArtRecordHeader h;
  while (Stream.Position() < End) {
    if (!ReadOfficeArtRecordHeader(Stream, End, h)) break;
    bool skip = true;
    switch (h.RecType) {
      case kFSPGR:
        if (Holds(h, 16)) {
          ReadRect(Stream, GroupRect);
          skip = false;
        }
        break;
      case kFSP:
        if (Holds(h, 8)) {
          uint32_t id = ShapeId, flags = ShapeFlags;
          if (ReadU32(Stream, id) && ReadU32(Stream, flags)) {
            ShapeId = id;
            ShapeFlags = flags;
          }
          ShapeType = h.Instance();
          skip = false;
        }
        break;
      case kFOPT:
      case kSecondaryFOPT:
      case kTertiaryFOPT:
        ReadOfficeArtProperties(Properties, Stream, h);
        break;
      case kClientTextbox:
        if (h.Length >= 8) {
          ReadClientTextbox(Stream, h.End - h.Start);
        } else if (h.Length == 4 && Holds(h, 4)) {
          uint32_t dropped = 0;
          ReadU32(Stream, dropped);
          skip = false;
        }
        break;
      case kChildAnchor:
        if (Holds(h, 16)) {
          ReadRect(Stream, ChildAnchor);
          skip = false;
        }
        break;
      case kClientAnchor:
        if (h.Length == 8 && h.Fits()) {
          int16_t top = 0, left = 0, right = 0, bottom = 0;
          if (ReadI16(Stream, top) && ReadI16(Stream, left) && ReadI16(Stream, right) && ReadI16(Stream, bottom))
            Anchor = {ClientAnchorPx(left), ClientAnchorPx(top), ClientAnchorPx(right), ClientAnchorPx(bottom)};
        } else if (h.Length == 16 && h.Fits()) {
          int32_t top = 0, left = 0, right = 0, bottom = 0;
          if (ReadI32(Stream, top) && ReadI32(Stream, left) && ReadI32(Stream, right) && ReadI32(Stream, bottom))
            Anchor = {ClientAnchorPx(left), ClientAnchorPx(top), ClientAnchorPx(right), ClientAnchorPx(bottom)};
        }
        break;
      case kClientData:
        if (h.Length >= 8) {
          ReadClientData(Stream, h.End - h.Start);
        } else if (h.Length == 4 && Holds(h, 4)) {
          uint32_t dropped = 0;
          ReadU32(Stream, dropped);
          skip = false;
        }
        break;
      default:
        break;
    }
    // A fixed read leaves the rest of a longer record to be read as records of its own,
    // as the format's readers always have; every other record ends at its length.
    if (skip) SkipToEnd(Stream, h.End);
    if (Stream.Position() <= h.Start - 8) break;
  }
  if (Text.empty()) {
    const TOfficeArtProperty* txid = FindOfficeArtProperty(Properties, kLTxid);
    if (txid && txid->Value >= 0) TakeOwnerText(txid->Value);
  }
}

void TOfficeArtShape::ReadClientData(platform::TStream& Stream, int64_t Length) {
  const int64_t end = Stream.Position() + std::max<int64_t>(Length, 0);
  TOfficeArtRecordHeader h;
  while (Stream.Position() < end) {
    if (!ReadOfficeArtRecordHeader(Stream, end, h)) break;
    switch (h.RecType) {
      case kExternalObjectRefAtom:
        if (Holds(h, 4)) ReadI32(Stream, OleObjectId);
        break;
      case kPlaceholderAtom:
        if (Holds(h, 8)) {
          TPptPlaceholderAtom a;
          if (ReadI32(Stream, a.Position) && ReadU8(Stream, a.PlacementId) && ReadU8(Stream, a.Size) &&
              ReadU8(Stream, a.Unused[0]) && ReadU8(Stream, a.Unused[1])) {
            Placeholder = a;
            HasPlaceholder = true;
          }
        }
        break;
      case kShapeFlagsAtom: {
        uint8_t flags = 0;
        if (Holds(h, 1) && ReadU8(Stream, flags)) ClientFlag1 = (flags & 0x01) != 0;
        break;
      }
      case kShapeFlags10Atom: {
        uint8_t flags = 0;
        if (Holds(h, 1) && ReadU8(Stream, flags)) ClientFlag2 = (flags & 0x04) != 0;
        break;
      }
      default:
        break;
    }
    SkipToEnd(Stream, h.End);
  }
  SkipToEnd(Stream, end);
}

int32_t TOfficeArtShape::GetBoolProp(uint16_t Id, int32_t Bit) const {
  if (Bit < 0 || Bit > 15) return -1;
  int32_t result = -1;
  for (const TOfficeArtProperty& p : Properties)
    if (p.Id == Id && (static_cast<uint32_t>(p.Value) >> (Bit + 16) & 1)) result = (p.Value >> Bit) & 1;
  return result;
}

bool TOfficeArtShape::GroupFlag(uint32_t Bits) const {
  const TOfficeArtProperty* p = FindOfficeArtProperty(Properties, kGroupBooleans);
  return p && (static_cast<uint32_t>(p->Value) & Bits) == Bits;
}

bool TOfficeArtShape::IsHidden() const { return GroupFlag(0x2 | 0x20000); }

bool TOfficeArtShape::IsUserDrawn() const { return GroupFlag(0x400 | 0x4000000); }

bool TOfficeArtShape::IsBehindText() const {
  if (GroupFlag(0x20 | 0x200000)) return true;
  return GetBoolProp(kGroupBooleans, 5) == 1 && IsWordArt();
}

bool TOfficeArtShape::IsWordArt() const {
  // A shape without the geometry-text flags counts as WordArt by its type alone.
  return ShapeType >= 136 && ShapeType <= 175 && GetBoolProp(kGeoTextBooleans, 14) != 0;
}

int32_t TOfficeArtShape::MasterShapeId() const {
  for (const TOfficeArtProperty& p : Properties)
    if (p.Id == kHspMaster) return p.Value;
  return 0;
}

uint32_t TOfficeArtShape::ResolveColor(int32_t Value, TOfficeObject* AOwner) const {
  return ResolveColorAt(Value, AOwner, 0);
}

uint32_t TOfficeArtShape::ColorProp(TOfficeObject* AOwner, uint16_t Id, uint16_t Fallback) const {
  return ColorPropAt(AOwner, Id, Fallback, 0);
}

uint32_t TOfficeArtShape::ResolveColorAt(int32_t Value, TOfficeObject* AOwner, int32_t Depth) const {
  const uint32_t v = static_cast<uint32_t>(Value);
  const uint32_t plain = HtSwapRB(v & 0x00FFFFFF) | 0xFF000000u;
  if ((v >> 24) == 0xFF) return 0;
  if (v & kSysIndexFlag) {
    const int32_t index = static_cast<int32_t>(v & 0xFFFF);
    if (index < kSystemColorCount) return OfficeArtSystemColor(index);
    // Deliberately bounded: a fill colour that names the fill colour would recurse for ever.
    if (Depth >= kMaxColorIndirection) return 0;
    switch (index) {
      case 0xF0: return ColorPropAt(AOwner, kFillColor, 0, Depth + 1);
      case 0xF1: return ColorPropAt(AOwner, kLineColor, kFillColor, Depth + 1);
      case 0xF3: return ColorPropAt(AOwner, kShadowColor, 0, Depth + 1);
      case 0xF5: return ColorPropAt(AOwner, kFillBackColor, 0, Depth + 1);
      case 0xF6: return ColorPropAt(AOwner, kLineBackColor, 0, Depth + 1);
      case 0xF7: return ColorPropAt(AOwner, kFillColor, kLineColor, Depth + 1);
      default: return plain;
    }
  }
  if (v & kSchemeIndexFlag) {
    if (!AOwner) return 0;
    return HtSwapRB(AOwner->GetColor(static_cast<int32_t>(v & 0xFF))) | 0xFF000000u;
  }
  return plain;
}

uint32_t TOfficeArtShape::ColorPropAt(TOfficeObject* AOwner, uint16_t Id, uint16_t Fallback, int32_t Depth) const {
  const TOfficeArtProperty* p = FindOfficeArtProperty(Properties, Id);
  if (!p && Fallback != 0) p = FindOfficeArtProperty(Properties, Fallback);
  return p ? ResolveColorAt(p->Value, AOwner, Depth) : 0;
}

TShapeVPositionAnchor TOfficeArtShape::VPositionAnchor() const {
  const TOfficeArtProperty* rel = FindOfficeArtProperty(Properties, kPosRelV);
  if (!rel) return TShapeVPositionAnchor::vaParagraph;
  const TOfficeArtProperty* pos = FindOfficeArtProperty(Properties, kPosV);
  const int32_t posv = pos ? pos->Value : 0;
  switch (rel->Value) {
    case 1:
      if (posv == 3) return TShapeVPositionAnchor::vaBottomMargin;
      return posv == 0 ? TShapeVPositionAnchor::vaPage : TShapeVPositionAnchor::vaTopMargin;
    case 2:
      return posv == 3 ? TShapeVPositionAnchor::vaBottomMargin : TShapeVPositionAnchor::vaPage;
    case 4:
      return TShapeVPositionAnchor::vaLine;
    default:
      return TShapeVPositionAnchor::vaParagraph;
  }
}

void TOfficeArtShape::SetRelativePosition(int32_t A, int32_t B, int32_t C, int32_t D) {
  HRelativeTo = VRelativeTo = 0;
  RelativeA = RelativeB = RelativeC = RelativeD = 0;
  if (!IsWordArt()) return;
  const TOfficeArtProperty* posh = FindOfficeArtProperty(Properties, kPosH);
  const TOfficeArtProperty* posrelh = FindOfficeArtProperty(Properties, kPosRelH);
  const TOfficeArtProperty* posv = FindOfficeArtProperty(Properties, kPosV);
  const TOfficeArtProperty* posrelv = FindOfficeArtProperty(Properties, kPosRelV);
  if (!posh || !posrelh || !posv || !posrelv) return;
  const auto marginOrPage = [](int32_t V) { return V == 0 || V == 1; };
  if (posh->Value != 2 || posv->Value != 2 || !marginOrPage(posrelh->Value) || !marginOrPage(posrelv->Value)) return;
  HRelativeTo = static_cast<uint8_t>(posrelh->Value + 1);
  VRelativeTo = static_cast<uint8_t>(posrelv->Value + 1);
  RelativeA = A;
  RelativeB = B;
  RelativeC = C;
  RelativeD = D;
}

String ColorRefToHtml(uint32_t Value) { return HtColorToHTML(HtSwapRB(Value & 0x00FFFFFF) | 0xFF000000u); }

String TextBoxFrameCss(const TOfficeArtShape* Shape, int32_t BorderWidth, int32_t Width, int32_t Height) {
  if (!Shape) return {};
  const TOfficeArtProperty* flow = FindOfficeArtProperty(Shape->Properties, TOfficeArtShape::kTxflTextFlow);
  const bool vertical = flow && flow->Value != 0;
  const int32_t b = BorderWidth;
  int32_t left = TextBoxInset(*Shape, TOfficeArtShape::kDxTextLeft, 91440, b, vertical);
  int32_t top = TextBoxInset(*Shape, TOfficeArtShape::kDyTextTop, 45720, b, vertical);
  int32_t right = TextBoxInset(*Shape, TOfficeArtShape::kDxTextRight, 91440, b, vertical);
  int32_t bottom = TextBoxInset(*Shape, TOfficeArtShape::kDyTextBottom, 45720, b, vertical);
  if (!(static_cast<int64_t>(top) + bottom + 2 * static_cast<int64_t>(b) < Height)) top = bottom = 0;
  if (!(static_cast<int64_t>(left) + right + 2 * static_cast<int64_t>(b) < Width)) left = right = 0;
  String css = u"box-sizing:border-box;padding:" + Decimal(top) + u"px " + Decimal(right) + u"px " +
               Decimal(bottom) + u"px " + Decimal(left) + u"px;";
  if (Shape->GetBoolProp(TOfficeArtShape::kFillBooleans, 4) != 0) {
    const TOfficeArtProperty* type = FindOfficeArtProperty(Shape->Properties, TOfficeArtShape::kFillType);
    const bool pictureLike = type && (type->Value == 2 || type->Value == 3 || type->Value == 9);
    if (!pictureLike) {
      const TOfficeArtProperty* fill = FindOfficeArtProperty(Shape->Properties, TOfficeArtShape::kFillColor);
      uint32_t colour = fill ? Shape->ResolveColor(fill->Value, nullptr) : 0xFFFFFFFFu;
      if (const TOfficeArtProperty* opacity = FindOfficeArtProperty(Shape->Properties, TOfficeArtShape::kFillOpacity))
        colour = HtApplyOpacity(colour, static_cast<float>(FixedToFloat(opacity->Value)));
      if (colour > 0x00FFFFFFu) css += u"background-color:" + HtColorToHTML(colour) + u";";
    }
  }
  if (!vertical && Shape->GetBoolProp(TOfficeArtShape::kTextBooleans, 1) != 1) css += u"overflow-y:hidden;";
  return css;
}

}  // namespace vyk
