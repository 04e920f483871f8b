// The name table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "vyk/htfonts/OTFTable.h"

namespace vyk {

struct TOTFNameRec {
  uint16_t platformID;
  uint16_t encodingID;
  uint16_t languageID;
  uint16_t nameID;
  uint16_t length;
  uint16_t offset;
};

struct TOTFLangTagRec {
  uint16_t length;
  uint16_t offset;
};

class TOTFNameTable : public TOTFTable {
 public:
  explicit TOTFNameTable(TOTFFont* AFont);

  void LoadFromStream(TOTFReader& Stream, int32_t ALength, uint32_t ATag) override;
  // Sorts the records and lays the strings out afresh, one place per record.
  void SaveToStream(platform::TStream& Stream) override;

  // The family, style and copyright names become FamilyName, "Regular" and "(c)", and
  // the Macintosh and Windows names a font needs are added where missing.
  void SetFamilyNames(std::u16string_view FamilyName);
  void AddName(uint16_t PlatformID, uint16_t EncodingID, uint16_t LanguageID, uint16_t NameID,
               std::vector<uint8_t> Bytes);
  bool HasName(uint16_t PlatformID, uint16_t NameID) const;
  // Text encoded for the record's platform.
  void SetNameText(size_t Index, std::u16string_view Text);
  void ClearNames();
  size_t Count() const { return Records.size(); }
  // The text of a name: a Windows Unicode record first (US English first among them),
  // then a Unicode one, then a Macintosh Roman one read as Latin-1; empty when none.
  std::u16string NameText(uint16_t NameID) const;

  uint16_t format = 0;
  uint16_t count = 0;
  uint16_t stringOffset = 0;
  std::vector<TOTFNameRec> Records;
  uint16_t langTagCount = 0;
  std::vector<TOTFLangTagRec> LangTags;
  std::vector<std::vector<uint8_t>> Strings;  // one per record, in the platform's encoding
};

// Each character's low byte.
std::vector<uint8_t> OTFSingleByteName(std::u16string_view Text);
// Each character as a big-endian unit of its low byte.
std::vector<uint8_t> OTFTwoByteName(std::u16string_view Text);

}  // namespace vyk
