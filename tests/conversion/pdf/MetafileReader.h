// Reads WMF, EMF and EMF+ files back through libuemf's record parsers, for tests:
// a readable dump of the records and the picture of the bitmap record.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/imaging/ImagePack.h"

namespace tests::metafile {

struct TMetafile {
  // One line per record, for instance "U_EMR_STRETCHDIBITS dest=0,0 248x351 dib=248x351x24";
  // EMF+ records inside comments follow their comment, indented.
  std::string dump;
  // Empty when every record was accepted and the header agrees with the records.
  std::string error;
  // The bitmap record's picture, top row first.
  platform::imaging::TBitmap24 picture;
};

TMetafile ReadEmf(const std::vector<uint8_t>& bytes);
TMetafile ReadWmf(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& file);

}  // namespace tests::metafile
