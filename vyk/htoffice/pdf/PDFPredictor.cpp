#include "vyk/htoffice/pdf/PDFPredictor.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vyk {

TPDFPredictor::TPDFPredictor(int64_t Predictor, int64_t Colors, int64_t Columns, int64_t BitsPerComponent)
    : FPredictor(Predictor), FColors(Colors), FColumns(Columns), FBitsPerComponent(BitsPerComponent) {
  if (FColors > 0 && FBitsPerComponent > 0) {
    const unsigned __int128 bits = static_cast<unsigned __int128>(FColors) * static_cast<uint64_t>(FBitsPerComponent);
    FBytesPerPixel = std::max<size_t>(1, bits / 8 > SIZE_MAX ? SIZE_MAX : static_cast<size_t>(bits / 8));
  }
}

size_t TPDFPredictor::BytesPerRow(size_t DataLength) const {
  if (FColors < 1 || FColumns < 1 || FBitsPerComponent < 1) return 0;
  const unsigned __int128 bits = static_cast<unsigned __int128>(FColors) * static_cast<uint64_t>(FColumns) *
                                 static_cast<uint64_t>(FBitsPerComponent);
  const unsigned __int128 bytes = (bits + 7) / 8;
  // Every row longer than the data behaves alike: no whole row is there.
  return bytes > DataLength ? DataLength + 1 : static_cast<size_t>(bytes);
}

bool TPDFPredictor::Decode(std::span<const uint8_t> Input, THtBytes& Output) const {
  if (FPredictor <= 1 || FColors < 1 || FColumns < 1) return false;
  switch (FBitsPerComponent) {
    case 1:
    case 2:
    case 4:
    case 8:
      break;
    default:
      // Deliberately 16 bits too: such data are left as they are.
      return false;
  }
  const size_t row = BytesPerRow(Input.size());
  if (FPredictor == 2) DecodeTiff(Input, Output, row);
  else DecodePng(Input, Output, row);
  return true;
}

// Every sample after the first pixel adds the sample one pixel to its left; a trailing
// partial row is dropped.
void TPDFPredictor::DecodeTiff(std::span<const uint8_t> Input, THtBytes& Output, size_t Row) const {
  const size_t rows = Row ? Input.size() / Row : 0;
  Output.assign(Input.begin(), Input.begin() + static_cast<ptrdiff_t>(rows * Row));
  if (FBitsPerComponent == 8) {
    const size_t bpp = std::min(FBytesPerPixel, Row);
    for (size_t r = 0; r < rows; ++r) {
      uint8_t* out = Output.data() + r * Row;
      for (size_t i = bpp; i < Row; ++i) out[i] = static_cast<uint8_t>(out[i] + out[i - bpp]);
    }
    return;
  }
  // Narrower components are packed most significant first; each adds, modulo its
  // width, the same component of the pixel to its left.
  const unsigned width = static_cast<unsigned>(FBitsPerComponent);
  const unsigned mask = (1u << width) - 1;
  const size_t samples = Row * 8 / width;
  const size_t colors = static_cast<size_t>(FColors);
  auto get = [&](const uint8_t* line, size_t s) {
    const size_t bit = s * width;
    return (line[bit / 8] >> (8 - width - bit % 8)) & mask;
  };
  auto put = [&](uint8_t* line, size_t s, unsigned v) {
    const size_t bit = s * width;
    const unsigned shift = static_cast<unsigned>(8 - width - bit % 8);
    line[bit / 8] = static_cast<uint8_t>((line[bit / 8] & ~(mask << shift)) | (v << shift));
  };
  const size_t used = std::min(samples, static_cast<size_t>(FColumns) * colors);
  for (size_t r = 0; r < rows; ++r) {
    uint8_t* out = Output.data() + r * Row;
    for (size_t s = colors; s < used; ++s) put(out, s, (get(out, s) + get(out, s - colors)) & mask);
  }
}

namespace {

uint8_t Paeth(uint8_t Left, uint8_t Up, uint8_t UpLeft) {
  const int p = Left + Up - UpLeft;
  const int pa = std::abs(p - Left);
  const int pb = std::abs(p - Up);
  const int pc = std::abs(p - UpLeft);
  if (pa <= pb && pa <= pc) return Left;
  return pb <= pc ? Up : UpLeft;
}

}  // namespace

// Each row starts with its PNG filter type (0 to 4); a type byte that is the data's
// last byte ends decoding. Deliberately a row of another type is read as zeros and its
// bytes are passed over, so the rows after it stay in place.
void TPDFPredictor::DecodePng(std::span<const uint8_t> Input, THtBytes& Output, size_t Row) const {
  const size_t length = Input.size();
  if (Row == 0 || length == 0) {
    Output.clear();
    return;
  }
  const size_t rows = (length + Row) / (Row + 1);
  // A lone row the data do not fill keeps only the bytes it has: a huge Columns over a
  // small stream allocates nothing large.
  const size_t size = rows == 1 ? std::min(Row, length - 1) : rows * Row;
  Output.assign(size, 0);
  const size_t bpp = std::min(FBytesPerPixel, Row);
  const uint8_t* in = Input.data();
  size_t at = 0;
  for (size_t r = 0; r < rows; ++r) {
    if (at + 1 >= length) break;
    const uint8_t type = in[at++];
    const size_t n = std::min({Row, length - at, size - r * Row});
    uint8_t* out = Output.data() + r * Row;
    const uint8_t* up = r > 0 ? out - Row : nullptr;
    const uint8_t* src = in + at;
    switch (type) {
      case 0:
        std::memcpy(out, src, n);
        break;
      case 1:
        for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(src[i] + (i >= bpp ? out[i - bpp] : 0));
        break;
      case 2:
        for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(src[i] + (up ? up[i] : 0));
        break;
      case 3:
        for (size_t i = 0; i < n; ++i) {
          const unsigned left = i >= bpp ? out[i - bpp] : 0;
          const unsigned above = up ? up[i] : 0;
          out[i] = static_cast<uint8_t>(src[i] + (left + above) / 2);
        }
        break;
      case 4:
        for (size_t i = 0; i < n; ++i) {
          const uint8_t left = i >= bpp ? out[i - bpp] : 0;
          const uint8_t above = up ? up[i] : 0;
          const uint8_t upLeft = up && i >= bpp ? up[i - bpp] : 0;
          out[i] = static_cast<uint8_t>(src[i] + Paeth(left, above, upLeft));
        }
        break;
      default:
        break;
    }
    at += n;
  }
}

}  // namespace vyk
