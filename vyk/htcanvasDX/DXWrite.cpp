/*
 * Finds fonts by family, weight and style, and picks substitutes for text a font cannot show. A
 * factory hands out collections, either the installed families or faces read through registered
 * loaders; a collection gives families, a family gives the closest font, and a font gives the face
 * used for drawing. Fallback mapping walks text cluster by cluster, trying the base family, then
 * the configured mappings, then upright faces, then whatever installed face the platform suggests.
 * Families, matches and faces are mostly created on first use and cached, so repeated requests
 * return the same objects.
 */
#include "vyk/htcanvasDX/DXWrite.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>

#include "platform/graphics/GraphicsFont.h"
#include "platform/rtl/String.h"
#include "platform/text/Coverage.h"
#include "platform/text/DisplayOrder.h"
#include "platform/text/FontFace.h"
#include "platform/text/FontMatch.h"

namespace vyk {

using platform::text::TFontFace;

namespace {

// Fonts created here report this stretch whatever was asked for; the requested stretch only takes
// part in cache keys.
constexpr int32_t kNormalStretch = 5;

// Failure codes are negative, so a positive success code passes as well.
bool Succeeded(HRESULT hr) { return hr >= 0; }

// Any style other than Normal is treated as italic, in matching and in cache keys alike.
bool IsItalic(TDWriteFontStyle Style) { return Style != TDWriteFontStyle::Normal; }

// Reads one code point of UTF-16 and moves i past it, by one unit or by two for a surrogate pair.
// i must be below Text.size() on entry. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
char32_t CodePointAt(std::u16string_view Text, size_t& i) {
  char32_t c = Text[i++];
  // i already stands on the unit after the high surrogate, so its bound is checked before that
  // unit is read. An unpaired surrogate is returned as it is.
  if (c >= 0xD800 && c <= 0xDBFF && i < Text.size() && Text[i] >= 0xDC00 && Text[i] <= 0xDFFF)
    c = 0x10000 + ((c - 0xD800) << 10) + (Text[i++] - 0xDC00);
  return c;
}

// Joiners, variation selectors, marks and tag characters (of a subdivision flag) travel
// with the character before them.
bool JoinsPrevious(char32_t C) {
  return C == 0x200C || C == 0x200D || (C >= 0xFE00 && C <= 0xFE0F) || (C >= 0xE0100 && C <= 0xE01EF) ||
         (C >= 0xE0020 && C <= 0xE007F) || platform::text::IsNonSpacingMark(C);
}

// Code points that need no glyph of their own.
bool Ignorable(char32_t C) {
  // Marks and tag characters extend a cluster too but are not in this list, so a font has to hold
  // them for FontHolds to accept the cluster.
  return C == 0x00AD || C == 0x200B || C == 0x200C || C == 0x200D || C == 0x2060 || C == 0xFEFF ||
         (C >= 0x200E && C <= 0x200F) || (C >= 0x202A && C <= 0x202E) || (C >= 0x2066 && C <= 0x2069) ||
         (C >= 0xFE00 && C <= 0xFE0F) || (C >= 0xE0100 && C <= 0xE01EF);
}

// The end of the cluster that starts at Start.
size_t ClusterEnd(std::u16string_view Text, size_t Start) {
  // Start must lie inside the text. The first code point is taken unconditionally, so the result
  // is always beyond Start and loops that step by clusters make progress, even when the text
  // begins with a mark.
  size_t i = Start;
  CodePointAt(Text, i);
  while (i < Text.size()) {
    // j looks ahead; i moves on only once the code point read proves to belong to the cluster. For
    // e, U+0301, a the result is Start + 2.
    size_t j = i;
    if (!JoinsPrevious(CodePointAt(Text, j))) break;
    i = j;
  }
  return i;
}

// True only when the font has every code point that needs a glyph. A cluster made only of
// ignorable characters is therefore held by any font.
bool FontHolds(const TDWriteFont& Font, std::u16string_view Cluster) {
  for (size_t i = 0; i < Cluster.size();) {
    const char32_t c = CodePointAt(Cluster, i);
    if (!Ignorable(c) && !Font.HasCharacter(c)) return false;
  }
  return true;
}

// Distance of a face's weight from the one asked for, in the order of CSS font
// matching: for 400 and 500 the other of the two first, then lighter, then heavier;
// lighter weights first below 400, heavier ones first above 500.
int32_t WeightDistance(int32_t Asked, int32_t Have) {
  if (Have == Asked) return 0;
  // Asked 400: a 500 face scores 100, a 300 face 1100 and a 700 face 2300. The steps of 1000 keep
  // the preferred direction ahead of the other one, provided weights differ by less than 1000.
  if (Asked >= 400 && Asked <= 500 && Have >= Asked && Have <= 500) return Have - Asked;
  if (Asked <= 500) return Have < Asked ? 1000 + (Asked - Have) : 2000 + (Have - Asked);
  // Asked 700: a 900 face scores 1200 and a 400 face 2300, so the heavier one wins although it is
  // not much nearer.
  return Have > Asked ? 1000 + (Have - Asked) : 2000 + (Asked - Have);
}

int32_t StyleDistance(TDWriteFontStyle Asked, bool HaveItalic) {
  return IsItalic(Asked) == HaveItalic ? 0 : 1;
}

// Emboldening needs a request of at least 600 and a face at least 200 lighter: 700 asked with a
// 500 face is simulated, with a 600 face it is not.
bool SimulatedBold(int32_t Asked, int32_t Have) { return Asked >= 600 && Have <= Asked - 200; }

// --- a collection of faces read from memory ---

struct TMemoryFace {
  std::shared_ptr<const TFontFace> Face;
  int32_t Weight = 400;
  bool Italic = false;
};

// One family of a custom collection. It chooses among the faces it holds and keeps the font made
// for each request, so the same request returns the same object.
class TMemoryFamily : public TDWriteFontFamily {
 public:
  // The single name is stored as the English one; lookups elsewhere rely on the first entry being
  // present.
  explicit TMemoryFamily(std::u16string Name) { FNames.push_back({u"en-us", std::move(Name)}); }

