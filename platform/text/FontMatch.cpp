#include "platform/text/FontMatch.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/rtl/String.h"
#include "platform/text/FamilyStandIns.h"
#include "platform/text/FontconfigStart.h"

namespace platform::text {

namespace {

// Bounds of the per-process answer caches; a full cache starts over.
constexpr size_t kMaxCachedFaces = 4096;
constexpr size_t kMaxCachedFallbacks = 16384;
constexpr size_t kMaxCachedLinkLists = 256;

const FcChar8* Fc(const std::string& s) { return reinterpret_cast<const FcChar8*>(s.c_str()); }

std::string AsciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

// TrueType and CFF outlines only: bitmap strikes and Type 1 files are left to other
// programs.
bool UsableFace(FcPattern* p) {
  FcBool scalable = FcFalse;
  if (FcPatternGetBool(p, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable) return false;
  FcChar8* format = nullptr;
  if (FcPatternGetString(p, FC_FONTFORMAT, 0, &format) != FcResultMatch) return false;
  const std::string_view f(reinterpret_cast<const char*>(format));
  return f == "TrueType" || f == "CFF";
}

// Whether p is the usable face at Index of File.
bool IsUsableFaceOf(FcPattern* p, std::string_view File, int Index) {
  FcChar8* file = nullptr;
  int index = 0;
  if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch) return false;
  FcPatternGetInteger(p, FC_INDEX, 0, &index);
  return index == Index && File == reinterpret_cast<const char*>(file) && UsableFace(p);
}

double FirstNumber(FcPattern* p, const char* object, double fallback) {
  FcValue v;
  if (FcPatternGet(p, object, 0, &v) != FcResultMatch) return fallback;
  switch (v.type) {
    case FcTypeInteger:
      return v.u.i;
    case FcTypeDouble:
      return v.u.d;
    case FcTypeRange: {
      double begin = fallback, end = fallback;
      FcRangeGetDouble(v.u.r, &begin, &end);
      return begin;
    }
    default:
      return fallback;
  }
}

// A family name folded as FcStrCmpIgnoreCase compares: two names are equal to it
// exactly when their folded forms are.
std::string Folded(const FcChar8* Name) {
  FcChar8* lower = FcStrDowncase(Name);
  std::string out(lower ? reinterpret_cast<const char*>(lower) : "");
  FcStrFree(lower);
  return out;
}

bool HasFamily(FcPattern* p, const std::string& family) {
  FcChar8* name = nullptr;
  for (int n = 0; FcPatternGetString(p, FC_FAMILY, n, &name) == FcResultMatch; ++n)
    if (FcStrCmpIgnoreCase(name, Fc(family)) == 0) return true;
  return false;
}

TFaceLocation LocationOf(FcPattern* p, const std::string& family) {
  TFaceLocation loc;
  FcChar8* file = nullptr;
  if (FcPatternGetString(p, FC_FILE, 0, &file) == FcResultMatch) loc.File = reinterpret_cast<const char*>(file);
  int index = 0;
  if (FcPatternGetInteger(p, FC_INDEX, 0, &index) == FcResultMatch) loc.Index = index;
  loc.Family = family;
  if (loc.Family.empty()) {
    FcChar8* name = nullptr;
    if (FcPatternGetString(p, FC_FAMILY, 0, &name) == FcResultMatch) loc.Family = reinterpret_cast<const char*>(name);
  }
  loc.Weight = static_cast<int>(FcWeightToOpenTypeDouble(FirstNumber(p, FC_WEIGHT, FC_WEIGHT_REGULAR)) + 0.5);
  loc.Italic = FirstNumber(p, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN;
  FcBool color = FcFalse;
  loc.Color = FcPatternGetBool(p, FC_COLOR, 0, &color) == FcResultMatch && color;
  FcCharSet* set = nullptr;
  if (FcPatternGetCharSet(p, FC_CHARSET, 0, &set) == FcResultMatch)
    loc.Coverage = std::make_shared<const TCharCoverage>(set);
  return loc;
}

// A pattern for the request; the caller adds what it looks for.
FcPattern* RequestPattern(const TFaceRequest& Request) {
  FcPattern* p = FcPatternCreate();
  FcPatternAddDouble(p, FC_WEIGHT, FcWeightFromOpenTypeDouble(std::clamp(Request.Weight, 1, 1000)));
  FcPatternAddInteger(p, FC_SLANT, Request.Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddInteger(p, FC_WIDTH, std::clamp(Request.Width, 50, 200));
  if (!Request.Lang.empty()) {
    FcLangSet* langs = FcLangSetCreate();
    FcLangSetAdd(langs, Fc(Request.Lang));
    FcPatternAddLangSet(p, FC_LANG, langs);
    FcLangSetDestroy(langs);
  }
  return p;
}

using TRequestKey = std::tuple<std::string, int, bool, int, std::string>;

TRequestKey KeyOf(std::string_view What, const TFaceRequest& Request) {
  return {std::string(What), Request.Weight, Request.Italic, Request.Width, Request.Lang};
}

// fontconfig's state behind one lock: the installed set is read once, answers are
// cached.
class TFontconfig {
 public:
  static TFontconfig& Get() {
    // Never destroyed: its font sets are fontconfig's and live for the process, and a
    // thread may still ask for fonts while the process ends.
    static TFontconfig* instance = new TFontconfig;
    return *instance;
  }

  std::mutex Lock;

  // Under Lock.
  void EnsureLoaded() {
    if (FLoaded) return;
    FLoaded = true;
    // fontconfig's own start-up, without the scan of its templates wherever that makes
    // the same configuration.
    FcConfig* config = LoadFontconfigWithoutTemplateScan();
    if (config && FcConfigSetCurrent(config)) {
      FcConfigDestroy(config);  // the current configuration holds its own reference
    } else {
      if (config) FcConfigDestroy(config);
      FcInit();
    }
    // The names come straight from the configuration's fonts: a listing would copy
    // and hash every font's pattern, coverage included, for the same set of names.
    std::set<std::u16string> names;
    for (FcSetName setName : {FcSetSystem, FcSetApplication}) {
      FcFontSet* set = FcConfigGetFonts(nullptr, setName);
      for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* p = set->fonts[i];
        const bool usable = UsableFace(p);
        FcChar8* name = nullptr;
        for (int n = 0; FcPatternGetString(p, FC_FAMILY, n, &name) == FcResultMatch; ++n) {
          // Every font, usable or not, is filed under each of its names as fontconfig
          // folds them, once per folded name, in the configuration's order.
          // Held (as the family sets made from them are) should fontconfig ever reload.
          std::vector<FcPattern*>& fonts = FByFoldedFamily[Folded(name)];
          if (fonts.empty() || fonts.back() != p) {
            FcPatternReference(p);
            fonts.push_back(p);
          }
          if (!usable) continue;
          const std::string family(reinterpret_cast<const char*>(name));
          FLowerFamilies.insert(AsciiLower(family));
          names.insert(Utf8ToString(family));
        }
      }
    }
    for (const TFamilyStandIn& entry : FamilyStandIns())
      if (FLowerFamilies.count(AsciiLower(entry.Installed))) names.insert(std::u16string(entry.Family));
    FFamilies.assign(names.begin(), names.end());
  }

  // Whether the configuration lists File with face Index as a usable face.
  bool Listed(std::string_view File, int Index) const {
    for (FcSetName setName : {FcSetSystem, FcSetApplication}) {
      FcFontSet* set = FcConfigGetFonts(nullptr, setName);
      for (int i = 0; set && i < set->nfont; ++i) {
        if (IsUsableFaceOf(set->fonts[i], File, Index)) return true;
      }
    }
    return false;
  }

  // The listing of every font (its family names in the user's language first), made
  // on first use.
  FcFontSet* Set() {
    if (!FSet) {
      FcPattern* all = FcPatternCreate();
      FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_FONTFORMAT, FC_SCALABLE, FC_WEIGHT,
                                              FC_SLANT, FC_COLOR, FC_CHARSET, nullptr);
      FSet = FcFontList(nullptr, all, objects);
      FcObjectSetDestroy(objects);
      FcPatternDestroy(all);
    }
    return FSet;
  }

  bool Installed(const std::string& Family) const { return FLowerFamilies.count(AsciiLower(Family)) != 0; }

  const std::vector<std::u16string>& Families() const { return FFamilies; }

  // The fonts of the configuration that have Family (lowercase) among their family
  // names, in the configuration's order; kept for the process.
  FcFontSet* FamilyFonts(const std::string& Family) {
    auto [it, added] = FFamilyFonts.try_emplace(Family, nullptr);
    if (!added) return it->second;
    it->second = FcFontSetCreate();
    if (auto fonts = FByFoldedFamily.find(Folded(Fc(Family))); fonts != FByFoldedFamily.end())
      for (FcPattern* p : fonts->second) {
        FcPatternReference(p);
        FcFontSetAdd(it->second, p);
      }
    return it->second;
  }

  std::map<TRequestKey, std::optional<TFaceLocation>> Faces;
  std::map<TRequestKey, std::optional<TFaceLocation>> Fallbacks;
  std::map<TRequestKey, std::vector<std::u16string>> LinkLists;

 private:
  TFontconfig() = default;

  bool FLoaded = false;
  FcFontSet* FSet = nullptr;
  std::set<std::string> FLowerFamilies;
  std::vector<std::u16string> FFamilies;
  std::map<std::string, FcFontSet*> FFamilyFonts;
  // The configuration's fonts by family name folded as fontconfig compares names.
  std::unordered_map<std::string, std::vector<FcPattern*>> FByFoldedFamily;
};

// The first usable face of fontconfig's ranking that Accept takes: the ranking of every
// font, or of Fonts alone when given.
template <class TAccept>
std::optional<TFaceLocation> FirstRanked(FcPattern* Pattern, const std::string& Family, TAccept&& Accept,
                                         FcFontSet* Fonts = nullptr) {
  FcDefaultSubstitute(Pattern);
  FcResult result = FcResultNoMatch;
  FcFontSet* sorted = Fonts ? FcFontSetSort(nullptr, &Fonts, 1, Pattern, FcFalse, nullptr, &result)
                            : FcFontSort(nullptr, Pattern, FcFalse, nullptr, &result);
  std::optional<TFaceLocation> found;
  for (int i = 0; sorted && i < sorted->nfont && !found; ++i) {
    FcPattern* p = sorted->fonts[i];
    if (UsableFace(p) && Accept(p)) found = LocationOf(p, Family);
  }
  if (sorted) FcFontSetDestroy(sorted);
  return found;
}

}  // namespace

TCharCoverage::TCharCoverage(_FcCharSet* ASet) : FSet(FcCharSetCopy(ASet)) {}

TCharCoverage::~TCharCoverage() { FcCharSetDestroy(FSet); }

bool TCharCoverage::Has(char32_t CodePoint) const { return FcCharSetHasChar(FSet, CodePoint); }

const std::vector<std::u16string>& InstalledFamilies() {
  TFontconfig& fc = TFontconfig::Get();
  std::lock_guard guard(fc.Lock);
  fc.EnsureLoaded();
  return fc.Families();
}

namespace {

enum class TFamilyPresence { Missing, Own, StandIn };

TFamilyPresence PresenceOf(std::u16string_view Family) {
  TFontconfig& fc = TFontconfig::Get();
  std::lock_guard guard(fc.Lock);
  fc.EnsureLoaded();
  if (fc.Installed(StringToUtf8(Family))) return TFamilyPresence::Own;
  const TFamilyStandIn* entry = FindStandIn(Family);
  return entry && fc.Installed(std::string(entry->Installed)) ? TFamilyPresence::StandIn : TFamilyPresence::Missing;
}

}  // namespace

bool FamilyInstalled(std::u16string_view Family) { return PresenceOf(Family) != TFamilyPresence::Missing; }

bool FamilyDrawnByStandIn(std::u16string_view Family) { return PresenceOf(Family) == TFamilyPresence::StandIn; }

std::u16string InstalledFamilyName(std::u16string_view Family) {
  const auto same = [&](const std::u16string& Name) {
    if (Name.size() != Family.size()) return false;
    for (size_t i = 0; i < Name.size(); ++i) {
      char16_t a = Name[i], b = Family[i];
      if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a + 32);
      if (b >= u'A' && b <= u'Z') b = static_cast<char16_t>(b + 32);
      if (a != b) return false;
    }
    return true;
  };
  for (const std::u16string& name : InstalledFamilies())
    if (same(name)) return name;
  return {};
}

