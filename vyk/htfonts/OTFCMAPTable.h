// The cmap table: its subtables, the lookups chosen among them, and text to glyphs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "vyk/htfonts/OTFTable.h"

namespace vyk {

class TCMAPFormatTable;
class TCMAPFormat0Table;
class TCMAPFormat4Table;
class TCMAPFormat6Table;
class TCMAPFormat12Table;

struct TCMAPEncodingRec {
  uint16_t platformID;
  uint16_t encodingID;
  uint32_t offset;  // from the start of cmap
};

class TOTFCMAPTable : public TOTFTable {
 public:
  explicit TOTFCMAPTable(TOTFFont* AFont);
  ~TOTFCMAPTable() override;

  // Reads every subtable once: records that share an offset share the first's subtable.
  void LoadFromStream(TOTFReader& Stream, int32_t ALength, uint32_t ATag) override;
  // Writes the subtables with their records and twin records for the other Unicode
  // platform; a subtable too long for its 16-bit length is written as format 12.
  void SaveToStream(platform::TStream& Stream) override;

  size_t GetCount() const { return Subtables.size(); }
  TCMAPFormatTable* GetTable(size_t Index) const { return Subtables[Index].get(); }
  // Appends (the table owns it) and chooses the lookups again.
  TCMAPFormatTable* AddTable(std::unique_ptr<TCMAPFormatTable> Subtable);
  // First subtable of the format, or null.
  TCMAPFormatTable* FindFormat(uint16_t Format) const;
  // Frees every subtable of the format.
  void DeleteFormat(uint16_t Format);
  // Frees every subtable of any other format (100 empties the table).
  void KeepFormat(uint16_t Format);
  void ChooseTables();

  // A Unicode code point's glyph. The Unicode subtables answer first, in the order
  // (3,10), (3,1), (0,6), (0,4), (0,3) ... (0,0); the first answer that is not 0 wins.
  // Only a cmap without any Unicode subtable asks the others (symbol and Macintosh
  // encodings), the last subtable first.
  uint16_t CharToGlyph(uint32_t Code) const;
  // The first non-zero LastCode of the subtables.
  uint32_t LastCode() const;
  // One glyph record per character of Text from Start (1-based) for Count units;
  // surrogate pairs make one record. Glyphs are looked up as CharToGlyph does; each
  // record's Cluster is the 0-based index of its first unit in Text.
  void MapText(std::u16string_view Text, int32_t Start, int32_t Count, THtLayout& Layout) const;

  uint16_t version = 0;
  uint16_t numTables = 0;
  std::vector<TCMAPEncodingRec> Encodings;
  std::vector<std::unique_ptr<TCMAPFormatTable>> Subtables;
  TCMAPFormat0Table* Format0Table = nullptr;
  TCMAPFormat4Table* Format4Table = nullptr;
  TCMAPFormat6Table* Format6Table = nullptr;
  TCMAPFormat12Table* Format12Table = nullptr;

 private:
  // The subtables CharToGlyph asks, in order (set by ChooseTables).
  std::vector<const TCMAPFormatTable*> FLookupOrder;
  // Replaces subtables whose 16-bit length would overflow by format 12 equivalents.
  void WidenLongSubtables();
};

}  // namespace vyk
