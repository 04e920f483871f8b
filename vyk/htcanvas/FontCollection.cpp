#include "vyk/htcanvas/FontCollection.h"

#include <array>
#include <bit>
#include <filesystem>
#include <string>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/KernGap.h"
#include "vyk/htcanvas/LineMetrics.h"
#include "vyk/htcanvas/TextCase.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

constexpr int64_t kFontCacheCapacity = 256;
constexpr int64_t kCustomFontsCapacity = 16;
constexpr int64_t kFacesCapacity = 64;

std::u16string_view FontKeyField(const TObject* Obj) { return static_cast<const THtFont*>(Obj)->FontKey(); }
std::u16string_view CustomFontKey(const TObject* Obj) { return static_cast<const THtCustomFont*>(Obj)->FontNameLower; }
std::u16string_view FaceKey(const TObject* Obj) { return static_cast<const THtFontFace*>(Obj)->Key; }

String Decimal(uint64_t Value) { return platform::AsciiToString(std::to_string(Value)); }

// Underline and strike-out do not make another font.
String StyleText(THtFontStyles AStyle) {
  uint32_t bits = AStyle.Bits() & 0xFFF3u;
  // Upper-case hexadecimal without leading zeros, as "%X" writes it.
  char16_t digits[8];
  size_t n = 0;
  do {
    digits[n++] = u"0123456789ABCDEF"[bits & 0xF];
    bits >>= 4;
  } while (bits != 0);
  String text(n, u'0');
  for (size_t i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
  return text;
}

String BaseKey(std::u16string_view AName, float ASize, THtFontStyles AStyle) {
  String key = AnsiLowerCase(AName);
  key += u'|';
  key += HtFloatToStr(ASize, 2);
  key += u'|';
  key += StyleText(AStyle);
  return key;
}

void AddModeSuffix(String& Key) {
  if (!NoChromeLineBox()) Key += u"|chromelh";
}

// The cache keys of the last requests without fallbacks, per thread: building a key
// costs more than finding it, and text asks for a few fonts over and over. A key
// depends on the request and the line-box mode alone.
class TRecentKeys {
 public:
  const String& For(const String& AName, float ASize, THtFontStyles AStyle, const String* ALocale) {
    const uint32_t size = std::bit_cast<uint32_t>(ASize);
    const bool chrome = !NoChromeLineBox();
    for (TEntry& e : FEntries)
      if (e.Used && e.Size == size && e.Style == AStyle.Bits() && e.Chrome == chrome && e.Localised == !!ALocale &&
          e.Name == AName && (!ALocale || e.Locale == *ALocale))
        return e.Key;
    TEntry& e = FEntries[FNext];
    FNext = (FNext + 1) % FEntries.size();
    e.Used = true;
    e.Name = AName;
    e.Size = size;
    e.Style = AStyle.Bits();
    e.Chrome = chrome;
    e.Localised = ALocale != nullptr;
    e.Locale = ALocale ? *ALocale : String();
    e.Key = ALocale ? THtFontCollection::LocaleFontKeyOf(AName, ASize, AStyle, *ALocale)
                    : THtFontCollection::FontKeyOf(AName, ASize, AStyle, {});
    return e.Key;
  }

 private:
  struct TEntry {
    bool Used = false;
    bool Chrome = false;
    bool Localised = false;
    uint32_t Size = 0;
    uint32_t Style = 0;
    String Name;
    String Locale;
    String Key;
  };
  std::array<TEntry, 16> FEntries;
  size_t FNext = 0;
};

thread_local TRecentKeys tRecentKeys;

// The bytes of a stream: a memory stream's own, any other read from the start and
// left there. False when the stream is larger than Limit.
bool StreamBytes(platform::TStream& AStream, int64_t Limit, std::vector<uint8_t>& Copy,
                 const std::vector<uint8_t>*& Bytes) {
  if (auto* memory = dynamic_cast<platform::TMemoryStream*>(&AStream)) {
    Bytes = &memory->Bytes();
    return static_cast<int64_t>(Bytes->size()) <= Limit;
  }
  const int64_t size = AStream.Size();
  if (size < 0 || size > Limit) return false;
  Copy.resize(static_cast<size_t>(size));
  AStream.Seek(0, platform::SeekOrigin::Beginning);
  Copy.resize(AStream.Read(Copy.data(), Copy.size()));
  AStream.Seek(0, platform::SeekOrigin::Beginning);
  Bytes = &Copy;
  return true;
}

}  // namespace