std::optional<TFaceLocation> FindFace(std::u16string_view Family, const TFaceRequest& Request) {
  TFontconfig& fc = TFontconfig::Get();
  std::lock_guard guard(fc.Lock);
  fc.EnsureLoaded();
  // A family installed under its own name wins over the table.
  std::string family = StringToUtf8(Family);
  if (!fc.Installed(family)) {
    const TFamilyStandIn* entry = FindStandIn(Family);
    if (!entry || !fc.Installed(std::string(entry->Installed))) return std::nullopt;
    family = entry->Installed;
  }
  const TRequestKey key = KeyOf(AsciiLower(family), Request);
  if (auto hit = fc.Faces.find(key); hit != fc.Faces.end()) return hit->second;
  FcPattern* pattern = RequestPattern(Request);
  FcPatternAddString(pattern, FC_FAMILY, Fc(family));
  // A font's rank depends on the request alone, and equal ranks keep the fonts' order,
  // so the family's fonts rank among themselves as they do among all: ranking them
  // alone spares sorting every installed font. A language in the request ranks first
  // the first font of all that speaks it, which may be of another family, so such a
  // request ranks them all.
  FcFontSet* fonts = Request.Lang.empty() ? fc.FamilyFonts(AsciiLower(family)) : nullptr;
  std::optional<TFaceLocation> found =
      FirstRanked(pattern, family, [&](FcPattern* p) { return HasFamily(p, family); }, fonts);
  FcPatternDestroy(pattern);
  if (fc.Faces.size() >= kMaxCachedFaces) fc.Faces.clear();
  fc.Faces.emplace(key, found);
  return found;
}

