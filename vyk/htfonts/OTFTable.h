// TOTFTable: one table of an sfnt font, reading and writing its own bytes, and
// TOTFUnknownTable, which keeps the bytes of a table as they are.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "vyk/htfonts/forward.h"

namespace platform {
class TStream;
}

namespace vyk {

class TOTFTable {
 public:
  // The font does not take the table here: TOTFFont::NewTable creates and appends.
  explicit TOTFTable(TOTFFont* AFont, uint32_t ATag = 0) : Font(AFont), Tag(ATag) {}
  virtual ~TOTFTable() = default;
  TOTFTable(const TOTFTable&) = delete;
  TOTFTable& operator=(const TOTFTable&) = delete;

  // Stream holds exactly the table's bytes and stands at their start. The base sets
  // Tag and Loaded; every reading table calls it first.
  virtual void LoadFromStream(TOTFReader& Stream, int32_t ALength, uint32_t ATag);
  // Writes the table at the stream's position; nothing in the base.
  virtual void SaveToStream(platform::TStream& Stream);
  // Turns the fixed fields between file and machine order; nothing in the base.
  virtual void SwapByteOrder();
  // Called on every table before the font is written; nothing in the base.
  virtual void Update();

  TOTFFont* Font;      // owner, not owned
  int32_t Offset = 0;  // from the font directory
  int32_t Length = 0;
  bool Loaded = false;
  bool Saved = false;  // the font writer's mark
  uint32_t Tag = 0;
};

// Any table without a class of its own, kept and written byte for byte.
class TOTFUnknownTable : public TOTFTable {
 public:
  using TOTFTable::TOTFTable;
  void LoadFromStream(TOTFReader& Stream, int32_t ALength, uint32_t ATag) override;
  void SaveToStream(platform::TStream& Stream) override;
  // Refers to bytes that outlive the table instead of copying them into Data.
  void Borrow(std::span<const uint8_t> ABytes);
  // The table's bytes: Data, or the bytes borrowed while Data is empty.
  std::span<const uint8_t> Bytes() const { return Data.empty() ? FBorrowed : std::span<const uint8_t>(Data); }

  std::vector<uint8_t> Data;

 private:
  std::span<const uint8_t> FBorrowed;
};

}  // namespace vyk
