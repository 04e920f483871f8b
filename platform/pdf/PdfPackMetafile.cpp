// Layouts followed: [MS-EMF] 2.3.4.2 EMR_HEADER, 2.3.1.7 EMR_STRETCHDIBITS,
// 2.3.3.1 EMR_COMMENT_EMFPLUS, 2.3.4.1 EMR_EOF; [MS-EMFPLUS] 2.3.3.3 EmfPlusHeader,
// 2.3.3.2 EmfPlusGetDC, 2.3.3.1 EmfPlusEndOfFile; [MS-WMF] 2.3.2.3 META_PLACEABLE,
// 2.3.2.2 META_HEADER, 2.3.5.30/31 META_SETWINDOWORG/EXT, 2.3.1.6 META_STRETCHDIB.
#include "platform/pdf/PdfPackMetafile.h"

#include <uemf.h>
#include <upmf.h>
#include <uwmf.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/imaging/ImagePack.h"
#include "platform/pdf/PdfPack.h"

namespace platform::pdf {

// libuemf builds records in the host's byte order and turns them only when it writes
// a file itself; the records here go out as they are built.
static_assert(std::endian::native == std::endian::little, "metafile records are written in host order");

TMetafilePlayer MetafilePlayer;

namespace {

// A record's size is a 32-bit count of bytes (EMF) or of 16-bit words (WMF); WMF
// coordinates are 16-bit.
constexpr uint64_t kMaxPixelBytes = 0xFFFF0000u;
constexpr int kMaxWmfSide = 32767;
constexpr size_t kPlaceableBytes = 22;  // META_PLACEABLE as stored, without padding
constexpr size_t kWmfHeaderBytes = 18;  // META_HEADER: 9 words

struct FreeWithC {
  void operator()(void* p) const { std::free(p); }
};
using TRecord = std::unique_ptr<char, FreeWithC>;

struct FreePseudo {
  void operator()(U_PSEUDO_OBJ* p) const { U_PO_free(&p); }
};
using TPseudo = std::unique_ptr<U_PSEUDO_OBJ, FreePseudo>;

// A 24-bit device-independent bitmap: rows bottom-up, each padded to 4 bytes,
// blue, green, red; no colour table.
struct TDib {
  U_BITMAPINFO info{};
  std::vector<char> pixels;
};

bool MakeDib(const imaging::TBitmap24& bmp, double dpi, TDib& dib) {
  const size_t row = (static_cast<size_t>(bmp.Width()) * 3 + 3) & ~size_t{3};
  const uint64_t size = static_cast<uint64_t>(row) * static_cast<uint64_t>(bmp.Height());
  if (size > kMaxPixelBytes) return false;
  dib.pixels.assign(static_cast<size_t>(size), 0);
  for (int y = 0; y < bmp.Height(); ++y)
    std::memcpy(dib.pixels.data() + static_cast<size_t>(bmp.Height() - 1 - y) * row, bmp.ScanLine(y),
                static_cast<size_t>(bmp.Width()) * 3);
  const auto perMetre = static_cast<int32_t>(std::lround(dpi / 0.0254));
  dib.info.bmiHeader = bitmapinfoheader_set(bmp.Width(), bmp.Height(), 1, U_BCBM_COLOR24, U_BI_RGB,
                                            static_cast<uint32_t>(size), perMetre, perMetre, 0, 0);
  return true;
}

size_t EmrSize(const char* record) { return reinterpret_cast<const U_EMR*>(record)->nSize; }

// An EMR_COMMENT carrying one EMF+ record.
TRecord EmfPlusComment(U_PSEUDO_OBJ* plusRecord) {
  TPseudo owned(plusRecord);
  if (!owned) return nullptr;
  std::vector<char> data(4 + owned->Used);
  const uint32_t ident = U_EMR_COMMENT_EMFPLUSRECORD;
  std::memcpy(data.data(), &ident, 4);
  std::memcpy(data.data() + 4, owned->Data, owned->Used);
  return TRecord(U_EMRCOMMENT_set(static_cast<U_CBDATA>(data.size()), data.data()));
}

int32_t HundredthsOfMm(double points) { return static_cast<int32_t>(std::lround(points * 2540.0 / 72.0)); }

// Header, [EMF+ header, EMF+ GetDC,] the bitmap, [EMF+ end,] end. The EMF+ form is
// dual: a player without EMF+ draws the bitmap record, one with EMF+ draws it
// after GetDC, which hands drawing back to the EMF records.
bool WriteEmf(const imaging::TBitmap24& bmp, double dpi, double widthPt, double heightPt, bool plus,
              std::vector<uint8_t>& out) {
  const int w = bmp.Width(), h = bmp.Height();
  const double device = std::round(dpi * 10);
  if (!(device >= 1 && device <= 1e9)) return false;
  TDib dib;
  if (!MakeDib(bmp, dpi, dib)) return false;
  // Bounds in device pixels, frame in hundredths of a millimetre, both inclusive.
  const U_RECTL bounds = rectl_set(point32_set(0, 0), point32_set(w - 1, h - 1));
  const U_RECTL frame =
      rectl_set(point32_set(0, 0), point32_set(HundredthsOfMm(widthPt) - 1, HundredthsOfMm(heightPt) - 1));
  // The reference device is 10 inches square at the page's resolution, so that its
  // pixels per millimetre are exact.
  const auto deviceSide = static_cast<int32_t>(device);
  std::vector<TRecord> records;
  records.emplace_back(U_EMRHEADER_set(bounds, frame, nullptr, 0, nullptr, sizel_set(deviceSide, deviceSide),
                                       sizel_set(254, 254), 0));
  if (plus) {
    const auto logicalDpi = static_cast<uint32_t>(std::lround(dpi));
    TPseudo version(U_PMF_GRAPHICSVERSION_set(U_GV_1_1));
    if (!version) return false;
    records.push_back(EmfPlusComment(U_PMR_HEADER_set(1, 0, version.get(), logicalDpi, logicalDpi)));
    records.push_back(EmfPlusComment(U_PMR_GETDC_set()));
  }
  records.emplace_back(U_EMRSTRETCHDIBITS_set(bounds, point32_set(0, 0), point32_set(w, h), point32_set(0, 0),
                                              point32_set(w, h), U_DIB_RGB_COLORS, U_SRCCOPY, &dib.info,
                                              static_cast<uint32_t>(dib.pixels.size()), dib.pixels.data()));
  std::vector<char>().swap(dib.pixels);
  if (plus) records.push_back(EmfPlusComment(U_PMR_ENDOFFILE_set()));
  EMFTRACK track{};  // the end record takes its palette count from the tracker
  records.emplace_back(U_EMREOF_set(0, nullptr, &track));
  uint64_t total = 0;
  for (const TRecord& r : records) {
    if (!r) return false;
    total += EmrSize(r.get());
  }
  if (total > UINT32_MAX) return false;
  auto* header = reinterpret_cast<U_EMRHEADER*>(records.front().get());
  header->rclBounds = bounds;
  header->rclFrame = frame;
  header->nBytes = static_cast<uint32_t>(total);
  header->nRecords = static_cast<uint32_t>(records.size());
  header->nHandles = 1;  // no objects; slot 0 is reserved
  out.reserve(static_cast<size_t>(total));
  for (TRecord& r : records) {
    out.insert(out.end(), r.get(), r.get() + EmrSize(r.get()));
    r.reset();
  }
  return true;
}

uint32_t WmrWords(const char* record) {
  uint16_t lo = 0, hi = 0;
  std::memcpy(&lo, record, 2);
  std::memcpy(&hi, record + 2, 2);
  return static_cast<uint32_t>(lo) | (static_cast<uint32_t>(hi) << 16);
}

void Put16(char* at, uint16_t v) { std::memcpy(at, &v, 2); }
void Put32(char* at, uint32_t v) { std::memcpy(at, &v, 4); }

// Placeable header, header, window origin and extent in pixels, the bitmap, end.
bool WriteWmf(const imaging::TBitmap24& bmp, double dpi, std::vector<uint8_t>& out) {
  const int w = bmp.Width(), h = bmp.Height();
  const long inch = std::lround(dpi);
  if (w > kMaxWmfSide || h > kMaxWmfSide || inch < 1 || inch > 0xFFFF) return false;
  TDib dib;
  if (!MakeDib(bmp, dpi, dib)) return false;
  U_PAIRF inches{static_cast<float>(w) / static_cast<float>(inch), static_cast<float>(h) / static_cast<float>(inch)};
  TRecord head(U_WMRHEADER_set(&inches, static_cast<unsigned>(inch)));
  std::vector<TRecord> records;
  records.emplace_back(U_WMRSETWINDOWORG_set(point16_set(0, 0)));
  records.emplace_back(U_WMRSETWINDOWEXT_set(point16_set(static_cast<int16_t>(w), static_cast<int16_t>(h))));
  records.emplace_back(U_WMRSTRETCHDIB_set(point16_set(0, 0),
                                           point16_set(static_cast<int16_t>(w), static_cast<int16_t>(h)),
                                           point16_set(0, 0),
                                           point16_set(static_cast<int16_t>(w), static_cast<int16_t>(h)),
                                           U_DIB_RGB_COLORS, U_SRCCOPY, &dib.info,
                                           static_cast<uint32_t>(dib.pixels.size()), dib.pixels.data()));
  std::vector<char>().swap(dib.pixels);
  records.emplace_back(U_WMREOF_set());
  if (!head) return false;
  uint64_t words = kWmfHeaderBytes / 2;
  uint32_t largest = 0;
  for (const TRecord& r : records) {
    if (!r) return false;
    words += WmrWords(r.get());
    largest = std::max(largest, WmrWords(r.get()));
  }
  if (words > UINT32_MAX / 2) return false;
  // The placeable header gives the picture in pixels at the page's resolution; its
  // checksum is the XOR of the ten words before it.
  char* placeable = head.get();
  Put16(placeable + 6, 0);
  Put16(placeable + 8, 0);
  Put16(placeable + 10, static_cast<uint16_t>(w));
  Put16(placeable + 12, static_cast<uint16_t>(h));
  Put16(placeable + 14, static_cast<uint16_t>(inch));
  uint16_t sum = 0;
  for (size_t i = 0; i < 20; i += 2) {
    uint16_t word = 0;
    std::memcpy(&word, placeable + i, 2);
    sum ^= word;
  }
  Put16(placeable + 20, sum);
  char* header = head.get() + kPlaceableBytes;
  Put32(header + 6, static_cast<uint32_t>(words));
  Put16(header + 10, 0);  // no objects
  Put32(header + 12, largest);
  out.reserve(static_cast<size_t>(kPlaceableBytes + words * 2));
  out.insert(out.end(), head.get(), head.get() + kPlaceableBytes + kWmfHeaderBytes);
  for (TRecord& r : records) {
    out.insert(out.end(), r.get(), r.get() + static_cast<size_t>(WmrWords(r.get())) * 2);
    r.reset();
  }
  return true;
}

}  // namespace

bool WritePageMetafile(const imaging::TBitmap24& page, double dpi, double widthPt, double heightPt, int renderType,
                       std::vector<uint8_t>& out) {
  out.clear();
  if (page.Empty() || !(dpi > 0) || !(widthPt > 0) || !(heightPt > 0) || widthPt > 1e6 || heightPt > 1e6)
    return false;
  bool ok = false;
  switch (renderType) {
    case rtWmf: ok = WriteWmf(page, dpi, out); break;
    case rtEmf: ok = WriteEmf(page, dpi, widthPt, heightPt, false, out); break;
    case rtEmfPlus: ok = WriteEmf(page, dpi, widthPt, heightPt, true, out); break;
    default: break;
  }
  if (!ok) out.clear();
  return ok;
}

}  // namespace platform::pdf