std::optional<TFaceLocation> FindFallbackFace(char32_t CodePoint, const TFaceRequest& Request, bool PreferColor) {
  TFontconfig& fc = TFontconfig::Get();
  std::lock_guard guard(fc.Lock);
  fc.EnsureLoaded();
  const TRequestKey key = KeyOf(std::to_string(static_cast<uint32_t>(CodePoint)) + (PreferColor ? "c" : ""), Request);
  if (auto hit = fc.Fallbacks.find(key); hit != fc.Fallbacks.end()) return hit->second;
  FcPattern* pattern = RequestPattern(Request);
  FcCharSet* chars = FcCharSetCreate();
  FcCharSetAddChar(chars, CodePoint);
  FcPatternAddCharSet(pattern, FC_CHARSET, chars);
  FcCharSetDestroy(chars);
  if (PreferColor) FcPatternAddBool(pattern, FC_COLOR, FcTrue);
  const auto holds = [&](FcPattern* p) {
    FcCharSet* set = nullptr;
    return FcPatternGetCharSet(p, FC_CHARSET, 0, &set) == FcResultMatch && FcCharSetHasChar(set, CodePoint);
  };
  std::optional<TFaceLocation> found = FirstRanked(pattern, std::string(), holds);
  FcPatternDestroy(pattern);
  if (fc.Fallbacks.size() >= kMaxCachedFallbacks) fc.Fallbacks.clear();
  fc.Fallbacks.emplace(key, found);
  return found;
}

