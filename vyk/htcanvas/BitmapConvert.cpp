// THtBitmapData's colour conversions and masks.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "platform/rtl/Exception.h"
#include "vyk/htcanvas/BitmapData.h"

namespace vyk {

namespace {

bool NoColorSpace(THtColorSpace* CS) { return CS == nullptr || CS->IsIdentity(); }

uint8_t ClampedByte(double X) {
  // Deliberately clamped: a component outside 0..1 would spill into its neighbour.
  const double v = std::trunc(std::clamp(X, 0.0, 1.0) * 255 + 0.5);
  return static_cast<uint8_t>(v);
}

// The last input and its result, so that runs of equal pixels convert once.
class TColorRun {
 public:
  explicit TColorRun(THtColorSpace* CS) : FCS(CS), FResult(CS->ConvertColor(0)) {}
  uint32_t operator()(uint32_t Value) {
    if (Value != FInput) {
      FInput = Value;
      FResult = FCS->ConvertColor(Value);
    }
    return FResult;
  }

 private:
  THtColorSpace* FCS;
  uint32_t FInput = 0;
  uint32_t FResult;
};

uint32_t Scale5(uint32_t X) { return (X * 527 + 23) >> 6; }

// The corners of the CMYK cube (index: cyan 8, magenta 4, yellow 2, black 1) and the
// red, green and blue each stands for.
constexpr double kCMYKCorners[16][3] = {
    {1, 1, 1},                 // none
    {0.1373, 0.1216, 0.1255},  // K
    {1, 0.949, 0},             // Y
    {0.1098, 0.102, 0},        // Y K
    {0.9255, 0, 0.549},        // M
    {0.1412, 0, 0},            // M K
    {0.9294, 0.1098, 0.1412},  // M Y
    {0.1333, 0, 0},            // M Y K
    {0, 0.6784, 0.9373},       // C
    {0, 0.0588, 0.1412},       // C K
    {0, 0.651, 0.3137},        // C Y
    {0, 0.0745, 0},            // C Y K
    {0.1804, 0.1922, 0.5725},  // C M
    {0, 0, 0.0078},            // C M K
    {0.2118, 0.2119, 0.2235},  // C M Y
    {0, 0, 0},                 // C M Y K
};

}  // namespace

uint32_t THtColorSpace::ConvertFloat(double a, double b, double c, double) {
  return 0xFF000000u | ClampedByte(a) | (uint32_t{ClampedByte(b)} << 8) | (uint32_t{ClampedByte(c)} << 16);
}

uint32_t CMYKtoARGB(uint32_t Value) {
  const double ink[4] = {(Value & 0xFF) / 255.0, ((Value >> 8) & 0xFF) / 255.0, ((Value >> 16) & 0xFF) / 255.0,
                         (Value >> 24) / 255.0};
  double sum[3] = {0, 0, 0};
  for (int corner = 0; corner < 16; ++corner) {
    double weight = 1;
    for (int i = 0; i < 4; ++i) weight *= (corner >> (3 - i)) & 1 ? ink[i] : 1 - ink[i];
    for (int k = 0; k < 3; ++k) sum[k] += weight * kCMYKCorners[corner][k];
  }
  uint32_t rgb[3];
  for (int k = 0; k < 3; ++k) rgb[k] = static_cast<uint32_t>(std::trunc(std::min(sum[k], 1.0) * 255));
  return 0xFF000000u | (rgb[0] << 16) | (rgb[1] << 8) | rgb[2];
}

void THtBitmapData::Convertto32(THtColorSpace* AColorSpace) {
  const bool plain = NoColorSpace(AColorSpace);
  if (FBits == 32 && plain) return;
  if (FBits != 1 && FBits != 2 && FBits != 4 && FBits != 8 && FBits != 16 && FBits != 24 && FBits != 32) return;
  if (FBits == 1 && FWidth <= 0) return;
  const int32_t stride = FWidth * 4;
  if (FBits == 32) {
    TColorRun run(AColorSpace);
    for (int32_t y = 0; y < FHeight; ++y) {
      auto* p = reinterpret_cast<uint32_t*>(Row(y));
      for (int32_t x = 0; x < FWidth; ++x) p[x] = run(p[x]);
    }
    FStride = stride;
    return;
  }
  THtBytes out(static_cast<size_t>(stride) * static_cast<size_t>(FHeight));
  auto* dest = reinterpret_cast<uint32_t*>(out.data());
  const auto destRow = [&](int32_t y) { return dest + static_cast<size_t>(y) * static_cast<size_t>(FWidth); };
  switch (FBits) {
    case 1: {
      const uint32_t colors[2] = {plain ? 0xFF000000u : AColorSpace->ConvertColor(0),
                                  plain ? 0xFFFFFFFFu : AColorSpace->ConvertColor(1)};
      for (int32_t y = 0; y < FHeight; ++y) {
        const uint8_t* src = Row(y);
        uint32_t* d = destRow(y);
        for (int32_t x = 0; x < FWidth; ++x) d[x] = colors[(src[x >> 3] >> (7 - (x & 7))) & 1];
      }
      break;
    }
    case 2:
    case 4: {
      // Raw values without a colour space.
      const uint32_t levels = 1u << FBits, perByte = 8 / static_cast<uint32_t>(FBits);
      uint32_t table[16];
      for (uint32_t n = 0; n < levels; ++n)
        table[n] = plain ? 0xFF000000u | (n * 0x010101u) : AColorSpace->ConvertColor(n);
      for (int32_t y = 0; y < FHeight; ++y) {
        const uint8_t* src = Row(y);
        uint32_t* d = destRow(y);
        for (int32_t x = 0; x < FWidth; ++x) {
          const uint32_t shift = 8 - FBits - FBits * (static_cast<uint32_t>(x) % perByte);
          d[x] = table[(src[static_cast<uint32_t>(x) / perByte] >> shift) & (levels - 1)];
        }
      }
      break;
    }
    case 8: {
      if (!plain && AColorSpace->Convert8to32(FData.data(), dest, FWidth, FHeight, FStride)) break;
      uint32_t table[256];
      for (uint32_t v = 0; v < 256; ++v)
        table[v] = plain ? 0xFF000000u | (v * 0x010101u) : AColorSpace->ConvertColor(v * 0x01010101u);
      for (int32_t y = 0; y < FHeight; ++y) {
        const uint8_t* src = Row(y);
        uint32_t* d = destRow(y);
        for (int32_t x = 0; x < FWidth; ++x) d[x] = table[src[x]];
      }
      break;
    }
    case 16: {
      const bool fourInks = !plain && AColorSpace->InComponentCount() == 4;
      for (int32_t y = 0; y < FHeight; ++y) {
        const uint8_t* src = Row(y);
        uint32_t* d = destRow(y);
        for (int32_t x = 0; x < FWidth; ++x) {
          const uint32_t lo = src[x * 2], hi = src[x * 2 + 1];
          if (fourInks) {
            d[x] = AColorSpace->ConvertColor(((lo & 15) << 24) | ((lo >> 4) << 16) | ((hi & 15) << 8) | (hi >> 4));
            continue;
          }
          const uint32_t v = lo | (hi << 8);
          const uint32_t argb =
              0xFF000000u | (Scale5((v >> 10) & 31) << 16) | (Scale5((v >> 5) & 31) << 8) | Scale5(v & 31);
          d[x] = plain ? argb : AColorSpace->ConvertColor(argb);
        }
      }
      break;
    }
    case 24: {
      std::optional<TColorRun> run;
      if (!plain) run.emplace(AColorSpace);
      for (int32_t y = 0; y < FHeight; ++y) {
        const uint8_t* src = Row(y);
        uint32_t* d = destRow(y);
        for (int32_t x = 0; x < FWidth; ++x, src += 3) {
          const uint32_t v = src[0] | (src[1] << 8) | (uint32_t{src[2]} << 16);
          d[x] = plain ? v | 0xFF000000u : (*run)(v);
        }
      }
      break;
    }
  }
  Adopt(std::move(out), stride, 32);
}

void THtBitmapData::Convertto32Mask(THtBitmapData& AMask) {
  AMask.Resize(FWidth, FHeight);
  if (FBits != 24) {
    ApplyMask(AMask);
    return;
  }
  if (AMask.FBits != 1 && AMask.FBits != 8)
    throw platform::Exception(std::string_view("Mask bits " + std::to_string(AMask.FBits)));
  const int32_t stride = FWidth * 4;
  THtBytes out(static_cast<size_t>(stride) * static_cast<size_t>(FHeight));
  const int32_t rows = std::min(FHeight, AMask.FHeight), columns = std::min(FWidth, AMask.FWidth);
  for (int32_t y = 0; y < FHeight; ++y) {
    const uint8_t* src = Row(y);
    auto* d = reinterpret_cast<uint32_t*>(out.data() + static_cast<size_t>(stride) * y);
    const uint8_t* mask = y < rows ? AMask.Row(y) : nullptr;
    for (int32_t x = 0; x < FWidth; ++x, src += 3) {
      uint32_t alpha = 255;
      if (mask && x < columns)
        alpha = AMask.FBits == 8 ? mask[x] : ((mask[x >> 3] >> (7 - (x & 7))) & 1 ? 0 : 255);
      d[x] = src[0] | (src[1] << 8) | (uint32_t{src[2]} << 16) | (alpha << 24);
    }
  }
  Adopt(std::move(out), stride, 32);
}

void THtBitmapData::ApplyMask(THtBitmapData& AMask) {
  AMask.Resize(FWidth, FHeight);
  if (FBits != 32) Convertto32(nullptr);
  if (FBits != 32) return;
  // A mask that could not be resized acts on the part both cover only.
  const int32_t rows = std::min(FHeight, AMask.FHeight), columns = std::min(FWidth, AMask.FWidth);
  const int32_t bits = AMask.FBits;
  for (int32_t y = 0; y < rows; ++y) {
    uint8_t* p = Row(y);
    const uint8_t* m = AMask.Row(y);
    for (int32_t x = 0; x < columns; ++x) {
      uint8_t& alpha = p[x * 4 + 3];
      switch (bits) {
        case 1:
          if ((m[x >> 3] >> (7 - (x & 7))) & 1) alpha = 0;
          break;
        case 2:
          // Raw sample values, as an 8-bit mask would hold them.
          alpha &= static_cast<uint8_t>((m[x >> 2] >> (6 - 2 * (x & 3))) & 3);
          break;
        case 4:
          alpha &= static_cast<uint8_t>((m[x >> 1] >> (x & 1 ? 0 : 4)) & 15);
          break;
        case 8:
          alpha &= m[x];
          break;
        case 32:
          alpha = m[x * 4];
          break;
        default:
          return;
      }
    }
  }
}

void THtBitmapData::ApplyColorMask(uint32_t AColor) {
  THtBitmapData picture(FWidth, FHeight, 32);
  picture.Clear(AColor);
  picture.ApplyMask(*this);
  Adopt(std::move(picture.FData), picture.FStride, 32);
}

void THtBitmapData::ApplyColorRangeMask(uint8_t R1, uint8_t R2, uint8_t G1, uint8_t G2, uint8_t B1, uint8_t B2) {
  if (FData.empty()) return;
  if (FBits != 32) Convertto32(nullptr);
  if (FBits != 32) return;
  for (int32_t y = 0; y < FHeight; ++y) {
    uint8_t* p = Row(y);
    for (int32_t x = 0; x < FWidth; ++x, p += 4)
      if (p[0] >= B1 && p[0] <= B2 && p[1] >= G1 && p[1] <= G2 && p[2] >= R1 && p[2] <= R2) p[3] = 0;
  }
}

void THtBitmapData::Convertto8(THtColorSpace*) {
  if (FBits != 32) throw platform::Exception(std::string_view("Bitness not supported"));
  ConverttoMask();
}

void THtBitmapData::ConverttoMask() {
  if (FBits != 32) throw platform::EAssertionFailed();
  THtBytes out(static_cast<size_t>(FWidth) * static_cast<size_t>(FHeight));
  for (int32_t y = 0; y < FHeight; ++y) {
    const uint8_t* p = Row(y);
    uint8_t* d = out.data() + static_cast<size_t>(FWidth) * y;
    for (int32_t x = 0; x < FWidth; ++x) d[x] = p[x * 4 + 3];
  }
  Adopt(std::move(out), FWidth, 8);
}

void THtBitmapData::CMYKtoRGBA() {
  // Never past the data, whatever the depth says.
  const size_t count = std::min(static_cast<size_t>(FWidth) * static_cast<size_t>(std::max(FHeight, 0)),
                                FData.size() / 4);
  uint32_t input = 0, result = CMYKtoARGB(0);
  for (size_t i = 0; i < count; ++i) {
    uint32_t v;
    std::memcpy(&v, &FData[i * 4], 4);
    if (v != input) {
      input = v;
      result = CMYKtoARGB(v);
    }
    std::memcpy(&FData[i * 4], &result, 4);
  }
}

void THtBitmapData::BGRtoRGB() {
  // Only pixels of three 8- or 16-bit samples (and alpha) have a red and a blue to
  // swap; the step is the rows' own, and other depths stay as they are.
  if (FBits == 48) {
    for (int32_t y = 0; y < FHeight; ++y) {
      uint8_t* p = Row(y);
      for (int32_t x = 0; x < FWidth; ++x, p += 6) {
        std::swap(p[0], p[4]);
        std::swap(p[1], p[5]);
      }
    }
    return;
  }
  if (FBits != 24 && FBits != 32) return;
  const int32_t size = FBits / 8;
  for (int32_t y = 0; y < FHeight; ++y) {
    uint8_t* p = Row(y);
    for (int32_t x = 0; x < FWidth; ++x, p += size) std::swap(p[0], p[2]);
  }
}

void THtBitmapData::InvertComponents() {
  for (uint8_t& b : FData) b = static_cast<uint8_t>(255 - b);
}

}  // namespace vyk