// --- faces ---

THtFontFace::THtFontFace() = default;

THtFontFace::~THtFontFace() = default;

// --- the collection ---

THtFontCollection::THtFontCollection(THtCanvasClass ACanvasClass, bool AShared)
    : THtObjectDictionary(kFontCacheCapacity, true, FontKeyField),
      CanvasClass(ACanvasClass),
      Shared(AShared),
      CustomFonts(kCustomFontsCapacity, true, CustomFontKey) {}

THtFontCollection::~THtFontCollection() {
  CustomFonts.Clear();
  ClearRetired();
  RetiredFonts.Clear();
  Faces.reset();
  Clear();
}

String THtFontCollection::FontKeyOf(std::u16string_view AName, float ASize, THtFontStyles AStyle,
                                    std::span<const String> AFallbacks) {
  String key = BaseKey(AName, ASize, AStyle);
  for (const String& fallback : AFallbacks) {
    key += u'|';
    key += fallback;
  }
  AddModeSuffix(key);
  return key;
}

String THtFontCollection::LocaleFontKeyOf(std::u16string_view AName, float ASize, THtFontStyles AStyle,
                                          std::u16string_view ALocale) {
  String key = BaseKey(AName, ASize, AStyle);
  key += u"|@";
  key += ALocale;
  AddModeSuffix(key);
  return key;
}

THtFont* THtFontCollection::CreateCached(const String& AKey, const String& AName, float ASize,
                                         THtFontStyles AStyle) {
  THtFontClass fontClass = CanvasClass ? CanvasClass->FontClass() : nullptr;
  if (!fontClass) fontClass = &THtFont::ClassInfo;
  THtFont* font = fontClass->Create(this, AName, ASize, AStyle);
  font->SetFontKey(AKey);
  AddObject(font);
  return font;
}

THtFont* THtFontCollection::GetFont(const String& AName, float ASize, THtFontStyles AStyle,
                                    std::span<const String> AFallbacks) {
  if (AFallbacks.empty()) {
    const String& key = tRecentKeys.For(AName, ASize, AStyle, nullptr);
    TObject* hit = nullptr;
    if (TryGetValue(key, hit)) return static_cast<THtFont*>(hit);
    // A copy: making a font may ask for others.
    return CreateCached(String(key), AName, ASize, AStyle);
  }
  const String key = FontKeyOf(AName, ASize, AStyle, AFallbacks);
  TObject* hit = nullptr;
  if (TryGetValue(key, hit)) return static_cast<THtFont*>(hit);
  return CreateCached(key, AName, ASize, AStyle);
}

THtFont* THtFontCollection::GetFontForLocale(const String& AName, float ASize, THtFontStyles AStyle,
                                             const String& ALocale) {
  THtFontClass fontClass = CanvasClass ? CanvasClass->FontClass() : nullptr;
  if (ALocale.empty() || !fontClass || !fontClass->LocaleSensitive()) return GetFont(AName, ASize, AStyle);
  const String& recent = tRecentKeys.For(AName, ASize, AStyle, &ALocale);
  TObject* hit = nullptr;
  if (TryGetValue(recent, hit)) return static_cast<THtFont*>(hit);
  // A copy: making a font may ask for others.
  const String key = recent;
  struct TLocaleScope {
    String& Field;
    ~TLocaleScope() { Field.clear(); }
  } scope{Locale};
  Locale = ALocale;
  return CreateCached(key, AName, ASize, AStyle);
}

