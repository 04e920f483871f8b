/*
 * Picks the colour space class for a PDF colour space object and converts component values to
 * 32-bit colours. CreateColorSpace resolves the object, matches its family name and builds the
 * space through Made; an Indexed space calls it again for its base, under a per-thread depth
 * limit. Colours travel as packed values with the first component in the lowest byte, which
 * ConvertColor turns into the result. Create must run before any conversion, since it sets the
 * document, component count or palette that the conversions use.
 */
#include "vyk/htoffice/pdf/PDFColorSpace.h"

#include <cmath>
#include <span>

#include "vyk/htcanvas/CanvasErrors.h"
#include "vyk/htoffice/pdf/PDFArray.h"
#include "vyk/htoffice/pdf/PDFCalRGBColorSpace.h"
#include "vyk/htoffice/pdf/PDFReaderUtils.h"
#include "vyk/htoffice/pdf/PDFStreamObject.h"
#include "vyk/htoffice/pdf/PDFTintColorSpace.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

// Counts the CreateColorSpace calls now nested on this thread.
thread_local int32_t tColorSpaceDepth = 0;

// Undoes the count on every way out, including an EInvalidCast thrown from a Create further down.
// A copy would decrement without having incremented, hence no copying.
class TColorSpaceDepthGuard {
 public:
  TColorSpaceDepthGuard() { ++tColorSpaceDepth; }
  ~TColorSpaceDepthGuard() { --tColorSpaceDepth; }
  TColorSpaceDepthGuard(const TColorSpaceDepthGuard&) = delete;
  TColorSpaceDepthGuard& operator=(const TColorSpaceDepthGuard&) = delete;
};

// Construction and Create are separate steps; if Create throws, the unique_ptr frees the
// half-built space.
template <class T>
std::unique_ptr<TPDFColorSpace> Made(TPDFObject* AObject, TPDFDocument* Document) {
  auto space = std::make_unique<T>();
  space->Create(AObject, Document);
  return space;
}

}  // namespace

// Lives beside the families it makes, so that it needs none of the font code of the
// other shared helpers.
std::unique_ptr<TPDFColorSpace> CreateColorSpace(TPDFDocument* Document, TPDFObject* CSObject, int32_t DefaultKind) {
  TColorSpaceDepthGuard depth;
  TPDFObject* cs = CSObject ? PdfResolve(CSObject) : nullptr;
  // The guard has already counted this call, so kPdfMaxColorSpaceDepth nested calls are served and
  // the next gets DeviceRGB. This ends the recursion of an Indexed space that names itself as its
  // base.
  if (tColorSpaceDepth > kPdfMaxColorSpaceDepth) return Made<TPDFDeviceRGBColorSpace>(nullptr, Document);
  if (!CSObject) {
    // DefaultKind matters only when there is no object at all; a kind outside 1 to 4 ends in the
    // DeviceRGB at the bottom.
    switch (DefaultKind) {
      case 1: return Made<TPDFDeviceRGBColorSpace>(nullptr, Document);
      case 2: return Made<TPDFDeviceGrayColorSpace>(nullptr, Document);
      case 3: return Made<TPDFDeviceCMYKColorSpace>(nullptr, Document);
      case 4: return Made<TPDFPatternColorSpace>(nullptr, Document);
      default: break;
    }
  } else if (auto* array = PdfCast<TPDFArray>(cs)) {
    TPDFObject* first = array->Items(0);
    const std::string family = first ? first->AsString() : std::string();
    // ICCBased and the Cal families get just their parameter, item 1. Indexed needs the whole
    // array, as its Create reads items 1 to 3.
    if (family == "ICCBased") return Made<TPDFICCColorSpace>(array->Items(1), Document);
    if (family == "Separation") return Made<TPDFSeparationColorSpace>(array, Document);
    if (family == "Indexed") return Made<TPDFIndexedColorSpace>(array, Document);
    if (family == "Pattern") return Made<TPDFPatternColorSpace>(array, Document);
    if (family == "CalRGB") return Made<TPDFCalRGBColorSpace>(array->Items(1), Document);
    if (family == "CalGray") return Made<TPDFCalGrayColorSpace>(array->Items(1), Document);
    if (family == "DeviceN" && PdfCast<TPDFArray>(array->Items(1))) return Made<TPDFDeviceNColorSpace>(array, Document);
  } else if (auto* name = PdfCast<TPDFNameObject>(cs)) {
    const std::string& family = name->Name();
    // Without a stream the ICC space keeps its default of three components.
    if (family == "ICCBased") return Made<TPDFICCColorSpace>(nullptr, Document);
    if (family == "DeviceRGB") return Made<TPDFDeviceRGBColorSpace>(nullptr, Document);
    if (family == "DeviceGray") return Made<TPDFDeviceGrayColorSpace>(nullptr, Document);
    if (family == "DeviceCMYK") return Made<TPDFDeviceCMYKColorSpace>(nullptr, Document);
    if (family == "Pattern") return Made<TPDFPatternColorSpace>(nullptr, Document);
  }
  // Unknown families and a DeviceN without an array of names end here, so the result is never
  // null.
  return Made<TPDFDeviceRGBColorSpace>(nullptr, Document);
}