  const std::vector<TDWriteLocalizedName>& GetFamilyNames() const override { return FNames; }

  std::shared_ptr<TDWriteFont> GetFirstMatchingFont(int32_t Weight, int32_t Stretch,
                                                    TDWriteFontStyle Style) const override {
    const TMemoryFace* best = nullptr;
    std::pair<int32_t, int32_t> bestScore{};
    for (const TMemoryFace& f : Faces) {
      // Pairs compare by their first member, so slant outranks weight: for italic 700 an italic
      // 400 face scores (0, 2300) and beats an upright 700 face at (1, 0).
      const std::pair<int32_t, int32_t> score{StyleDistance(Style, f.Italic), WeightDistance(Weight, f.Weight)};
      // Strictly less, so of two equally good faces the one added first stays chosen.
      if (!best || score < bestScore) {
        best = &f;
        bestScore = score;
      }
    }
    // Only a family without faces has no match; otherwise the nearest face is returned however far
    // it is from the request.
    if (!best) return nullptr;
    const auto key = std::make_tuple(Weight, Stretch, IsItalic(Style));
    auto& font = FMatches[key];
    // The font records the weight and slant of the face found, not those asked for; what the face
    // lacks is passed on as simulated bold or oblique.
    if (!font)
      font = std::make_shared<TDWriteFont>(best->Face, FNames[0].Name, best->Weight,
                                           best->Italic ? TDWriteFontStyle::Italic : TDWriteFontStyle::Normal,
                                           kNormalStretch, SimulatedBold(Weight, best->Weight),
                                           IsItalic(Style) && !best->Italic);
    return font;
  }

  // To be filled before the first match is asked for: a font already stored in FMatches is not
  // chosen again when a better face is added.
  std::vector<TMemoryFace> Faces;

 private:
  std::vector<TDWriteLocalizedName> FNames;
  mutable std::map<std::tuple<int32_t, int32_t, bool>, std::shared_ptr<TDWriteFont>> FMatches;
};

// The families of faces loaded from memory, in the order their names first appeared.
// CreateCustomFontCollection fills it completely before handing it out.
class TMemoryCollection : public TDWriteFontCollection {
 public:
  void Add(std::shared_ptr<const TFontFace> Face) {
    const std::u16string name = platform::Utf8ToString(Face->FamilyName());
    // A face without a family name could not be looked up, so it is left out.
    if (name.empty()) return;
    std::shared_ptr<TMemoryFamily> family;
    for (const auto& f : FFamilies)
      if (platform::SameText(f->GetFamilyNames()[0].Name, name)) family = f;
    if (!family) {
      family = std::make_shared<TMemoryFamily>(name);
      FFamilies.push_back(family);
    }
    // The same face object is listed once in its family; two separately loaded copies count as
    // different faces.
    for (const TMemoryFace& f : family->Faces)
      if (f.Face == Face) return;
    family->Faces.push_back({Face, Face->Metrics().Weight, Face->Metrics().Italic});
  }

  uint32_t GetFontFamilyCount() const override { return static_cast<uint32_t>(FFamilies.size()); }

  std::shared_ptr<TDWriteFontFamily> GetFontFamily(uint32_t Index) const override {
    return Index < FFamilies.size() ? FFamilies[Index] : nullptr;
  }

