// TPDFPredictor: the PNG and TIFF predictors of ISO 32000-1, 7.4.4.4, undone after a
// stream's filters. Sizes come from the file, so every row is measured against the
// data before anything is allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vyk {

using THtBytes = std::vector<uint8_t>;

class TPDFPredictor {
 public:
  TPDFPredictor(int64_t Predictor, int64_t Colors, int64_t Columns, int64_t BitsPerComponent);

  // False when these parameters leave the data as they are: no predictor (1 or less),
  // 16-bit components, components of other widths than 1, 2, 4 and 8 bits, or no
  // colours or columns. Otherwise Output holds the decoded rows.
  bool Decode(std::span<const uint8_t> Input, THtBytes& Output) const;

  int64_t Predictor() const { return FPredictor; }
  size_t BytesPerPixel() const { return FBytesPerPixel; }
  // 0 when the parameters give no rows.
  size_t BytesPerRow(size_t DataLength) const;

 private:
  void DecodeTiff(std::span<const uint8_t> Input, THtBytes& Output, size_t Row) const;
  void DecodePng(std::span<const uint8_t> Input, THtBytes& Output, size_t Row) const;

  int64_t FPredictor;
  int64_t FColors;
  int64_t FColumns;
  int64_t FBitsPerComponent;
  size_t FBytesPerPixel = 1;
};

}  // namespace vyk