uint32_t PdfComponentByte(double Value) {
  if (!std::isfinite(Value)) return 0;
  double low = std::fmod(HtRoundHalfEven(Value), 256.0);
  // fmod keeps the sign of its input: -1 stays -1 and becomes 255 here.
  if (low < 0) low += 256;
  return static_cast<uint32_t>(low);
}

// --- TPDFColorSpace ---

TPDFColorSpace::~TPDFColorSpace() = default;

void TPDFColorSpace::Create(TPDFObject*, TPDFDocument* ADocument) { Document = ADocument; }

// Takes components in the range 0 to 1. A missing or too short array, or a component count other
// than 1, 3 or 4, gives 0 without calling ConvertColor; surplus items are ignored.
uint32_t TPDFColorSpace::ColorFromArray(TPDFArray* Components) {
  if (!Components) return 0;
  const int32_t count = InComponentCount();
  const size_t items = Components->Count();
  auto byte = [&](size_t i) {
    TPDFObject* item = Components->Items(i);
    return PdfComponentByte(item ? item->AsNumber() * 255 : 0);
  };
  // Deliberately each component in its own byte, the first lowest, as every other
  // packed value: packing the first of three into bits 16 to 23 would swap red and
  // blue of DeviceRGB and CalRGB. One- and three-component values are opaque.
  switch (count) {
    case 1:
      if (items < 1) return 0;
      return ConvertColor(0xFF000000u | byte(0));
    case 3:
      if (items < 3) return 0;
      return ConvertColor(0xFF000000u | byte(0) | byte(1) << 8 | byte(2) << 16);
    case 4:
      if (items < 4) return 0;
      // The fourth component takes the top byte, so no opacity is set here.
      return ConvertColor(byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24);
    default: return 0;
  }
}

// Made on first use and owned by this space. The component count is read only then, so it must be
// settled before the first call.
TPDFColorSpace* TPDFColorSpace::GetDefaultSpace() {
  if (!DefaultSpace) {
    switch (InComponentCount()) {
      case 1: DefaultSpace = std::make_unique<TPDFDeviceGrayColorSpace>(); break;
      case 4: DefaultSpace = std::make_unique<TPDFDeviceCMYKColorSpace>(); break;
      default: DefaultSpace = std::make_unique<TPDFDeviceRGBColorSpace>(); break;
    }
    DefaultSpace->Create(nullptr, Document);
  }
  return DefaultSpace.get();
}

// Unlike ColorFromArray this does not scale: the components are expected in 0 to 255 already.
uint32_t TPDFColorSpace::ColorFromComponents(const double C[4]) {
  return ConvertColor(PdfComponentByte(C[0]) | PdfComponentByte(C[1]) << 8 | PdfComponentByte(C[2]) << 16 |
                      PdfComponentByte(C[3]) << 24);
}

// --- device families ---

uint32_t TPDFDeviceRGBColorSpace::ColorFromComponents(const double C[4]) {
  // A fourth value of exactly 0 means opaque.
  const uint32_t top = C[3] == 0 ? 0xFFu : PdfComponentByte(C[3]);
  return ConvertColor(PdfComponentByte(C[0]) | PdfComponentByte(C[1]) << 8 | PdfComponentByte(C[2]) << 16 | top << 24);
}

uint32_t TPDFDeviceCMYKColorSpace::ConvertColor(uint32_t c) {
  // Remembers one conversion, so a run of equal inputs is computed once. A remembered colour of 0
  // counts as nothing kept and is computed again.
  if (c == FLastInput && FLastColor != 0) return FLastColor;
  FLastInput = c;
  FLastColor = CMYKtoARGB(c);
  return FLastColor;
}

// --- ICCBased ---

