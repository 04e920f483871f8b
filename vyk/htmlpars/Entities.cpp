#include "vyk/htmlpars/Entities.h"

namespace vyk {

THtEntityDictionary* HtEntities = nullptr;
THtEntityReverseDictionary* HtEntitiesReverse = nullptr;

namespace {

std::u16string_view EntityName(const void* Row) { return static_cast<const THtmlEntity*>(Row)->Name; }

// Latin, Greek, Cyrillic and similar letters, and general punctuation, are written
// as they are: the reverse table leaves them out.
bool KeptLiteral(uint32_t cp) {
  return cp < 256 || (cp >= 0x100 && cp <= 0x24F) || (cp >= 0x370 && cp <= 0x4FF) || (cp >= 0x530 && cp <= 0x74F) ||
         (cp >= 0x2000 && cp <= 0x209F);
}

}  // namespace

THtEntityDictionary::THtEntityDictionary() : THtPointerDictionary(HtEntityCount, EntityName, HtRSHash) {
  for (const auto& row : HtEntityTable) Add(HtRSHash(row.Name), row.Name, const_cast<THtmlEntity*>(&row));
}

const THtmlEntity* THtEntityDictionary::FindRow(const char16_t* P, int32_t Count) const {
  void* row;
  if (Count <= 0 || Count > HtEntityMaxName || !TryGetValuePChar(P, Count, row)) return nullptr;
  return static_cast<const THtmlEntity*>(row);
}

uint32_t THtEntityDictionary::FindEntity(const char16_t* P, int32_t Count) const {
  const THtmlEntity* row = FindRow(P, Count);
  return row ? row->Value : 0;
}

THtEntityReverseDictionary::THtEntityReverseDictionary() : THtIdPointerDictionary(HtEntityCount) {
  for (const auto& row : HtEntityTable) {
    // A name for two code points would write one character as two.
    if (KeptLiteral(row.Value) || row.Second != 0) continue;
    if (IndexOf(static_cast<int32_t>(row.Value)) >= 0) continue;
    Add(static_cast<int32_t>(row.Value), const_cast<THtmlEntity*>(&row));
  }
}

const THtmlEntity* THtEntityReverseDictionary::FindEntity(uint32_t CodePoint) const {
  void* row;
  if (!TryGetValue(static_cast<int32_t>(CodePoint), row)) return nullptr;
  return static_cast<const THtmlEntity*>(row);
}

void HtCreateEntityTables() {
  HtFreeEntityTables();
  HtEntities = new THtEntityDictionary();
  HtEntitiesReverse = new THtEntityReverseDictionary();
}

void HtFreeEntityTables() {
  delete HtEntities;
  HtEntities = nullptr;
  delete HtEntitiesReverse;
  HtEntitiesReverse = nullptr;
}

}  // namespace vyk
