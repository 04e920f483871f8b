/*
 * Recovers readable text from what metafile records hold: glyph indices, text in display order and
 * bytes in a font's charset. GlyphsToText looks its glyphs up in a map inverted from an installed
 * font, which BuildGlyphCharMap makes on a cache miss. The cache is shared by the process and
 * guarded by CacheLock. InitializeMetafiles has to run first, since without the lock no glyph is
 * looked up, and FinalizeMetafiles empties the cache before it drops the lock.
 */
#include "vyk/htoffice/metafile/MetafileGlyphs.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>

#include "platform/registry/Registry.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exception.h"
#include "platform/text/TextDevice.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htoffice/metafile/EMFImage.h"
#include "vyk/htoffice/metafile/MetafilePicture.h"
#include "vyk/htutils/CharBidi.h"

namespace vyk {

namespace {

// A failed build is kept too, with Ok false, so the same font is not tried again until its entry
// is replaced.
struct TGlyphMapEntry {
  String Key;
  bool Ok = false;
  std::shared_ptr<const std::vector<char16_t>> Map;
};

// Only the first Count entries are filled. Once all are, Replace is the slot to overwrite next,
// which is the oldest one.
struct TGlyphMapCache {
  std::array<TGlyphMapEntry, kGlyphMapCacheSize> Entries;
  int32_t Count = 0;
  int32_t Replace = 0;
};

// Created by the module's start-up; without it no glyph is looked up.
std::unique_ptr<std::mutex> CacheLock;
TGlyphMapCache Cache;

constexpr char16_t kLeftToRightMark = 0x200E;

// The substitutes a fresh desktop lists: old names of the Latin faces and the faces
// once shipped per script, each pointing at the face it stands for.
struct TSubstitute {
  std::u16string_view Name, Value;
};
constexpr TSubstitute kDefaultSubstitutes[] = {
    {u"Helv", u"MS Sans Serif"},
    {u"Helvetica", u"Arial"},
    {u"MS Shell Dlg", u"Microsoft Sans Serif"},
    {u"MS Shell Dlg 2", u"Tahoma"},
    {u"Times", u"Times New Roman"},
    {u"Tms Rmn", u"MS Serif"},
    {u"Arial Baltic,186", u"Arial,186"},
    {u"Arial CE,238", u"Arial,238"},
    {u"Arial CYR,204", u"Arial,204"},
    {u"Arial Greek,161", u"Arial,161"},
    {u"Arial TUR,162", u"Arial,162"},
    {u"Courier New Baltic,186", u"Courier New,186"},
    {u"Courier New CE,238", u"Courier New,238"},
    {u"Courier New CYR,204", u"Courier New,204"},
    {u"Courier New Greek,161", u"Courier New,161"},
    {u"Courier New TUR,162", u"Courier New,162"},
    {u"Times New Roman Baltic,186", u"Times New Roman,186"},
    {u"Times New Roman CE,238", u"Times New Roman,238"},
    {u"Times New Roman CYR,204", u"Times New Roman,204"},
    {u"Times New Roman Greek,161", u"Times New Roman,161"},
    {u"Times New Roman TUR,162", u"Times New Roman,162"},
};

String LowerCase(std::u16string_view S) {
  String out(S);
  for (char16_t& c : out) c = static_cast<char16_t>(u_tolower(c));
  return out;
}

std::u16string_view WithoutAtSign(std::u16string_view Face) {
  return !Face.empty() && Face.front() == u'@' ? Face.substr(1) : Face;
}

// The substitute's value for Face (with the charset first), empty when none.
String SubstituteValue(std::u16string_view Face, int32_t Charset) {
  // The name with the charset goes first because it is the more exact one: "Arial CE" with charset
  // 238 finds "Arial CE,238" and gives "Arial,238".
  for (const String& name : {String(Face) + u"," + EmfDecimal(Charset), String(Face)}) {
    if (auto value = platform::registry::ReadString(kFontSubstitutesKey, name); value && !value->empty())
      return *value;
  }
  return {};
}

// A font as the desktop's font mapper makes it: the face itself, else the face the
// substitute list names for it.
std::shared_ptr<platform::text::TDeviceFont> CreateMappedFont(platform::text::TLogFont LogFont, int32_t Charset) {
  // A vertical face ("@" and the name) draws with the glyphs of its horizontal one.
  LogFont.FaceName = String(WithoutAtSign(LogFont.FaceName));
  // The substitute list is asked only when the face itself gives no font.
  if (auto font = platform::text::TDeviceFont::Create(LogFont)) return font;
  const String value = SubstituteValue(LogFont.FaceName, Charset);
  if (value.empty()) return nullptr;
  platform::text::TLogFont mapped = LogFont;
  // The charset part is cut off, so "Arial,238" becomes "Arial"; a value without a comma is taken
  // whole. The new name is not looked up in the list again, so substitutes do not chain.
  mapped.FaceName = value.substr(0, value.find(u','));
  return platform::text::TDeviceFont::Create(mapped);
}

bool IsDigit(char16_t C) { return HtCharBidi(C) == bdWeakLRT; }

}  // namespace

bool IsFontSubstitute(std::u16string_view Face, int32_t Charset) {
  // A value of more than two bytes: at least one character besides the terminator.
  for (const String& name : {String(Face), String(Face) + u"," + EmfDecimal(Charset)}) {
    if (auto value = platform::registry::ReadString(kFontSubstitutesKey, name); value && !value->empty())
      return true;
  }
  return false;
}

int32_t GlyphCharRank(char16_t Ch) {
  if (Ch >= 0xE000 && Ch <= 0xF8FF) return 2;
  if ((Ch >= 0x2E80 && Ch <= 0x2FDF) || (Ch >= 0x3200 && Ch <= 0x33FF) || (Ch >= 0xF900 && Ch <= 0xFAFF) ||
      (Ch >= 0xFB00 && Ch <= 0xFDFF) || (Ch >= 0xFE30 && Ch <= 0xFEFF) || (Ch >= 0xFF00 && Ch <= 0xFFEF) ||
      Ch == 0x00A0 || (Ch >= 0x2000 && Ch <= 0x200A))
    return 1;
  return 0;
}

bool BuildGlyphCharMap(std::u16string_view Face, int32_t Weight, bool Italic, uint8_t Charset,
                       std::vector<char16_t>& Map) {
  Map.clear();
  try {
    platform::text::TLogFont logFont;
    // A Windows logical font has room for 31 characters of face name and the terminator.
    logFont.FaceName = String(Face.substr(0, 31));
    logFont.Height = -16;
    logFont.Weight = Weight;
    logFont.Italic = Italic;
    const auto font = CreateMappedFont(logFont, Charset);
    if (!font) return false;
    platform::text::TTextDevice dc;
    dc.Select(font);
    const std::u16string_view requested = WithoutAtSign(logFont.FaceName);
    const String used = dc.TextFace();
    // The device may have settled on some other face, whose glyph indices would give wrong
    // characters. The map is built only if the face in use has the requested name or the
    // substitute list accounts for the difference.
    if (!platform::SameText(WithoutAtSign(used), requested) && !IsFontSubstitute(requested, Charset)) return false;
    String all(0xFFFF, u'\0');
    // Index i stands for character i + 1, so the string runs from 1 to 0xFFFF. Character 0 is left
    // out because 0 in the map means a glyph without a character.
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<char16_t>(i + 1);
    std::vector<uint16_t> glyphs;
    if (!dc.GlyphIndices(all, glyphs)) return false;
    uint16_t max = 0;
    for (uint16_t g : glyphs)
      if (g != platform::text::kMissingGlyph) max = std::max(max, g);
    // No character has a glyph other than 0 or the missing one, so there is nothing to map.
    if (max == 0) return false;
    Map.assign(size_t{max} + 1, 0);
    // 255 lies above each rank GlyphCharRank gives, so the first character found for a glyph is
    // taken.
    std::vector<uint8_t> rank(size_t{max} + 1, 255);
    for (size_t i = 0; i < glyphs.size(); ++i) {
      const uint16_t g = glyphs[i];
      if (g == platform::text::kMissingGlyph) continue;
      const auto r = static_cast<uint8_t>(GlyphCharRank(all[i]));
      // The strict comparison keeps the lowest code among equal ranks. If the space and U+00A0
      // share a glyph, the space stays with rank 0, as U+00A0 has rank 1.
      if (r < rank[g]) {
        Map[g] = all[i];
        rank[g] = r;
      }
    }
    return true;
  } catch (...) {
    // An exception may come after the map was partly filled, and callers are promised an empty one
    // on failure.
    Map.clear();
    return false;
  }
}

String GlyphsToText(std::u16string_view Face, int32_t Weight, bool Italic, uint8_t Charset,
                    std::span<const uint16_t> Glyphs, int32_t* BuildBudget) {
  if (Face.empty() || Glyphs.empty() || !CacheLock) return {};
  int64_t weight = Weight <= 0 ? 400 : std::min(Weight, 10000);
  // Weights are rounded to hundreds so that near ones share a cache entry: 449 gives 400 and 450
  // gives 500.
  weight = (weight + 50) / 100 * 100;
  const String key = LowerCase(Face) + u"|" + EmfDecimal(weight) + u"|" + (Italic ? u"1" : u"0") + u"|" +
                     EmfDecimal(Charset);
  std::shared_ptr<const std::vector<char16_t>> map;
  bool ok = false;
  {
    // The lock is held through the build as well, so two threads never build the same map at once;
    // the others wait meanwhile.
    std::lock_guard guard(*CacheLock);
    const TGlyphMapEntry* hit = nullptr;
    for (int32_t i = 0; i < Cache.Count; ++i)
      if (Cache.Entries[static_cast<size_t>(i)].Key == key) hit = &Cache.Entries[static_cast<size_t>(i)];
    if (!hit) {
      if (BuildBudget) {
        // Nothing is cached here, so a later caller with budget left can still have this map
        // built.
        if (*BuildBudget <= 0) return {};
        // The budget is charged before the build, so a font that fails costs as much as one that
        // succeeds.
        --*BuildBudget;
      }
      TGlyphMapEntry entry;
      entry.Key = key;
      std::vector<char16_t> built;
      entry.Ok = BuildGlyphCharMap(Face, static_cast<int32_t>(weight), Italic, Charset, built);
      entry.Map = std::make_shared<const std::vector<char16_t>>(std::move(built));
      size_t slot;
      if (Cache.Count < kGlyphMapCacheSize) {
        slot = static_cast<size_t>(Cache.Count++);
      } else {
        slot = static_cast<size_t>(Cache.Replace);
        Cache.Replace = (Cache.Replace + 1) % kGlyphMapCacheSize;
      }
      Cache.Entries[slot] = std::move(entry);
      hit = &Cache.Entries[slot];
    }
    ok = hit->Ok;
    // The shared pointer keeps the map alive after the lock is released, when another thread may
    // overwrite the slot. The pointer hit must not be used beyond this block.
    if (ok) map = hit->Map;
  }
  if (!ok) return {};
  String out;
  out.reserve(Glyphs.size());
  for (uint16_t g : Glyphs)
    if (g < map->size() && (*map)[g] != 0) out += (*map)[g];
  return out;
}

std::vector<String> GlyphMapCacheKeys() {
  std::vector<String> keys;
  if (!CacheLock) return keys;
  std::lock_guard guard(*CacheLock);
  for (int32_t i = 0; i < Cache.Count; ++i) keys.push_back(Cache.Entries[static_cast<size_t>(i)].Key);
  return keys;
}

bool IsNumberSeparator(char16_t Ch) {
  return Ch == u'+' || Ch == u',' || Ch == u'-' || Ch == u'.' || Ch == u'/' || Ch == u':';
}

String VisualOrderRtl(std::u16string_view Text) {
  const auto cls = [](char16_t c) { return static_cast<int>(HtCharBidi(c)); };
  // Text without a strong right-to-left character is returned unchanged, without the mark.
  if (std::none_of(Text.begin(), Text.end(), [&](char16_t c) { return cls(c) == bdRTL; })) return String(Text);
  // The leading mark is a strong left-to-right character, so a reader that takes the direction
  // from the first strong character lays the line out from the left, as it was displayed.
  String out(1, kLeftToRightMark);
  size_t i = 0;
  while (i < Text.size()) {
    if (cls(Text[i]) != bdRTL) {
      out += Text[i++];
      continue;
    }
    // The run reaches to the next strong left-to-right character; its last
    // right-to-left character ends the part that is reversed.
    const size_t s = i;
    // With capitals for right-to-left letters, "CBA 12 x" has its run end f at "x" and its last
    // right-to-left character e at "A". The block becomes "ABC", and " 12 " follows it unreversed.
    size_t f = s, e = s;
    while (f < Text.size() && cls(Text[f]) != bdLTR) {
      if (cls(Text[f]) == bdRTL) e = f;
      ++f;
    }
    String block;
    // Neutral characters such as brackets are mirrored because the display already showed them
    // mirrored inside the run.
    for (size_t k = e + 1; k-- > s;) block += cls(Text[k]) == bdNeutral ? HtMirrorChar(Text[k]) : Text[k];
    // Numbers read left to right inside the reversed block.
    for (size_t k = 0; k < block.size();) {
      if (!IsDigit(block[k])) {
        ++k;
        continue;
      }
      // Reversing the run also turned its numbers round: a displayed "1.5" is now "5.1" and is
      // turned back here. A separator counts only with a digit right after it, so one at the end
      // of a number stays outside.
      size_t end = k + 1;
      while (end < block.size() &&
             (IsDigit(block[end]) ||
              (IsNumberSeparator(block[end]) && end + 1 < block.size() && IsDigit(block[end + 1]))))
        ++end;
      std::reverse(block.begin() + static_cast<std::ptrdiff_t>(k), block.begin() + static_cast<std::ptrdiff_t>(end));
      k = end;
    }
    out += block;
    bool marked = false;
    for (size_t k = e + 1; k < f; ++k) {
      // Digits are weak, so without a mark they would join the right-to-left text before them and
      // be shown on its other side. One mark in front of the first digit is enough for the rest of
      // the run.
      if (!marked && IsDigit(Text[k])) {
        out += kLeftToRightMark;
        marked = true;
      }
      out += Text[k];
    }
    i = f;
  }
  return out;
}

// DecodeCharsetText deals with charset 2 before it comes here, so the 2 returned for it is not
// used there as a code page.
int32_t CharsetToCodePage(int32_t Charset) {
  switch (Charset) {
    case 0:
    case 1:
      return 1252;
    case 2:
      return 2;
    case 77:
      return 10007;
    case 128:
      return 932;
    case 129:
      return 949;
    case 130:
      return 1361;
    case 134:
      return 936;
    case 136:
      return 950;
    case 161:
      return 1253;
    case 162:
      return 1254;
    case 163:
      return 1258;
    case 177:
      return 1255;
    case 178:
      return 1256;
    case 186:
      return 1257;
    case 204:
      return 1251;
    case 222:
      return 874;
    case 238:
      return 1250;
    case 255:
      return 866;
    default:
      return 0;
  }
}

String DecodeCharsetText(std::span<const uint8_t> Bytes, int32_t Charset) {
  const std::string_view text(reinterpret_cast<const char*>(Bytes.data()), Bytes.size());
  if (Charset == 2) {
    String out;
    out.reserve(text.size());
    // The unsigned type matters: byte 0xB7 has to become U+00B7, while a signed char would widen
    // to 0xFFB7.
    for (unsigned char c : text) out += static_cast<char16_t>(c);
    return out;
  }
  const int32_t codePage = CharsetToCodePage(Charset);
  if (codePage == 0) return platform::AnsiToString(text);
  try {
    return platform::DecodeCodePage(codePage, text);
  } catch (const platform::Exception&) {
    // A code page this system cannot convert keeps the text in the ANSI code page.
    return platform::AnsiToString(text);
  }
}

// The lock is made before the loader is hooked in, so pictures loaded through the hook find the
// glyph cache ready.
void InitializeMetafiles() {
  CacheLock = std::make_unique<std::mutex>();
  HtLoadMetafile = HtLoadMetafilePicture;
  for (const TSubstitute& s : kDefaultSubstitutes)
    platform::registry::SetDefault(kFontSubstitutesKey, s.Name, s.Value);
}

// The cache is cleared without taking the lock, so no other thread may still be converting text at
// this point. Afterwards GlyphsToText gives empty strings again.
void FinalizeMetafiles() {
  HtLoadMetafile = nullptr;
  Cache = TGlyphMapCache{};
  CacheLock.reset();
}

}  // namespace vyk