void TPDFICCColorSpace::Create(TPDFObject* AObject, TPDFDocument* ADocument) {
  TPDFColorSpace::Create(AObject, ADocument);
  // Stands when the stream, its dictionary or its N entry is missing.
  N = 3;
  auto* stream = PdfCast<TPDFStreamObject>(AObject);
  if (!stream || !stream->Dictionary()) return;
  TPDFObject* n = stream->Dictionary()->GetObject("N");
  if (!n) return;
  if (!PdfCast<TPDFNumberObject>(n)) throw EInvalidCast();
  const double r = HtRoundHalfEven(n->AsNumber());
  // Limited before the cast, because converting a double outside the int32_t range is undefined.
  N = !std::isfinite(r) ? 0 : r >= INT32_MAX ? INT32_MAX : r <= INT32_MIN ? INT32_MIN : static_cast<int32_t>(r);
}

uint32_t TPDFICCColorSpace::ConvertColor(uint32_t c) {
  // Swaps the first and third bytes and keeps the top one: 0xFF332211 becomes 0xFF112233.
  if (N == 3) return (c & 0xFF000000u) | (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);
  return GetDefaultSpace()->ConvertColor(c);
}

// --- Indexed ---

void TPDFIndexedColorSpace::Create(TPDFObject* AObject, TPDFDocument* ADocument) {
  TPDFColorSpace::Create(AObject, ADocument);
  // Always 256 entries, so that any byte of an image is a valid index in Convert8to32.
  Palette.assign(256, 0);
  auto* array = PdfCast<TPDFArray>(AObject);
  TPDFObject* base = array ? array->Items(1) : nullptr;
  BaseName = base ? base->AsString() : std::string();
  // A missing base gives DeviceRGB, so BaseSpace can be used below without a null check.
  BaseSpace = CreateColorSpace(ADocument, base, 0);
  if (TPDFObject* hival = array ? array->Items(2) : nullptr) {
    const double r = HtRoundHalfEven(hival->AsNumber());
    HiVal = !std::isfinite(r) ? 0 : r >= INT32_MAX ? INT32_MAX : r <= INT32_MIN ? INT32_MIN : static_cast<int32_t>(r);
  }
  std::span<const uint8_t> lookup;
  TPDFObject* table = array ? array->Items(3) : nullptr;
  if (auto* stream = PdfCast<TPDFStreamObject>(table))
    lookup = stream->GetDecodedBytes();
  else if (PdfCast<TPDFStringObject>(table) || PdfCast<TPDFHexString>(table))
    lookup = table->AsBytes();
  const int32_t count = BaseSpace->InComponentCount();
  // Also keeps the division below from a zero divisor; the palette then stays all 0.
  if (count < 1) return;
  // Whole entries only: 10 bytes with three components make 3 entries, and the last byte is
  // ignored.
  const size_t entries = std::min<size_t>(lookup.size() / static_cast<size_t>(count), 256);
  for (size_t i = 0; i < entries; ++i) {
    const uint8_t* b = lookup.data() + i * static_cast<size_t>(count);
    switch (count) {
      // Taken directly as red, green and blue without asking the base space: bytes 10 20 30 (hex)
      // give 0xFF102030.
      case 3: Palette[i] = 0xFF000000u | uint32_t{b[0]} << 16 | uint32_t{b[1]} << 8 | b[2]; break;
      // The byte is repeated in the three low bytes: 0x40 is passed as 0xFF404040.
      case 1: Palette[i] = BaseSpace->ConvertColor(0xFF000000u | b[0] * 0x010101u); break;
      case 4:
        Palette[i] = BaseSpace->ConvertColor(b[0] | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24);
        break;
      default: break;
    }
  }
  // Indexes past the table show the first entry's colour.
  for (size_t i = entries; i < 256; ++i) Palette[i] = Palette[0];
}

bool TPDFIndexedColorSpace::Convert8to32(const uint8_t* SourceData, uint32_t* DestData, int32_t SourceWidth,
                                         int32_t SourceHeight, int32_t SourceStride) {
  if (!SourceData || !DestData || SourceWidth <= 0 || SourceHeight <= 0) return true;
  for (int32_t y = 0; y < SourceHeight; ++y) {
    // Widened before multiplying, so that a large image does not overflow 32 bits. The stride
    // applies to the source only; DestData is filled without gaps and needs SourceWidth *
    // SourceHeight values.
    const uint8_t* row = SourceData + static_cast<ptrdiff_t>(y) * SourceStride;
    for (int32_t x = 0; x < SourceWidth; ++x) *DestData++ = Palette[row[x]];
  }
  return true;
}

}  // namespace vyk
