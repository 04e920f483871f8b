#include "vyk/htoffice/docx/DOCXLabelFonts.h"

#include <array>
#include <mutex>

#include "platform/text/TextDevice.h"
#include "vyk/htoffice/GdiTextWidth.h"

namespace vyk {

namespace {

// The cache: the entries, how many are used, and the slot the next new face replaces
// once all are used, in turn.
struct TLabelFontCache {
  std::array<DocxLabelFontEntry, kDocxLabelFontSlots> Entries;
  size_t Count = 0;
  size_t NextReplace = 0;
};

// Never destroyed: the shut-down empties it while the font library still stands.
TLabelFontCache& Cache() {
  static TLabelFontCache* const cache = new TLabelFontCache;
  return *cache;
}

// Made by the office module's start-up before any conversion runs.
std::mutex* LabelFontLock = nullptr;

// Text measured in the entry's face, scaled from the 1000-pixel em to SizePt.
double EntryWidth(const DocxLabelFontEntry& Entry, double SizePt, std::u16string_view Text) {
  int32_t width = 0;
  if (!Entry.Device || !Entry.Device->TextExtent(Text, width)) return 0;
  return width / 1000.0 * SizePt * 96 / 72;
}

String CacheKey(std::u16string_view Face, bool Bold, bool Italic) {
  return platform::LowerCase(Face) + u"|" + (Bold ? u"1" : u"0") + (Italic ? u"1" : u"0");
}

}  // namespace

DocxLabelFontEntry::DocxLabelFontEntry() = default;
DocxLabelFontEntry::~DocxLabelFontEntry() = default;

void DocxLabelFontEntry::Open(std::u16string_view Face, bool Bold, bool Italic) {
  Release();
  Device = std::make_unique<platform::text::TTextDevice>();
  platform::text::TLogFont logFont;
  logFont.FaceName = std::u16string(Face);
  logFont.Height = -1000;
  logFont.Weight = Bold ? 700 : 400;
  logFont.Italic = Italic;
  Font = platform::text::TDeviceFont::Create(logFont);
  if (!Font) {
    Release();
    return;
  }
  Previous = Device->Select(Font);
  // A stand-in answers to the family asked for; any other name is some other face.
  if (!platform::SameText(Device->TextFace(), Face)) Release();
}

void DocxLabelFontEntry::Release() {
  if (Device) Device->Select(Previous);
  Device.reset();
  Font.reset();
  Previous.reset();
  Key.clear();
}

double DocxLabelTextWidth(std::u16string_view Face, double SizePt, bool Bold, bool Italic, std::u16string_view Text) {
  if (Face.empty() || Text.empty() || !(SizePt > 0)) return 0;
  // Before the start-up: the same measurement without the cache.
  if (!LabelFontLock) return GdiTextWidthPx(Face, SizePt, Bold, Italic, Text);
  const String key = CacheKey(Face, Bold, Italic);
  const std::lock_guard<std::mutex> hold(*LabelFontLock);
  TLabelFontCache& cache = Cache();
  DocxLabelFontEntry* entry = nullptr;
  for (size_t i = 0; i < cache.Count && !entry; ++i)
    if (cache.Entries[i].Key == key) entry = &cache.Entries[i];
  if (!entry) {
    if (cache.Count < kDocxLabelFontSlots) {
      entry = &cache.Entries[cache.Count++];
    } else {
      entry = &cache.Entries[cache.NextReplace];
      cache.NextReplace = (cache.NextReplace + 1) % kDocxLabelFontSlots;
      entry->Release();
    }
    entry->Open(Face, Bold, Italic);
    // A face that is not installed keeps its slot too, so it is not looked up again.
    entry->Key = key;
  }
  return EntryWidth(*entry, SizePt, Text);
}

double DocxLabelTextWidthInFamilies(std::u16string_view Families, double SizePt, bool Bold, bool Italic,
                                    std::u16string_view Text) {
  return FirstFamilyWidth(Families,
                          [&](std::u16string_view Face) { return DocxLabelTextWidth(Face, SizePt, Bold, Italic, Text); });
}

void CreateDocxLabelFontLock() {
  if (!LabelFontLock) LabelFontLock = new std::mutex;
}

void ClearDocxLabelFontCache() {
  TLabelFontCache& cache = Cache();
  for (DocxLabelFontEntry& entry : cache.Entries) entry.Release();
  cache.Count = 0;
  cache.NextReplace = 0;
}

void FreeDocxLabelFontLock() {
  delete LabelFontLock;
  LabelFontLock = nullptr;
}

std::vector<String> DocxLabelFontCacheKeys() {
  std::unique_lock<std::mutex> hold;
  if (LabelFontLock) hold = std::unique_lock<std::mutex>(*LabelFontLock);
  std::vector<String> keys;
  const TLabelFontCache& cache = Cache();
  for (size_t i = 0; i < cache.Count; ++i) keys.push_back(cache.Entries[i].Key);
  return keys;
}

}  // namespace vyk