  HRESULT FindFamilyName(std::u16string_view Name, uint32_t& Index, bool& Exists) const override {
    // A missing name is not an error: the call succeeds with Exists false and Index at UINT32_MAX,
    // so callers must test Exists as well as the result.
    Exists = false;
    Index = UINT32_MAX;
    for (size_t i = 0; i < FFamilies.size(); ++i)
      if (platform::SameText(FFamilies[i]->GetFamilyNames()[0].Name, Name)) {
        Index = static_cast<uint32_t>(i);
        Exists = true;
        break;
      }
    return 0;
  }

 private:
  std::vector<std::shared_ptr<TMemoryFamily>> FFamilies;
};

// --- the installed fonts ---

class TSystemFamily : public TDWriteFontFamily {
 public:
  explicit TSystemFamily(std::u16string Name) { FNames.push_back({u"en-us", std::move(Name)}); }

  const std::vector<TDWriteLocalizedName>& GetFamilyNames() const override { return FNames; }

  std::shared_ptr<TDWriteFont> GetFirstMatchingFont(int32_t Weight, int32_t Stretch,
                                                    TDWriteFontStyle Style) const override {
    // Held through the search and the opening of the file, so two threads with the same request do
    // not open the face twice.
    std::lock_guard guard(FLock);
    const auto key = std::make_tuple(Weight, Stretch, IsItalic(Style));
    // The stored value may be null. A request that found nothing is remembered too, and the
    // installed fonts are not searched for it again.
    if (auto hit = FMatches.find(key); hit != FMatches.end()) return hit->second;
    platform::text::TFaceRequest request;
    // Only the search uses the limited weight. The cache key and the bold simulation keep the
    // weight as asked, so 950 searches for 900 but is stored under 950.
    request.Weight = std::clamp(Weight, 100, 900);
    request.Italic = IsItalic(Style);
    std::shared_ptr<TDWriteFont> font;
    // The search may return a face of another weight or slant, so the font is described by the
    // location found and the difference is simulated. If no face is found or it does not open,
    // font stays null.
    if (const auto location = platform::text::FindFace(FNames[0].Name, request))
      if (auto face = TFontFace::OpenInstalled(*location))
        font = std::make_shared<TDWriteFont>(face, FNames[0].Name, location->Weight,
                                             location->Italic ? TDWriteFontStyle::Italic : TDWriteFontStyle::Normal,
                                             kNormalStretch, SimulatedBold(Weight, location->Weight),
                                             request.Italic && !location->Italic);
    FMatches[key] = font;
    return font;
  }

 private:
  std::vector<TDWriteLocalizedName> FNames;
  mutable std::mutex FLock;
  mutable std::map<std::tuple<int32_t, int32_t, bool>, std::shared_ptr<TDWriteFont>> FMatches;
};

// The name with ASCII letters lowered; false when it holds anything else than ASCII.
bool AsciiLowered(std::u16string_view Name, std::u16string& Out) {
  // On false Out is only partly lowered and must not be used as a key.
  Out.assign(Name);
  for (char16_t& c : Out) {
    if (c >= 0x80) return false;
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
  }
  return true;
}

class TSystemCollection : public TDWriteFontCollection {
 public:
  // FFamilies starts with an empty slot for each name. FNames has to be declared before it, since
  // members are initialised in declaration order and its size is read here.
  TSystemCollection() : FNames(platform::text::InstalledFamilies()), FFamilies(FNames.size()) {
    // Text layout looks families up for every run and every fallback candidate: ASCII
    // names go into an index, the rest is compared as before.
    std::u16string key;
    for (size_t i = 0; i < FNames.size(); ++i) {
      // emplace keeps the entry already there, so of two ASCII names that differ only in case the
      // lower index stays, as a scan from the front would find it. FOtherNames is filled in
      // ascending order, which FindFamilyName needs.
      if (AsciiLowered(FNames[i], key))
        FAsciiIndex.emplace(key, static_cast<uint32_t>(i));
      else
        FOtherNames.push_back(static_cast<uint32_t>(i));
    }
  }

  uint32_t GetFontFamilyCount() const override { return static_cast<uint32_t>(FNames.size()); }

  std::shared_ptr<TDWriteFontFamily> GetFontFamily(uint32_t Index) const override {
    // The names do not change after construction, so the bound is checked without the lock; the
    // lock is for the slots.
    if (Index >= FNames.size()) return nullptr;
    std::lock_guard guard(FLock);
    // A family object is made when first asked for and then shared, which lets its cache of
    // matches serve later callers.
    if (!FFamilies[Index]) FFamilies[Index] = std::make_shared<TSystemFamily>(FNames[Index]);
    return FFamilies[Index];
  }