void THtFontCollection::AddFontFile(const String& AFamily, const String& AFileName, THtFontStyles AStyle) {
  const std::filesystem::path path(platform::StringToUtf8(AFileName));
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return;
  platform::TFileStream stream(path, platform::FileMode::OpenRead);
  const int64_t size = stream.Size();
  if (size > kMaxCustomFontBytes) return;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  bytes.resize(stream.Read(bytes.data(), bytes.size()));
  platform::TMemoryStream memory(std::move(bytes));
  AddFontStream(AFamily, memory, AStyle);
}

void THtFontCollection::AddFontStream(const String&, platform::TStream&, THtFontStyles) {}

void THtFontCollection::ImportFonts(THtFontCollection*) {}

std::vector<uint8_t> THtFontCollection::GetFontData() { return {}; }

bool THtFontCollection::HasFamily(const String&) { return true; }

bool THtFontCollection::SupportsExtraFaces() { return false; }

void THtFontCollection::ReleaseFace(THtFontFace*) {}

bool THtFontCollection::FaceAvailable(THtFontFace*, int64_t, uint64_t) { return true; }

void THtFontCollection::FreeRetiredFonts() {}

void THtFontCollection::TrimCache() { TrimKernGapCache(); }

// --- users ---

int32_t THtFontCollection::Acquire() { return UserCount.fetch_add(1); }

void THtFontCollection::Release(bool APurge) {
  // Deliberately a compare-and-swap that stops at 0: a decrement below 0 followed by
  // a separate reset could wipe out another thread's Acquire in between.
  int32_t count = UserCount.load();
  while (count > 0 && !UserCount.compare_exchange_weak(count, count - 1)) {
  }
  if (!APurge) return;
  Purge();
  if (UserCount.load() <= 0) ClearRetired();
}

bool THtFontCollection::Purge() {
  if (UserCount.load() > 0 || MaxCachedFonts <= 0 || Count() <= MaxCachedFonts) return false;
  Clear(kFontCacheCapacity);
  return true;
}

// --- custom faces ---

void THtFontCollection::AddCurrentOwner(THtFontFace* AFace) {
  if (!CurrentOwner)
    AFace->Permanent = true;
  else if (AFace->Owners.IndexOf(CurrentOwner) < 0)
    AFace->Owners.Add(CurrentOwner);
}

int32_t THtFontCollection::AddCustomFont(const String& AFamily, THtFontStyles AStyle, platform::TStream& AStream,
                                         THtFontFace*& AFace) {
  AFace = nullptr;
  // Deliberately refused: a face a document brings would serve every document of a
  // shared collection under the family's name. A document with fonts of its own uses
  // a collection of its own.
  if (Shared && CurrentOwner) return -1;
  std::vector<uint8_t> copy;
  const std::vector<uint8_t>* bytes = nullptr;
  if (!StreamBytes(AStream, kMaxCustomFontBytes, copy, bytes)) return -1;
  const String family = AnsiLowerCase(AFamily);
  const String key = family + u'|' + Decimal(AStyle.Bits());
  const int64_t size = static_cast<int64_t>(bytes->size());
  const uint64_t digest = FontDataDigest(bytes->data(), bytes->size());
  if (!Faces) Faces = std::make_unique<THtObjectDictionary>(kFacesCapacity, true, FaceKey);
  TObject* found = nullptr;
  if (Faces->TryGetValue(key, found)) {
    auto* face = static_cast<THtFontFace*>(found);
    THtFontFace* same = nullptr;
    if (face->Size == size && face->Digest == digest) {
      same = face;
    } else if (face->Extras) {
      for (TObject* extra : face->Extras->List()) {
        auto* candidate = static_cast<THtFontFace*>(extra);
        if (candidate->Size == size && candidate->Digest == digest) {
          same = candidate;
          break;
        }
      }
    }
    if (same && FaceAvailable(same, size, digest)) {
      AddCurrentOwner(face);
      AFace = same;
      return 0;
    }
    const bool ownedHere = CurrentOwner ? face->Owners.IndexOf(CurrentOwner) >= 0 : face->Permanent;
    if (SupportsExtraFaces() && ownedHere) {
      auto* extra = new THtFontFace();
      extra->Key = key;
      extra->Family = family;
      extra->Size = size;
      extra->Digest = digest;
      if (!face->Extras) face->Extras = std::make_unique<THtObjectList>(true);
      face->Extras->Add(extra);
      AFace = extra;
      return 1;
    }
    ReleaseFaceAll(face);
    Faces->Delete(key);
  }
  PurgeFamily(family);
  auto* face = new THtFontFace();
  face->Key = key;
  face->Family = family;
  face->Size = size;
  face->Digest = digest;
  AddCurrentOwner(face);
  Faces->AddObject(face);
  AFace = face;
  return 1;
}