std::vector<std::u16string> FontLinks(std::u16string_view Family, const TFaceRequest& Request) {
  TFontconfig& fc = TFontconfig::Get();
  std::lock_guard guard(fc.Lock);
  fc.EnsureLoaded();
  std::string family = StringToUtf8(Family);
  std::set<std::string> own{AsciiLower(family)};
  if (const TFamilyStandIn* entry = FindStandIn(Family)) {
    own.insert(AsciiLower(entry->Installed));
    if (!fc.Installed(family)) family = entry->Installed;
  }
  TFaceRequest request = Request;
  if (request.Lang.empty()) request.Lang = "en";
  const TRequestKey key = KeyOf(AsciiLower(family), request);
  if (auto hit = fc.LinkLists.find(key); hit != fc.LinkLists.end()) return hit->second;
  FcPattern* pattern = RequestPattern(request);
  FcPatternAddString(pattern, FC_FAMILY, Fc(family));
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  std::vector<std::u16string> links;
  std::set<std::string> seen = own;
  for (int i = 0; sorted && i < sorted->nfont && links.size() < kMaxFontLinks; ++i) {
    FcPattern* p = sorted->fonts[i];
    FcChar8* name = nullptr;
    if (!UsableFace(p) || FcPatternGetString(p, FC_FAMILY, 0, &name) != FcResultMatch) continue;
    const std::string linked(reinterpret_cast<const char*>(name));
    if (seen.insert(AsciiLower(linked)).second) links.push_back(Utf8ToString(linked));
  }
  if (sorted) FcFontSetDestroy(sorted);
  FcPatternDestroy(pattern);
  if (fc.LinkLists.size() >= kMaxCachedLinkLists) fc.LinkLists.clear();
  fc.LinkLists.emplace(key, links);
  return links;
}

std::optional<TFaceLocation> LocateInstalledFile(std::string_view File, int Index) {
  TFontconfig& fc = TFontconfig::Get();
  std::lock_guard guard(fc.Lock);
  fc.EnsureLoaded();
  FcFontSet* set = fc.Set();
  for (int i = 0; set && i < set->nfont; ++i) {
    if (IsUsableFaceOf(set->fonts[i], File, Index)) return LocationOf(set->fonts[i], std::string());
  }
  return std::nullopt;
}

bool InstalledFileListed(std::string_view File, int Index) {
  TFontconfig& fc = TFontconfig::Get();
  std::lock_guard guard(fc.Lock);
  fc.EnsureLoaded();
  return fc.Listed(File, Index);
}

}  // namespace platform::text
