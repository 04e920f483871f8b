// The list definitions of an RTF document (\listtable) and the overrides its
// paragraphs name with \ls (\listoverridetable). The reader keeps what the HTML needs:
// each level's number format; the marker text itself comes from CSS.
#pragma once

#include <cstdint>
#include <vector>

#include "vyk/htdictionary.h"
#include "vyk/htutils/Object.h"

namespace vyk {

// Levels a definition keeps; \ilvl reaches 0..kRTFMaxListLevel.
inline constexpr int32_t kRTFMaxListLevel = 8;

struct TRTFListLevel {
  // The \levelnfc code; 0 when not given.
  int32_t NumberFormat = 0;
  // Read and not used.
  int32_t StartAt = 0;
  int32_t Justify = 0;
  int32_t Follow = 0;
  int32_t Picture = -1;
};

class TRTFListStyle : public TObject {
 public:
  // Level N, the first for a negative N and the last past the end; a definition
  // without levels answers an empty level.
  const TRTFListLevel& Level(int32_t N) const;

  int32_t ListId = 0;
  std::vector<TRTFListLevel> Levels;
};

// \listid to definition; owning.
class TRTFListTable : public THtIdObjectDictionary {
 public:
  TRTFListTable() : THtIdObjectDictionary(32, true) {}
  TRTFListStyle* List(int32_t ListId) const;
  // A later definition of an id replaces the levels of the earlier one in place, so
  // that overrides read before it never point at a freed definition; Style is freed.
  void AddList(TRTFListStyle* Style);
};

class TRTFListOverride : public TObject {
 public:
  // The \ls number.
  int32_t Index = 0;
  // Not owned; null when the \listid named no definition read so far.
  TRTFListStyle* List = nullptr;
};

// \ls number to override; owning; the first override of a number wins.
class TRTFListOverrideTable : public THtIdObjectDictionary {
 public:
  TRTFListOverrideTable() : THtIdObjectDictionary(16, true) {}
  TRTFListOverride* Override(int32_t Index) const;
  // False, and Override freed, when the number is taken.
  bool AddOverride(TRTFListOverride* Override);
};

}  // namespace vyk
