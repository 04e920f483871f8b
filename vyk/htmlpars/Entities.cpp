/*
 * Serves two lookup tables over the constant entity rows, one from name to row and one from code
 * point to row. Both are built lazily by TableOf and published through atomic pointers, with one
 * lock guarding building and freeing. HtCreateEntityTables must run before either getter gives a
 * table, and HtFreeEntityTables ends that again.
 */
#include "vyk/htmlpars/Entities.h"

#include <atomic>
#include <mutex>

namespace vyk {

namespace {

std::atomic<bool> gAvailable{false};
std::atomic<THtEntityDictionary*> gNames{nullptr};
std::atomic<THtEntityReverseDictionary*> gCodes{nullptr};

std::mutex& EntityTablesLock() {
  static std::mutex lock;
  return lock;
}

// The table in Slot, built under the lock on first use while the tables are available.
template <class T>
const T* TableOf(std::atomic<T*>& Slot) {
  if (T* table = Slot.load(std::memory_order_acquire)) return table;
  if (!gAvailable.load(std::memory_order_acquire)) return nullptr;
  std::lock_guard lock(EntityTablesLock());
  // Tested again under the lock, since the tables may have been shut down while this thread
  // waited.
  if (!gAvailable.load(std::memory_order_relaxed)) return nullptr;
  T* table = Slot.load(std::memory_order_relaxed);
  if (!table) {
    table = new T();
    // The release store pairs with the acquire load above, so a thread that sees the pointer also
    // sees the finished table.
    Slot.store(table, std::memory_order_release);
  }
  return table;
}

std::u16string_view EntityName(const void* Row) { return static_cast<const THtmlEntity*>(Row)->Name(); }

// Latin, Greek, Cyrillic and similar letters, and general punctuation, are written
// as they are: the reverse table leaves them out.
bool KeptLiteral(uint32_t cp) {
  // U+2014 falls in the last range and stays literal, while U+20AC lies past it and can get a
  // name.
  return cp < 256 || (cp >= 0x100 && cp <= 0x24F) || (cp >= 0x370 && cp <= 0x4FF) || (cp >= 0x530 && cp <= 0x74F) ||
         (cp >= 0x2000 && cp <= 0x209F);
}

}  // namespace

THtEntityDictionary::THtEntityDictionary() : THtPointerDictionary(HtEntityCount, EntityName, HtRSHash) {
  for (const auto& row : HtEntityTable) Add(HtRSHash(row.Name()), row.Name(), const_cast<THtmlEntity*>(&row));
}

const THtmlEntity* THtEntityDictionary::FindRow(const char16_t* P, int32_t Count) const {
  void* row;
  if (Count <= 0 || Count > HtEntityMaxName || !TryGetValuePChar(P, Count, row)) return nullptr;
  return static_cast<const THtmlEntity*>(row);
}

// Gives only the first code point; a reference that stands for two needs FindRow and its Second.
uint32_t THtEntityDictionary::FindEntity(const char16_t* P, int32_t Count) const {
  const THtmlEntity* row = FindRow(P, Count);
  return row ? row->Value : 0;
}

THtEntityReverseDictionary::THtEntityReverseDictionary() : THtIdPointerDictionary(HtEntityCount) {
  for (const auto& row : HtEntityTable) {
    // A name for two code points would write one character as two.
    if (KeptLiteral(row.Value) || row.Second != 0) continue;
    // Keeps the first name when several share a code point.
    if (IndexOf(static_cast<int32_t>(row.Value)) >= 0) continue;
    Add(static_cast<int32_t>(row.Value), const_cast<THtmlEntity*>(&row));
  }
}

const THtmlEntity* THtEntityReverseDictionary::FindEntity(uint32_t CodePoint) const {
  void* row;
  if (!TryGetValue(static_cast<int32_t>(CodePoint), row)) return nullptr;
  return static_cast<const THtmlEntity*>(row);
}

const THtEntityDictionary* HtEntities() { return TableOf(gNames); }
const THtEntityReverseDictionary* HtEntitiesReverse() { return TableOf(gCodes); }

void HtCreateEntityTables() {
  // Called before the lock is taken, because it takes the same non-recursive mutex.
  HtFreeEntityTables();
  std::lock_guard lock(EntityTablesLock());
  gAvailable.store(true, std::memory_order_release);
}

void HtFreeEntityTables() {
  std::lock_guard lock(EntityTablesLock());
  // Cleared under the lock before the deletes, so no table is built again afterwards. Pointers
  // handed out earlier dangle from here on, so readers must have finished.
  gAvailable.store(false, std::memory_order_release);
  delete gNames.exchange(nullptr, std::memory_order_acq_rel);
  delete gCodes.exchange(nullptr, std::memory_order_acq_rel);
}

}  // namespace vyk