  HRESULT FindFamilyName(std::u16string_view Name, uint32_t& Index, bool& Exists) const override {
    Exists = false;
    Index = UINT32_MAX;
    std::u16string key;
    // A name beyond ASCII has no key in the index but may still fold to an ASCII family name, so
    // it is compared with all names.
    if (!AsciiLowered(Name, key)) {
      for (size_t i = 0; i < FNames.size(); ++i)
        if (platform::SameText(FNames[i], Name)) {
          Index = static_cast<uint32_t>(i);
          Exists = true;
          break;
        }
      return 0;
    }
    // The first name that matches, as the scan over all names would find it: the
    // indexed one, or an earlier name beyond ASCII that folds to the same.
    if (const auto hit = FAsciiIndex.find(key); hit != FAsciiIndex.end()) Index = hit->second;
    // Without an index hit Index is still UINT32_MAX and every other name is compared. With a hit
    // at 7 and other names at 3 and 9, only 3 is compared, because just an earlier one can replace
    // the hit.
    for (uint32_t i : FOtherNames) {
      if (i >= Index) break;
      if (platform::SameText(FNames[i], Name)) {
        Index = i;
        break;
      }
    }
    Exists = Index != UINT32_MAX;
    return 0;
  }

 private:
  std::vector<std::u16string> FNames;
  // Lowered name to the lowest index that has it.
  std::unordered_map<std::u16string, uint32_t> FAsciiIndex;
  std::vector<uint32_t> FOtherNames;
  // Guards FFamilies only; the names and both indexes are read without it.
  mutable std::mutex FLock;
  mutable std::vector<std::shared_ptr<TSystemFamily>> FFamilies;
};

// Looks a family up and takes its closest font. Null when the lookup fails, the family is absent
// or it has no usable face, so callers have to test the result.
std::shared_ptr<TDWriteFont> MatchingFont(const TDWriteFontCollection& Collection, std::u16string_view Family,
                                          int32_t Weight, TDWriteFontStyle Style, int32_t Stretch) {
  uint32_t index = 0;
  bool exists = false;
  if (!Succeeded(Collection.FindFamilyName(Family, index, exists)) || !exists) return nullptr;
  const auto family = Collection.GetFontFamily(index);
  return family ? family->GetFirstMatchingFont(Weight, Stretch, Style) : nullptr;
}

// Guards the Factory pointer while it is created or freed, not the work done through the factory
// afterwards.
std::mutex FactoryLock;
std::unique_ptr<TDWriteFactory> Factory;

}  // namespace

// --- font files ---

HRESULT TDWriteFontFile::ReadAll(std::vector<uint8_t>& Bytes) const {
  // Emptied first, so that a failure never leaves bytes of an earlier read behind.
  Bytes.clear();
  if (!FLoader) return kDWriteInvalidArg;
  std::shared_ptr<IDWFontFileStream> stream;
  HRESULT hr = FLoader->CreateStreamFromKey(FKey.data(), static_cast<uint32_t>(FKey.size()), stream);
  if (!Succeeded(hr)) return hr;
  if (!stream) return kDWriteFail;
  uint64_t size = 0;
  hr = stream->GetFileSize(size);
  if (!Succeeded(hr)) return hr;
  // The size comes from the stream, so it is held to the limit before anything is read or
  // allocated.
  if (size > TFontFace::kMaxFontBytes) return kDWriteFail;
  const void* start = nullptr;
  void* context = nullptr;
  // The whole file is asked for as one fragment. Its memory is lent by the stream until
  // ReleaseFileFragment gets the context back, hence the copy before the release.
  hr = stream->ReadFileFragment(start, 0, size, context);
  if (!Succeeded(hr)) return hr;
  if (size > 0 && start) {
    Bytes.resize(size);
    std::memcpy(Bytes.data(), start, size);
  }
  stream->ReleaseFileFragment(context);
  return 0;
}

// --- fonts ---

namespace {

// Converts face metrics to the narrower fields of the interface. Values for unsigned fields are
// raised to 0 first, since -10 would otherwise wrap to 65526.
TDWriteFontMetrics MetricsOf(const TFontFace& Face) {
  const platform::text::TFaceMetrics& m = Face.Metrics();
  TDWriteFontMetrics out;
  out.designUnitsPerEm = static_cast<uint16_t>(m.UnitsPerEm);
  out.ascent = static_cast<uint16_t>(std::max(0, m.CellAscent));
  out.descent = static_cast<uint16_t>(std::max(0, m.CellDescent));
  // What the line spacing leaves beyond ascent and descent: 2500 - 1900 - 400 gives 200. The field
  // is signed and the unclamped values are used, so the gap can be negative.
  out.lineGap = static_cast<int16_t>(m.LineSpacing - m.CellAscent - m.CellDescent);
  out.capHeight = static_cast<uint16_t>(std::max(0, m.CapHeight));
  out.xHeight = static_cast<uint16_t>(std::max(0, m.XHeight));
  out.underlinePosition = static_cast<int16_t>(m.UnderlinePosition);
  out.underlineThickness = static_cast<uint16_t>(std::max(0, m.UnderlineThickness));
  out.strikethroughPosition = static_cast<int16_t>(m.StrikeoutPosition);
  out.strikethroughThickness = static_cast<uint16_t>(std::max(0, m.StrikeoutSize));
  return out;
}

}  // namespace

TDWriteFontFace::TDWriteFontFace(std::shared_ptr<const TFontFace> AFace, bool ABold, bool AOblique)
    : FFace(std::move(AFace)), FSimulateBold(ABold), FSimulateOblique(AOblique) {}

TDWriteFontFace::~TDWriteFontFace() = default;

const platform::graphics::TGraphicsFont& TDWriteFontFace::DrawFont() const {
  // Built on first use and kept; the reference returned is valid as long as this face object
  // lives. The simulation flags are handed on here, so drawing shows the bold or slant the real
  // face lacks.
  if (!FDrawFont) FDrawFont = std::make_unique<platform::graphics::TGraphicsFont>(FFace, 1, FSimulateBold, FSimulateOblique);
  return *FDrawFont;
}

TDWriteFontMetrics TDWriteFontFace::GetMetrics() const { return MetricsOf(*FFace); }

uint16_t TDWriteFontFace::GlyphIndex(char32_t CodePoint) const {
  const uint32_t g = FFace->GlyphIndex(CodePoint);
  // Indices are 16 bits wide in this interface; one that does not fit becomes 0, the missing
  // glyph, rather than being cut to some other glyph.
  return g > 0xFFFF ? 0 : static_cast<uint16_t>(g);
}

int32_t TDWriteFontFace::DesignAdvance(uint16_t Glyph) const {
  // Asking for the advance at a size of one em in design units yields it in design units; adding
  // 0.5 before the cast rounds it, so 1023.6 becomes 1024.
  const int32_t upem = FFace->Metrics().UnitsPerEm;
  return static_cast<int32_t>(FFace->GlyphAdvance(Glyph, upem) + 0.5);
}

TDWriteFont::TDWriteFont(std::shared_ptr<const TFontFace> AFace, std::u16string AFamily, int32_t AWeight,
                         TDWriteFontStyle AStyle, int32_t AStretch, bool ABold, bool AOblique)
    : FFace(std::move(AFace)),
      FFamily(std::move(AFamily)),
      FWeight(AWeight),
      FStyle(AStyle),
      FStretch(AStretch),
      FSimulateBold(ABold),
      FSimulateOblique(AOblique) {}

TDWriteFontMetrics TDWriteFont::GetMetrics() const { return MetricsOf(*FFace); }

bool TDWriteFont::IsColorFont() const { return FFace->Color(); }

bool TDWriteFont::HasCharacter(char32_t CodePoint) const { return FFace->HasChar(CodePoint); }

std::shared_ptr<TDWriteFontFace> TDWriteFont::CreateFontFace() const {
  // All callers share one face object, and with it the drawing font that object caches.
  if (!FFontFace) FFontFace = std::make_shared<TDWriteFontFace>(FFace, FSimulateBold, FSimulateOblique);
  return FFontFace;
}

std::u16string TDWriteFontFamily::EnglishName() const {
  const auto& names = GetFamilyNames();
  // Prefers the en-us name, then the first of any locale, and gives an empty string for a family
  // without names.
  for (const TDWriteLocalizedName& n : names)
    if (platform::SameText(n.Locale, u"en-us")) return n.Name;
  return names.empty() ? std::u16string() : names[0].Name;
}

// --- fallback ---

// The installed faces fontconfig gave, by file, face index, weight asked and slant
// asked, so that a face met again is the same font object.
struct TDWriteFontFallback::TCache {
  // Taken around both the lookup and the opening of a face, because MapCharacters is const yet
  // adds to the map.
  std::mutex Lock;
  std::map<std::tuple<std::string, int, int32_t, bool>, std::shared_ptr<TDWriteFont>> Fonts;
};

TDWriteFontFallback::TDWriteFontFallback(std::vector<TDWriteFallbackMapping> AMappings)
    : FMappings(std::move(AMappings)), FCache(std::make_unique<TCache>()) {}

TDWriteFontFallback::~TDWriteFontFallback() = default;

HRESULT TDWTextSource::GetTextAtPosition(uint32_t Position, const char16_t*& Text, uint32_t& Length) {
  // The text is given as one piece from Position to its end. With nothing left Text is null, which
  // MapCharacters takes as no text to map. The pointer goes into FText and is good only while that
  // string is unchanged.
  Length = LengthFrom(Position);
  Text = Length > 0 ? FText.data() + Position : nullptr;
  return 0;
}

HRESULT TDWTextSource::GetTextBeforePosition(uint32_t Position, const char16_t*& Text, uint32_t& Length) {
  // What precedes Position is the whole start of the text, so the pointer is its beginning and the
  // length is Position. Position may equal the text's size; 0 or anything beyond the size gives
  // null and length 0.
  Text = Position > 0 && Position <= FText.size() ? FText.data() : nullptr;
  Length = Text ? Position : 0;
  return 0;
}

HRESULT TDWTextSource::GetLocaleName(uint32_t Position, uint32_t& Length, const char16_t*& Locale) {
  // One locale holds for the entire text, so the length reported is all that remains.
  Length = LengthFrom(Position);
  Locale = FLocale.c_str();
  return 0;
}

HRESULT TDWTextSource::GetNumberSubstitution(uint32_t Position, uint32_t& Length, const void*& Substitution) {
  Length = LengthFrom(Position);
  Substitution = nullptr;
  return 0;
}

// Maps the start of the given text to one font and tells how many UTF-16 units it covers; the
// caller repeats from Position + MappedLength for the rest. MappedFont may come back null with a
// length above 0, which means that no font was found for that stretch.
HRESULT TDWriteFontFallback::MapCharacters(IDWTextAnalysisSource& Source, uint32_t Position, uint32_t Length,
                                           const std::shared_ptr<const TDWriteFontCollection>& BaseCollection,
                                           std::u16string_view BaseFamily, int32_t Weight, TDWriteFontStyle Style,
                                           int32_t Stretch, uint32_t& MappedLength,
                                           std::shared_ptr<TDWriteFont>& MappedFont, float& Scale) const {
  // The outputs get their defaults before anything can fail, so early returns leave no earlier
  // result in them.
  MappedLength = 0;
  MappedFont.reset();
  Scale = 1;
  const char16_t* chars = nullptr;
  uint32_t available = 0;
  HRESULT hr = Source.GetTextAtPosition(Position, chars, available);
  if (!Succeeded(hr)) return hr;
  if (!chars || available == 0 || Length == 0) return 0;
  // Limited both to what the source supplies and to the length asked for; everything below uses
  // offsets relative to Position.
  const std::u16string_view text(chars, std::min(available, Length));
  const std::shared_ptr<TDWriteFontCollection> system = DWriteFactory().GetSystemFontCollection();
  const TDWriteFontCollection& baseCollection = BaseCollection ? *BaseCollection : *system;
  // May be null when the base family is missing; holds() then answers false and mapping goes
  // straight to the fallbacks.
  const std::shared_ptr<TDWriteFont> base = MatchingFont(baseCollection, BaseFamily, Weight, Style, Stretch);
  // An emoji in emoji presentation is a colour face's, as the other canvases measure it.
  const auto holds = [&](const std::shared_ptr<TDWriteFont>& Font, size_t From) {
    // Whole clusters are tested, so a letter and its marks always end up in the same font.
    const size_t end = ClusterEnd(text, From);
    const std::u16string_view cluster = text.substr(From, end - From);
    return Font && FontHolds(*Font, cluster) && (Font->Face()->Color() || !platform::text::IsEmojiCluster(cluster));
  };

  // The base family while it holds the text.
  size_t end = 0;
  while (end < text.size() && holds(base, end)) end = ClusterEnd(text, end);
  // The base family takes the longest prefix it can show, at scale 1. For abc followed by an
  // Arabic letter it lacks, this call maps 3 units and the next one starts at the Arabic letter.
  if (end > 0) {
    MappedLength = static_cast<uint32_t>(end);
    MappedFont = base;
    return 0;
  }

  // The first character's mapping, else an installed face that holds it.
  size_t i = 0;
  // Only the first code point selects the mappings, but a candidate font must hold the entire
  // first cluster.
  const char32_t first = CodePointAt(text, i);
  const auto fromMappings = [&](int32_t AWeight, TDWriteFontStyle AStyle) {
    // Order is priority: the first mapping whose range fits and, within it, the first family that
    // holds the cluster win. MappedFont and Scale are set together, and neither is touched when
    // nothing fits.
    for (const TDWriteFallbackMapping& mapping : FMappings) {
      const bool inRanges = std::any_of(mapping.Ranges.begin(), mapping.Ranges.end(), [&](const TDWriteUnicodeRange& r) {
        return first >= r.First && first <= r.Last;
      });
      if (!inRanges) continue;
      for (const std::u16string& family : mapping.Families) {
        const auto font = MatchingFont(mapping.Collection ? *mapping.Collection : *system, family, AWeight, AStyle, Stretch);
        if (holds(font, 0)) {
          MappedFont = font;
          Scale = mapping.Scale;
          return;
        }
      }
    }
  };
  fromMappings(Weight, Style);
  // A styled face often lacks a script its family's upright face holds (an italic
  // without Arabic): the base family's, then the mappings', upright faces, the way the
  // PDF writer falls back, before a face of any family.
  int32_t triedWeight = Weight;
  bool triedItalic = IsItalic(Style);
  // Tries the upright face at the asked weight and then at 400, skipping what was already tried.
  // Italic 700 tries upright 700 and 400; upright 700 tries only 400; italic 400 tries upright 400
  // once; upright 400 tries nothing new.
  for (const int32_t weight : {Weight, int32_t{400}}) {
    if (MappedFont || (!triedItalic && weight == triedWeight)) continue;
    triedWeight = weight;
    triedItalic = false;
    const auto upright = MatchingFont(baseCollection, BaseFamily, weight, TDWriteFontStyle::Normal, Stretch);
    if (holds(upright, 0))
      MappedFont = upright;
    else
      fromMappings(weight, TDWriteFontStyle::Normal);
  }
  // Last resort: any installed face the platform offers for the first code point. The result is
  // not tested with holds(), and Scale stays 1.
  if (!MappedFont) {
    platform::text::TFaceRequest request;
    request.Weight = std::clamp(Weight, 100, 900);
    request.Italic = IsItalic(Style);
    const bool emoji = platform::text::IsEmojiCluster(text.substr(0, ClusterEnd(text, 0)));
    if (const auto location = platform::text::FindFallbackFace(first, request, emoji)) {
      std::lock_guard guard(FCache->Lock);
      // The asked weight and slant belong to the key because they decide what is simulated: one
      // file may serve 400 plainly and 700 emboldened, as two font objects.
      auto& font = FCache->Fonts[std::make_tuple(location->File, location->Index, Weight, request.Italic)];
      // A face that did not open leaves a null entry, so opening it is tried again at the next
      // request.
      if (!font)
        if (auto face = TFontFace::OpenInstalled(*location))
          font = std::make_shared<TDWriteFont>(face, platform::Utf8ToString(location->Family), location->Weight,
                                               location->Italic ? TDWriteFontStyle::Italic : TDWriteFontStyle::Normal,
                                               kNormalStretch, SimulatedBold(Weight, location->Weight),
                                               request.Italic && !location->Italic);
      MappedFont = font;
    }
  }
  // The run goes on while the base family lacks the text and the mapped font holds it
  // (or, without a font, while nothing the base has comes).
  end = ClusterEnd(text, 0);
  while (end < text.size() && !holds(base, end) && (!MappedFont || holds(MappedFont, end))) end = ClusterEnd(text, end);
  // At least the first cluster is covered, with or without a font, so a caller that loops over the
  // text always advances.
  MappedLength = static_cast<uint32_t>(end);
  return 0;
}

HRESULT TDWriteFontFallbackBuilder::AddMapping(std::span<const TDWriteUnicodeRange> Ranges,
                                               std::span<const std::u16string> Families,
                                               std::shared_ptr<const TDWriteFontCollection> Collection, float Scale) {
  // A mapping without ranges could never apply and one without families could never supply a font,
  // so both are refused.
  if (Ranges.empty() || Families.empty()) return kDWriteInvalidArg;
  // Ranges and families are copied, so the caller's arrays need not outlive the call. Mappings are
  // searched in the order they are added.
  FMappings.push_back({{Ranges.begin(), Ranges.end()}, {Families.begin(), Families.end()}, std::move(Collection), Scale});
  return 0;
}

HRESULT TDWriteFontFallbackBuilder::AddMappings(const TDWriteFontFallback& Fallback) {
  // Appended after the existing mappings, so those added earlier keep precedence.
  FMappings.insert(FMappings.end(), Fallback.Mappings().begin(), Fallback.Mappings().end());
  return 0;
}

HRESULT TDWriteFontFallbackBuilder::CreateFontFallback(std::shared_ptr<TDWriteFontFallback>& Fallback) const {
  // The fallback gets its own copy of the mappings; the builder can be extended and used again
  // without changing it.
  Fallback = std::make_shared<TDWriteFontFallback>(FMappings);
  return 0;
}

// --- the factory ---

TDWriteFactory::TDWriteFactory() = default;

TDWriteFactory::~TDWriteFactory() = default;

HRESULT TDWriteFactory::RegisterFontFileLoader(const std::shared_ptr<IDWFontFileLoader>& Loader) {
  if (!Loader) return kDWriteInvalidArg;
  // Loaders are compared by object, so the same one cannot be registered twice but two of the same
  // kind can.
  if (std::find(FFileLoaders.begin(), FFileLoaders.end(), Loader) != FFileLoaders.end()) return kDWriteAlreadyRegistered;
  FFileLoaders.push_back(Loader);
  return 0;
}

HRESULT TDWriteFactory::UnregisterFontFileLoader(const IDWFontFileLoader* Loader) {
  // Found by address; erasing the entry gives up the factory's share in the loader.
  const auto it = std::find_if(FFileLoaders.begin(), FFileLoaders.end(), [&](const auto& L) { return L.get() == Loader; });
  if (it == FFileLoaders.end()) return kDWriteInvalidArg;
  FFileLoaders.erase(it);
  return 0;
}

HRESULT TDWriteFactory::RegisterFontCollectionLoader(const std::shared_ptr<IDWFontCollectionLoader>& Loader) {
  if (!Loader) return kDWriteInvalidArg;
  if (std::find(FCollectionLoaders.begin(), FCollectionLoaders.end(), Loader) != FCollectionLoaders.end())
    return kDWriteAlreadyRegistered;
  FCollectionLoaders.push_back(Loader);
  return 0;
}

HRESULT TDWriteFactory::UnregisterFontCollectionLoader(const IDWFontCollectionLoader* Loader) {
  const auto it = std::find_if(FCollectionLoaders.begin(), FCollectionLoaders.end(),
                               [&](const auto& L) { return L.get() == Loader; });
  if (it == FCollectionLoaders.end()) return kDWriteInvalidArg;
  FCollectionLoaders.erase(it);
  return 0;
}

HRESULT TDWriteFactory::CreateCustomFontFileReference(const void* Key, uint32_t KeySize,
                                                      const std::shared_ptr<IDWFontFileLoader>& Loader,
                                                      std::shared_ptr<TDWriteFontFile>& File) {
  File.reset();
  // The loader has to be registered first, which also rules out a null one, since null is never
  // registered.
  if (!Key || KeySize == 0 || std::find(FFileLoaders.begin(), FFileLoaders.end(), Loader) == FFileLoaders.end())
    return kDWriteInvalidArg;
  const auto* bytes = static_cast<const uint8_t*>(Key);
  // The key is opaque to the factory and is copied, so the caller may free it after the call.
  File = std::make_shared<TDWriteFontFile>(std::vector<uint8_t>(bytes, bytes + KeySize), Loader);
  return 0;
}

HRESULT TDWriteFactory::CreateCustomFontCollection(const std::shared_ptr<IDWFontCollectionLoader>& Loader,
                                                   const void* Key, uint32_t KeySize,
                                                   std::shared_ptr<TDWriteFontCollection>& Collection) {
  // Reset at once and set only after the last file, so any failure leaves the caller without a
  // half-filled collection.
  Collection.reset();
  if (std::find(FCollectionLoaders.begin(), FCollectionLoaders.end(), Loader) == FCollectionLoaders.end())
    return kDWriteInvalidArg;
  std::shared_ptr<IDWFontFileEnumerator> enumerator;
  // The loader receives this factory, so its enumerator can create file references through it.
  HRESULT hr = Loader->CreateEnumeratorFromKey(*this, Key, KeySize, enumerator);
  if (!Succeeded(hr)) return hr;
  if (!enumerator) return kDWriteFail;
  auto collection = std::make_shared<TMemoryCollection>();
  for (;;) {
    bool more = false;
    // The enumerator stands before the first file, so it has to be moved before each file is
    // fetched. An error from the enumerator itself ends the call, unlike a bad file, which is
    // skipped.
    hr = enumerator->MoveNext(more);
    if (!Succeeded(hr)) return hr;
    if (!more) break;
    std::shared_ptr<TDWriteFontFile> file;
    hr = enumerator->GetCurrentFontFile(file);
    if (!Succeeded(hr)) return hr;
    std::vector<uint8_t> bytes;
    // A file that cannot be read or holds no face adds no family.
    if (!file || !Succeeded(file->ReadAll(bytes))) continue;
    if (auto face = TFontFace::FromMemory(bytes)) collection->Add(std::move(face));
  }
  Collection = std::move(collection);
  return 0;
}

std::shared_ptr<TDWriteFontCollection> TDWriteFactory::GetSystemFontCollection() {
  // The installed families are listed once, when the collection is built; fonts installed later do
  // not appear in it.
  if (!FSystemCollection) FSystemCollection = std::make_shared<TSystemCollection>();
  return FSystemCollection;
}

std::shared_ptr<TDWriteFontFallback> TDWriteFactory::GetSystemFontFallback() {
  // Has no mappings of its own, so text the base family lacks goes to that family's upright faces
  // and then to the platform's choice.
  if (!FSystemFallback) FSystemFallback = std::make_shared<TDWriteFontFallback>(std::vector<TDWriteFallbackMapping>{});
  return FSystemFallback;
}

// The one factory, made on first call and again after FreeDWriteFactory. The lock ends with the
// call, so the reference must not be used once the factory is freed.
TDWriteFactory& DWriteFactory() {
  std::lock_guard guard(FactoryLock);
  if (!Factory) Factory = std::make_unique<TDWriteFactory>();
  return *Factory;
}

void FreeDWriteFactory() {
  std::lock_guard guard(FactoryLock);
  // Collections, families and fonts that others still share live on; only the factory and its own
  // shares go.
  Factory.reset();
}

}  // namespace vyk