void THtFontCollection::RemoveFace(THtFontFace*& AFace) {
  if (AFace && Faces) {
    TObject* stored = nullptr;
    if (Faces->TryGetValue(AFace->Key, stored)) {
      auto* face = static_cast<THtFontFace*>(stored);
      if (face == AFace)
        Faces->Delete(face->Key);
      else if (face->Extras)
        face->Extras->Remove(AFace);
    }
  }
  AFace = nullptr;
}

void THtFontCollection::RemoveOwner(TObject* ADocument) {
  if (!Faces || Faces->Count() == 0 || !ADocument) return;
  std::vector<THtFontFace*> orphans;
  int32_t cursor = 0;
  while (TObject* obj = Faces->Next(cursor)) {
    auto* face = static_cast<THtFontFace*>(obj);
    if (face->Owners.Remove(ADocument) >= 0 && face->Owners.Count() == 0 && !face->Permanent)
      orphans.push_back(face);
  }
  for (THtFontFace* face : orphans) {
    const String family = face->Family;
    ReleaseFaceAll(face);
    Faces->Delete(face->Key);
    PurgeFamily(family);
  }
}

void THtFontCollection::UnloadFaces() {
  if (!Faces) return;
  int32_t cursor = 0;
  while (TObject* obj = Faces->Next(cursor)) ReleaseFaceAll(static_cast<THtFontFace*>(obj));
}

void THtFontCollection::ReleaseFaceAll(THtFontFace* AFace) {
  if (AFace->Extras)
    for (TObject* extra : AFace->Extras->List()) ReleaseFace(static_cast<THtFontFace*>(extra));
  ReleaseFace(AFace);
}

void THtFontCollection::ClearRetired() {
  RetiredFonts.Clear();
  FreeRetiredFonts();
}

void THtFontCollection::PurgeFamily(const String& AFamily) {
  if (AFamily.empty()) return;
  if (Shared && UserCount.load() <= 0) ClearRetired();
  std::vector<String> keys;
  int32_t cursor = 0;
  while (TObject* obj = Next(cursor)) {
    const String& key = static_cast<THtFont*>(obj)->FontKey();
    const size_t bar = key.find(u'|');
    const std::u16string_view family =
        bar == String::npos || bar == 0 ? std::u16string_view(key) : std::u16string_view(key).substr(0, bar);
    if (family.substr(0, AFamily.size()) != AFamily) continue;
    bool matches = family.size() == AFamily.size();
    if (!matches) {
      const char16_t after = family[AFamily.size()];
      matches = after == u' ' || after == u',' || after == u'-';
    }
    if (!matches) {
      String decoded;
      THtFontStyles style;
      THtFontStretch stretch;
      THtFont::DecodeFontName(family, decoded, style, stretch);
      matches = AnsiLowerCase(decoded) == AFamily;
    }
    if (matches) keys.push_back(key);
  }
  for (const String& key : keys) RetiredFonts.Add(Extract(key));
  TrimCache();
}

}  // namespace vyk
